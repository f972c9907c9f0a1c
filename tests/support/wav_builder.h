// Builds RIFF/WAVE bytes in code, faults included, so each test shows its own fixture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using bytes = std::vector<std::byte>;

bytes to_bytes(std::string_view s);
void append(bytes& out, std::span<const std::byte> more);
void put_u16(bytes& out, std::uint16_t v);
void put_u32(bytes& out, std::uint32_t v);

// A chunk: id, size and body, with the pad byte after an odd body. The declared size
// can be overridden to build chunks that lie about their length.
bytes chunk(std::string_view id, std::span<const std::byte> body);
bytes chunk_declaring(std::string_view id, std::uint32_t declared_size, std::span<const std::byte> body);

struct format {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t sample_rate = 8000;
  std::uint32_t byte_rate = 8000;
  std::uint16_t block_align = 1;
  std::uint16_t bits = 8;
};
// The 16 bytes of a format body, then extra bytes (an extension) when asked.
bytes fmt_body(const format& f, std::size_t extra = 0);
bytes fmt_chunk(const format& f, std::size_t extra = 0);

// WAVE_FORMAT_EXTENSIBLE around an encoding: f's fields under tag 0xFFFE, then cbSize,
// the valid bits, the channel mask, the standard sub-format GUID for sub_tag, and the
// codec's own extra bytes.
bytes extensible_fmt_body(const format& f, std::uint16_t valid_bits, std::uint32_t mask, std::uint16_t sub_tag,
                          std::span<const std::byte> codec_extra = {});

// "RIFF", the size of what follows, the form type and the chunks.
bytes riff(std::string_view form_type, std::initializer_list<bytes> chunks);
bytes riff_declaring(std::uint32_t declared_size, std::string_view form_type, std::initializer_list<bytes> chunks);

// An RF64 (or BW64) file as ffmpeg -rf64 always writes it: 0xFFFFFFFF in the RIFF and data
// sizes, the real ones in a ds64 chunk first (the data's as declared_data), then the format
// chunk, a fact chunk of 0xFFFFFFFF when sample_count is not 0 (the count being in ds64),
// and the data.
bytes rf64(std::string_view container, const bytes& fmt_chunk, std::span<const std::byte> data,
           std::uint64_t sample_count, std::uint64_t declared_data);

// A plain PCM file: a 16-byte format chunk and a data chunk with these samples.
bytes pcm_wav(const format& f, std::span<const std::byte> samples);
// `count` bytes of a repeating pattern, handy as sample data.
bytes pattern(std::size_t count, std::uint8_t seed = 1);
// `once` again and again, cut to `size` bytes: what a loop plays.
bytes repeated(const bytes& once, std::size_t size);

// A file in a private temporary directory, removed again at destruction.
class temp_file {
public:
  explicit temp_file(std::span<const std::byte> contents, std::string_view name = "test.wav");
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  ~temp_file();
  const std::string& path() const noexcept { return m_path; }
  const std::string& dir() const noexcept { return m_dir; }

private:
  std::string m_dir;
  std::string m_path;
};

bytes read_file(const std::string& path);
// A checked-in file under tests/data.
bytes test_data(std::string_view relative_path);

} // namespace test_support
