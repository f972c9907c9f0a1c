// The binary form reader.
#include "Reader.h"

#include "ByteReader.h"
#include "ClassRegistry.h"
#include "Component.h"
#include "ComponentNames.h"
#include "DepthGuard.h"
#include "Exceptions.h"
#include "Streams.h"
#include "TypInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace vcl {

namespace {
// The least the window buffer grows to. A single larger request, such as a long string, grows it
// further, and it stays that size.
constexpr std::size_t window_size = 64 * 1024;

// The bounds are 64-bit so that the whole range of otULong, up to 4294967295, fits beside the
// negative ones.
std::pair<std::int64_t, std::int64_t> ord_range(TOrdType t) noexcept {
  switch (t) {
  case TOrdType::otSByte: return {-128, 127};
  case TOrdType::otUByte: return {0, 255};
  case TOrdType::otSWord: return {-32768, 32767};
  case TOrdType::otUWord: return {0, 65535};
  case TOrdType::otSLong: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  case TOrdType::otULong: return {0, std::numeric_limits<std::uint32_t>::max()};
  }
  // A type outside the cases gets an empty-looking range in which only 0 passes.
  return {0, 0};
}

// Names the component in error messages: its name, or for an unnamed TButton "a TButton".
std::string describe(const TComponent& c) {
  return c.Name().empty() ? "a " + std::string(c.ClassName()) : c.Name();
}

} // namespace

// A binary value seen as a stream of exactly its bytes: the part already in the
// window first, then straight from the source.
class TReader::value_stream final : public TStream {
public:
  value_stream(TReader& Reader, std::uint64_t Length) noexcept : m_reader(Reader), m_length(Length) {}

  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    if (Count <= 0)
      return 0;
    // The request is cut to what the value still holds. For a 10-byte value, three reads of 8
    // return 8, 2 and 0.
    auto want = std::min<std::uint64_t>(static_cast<std::uint64_t>(Count), m_length - m_pos);
    auto* out = static_cast<std::byte*>(Buffer);
    auto& window = m_reader.m_window;
    // The window comes first because the source already stands behind its last byte. Reading the
    // source earlier would deliver bytes out of order.
    auto from_window = std::min<std::uint64_t>(want, window.remaining());
    if (from_window)
      std::memcpy(out, window.bytes(static_cast<std::size_t>(from_window)).data(), static_cast<std::size_t>(from_window));
    auto done = from_window;
    while (done < want && m_reader.m_src_left > 0) {
      auto ask = std::min(want - done, m_reader.m_src_left);
      // Goes straight into the caller's buffer, so a large value never passes through the window.
      // A source that gives out early ends the loop with a short count.
      auto got = m_reader.FStream.Read(out + done, static_cast<std::int32_t>(ask));
      if (got <= 0)
        break;
      done += static_cast<std::uint64_t>(got);
      // Both counters follow each read made past the window, or Position and the later length
      // checks would be off.
      m_reader.m_src_left -= static_cast<std::uint64_t>(got);
      m_reader.m_consumed += static_cast<std::uint64_t>(got);
    }
    m_pos += done;
    return static_cast<std::int32_t>(done);
  }

  std::int32_t Write(const void*, std::int32_t) override { throw EWriteError("A form value cannot be written to"); }

  // Moves forward only, since bytes already passed are not kept. From position 4 of a 10-byte
  // value, targets 4 to 10 are accepted. The rest raise EStreamError, as does an offset that
  // overflows.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override {
    auto base = Origin == TSeekOrigin::soBeginning ? 0
                : Origin == TSeekOrigin::soCurrent ? static_cast<std::int64_t>(m_pos)
                                                   : static_cast<std::int64_t>(m_length);
    std::int64_t target;
    if (__builtin_add_overflow(base, Offset, &target) || target < static_cast<std::int64_t>(m_pos) ||
        static_cast<std::uint64_t>(target) > m_length)
      throw EStreamError("A form value can only be read forward, within its " + std::to_string(m_length) + " bytes");
    Skip(static_cast<std::uint64_t>(target) - m_pos);
    return target;
  }

  // Answers without moving; finding the size by seeking to the end would use up the value.
  std::int64_t Size() override { return static_cast<std::int64_t>(m_length); }

  void Skip(std::uint64_t n) {
    // m_pos moves only once the reader has skipped, so a failed skip leaves it unchanged.
    m_reader.SkipBytes(n);
    m_pos += n;
  }
  void SkipRest() { Skip(m_length - m_pos); }

