// The binary form writer.
#include "Writer.h"

#include "ByteWriter.h"
#include "Component.h"
#include "Exceptions.h"
#include "Streams.h"
#include "TypInfo.h"

#include <limits>

namespace vcl {

namespace {
// Small values are gathered and handed to the stream in blocks of about this size.
constexpr std::size_t flush_threshold = 64 * 1024;
} // namespace

// m_buf refers to the object m_buf_ptr owns, so m_buf_ptr has to stay declared before m_buf:
// members are initialised in declaration order, whatever the order written here.
TWriter::TWriter(TStream& Stream)
    : TFiler(Stream), m_buf_ptr(std::make_unique<vcl::byte_writer>()), m_buf(*m_buf_ptr) {}

// Defined here, where byte_writer is a complete type, because unique_ptr must see the whole type
// to delete it. Nothing is flushed: bytes still in the buffer are dropped with it.
TWriter::~TWriter() = default;

// Streams and components reach the writer here, so that neither depends on it.
void TStream::WriteComponent(TComponent* Instance) {
  if (!Instance)
    throw EWriteError("No component to write");
  TWriter(*this).WriteRootComponent(*Instance);
}

// Closes the loop from TWriter::WriteComponent, which writes the header and then calls this to get
// the body written.
void TComponent::WriteState(TWriter& Writer) { Writer.WriteData(*this); }

void TWriter::WriteRootComponent(TComponent& Root) {
  WriteSignature();
  WriteComponent(Root);
  FlushBuffer();
}

// csWriting is set only while this component and those it owns are written, and is cleared on the
// way out even when an exception passes through. Flags of 0 mean the header gets no prefix byte.
void TWriter::WriteComponent(TComponent& Component) {
  Component.SetComponentStateItem(csWriting, true);
  try {
    WriteComponentHeader(0, 0, Component.ClassName(), Component.Name());
    Component.WriteState(*this);
  } catch (...) {
    Component.SetComponentStateItem(csWriting, false);
    throw;
  }
  Component.SetComponentStateItem(csWriting, false);
}

// Lays out the property list with its end marker, then the child components, then a second end
// marker, which is written even when there are no children. The nesting limit is tested only for a
// component that has children, so a leaf at max_component_level is still written.
void TWriter::WriteData(TComponent& Component) {
  WriteProperties(Component);
  if (Component.ComponentCount() > 0 && m_level >= max_component_level)
    throw EWriteError(ComponentNestingError());
  ++m_level;
  try {
    for (int i = 0; i < Component.ComponentCount(); ++i)
      WriteComponent(*Component.Components(i));
  } catch (...) {
    // Undone on failure too, so that m_level still matches the real depth if the caller catches
    // the exception and goes on using this writer.
    --m_level;
    throw;
  }
  --m_level;
  WriteListEnd();
}

void TWriter::WriteProperties(TPersistent& Instance) {
  for (const auto* p : GetPropList(Instance))
    WriteProperty(Instance, *p);
  // Properties defined in code come back through DefineProperty and DefineBinaryProperty, so they
  // join the same list and must be written before its end marker.
  Instance.DefineProperties(*this);
  WriteListEnd();
}

void TWriter::WriteProperty(const TPersistent& Instance, const TPropInfo& Prop) {
  if (!Prop.Stored)
    return;
  if (Prop.PropType->Kind == TTypeKind::tkLString) {
    auto value = Prop.GetStr(Instance);
    // An empty string is a string property's default.
    if (value.empty())
      return;
    WriteStr(Prop.Name);
    WriteString(value);
  } else {
    auto value = Prop.GetOrd(Instance);
    // Without a declared default the value is always written, even when it is zero.
    if (Prop.HasDefault && value == Prop.Default)
      return;
    WriteStr(Prop.Name);
    if (Prop.PropType == &TypeInfoBoolean)
      WriteBoolean(value != 0);
    else
      WriteInteger(value);
  }
  // Tested after a whole property, so the buffer can pass the threshold by the size of one value:
  // a 1 MB string is gathered completely before it is flushed.
  if (m_buf.size() >= flush_threshold)
    FlushBuffer();
}

void TWriter::WriteSignature() { m_buf.chars({form_signature, sizeof form_signature}); }

void TWriter::WritePrefix(std::uint8_t Flags, std::int32_t ChildPos) {
  if (Flags == 0)
    return;
  m_buf.u8(static_cast<std::uint8_t>(ffPrefixMarker | Flags));
  if (Flags & ffChildPos)
    WriteInteger(ChildPos);
}

void TWriter::WriteComponentHeader(std::uint8_t Flags, std::int32_t ChildPos, std::string_view ClassName,
                                   std::string_view Name) {
  if (ClassName.size() > max_class_name_length)
    throw EWriteError("Class name too long for a form (" + std::to_string(ClassName.size()) + " bytes; at most " +
                      std::to_string(max_class_name_length) + "): " + std::string(ClassName.substr(0, 32)) + "...");
  WritePrefix(Flags, ChildPos);
  WriteStr(ClassName);
  WriteStr(Name);
}

// Writes no value type, so names go out bare and callers that need a type write it first. "abc"
// becomes the byte 3 and three characters. The length check guards the cast below, which would
// turn 256 into 0.
void TWriter::WriteStr(std::string_view Value) {
  if (Value.size() > max_short_string_length)
    throw EWriteError("Name too long for a form (" + std::to_string(Value.size()) + " bytes; at most " +
                      std::to_string(max_short_string_length) + "): " +
                      std::string(Value.substr(0, 32)) + "...");
  m_buf.u8(static_cast<std::uint8_t>(Value.size()));
  m_buf.chars(Value);
}

void TWriter::WriteValue(TValueType Value) { m_buf.u8(static_cast<std::uint8_t>(Value)); }

void TWriter::WriteInteger(std::int64_t Value) {
  using lim8 = std::numeric_limits<std::int8_t>;
  using lim16 = std::numeric_limits<std::int16_t>;
  using lim32 = std::numeric_limits<std::int32_t>;
  // The ranges are signed and tried narrowest first: 127 fits Int8, 128 and -129 need Int16, 40000
  // needs Int32 and 2147483648 needs Int64.
  if (Value >= lim8::min() && Value <= lim8::max()) {
    WriteValue(TValueType::vaInt8);
    m_buf.i8(static_cast<std::int8_t>(Value));
  } else if (Value >= lim16::min() && Value <= lim16::max()) {
    WriteValue(TValueType::vaInt16);
    m_buf.i16(static_cast<std::int16_t>(Value));
  } else if (Value >= lim32::min() && Value <= lim32::max()) {
    WriteValue(TValueType::vaInt32);
    m_buf.i32(static_cast<std::int32_t>(Value));
  } else {
    WriteValue(TValueType::vaInt64);
    m_buf.i64(Value);
  }
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? TValueType::vaTrue : TValueType::vaFalse); }

