// TWriter: writes components and values in the binary form format ("TPF0").
#pragma once

#include "Filer.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include <WaveExport.h>

namespace vcl {

class TComponent;
class TPersistent;
struct TPropInfo;
class byte_writer;

// Small values collect in a buffer; a binary value's writer gets the real stream, and
// its length is patched in afterwards, so a large image is never held twice. The
// stream must therefore be seekable. Call FlushBuffer (WriteRootComponent does) before
// the stream is used elsewhere.
class WAVE_EXPORT TWriter : public TFiler {
public:
  explicit TWriter(TStream& Stream);
  ~TWriter() override;

  // The signature, then Root with its properties and the components it owns.
  void WriteRootComponent(TComponent& Root);
  void WriteComponent(TComponent& Component);
  // A component's properties, then the components it owns, in order.
  void WriteData(TComponent& Component);
  // Properties (published, then defined) and the end-of-list marker.
  void WriteProperties(TPersistent& Instance);

  void WriteSignature();
  void WritePrefix(std::uint8_t Flags, std::int32_t ChildPos);
  // A component's flags prefix, class name and name; a class name longer than
  // max_class_name_length raises EWriteError.
  void WriteComponentHeader(std::uint8_t Flags, std::int32_t ChildPos, std::string_view ClassName,
                            std::string_view Name);
  // A short string: a length byte and at most 255 bytes; longer raises EWriteError.
  void WriteStr(std::string_view Value);
  void WriteValue(TValueType Value);
  // The smallest of Int8, Int16, Int32 (Int64 beyond) that holds Value.
  void WriteInteger(std::int64_t Value);
  void WriteBoolean(bool Value);
  // String up to 255 bytes, LString beyond.
  void WriteString(std::string_view Value);
  // False, True, nil and Null have value types of their own; other names are Ident.
  void WriteIdent(std::string_view Ident);
  void WriteListBegin();
  void WriteListEnd();
  // Binary: the length of what WriteData writes, then those bytes.
  void WriteBinary(const TStreamProc& WriteData);
  void FlushBuffer();

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

private:
  void WriteProperty(const TPersistent& Instance, const TPropInfo& Prop);
  // Behind a pointer, so that the byte writer stays out of this header.
  std::unique_ptr<vcl::byte_writer> m_buf_ptr;
  vcl::byte_writer& m_buf;
  // The level of the component being written: the root's is 0.
  int m_level = 0;
};

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TWriter;
#endif
