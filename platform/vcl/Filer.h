// TFiler: what the form reader and writer share, and how a class streams data of its own.
#pragma once

#include "FormLimits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include <WaveExport.h>

namespace vcl {

class Exception;
class TComponent;
class TStream;
class TReader;
class TWriter;

// The type byte in front of every value in a binary form.
enum class TValueType : std::uint8_t {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary,
  vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String,
  vaDouble
};
inline constexpr std::uint8_t last_value_type = static_cast<std::uint8_t>(TValueType::vaDouble);

// For messages: "Int8", "Binary", ... ("unknown type" for a byte that names none).
WAVE_EXPORT std::string_view ValueTypeName(std::uint8_t Type) noexcept;

// Component prefix flags, stored as ffPrefixMarker | flags before the class name.
inline constexpr std::uint8_t ffPrefixMarker = 0xF0;
inline constexpr std::uint8_t ffInherited = 1;
inline constexpr std::uint8_t ffChildPos = 2;
inline constexpr std::uint8_t ffInline = 4;
static_assert(max_class_name_length < ffPrefixMarker);

inline constexpr char form_signature[4] = {'T', 'P', 'F', '0'};

using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(TStream&)>;
// The reader's error hook: given the component whose property raised and what it
// raised, it returns true when reading may go on past that property.
using TReaderErrorHandler = std::function<bool(TComponent& Component, const Exception& E)>;

class WAVE_EXPORT TFiler {
public:
  explicit TFiler(TStream& Stream) noexcept : FStream(Stream) {}
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;
  virtual ~TFiler() = default;

  // A property streamed through the reader's or writer's value calls. HasData false
  // means the writer leaves it out.
  virtual void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  // A property streamed as raw bytes: the writer's proc writes them to a stream, the
  // reader's proc is given a stream that holds exactly those bytes.
  virtual void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;

  TStream& Stream() const noexcept { return FStream; }

protected:
  TStream& FStream;
};

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TValueType;
using vcl::last_value_type;
using vcl::ValueTypeName;
using vcl::ffPrefixMarker;
using vcl::ffInherited;
using vcl::ffChildPos;
using vcl::ffInline;
using vcl::TReaderProc;
using vcl::TWriterProc;
using vcl::TStreamProc;
using vcl::TReaderErrorHandler;
using vcl::TFiler;
using vcl::form_signature;
#endif