private:
  TReader& m_reader;
  std::uint64_t m_length;
  std::uint64_t m_pos = 0;
};

// m_window refers to the object m_window_ptr owns, so the pointer must stay declared before the
// reference in the class.
TReader::TReader(TStream& Stream)
    : TFiler(Stream), m_window_ptr(std::make_unique<vcl::byte_reader>()), m_window(*m_window_ptr) {
  // Reading starts at the stream's current position, and only what lies after it counts as
  // available. A position at or past the end leaves 0.
  auto left = Stream.Size() - Stream.Position();
  m_src_left = left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

// Defined here, where byte_reader is a complete type, as the unique_ptr needs to delete it.
TReader::~TReader() = default;

// m_consumed counts what was used before the current window or read past it; the offset adds what
// was used inside it.
std::uint64_t TReader::Position() const noexcept { return m_consumed + m_window.offset(); }

std::uint64_t TReader::Remaining() const noexcept { return m_window.remaining() + m_src_left; }

// Streams and components reach the reader here, so that neither depends on it.
TComponent* TStream::ReadComponent(TComponent* Instance, const TReaderErrorHandler& OnError) {
  TReader reader(*this);
  reader.OnError = OnError;
  return reader.ReadRootComponent(Instance);
}

void TComponent::ReadState(TReader& Reader) { Reader.ReadData(*this); }

void TReader::Error(const std::string& Message) const {
  throw EReadError(Message + " (at byte " + std::to_string(Position()) + ")");
}

// Makes n unread bytes available in one piece and returns the window without consuming them. It
// may move or reallocate the buffer, so views taken from the window earlier do not outlive a call.
vcl::byte_reader& TReader::Need(std::size_t n) {
  const auto have = m_window.remaining();
  if (n <= have)
    return m_window;
  // Tested before the buffer grows, so a length the stream cannot hold costs no memory.
  if (n - have > m_src_left)
    Error("Form ends early: " + std::to_string(n) + " bytes wanted, " + std::to_string(Remaining()) + " left");
  // Keep the unread tail, then fill up behind it.
  m_consumed += m_window.offset();
  // The tail moves before the resize, which would leave its pointer dangling. Source and
  // destination can overlap, hence memmove.
  auto tail = m_window.bytes(have);
  if (have)
    std::memmove(m_buf.data(), tail.data(), have);
  if (m_buf.size() < std::max(n, window_size))
    m_buf.resize(std::max(n, window_size));
  // With 1 unread byte in a 65536-byte buffer, up to 65535 more are read behind it.
  auto want = std::min<std::uint64_t>(m_buf.size() - have, m_src_left);
  std::size_t filled = 0;
  while (filled < want) {
    auto ask = std::min<std::uint64_t>(want - filled, std::numeric_limits<std::int32_t>::max());
    auto got = FStream.Read(m_buf.data() + have + filled, static_cast<std::int32_t>(ask));
    if (got <= 0)
      break;
    filled += static_cast<std::size_t>(got);
  }
  m_src_left -= filled;
  m_window = vcl::byte_reader({m_buf.data(), have + filled});
  if (n > m_window.remaining()) {
    // The stream held less than its size promised.
    m_src_left = 0;
    Error("Form ends early: " + std::to_string(n) + " bytes wanted, " + std::to_string(Remaining()) + " left");
  }
  return m_window;
}

std::string TReader::ReadChars(std::size_t n) { return std::string(Need(n).chars(n)); }

// Uses up the window, then seeks the source over the rest, so skipping a large value reads none of
// it.
void TReader::SkipBytes(std::uint64_t n) {
  auto from_window = std::min<std::uint64_t>(n, m_window.remaining());
  m_window.skip(static_cast<std::size_t>(from_window));
  auto rest = n - from_window;
  if (rest == 0)
    return;
  if (rest > m_src_left)
    Error("Form ends early: cannot skip " + std::to_string(rest) + " bytes");
  // A relative seek is right because the source stands just behind the window, which is empty by
  // now.
  FStream.Seek(static_cast<std::int64_t>(rest), TSeekOrigin::soCurrent);
  m_src_left -= rest;
  m_consumed += rest;
}

// ---- values ----

void TReader::ReadSignature() {
  if (Need(sizeof form_signature).chars(sizeof form_signature) != std::string_view(form_signature, sizeof form_signature))
    Error("Invalid stream format: not a binary form (no TPF0 signature)");
}

std::uint8_t TReader::PeekByte() {
  auto& w = Need(1);
  // Looks at the byte without moving the offset, so the next read sees it again.
  return static_cast<std::uint8_t>(w.data()[w.offset()]);
}

// A prefix shares its place with the length byte of the class name, and only the marker bits tell
// them apart. Without them nothing is consumed and ReadStr reads that same byte.
std::uint8_t TReader::ReadPrefix(std::int32_t& ChildPos) {
  const auto b = PeekByte();
  if ((b & ffPrefixMarker) != ffPrefixMarker)
    return 0;
  // No Need call is required: PeekByte has just made sure of this byte.
  m_window.skip(1);
  const auto flags = static_cast<std::uint8_t>(b & 0x0F);
  if (flags & ffChildPos) {
    auto pos = ReadInteger();
    if (pos < std::numeric_limits<std::int32_t>::min() || pos > std::numeric_limits<std::int32_t>::max())
      Error("Child position out of range: " + std::to_string(pos));
    ChildPos = static_cast<std::int32_t>(pos);
  }
  return flags;
}

TValueType TReader::NextValue() {
  const auto b = PeekByte();
  // Tested on the raw byte, before it becomes an enumerator.
  if (b > last_value_type)
    Error("Invalid value type " + std::to_string(b));
  return static_cast<TValueType>(b);
}

TValueType TReader::ReadValue() {
  auto t = NextValue();
  m_window.skip(1);
  return t;
}

// Only the end marker is looked at: what follows may be a component prefix, not a value.
bool TReader::EndOfList() { return PeekByte() == 0; }

void TReader::ReadListBegin() {
  if (auto t = ReadValue(); t != TValueType::vaList)
    Error("Expected a list, found " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))));
}

