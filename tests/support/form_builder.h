// Builds binary form bytes in code (faults included) and runs forms through the real streams.
#pragma once

#include "wav_builder.h"

#include <vcl/Component.h>
#include <vcl/Streams.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

namespace test_support {

// A component with one published property of each kind the streaming knows, and one
// property of its own through DefineProperties. Registered for streaming as TSample.
class TSample : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }

  std::int32_t Count() const noexcept { return FCount; }
  void SetCount(std::int32_t v) noexcept { FCount = v; }
  std::uint16_t Level() const noexcept { return FLevel; }
  void SetLevel(std::uint16_t v) noexcept { FLevel = v; }
  bool Flag() const noexcept { return FFlag; }
  void SetFlag(bool v) noexcept { FFlag = v; }
  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  std::int64_t Extra = 0;
  bool HasExtra = false;
  int LoadedCalls = 0;

protected:
  void DefineProperties(TFiler& Filer) override;
  void Loaded() override;

private:
  std::int32_t FCount = 0;
  std::uint16_t FLevel = 3; // its declared default
  bool FFlag = false;
  std::string FCaption;
};

// Makes sure TSample is registered; returns its class.
TClass sample_class();

// A class derived from TSample, with nothing of its own: for lookups that prefer the
// most derived registration.
class TBigSample : public TSample {
public:
  using TSample::TSample;
  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }
};

// While alive, records the largest block asked of the platform allocator.
class allocation_watch {
public:
  allocation_watch() noexcept;
  ~allocation_watch();
  allocation_watch(const allocation_watch&) = delete;
  allocation_watch& operator=(const allocation_watch&) = delete;
  std::size_t largest() const noexcept;
};

// A memory stream that fails once Limit bytes have passed through it, either way.
class failing_stream : public TMemoryStream {
public:
  explicit failing_stream(std::size_t Limit) noexcept : m_limit(Limit) {}
  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;

private:
  std::size_t m_limit;
  std::size_t m_moved = 0;
};

} // namespace test_support