void TWriter::WriteString(std::string_view Value) {
  if (Value.size() <= max_short_string_length) {
    WriteValue(TValueType::vaString);
    WriteStr(Value);
    return;
  }
  if (Value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EWriteError("String too long for a form (" + std::to_string(Value.size()) + " bytes)");
  WriteValue(TValueType::vaLString);
  m_buf.u32(static_cast<std::uint32_t>(Value.size()));
  m_buf.chars(Value);
}

// The match is case-sensitive: "False" becomes a bare value type, while "false" is written as an
// ordinary identifier.
void TWriter::WriteIdent(std::string_view Ident) {
  if (Ident == "False")
    WriteValue(TValueType::vaFalse);
  else if (Ident == "True")
    WriteValue(TValueType::vaTrue);
  else if (Ident == "nil")
    WriteValue(TValueType::vaNil);
  else if (Ident == "Null")
    WriteValue(TValueType::vaNull);
  else {
    WriteValue(TValueType::vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteListBegin() { WriteValue(TValueType::vaList); }
void TWriter::WriteListEnd() { WriteValue(TValueType::vaNull); }

void TWriter::WriteBinary(const TStreamProc& WriteData) {
  WriteValue(TValueType::vaBinary);
  m_buf.u32(0); // patched below, once the length is known
  // Sends the placeholder and everything before it to the stream, so that start is the position of
  // the first data byte and WriteData's direct output lands after it.
  FlushBuffer();
  const auto start = FStream.Position();
  WriteData(FStream);
  const auto end = FStream.Position();
  const auto length = end - start;
  if (length < 0 || length > std::numeric_limits<std::int32_t>::max())
    throw EWriteError("Binary property value too large for a form (" + std::to_string(length) + " bytes)");
  vcl::byte_writer patch;
  patch.u32(static_cast<std::uint32_t>(length));
  // The length field is the four bytes before start. With start at 100 and end at 350, the length
  // 250 goes to bytes 96 to 99, and the position then returns to 350 so that the next flush
  // appends.
  FStream.SetPosition(start - 4);
  FStream.WriteBuffer(patch.data().data(), 4);
  FStream.SetPosition(end);
}

void TWriter::FlushBuffer() {
  FStream.WriteBuffer(m_buf.data().data(), static_cast<std::int32_t>(m_buf.size()));
  m_buf.clear();
}

// The name is written only when a value will follow it, since a name alone would break the
// property list. WriteData must therefore write that value through this writer.
void TWriter::DefineProperty(std::string_view Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  if (!HasData || !WriteData)
    return;
  WriteStr(Name);
  WriteData(*this);
}

void TWriter::DefineBinaryProperty(std::string_view Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData)
    return;
  WriteStr(Name);
  WriteBinary(WriteData);
}

} // namespace vcl