void TReader::ReadListEnd() {
  if (auto t = ReadValue(); t != TValueType::vaNull)
    Error("Expected the end of a list, found " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))));
}

std::string TReader::ReadStr() {
  auto n = Need(1).u8();
  return ReadChars(n);
}

// The stored width need not match the property's type. Everything widens to 64 bits with its sign,
// and ReadPropValue checks the range.
std::int64_t TReader::ReadInteger() {
  switch (auto t = ReadValue()) {
  case TValueType::vaInt8: return Need(1).i8();
  case TValueType::vaInt16: return Need(2).i16();
  case TValueType::vaInt32: return Need(4).i32();
  case TValueType::vaInt64: return Need(8).i64();
  default: Error("Expected an integer value, found " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))));
  }
}

bool TReader::ReadBoolean() {
  switch (auto t = ReadValue()) {
  case TValueType::vaFalse: return false;
  case TValueType::vaTrue: return true;
  default: Error("Expected a Boolean value, found " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))));
  }
}

std::string TReader::ReadString() {
  switch (auto t = ReadValue()) {
  case TValueType::vaString: return ReadStr();
  case TValueType::vaLString:
  // Need checks the 32-bit length against the bytes left before the string is built. The bytes are
  // taken as they are, without conversion.
  case TValueType::vaUTF8String: return ReadChars(Need(4).u32());
  default: Error("Expected a string value, found " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))));
  }
}

std::string TReader::ReadIdent() {
  switch (auto t = ReadValue()) {
  case TValueType::vaIdent: return ReadStr();
  case TValueType::vaFalse: return "False";
  case TValueType::vaTrue: return "True";
  case TValueType::vaNil: return "nil";
  case TValueType::vaNull: return "Null";
  default: Error("Expected an identifier, found " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))));
  }
}

