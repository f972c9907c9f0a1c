// TReader: reads components and values from the binary form format ("TPF0").
#pragma once

#include "Filer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <WaveExport.h>

namespace vcl {

class TComponent;
struct TPropInfo;
class byte_reader;

// Reads through a small window over the stream; a binary value's reader is handed a
// stream bounded to that value, which reads the bulk of it straight from the source.
// Every length in the form is checked against what the stream still holds before
// anything is allocated for it. Failures raise EReadError (EClassNotFound for an
// unregistered class) naming what was wrong and the byte it was found at.
class WAVE_EXPORT TReader : public TFiler {
public:
  explicit TReader(TStream& Stream);
  ~TReader() override;

  // Told of an Exception that a component's property raised once its value had been
  // read whole (a value the component refused, an image that did not parse). Returning
  // true skips that property, and reading goes on with the component as the property
  // left it. Unset, or returning false, the exception propagates. A form that is itself
  // malformed always raises.
  TReaderErrorHandler OnError;

  // The signature, then one component: into Root when given (the stored class must be
  // Root's), else into a new component of the stored class, which the caller then owns.
  // On failure no component the read created is left, and a created root is deleted.
  TComponent* ReadRootComponent(TComponent* Root);
  // A component's properties, then the components it owns.
  void ReadData(TComponent& Component);

  void ReadSignature();
  // The flags of a component prefix (0 when there is none); ChildPos is set when flagged.
  std::uint8_t ReadPrefix(std::int32_t& ChildPos);
  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  // A short string (length byte and bytes).
  std::string ReadStr();
  // Int8, Int16, Int32 or Int64.
  std::int64_t ReadInteger();
  bool ReadBoolean();
  // String, LString or UTF8String.
  std::string ReadString();
  // Ident, or the names of False, True, nil and Null.
  std::string ReadIdent();
  // Binary: ReadData gets a stream holding exactly the value; what it leaves unread is skipped.
  void ReadBinary(const TStreamProc& ReadData);

  // Bytes consumed since the reader was built.
  std::uint64_t Position() const noexcept;
  // Raises EReadError with the message and the current byte.
  [[noreturn]] void Error(const std::string& Message) const;

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

private:
  class value_stream;
  vcl::byte_reader& Need(std::size_t n);
  std::uint8_t PeekByte();
  std::uint64_t Remaining() const noexcept;
  std::string ReadChars(std::size_t n);
  void SkipBytes(std::uint64_t n);
  TComponent* ReadChild(TComponent& Owner);
  void ReadChildren(TComponent& Owner);
  void ReadHeader(std::string& ClassName, std::string& Name);
  void ReadProperty(TComponent& Instance);
  void ReadPropValue(TComponent& Instance, const TPropInfo& Prop);
  bool Handled(TComponent& Instance, const Exception& E);
  // True when Name is the property being read (DefineProperties names them all).
  bool Claims(std::string_view Name, bool CanRead);

  std::uint64_t m_src_left = 0;
  std::vector<std::byte> m_buf;
  // Behind a pointer, so that the byte reader stays out of this header.
  std::unique_ptr<vcl::byte_reader> m_window_ptr;
  vcl::byte_reader& m_window;
  std::uint64_t m_consumed = 0;
  int m_depth = 0;
  std::string m_prop_name;
  bool m_prop_found = false;
  // The property's value was read whole, so reading can go on after it.
  bool m_value_read = false;
  std::vector<TComponent*> m_loaded;
};

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TReader;
#endif
