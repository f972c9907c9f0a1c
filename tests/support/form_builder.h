// Builds binary form bytes in code (faults included) and runs forms through the real streams.
#pragma once

#include "wav_builder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TComponent;

namespace test_support {

// Appends the pieces of a binary form: form().header("TForm", "Form1").end_props()...
class form {
public:
  form& signature();
  form& header(std::string_view cls, std::string_view name);
  form& short_string(std::string_view s);
  form& byte(std::uint8_t b);
  form& u32(std::uint32_t v);
  form& raw(std::span<const std::byte> b);
  // One property: its name, then a value built by the caller.
  form& name(std::string_view prop) { return short_string(prop); }
  form& int8(std::int8_t v);
  form& int16(std::int16_t v);
  form& int32(std::int32_t v);
  // 0A, the length, the bytes.
  form& binary(std::span<const std::byte> value);
  // The end of a property or child list.
  form& end() { return byte(0); }
  const bytes& data() const noexcept { return m_out; }
  operator const bytes&() const noexcept { return m_out; }

private:
  bytes m_out;
};

// The "WaveData" value: a count, then the image.
bytes wave_data(std::int32_t count, std::span<const std::byte> image);

// The real writer, reader and converters over memory.
bytes write_form(TComponent& root);
std::unique_ptr<TComponent> read_form(std::span<const std::byte> data);
void read_form_into(std::span<const std::byte> data, TComponent& root);
std::string to_text(std::span<const std::byte> binary);
bytes to_binary(std::string_view text);

} // namespace test_support
