// Binary form fixtures built in code.
#include "form_builder.h"

#include <vcl/Component.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>

#include <algorithm>

namespace test_support {

// Starts a binary form. The builder methods return the form itself, so calls can be chained in the
// order of the bytes.
form& form::signature() {
  append(m_out, to_bytes("TPF0"));
  return *this;
}

form& form::header(std::string_view cls, std::string_view name) { return short_string(cls).short_string(name); }

// One length byte and then the characters, so s can be at most 255 bytes long.
form& form::short_string(std::string_view s) {
  m_out.push_back(static_cast<std::byte>(s.size()));
  append(m_out, to_bytes(s));
  return *this;
}

form& form::byte(std::uint8_t b) {
  m_out.push_back(static_cast<std::byte>(b));
  return *this;
}

form& form::u32(std::uint32_t v) {
  put_u32(m_out, v);
  return *this;
}

form& form::raw(std::span<const std::byte> b) {
  append(m_out, b);
  return *this;
}

// Integer values are a type byte, 2, 3 or 4 for 8, 16 or 32 bits, followed by the value in
// little-endian order. The caller picks the width; int8(-1) gives the bytes 02 FF.
form& form::int8(std::int8_t v) { return byte(2).byte(static_cast<std::uint8_t>(v)); }

form& form::int16(std::int16_t v) {
  byte(3);
  put_u16(m_out, static_cast<std::uint16_t>(v));
  return *this;
}

form& form::int32(std::int32_t v) { return byte(4).u32(static_cast<std::uint32_t>(v)); }

// Type byte 0x0A, a 32-bit length and then the bytes themselves.
form& form::binary(std::span<const std::byte> value) {
  return byte(0x0A).u32(static_cast<std::uint32_t>(value.size())).raw(value);
}

// The count is passed separately from the image, so a test can also build a value whose count
// disagrees with its size.
bytes wave_data(std::int32_t count, std::span<const std::byte> image) {
  bytes b;
  put_u32(b, static_cast<std::uint32_t>(count));
  append(b, image);
  return b;
}

namespace {
bytes stream_bytes(TMemoryStream& s) { return {s.Bytes().begin(), s.Bytes().end()}; }
} // namespace

bytes write_form(TComponent& root) {
  TMemoryStream s;
  s.WriteComponent(&root);
  return stream_bytes(s);
}

// With no root given, the reader creates the component from the class named in the data. The
// caller owns the result.
std::unique_ptr<TComponent> read_form(std::span<const std::byte> data) {
  TCustomMemoryStream s(data);
  return std::unique_ptr<TComponent>(s.ReadComponent(nullptr));
}

void read_form_into(std::span<const std::byte> data, TComponent& root) {
  TCustomMemoryStream s(data);
  s.ReadComponent(&root);
}

std::string to_text(std::span<const std::byte> binary) {
  TCustomMemoryStream in(binary);
  TMemoryStream out;
  ObjectBinaryToText(in, out);
  auto b = out.Bytes();
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

bytes to_binary(std::string_view text) {
  TCustomMemoryStream in(std::as_bytes(std::span(text)));
  TMemoryStream out;
  ObjectTextToBinary(in, out);
  return stream_bytes(out);
}

} // namespace test_support

#include <vcl/ClassRegistry.h>
#include <vcl/Exceptions.h>
#include <vcl/Memory.h>
#include <vcl/Reader.h>
#include <vcl/Writer.h>

namespace test_support {
namespace {
// Level has a declared default of 3, unlike the others. TBigSample adds no properties and inherits
// these through its parent class.
const TPropInfo sample_props[] = {
    PublishedProperty<&TSample::Count, &TSample::SetCount>("Count"),
    PublishedProperty<&TSample::Level, &TSample::SetLevel>("Level").WithDefault(3),
    PublishedProperty<&TSample::Flag, &TSample::SetFlag>("Flag"),
    PublishedProperty<&TSample::Caption, &TSample::SetCaption>("Caption"),
};
} // namespace

const TClassInfo TSample::StaticClass{"TSample", &TComponent::StaticClass, sample_props, &CreateComponent<TSample>};
const TClassInfo TBigSample::StaticClass{"TBigSample", &TSample::StaticClass, {}, &CreateComponent<TBigSample>};

// Extra is not a published property, so it is stored through these two callbacks. HasExtra decides
// whether it is written, and reading sets it, so a form that held Extra writes it again.
void TSample::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  Filer.DefineProperty(
      "Extra", [this](TReader& r) {
        Extra = r.ReadInteger();
        HasExtra = true;
      }, [this](TWriter& w) { w.WriteInteger(Extra); },
      HasExtra);
}

// Counted so that tests can check how often loading was completed.
void TSample::Loaded() {
  TComponent::Loaded();
  ++LoadedCalls;
}

TClass sample_class() {
  RegisterClass(&TSample::StaticClass);
  return &TSample::StaticClass;
}

namespace {
std::size_t largest_request = 0;
TAllocFailureHook previous_hook = nullptr;
// Only notes the size and returns false each time.
bool record_request(std::size_t size) {
  largest_request = std::max(largest_request, size);
  return false;
}
} // namespace

// The record and the saved hook are shared by the whole file, so only one watch should exist at a
// time. Each new watch starts again from 0.
allocation_watch::allocation_watch() noexcept {
  largest_request = 0;
  previous_hook = SetAllocFailureHook(record_request);
}
allocation_watch::~allocation_watch() { SetAllocFailureHook(previous_hook); }
std::size_t allocation_watch::largest() const noexcept { return largest_request; }

std::int32_t failing_stream::Read(void* Buffer, std::int32_t Count) {
  // Reads and writes count towards one limit, by the size asked for. With a limit of 10, two reads
  // of 4 pass, and a third throws because 12 is above 10, before any of its bytes are moved.
  if (m_moved + static_cast<std::size_t>(Count) > m_limit)
    throw EReadError("injected read failure");
  m_moved += static_cast<std::size_t>(Count);
  return TMemoryStream::Read(Buffer, Count);
}

std::int32_t failing_stream::Write(const void* Buffer, std::int32_t Count) {
  if (m_moved + static_cast<std::size_t>(Count) > m_limit)
    throw EWriteError("injected write failure");
  m_moved += static_cast<std::size_t>(Count);
  return TMemoryStream::Write(Buffer, Count);
}

} // namespace test_support