void TReader::ReadBinary(const TStreamProc& ReadData) {
  if (auto t = ReadValue(); t != TValueType::vaBinary)
    Error("Expected a binary value, found " + std::string(ValueTypeName(static_cast<std::uint8_t>(t))));
  const auto length = Need(4).i32();
  if (length < 0)
    Error("Invalid binary value length " + std::to_string(length));
  // Checked before ReadData runs, so the callback never sees a stream longer than the form.
  if (static_cast<std::uint64_t>(length) > Remaining())
    Error("Binary value of " + std::to_string(length) + " bytes runs past the end of the form (" +
          std::to_string(Remaining()) + " bytes left)");
  value_stream value(*this, static_cast<std::uint64_t>(length));
  try {
    ReadData(value);
  } catch (...) {
    // Past the value, the form reads on as if it had gone through.
    value.SkipRest();
    // Set only after the rest was skipped. If that skip fails, the flag stays as it was and the
    // error cannot be passed over.
    m_value_read = true;
    throw;
  }
  value.SkipRest();
}

// ---- components ----

void TReader::ReadHeader(std::string& ClassName, std::string& Name) {
  // A child position is read to get past it but not used; children are inserted in stream order.
  std::int32_t child_pos = 0;
  if (ReadPrefix(child_pos) & (ffInherited | ffInline))
    Error("Inherited and inline components are not supported");
  ClassName = ReadStr();
  Name = ReadStr();
}

namespace {
TClass creatable_class(const std::string& name, const TReader& reader) {
  TClass cls = FindClass(name);
  // Both tests are needed before Create is called and its result held as a TComponent.
  if (!cls->Create || !cls->InheritsFrom(&TComponent::StaticClass))
    reader.Error("Class " + name + " is not a component class that a form can create");
  return cls;
}

// Turns a refused name into an EReadError that carries the byte position.
void set_name(TComponent& c, const std::string& name, const TReader& reader) {
  try {
    c.SetName(name);
  } catch (const EComponentError& e) {
    reader.Error(e.Message());
  }
}
} // namespace

TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  std::string class_name, name;
  ReadHeader(class_name, name);
  // Holds only a root made here, so a failure deletes that one and leaves a caller's Root alone.
  std::unique_ptr<TComponent> created;
  if (!Root) {
    created.reset(creatable_class(class_name, *this)->Create(nullptr));
    Root = created.get();
  } else if (class_name != Root->ClassName()) {
    Error("The form holds a " + class_name + ", not a " + std::string(Root->ClassName()));
  }
  set_name(*Root, name, *this);
  // A read that failed earlier can leave pointers here to components since deleted.
  m_loaded.clear();
  Root->SetComponentStateItem(csLoading, true);
  Root->SetComponentStateItem(csReading, true);
  try {
    Root->ReadState(*this);
  } catch (...) {
    // A caller's Root outlives the failure, so it must not stay marked as loading.
    Root->SetComponentStateItem(csReading, false);
    Root->SetComponentStateItem(csLoading, false);
    throw;
  }
  // Each child was added after its own children, and the root comes last. For a form with a panel
  // holding a button, Loaded runs on the button, the panel, then the form.
  m_loaded.push_back(Root);
  for (auto* c : m_loaded) {
    c->SetComponentStateItem(csReading, false);
    c->Loaded();
  }
  m_loaded.clear();
  // Given up only after every Loaded has returned; an exception from one still deletes a root made
  // here.
  created.release();
  return Root;
}

// Two lists follow each other, each closed by a zero byte. A component with no properties and no
// children is just two zero bytes.
void TReader::ReadData(TComponent& Component) {
  while (!EndOfList())
    ReadProperty(Component);
  ReadListEnd();
  ReadChildren(Component);
}

void TReader::ReadChildren(TComponent& Owner) {
  // Holds the finished siblings. When a later one fails they are deleted newest first; the failing
  // child has already been deleted by ReadChild.
  std::vector<TComponent*> created;
  try {
    while (!EndOfList())
      created.push_back(ReadChild(Owner));
    ReadListEnd();
  } catch (...) {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
      delete *it;
    throw;
  }
}

TComponent* TReader::ReadChild(TComponent& Owner) {
  // ReadChild, ReadState, ReadData and ReadChildren call each other once per level, so the limit
  // keeps a deeply nested form from exhausting the stack.
  depth_guard depth(m_depth, max_component_level, [&] { Error(ComponentNestingError()); });
  std::string class_name, name;
  ReadHeader(class_name, name);
  std::unique_ptr<TComponent> child(creatable_class(class_name, *this)->Create(nullptr));
  set_name(*child, name, *this);
  // Names find components on a form; an unnamed one is an application's to give.
  if (!name.empty())
    if (auto problem = component_name_problem(Owner, name); !problem.empty())
      Error(problem);
  // Set before the insertion, so the owner already receives the child as one being loaded.
  child->SetComponentStateItem(csLoading, true);
  child->SetComponentStateItem(csReading, true);
  try {
    Owner.InsertComponent(*child);
  } catch (const EComponentError& e) {
    Error(e.Message());
  }
  auto* c = child.release(); // the owner holds it now
  try {
    c->ReadState(*this);
  } catch (...) {
    // The child is not yet in the list ReadChildren cleans up, so it is deleted here.
    delete c;
    throw;
  }
  m_loaded.push_back(c);
  return c;
}

// Tries a published property first, then what DefineProperties offers. m_value_read starts false
// and decides whether a failure can be skipped.
void TReader::ReadProperty(TComponent& Instance) {
  const auto name = ReadStr();
  m_value_read = false;
  try {
    if (const auto* p = GetPropInfo(Instance, name)) {
      // A form is data: a property no writer stores (one that loads a file, say) is
      // never taken from one.
      if (!p->Stored)
        Error("the property is never stored in a form and cannot be read from one");
      ReadPropValue(Instance, *p);
      return;
    }
    // DefineProperties names everything the class defines; Claims compares each name with this
    // one.
    m_prop_name = name;
    m_prop_found = false;
    Instance.DefineProperties(*this);
    if (!m_prop_found)
      Error("unknown property");
  } catch (const EReadError& e) {
    // Puts the component and property in front, as in "Error reading Button1.Caption: ...".
    // Exceptions of other types go on unchanged.
    EReadError named("Error reading " + describe(Instance) + "." + name + ": " + e.Message());
    if (!Handled(Instance, named))
      throw named;
  } catch (const Exception& e) {
    if (!Handled(Instance, e))
      throw;
  }
}

bool TReader::Handled(TComponent& Instance, const Exception& E) {
  // The handler is not even asked unless the value was read whole. An unknown property therefore
  // always raises, since where its value ends was never found.
  return m_value_read && OnError && OnError(Instance, E);
}

// Each case reads, sets m_value_read, then stores. A failure while reading propagates, while a
// setter's refusal can be skipped.
void TReader::ReadPropValue(TComponent& Instance, const TPropInfo& Prop) {
  switch (Prop.PropType->Kind) {
  case TTypeKind::tkLString: {
    auto value = ReadString();
    m_value_read = true;
    Prop.SetStr(Instance, value);
    return;
  }
  case TTypeKind::tkEnumeration:
    // Boolean is the one enumeration handled; others fall through to the error at the end.
    if (Prop.PropType == &TypeInfoBoolean) {
      const bool value = ReadBoolean();
      m_value_read = true;
      Prop.SetOrd(Instance, value ? 1 : 0);
      return;
    }
    break;
  case TTypeKind::tkInteger: {
    const auto value = ReadInteger();
    m_value_read = true;
    const auto [lo, hi] = ord_range(Prop.PropType->OrdType);
    // 300 for an otUByte property fails here instead of being cut to 44. The value is already
    // read, so a handler may skip it.
    if (value < lo || value > hi)
      Error("value " + std::to_string(value) + " is out of range for " + std::string(Prop.PropType->Name));
    Prop.SetOrd(Instance, value);
    return;
  }
  }
  Error("properties of type " + std::string(Prop.PropType->Name) + " cannot be read");
}

bool TReader::Claims(std::string_view Name, bool CanRead) {
  // Once a name has matched, a second definition of it is ignored, so the value is not read twice.
  if (m_prop_found || Name != m_prop_name)
    return false;
  m_prop_found = true;
  if (!CanRead)
    Error("the property cannot be read");
  return true;
}

// The proc reads the value from this reader itself, so only it knows where the value ends. The
// writing proc and the data flag play no part in reading.
void TReader::DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  if (!Claims(Name, static_cast<bool>(ReadData)))
    return;
  try {
    ReadData(*this);
  } catch (...) {
    // Where a proc of the class's own stopped, the form cannot be read on.
    m_value_read = false;
    throw;
  }
}

void TReader::DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  // Needs no catch like DefineProperty's: ReadBinary knows the length and moves past the value
  // even when ReadData throws.
  if (Claims(Name, static_cast<bool>(ReadData)))
    ReadBinary(ReadData);
}

} // namespace vcl
