// RIFF/WAVE fixtures built in code.
#include "wav_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test_support {

// Fixture files grow here from the bottom up: small helpers append little-endian integers,
// chunk_declaring frames a body as a chunk, and the RIFF and RF64 builders join finished chunks
// behind a file header. A declared size is passed on its own wherever a test may want it to
// disagree with the bytes. temp_file puts such bytes on disk in a directory of its own, and
// read_file brings a file back as the same byte type.
bytes to_bytes(std::string_view s) {
  bytes b(s.size());
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!s.empty())
    std::memcpy(b.data(), s.data(), s.size());
  return b;
}

// more must not be a view of out itself: insert forbids iterators into the vector it is growing.
void append(bytes& out, std::span<const std::byte> more) { out.insert(out.end(), more.begin(), more.end()); }

// Low byte first, as RIFF stores integers: 0x1234 becomes 34 12.
void put_u16(bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::byte>(v & 0xFF));
  out.push_back(static_cast<std::byte>(v >> 8));
}

void put_u32(bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i, v >>= 8)
    out.push_back(static_cast<std::byte>(v & 0xFF));
}

bytes chunk_declaring(std::string_view id, std::uint32_t declared_size, std::span<const std::byte> body) {
  bytes b = to_bytes(id);
  put_u32(b, declared_size);
  append(b, body);
  // The pad follows the real body length, not the declared size, and is counted in neither: a
  // 3-byte body gives 4 + 4 + 3 + 1 = 12 bytes.
  if (body.size() % 2)
    b.push_back(std::byte{0});
  return b;
}

bytes chunk(std::string_view id, std::span<const std::byte> body) {
  return chunk_declaring(id, static_cast<std::uint32_t>(body.size()), body);
}

bytes fmt_body(const format& f, std::size_t extra) {
  bytes b;
  put_u16(b, f.tag);
  put_u16(b, f.channels);
  put_u32(b, f.sample_rate);
  put_u32(b, f.byte_rate);
  put_u16(b, f.block_align);
  put_u16(b, f.bits);
  // The filler runs E0, E1 up to EF and starts over. No length field is put in front of it, so
  // extra bytes directly follow the 16 fixed ones.
  for (std::size_t i = 0; i < extra; ++i)
    b.push_back(static_cast<std::byte>(0xE0 + i % 16));
  return b;
}

bytes extensible_fmt_body(const format& f, std::uint16_t valid_bits, std::uint32_t mask, std::uint16_t sub_tag,
                          std::span<const std::byte> codec_extra) {
  format outer = f;
  outer.tag = 0xFFFE;
  bytes b = fmt_body(outer);
  // 22 is the 2 bytes of valid bits, 4 of mask and 16 of GUID that follow; the codec's own bytes
  // come on top.
  put_u16(b, static_cast<std::uint16_t>(22 + codec_extra.size()));
  put_u16(b, valid_bits);
  put_u32(b, mask);
  // Widened to 32 bits, the tag fills the first four bytes of the GUID, and the twelve constants
  // below complete its 16.
  put_u32(b, sub_tag);
  for (int x : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
    b.push_back(static_cast<std::byte>(x));
  append(b, codec_extra);
  return b;
}

bytes fmt_chunk(const format& f, std::size_t extra) { return chunk("fmt ", fmt_body(f, extra)); }

bytes riff_declaring(std::uint32_t declared_size, std::string_view form_type, std::initializer_list<bytes> chunks) {
  bytes b = to_bytes("RIFF");
  put_u32(b, declared_size);
  append(b, to_bytes(form_type));
  for (const auto& c : chunks)
    append(b, c);
  return b;
}

bytes riff(std::string_view form_type, std::initializer_list<bytes> chunks) {
  // The size leaves out "RIFF" and the size field itself: "WAVE" with one 24-byte format chunk
  // gives 28. Pad bytes are already inside each chunk.
  std::size_t size = form_type.size();
  for (const auto& c : chunks)
    size += c.size();
  return riff_declaring(static_cast<std::uint32_t>(size), form_type, chunks);
}

bytes rf64(std::string_view container, const bytes& fmt_chunk, std::span<const std::byte> data,
           std::uint64_t sample_count, std::uint64_t declared_data) {
  const auto put_u64 = [](bytes& out, std::uint64_t v) {
    put_u32(out, static_cast<std::uint32_t>(v));
    put_u32(out, static_cast<std::uint32_t>(v >> 32));
  };
  bytes fact;
  if (sample_count != 0)
    fact = chunk_declaring("fact", 4, bytes(4, std::byte{0xFF}));
  const bytes data_chunk = chunk_declaring("data", 0xFFFFFFFF, data);
  // 4 is the form type; 8 + 28 is the ds64 chunk, a header and then three 64-bit values and one
  // 32-bit count.
  const std::uint64_t riff_size = 4 + (8 + 28) + fmt_chunk.size() + fact.size() + data_chunk.size();
  bytes ds64;
  put_u64(ds64, riff_size);
  put_u64(ds64, declared_data);
  put_u64(ds64, sample_count);
  put_u32(ds64, 0); // no table of other sizes
  bytes b = to_bytes(container);
  put_u32(b, 0xFFFFFFFF);
  append(b, to_bytes("WAVE"));
  append(b, chunk("ds64", ds64));
  append(b, fmt_chunk);
  append(b, fact);
  append(b, data_chunk);
  return b;
}

bytes pcm_wav(const format& f, std::span<const std::byte> samples) {
  return riff("WAVE", {fmt_chunk(f), chunk("data", samples)});
}

bytes repeated(const bytes& once, std::size_t size) {
  bytes out;
  out.reserve(size);
  // An empty input would never make out grow, so it skips the loop and resize supplies zero bytes.
  // Otherwise the last copy may overshoot: 3 bytes repeated to 8 grow to 9 and are cut.
  while (!once.empty() && out.size() < size)
    append(out, once);
  out.resize(size);
  return out;
}

bytes pattern(std::size_t count, std::uint8_t seed) {
  bytes b(count);
  // v -> 5v + 3 (mod 256) goes through all 256 values before it repeats, so one period is
  // computed and then copied: tests ask for tens of MiB, in unoptimised sanitized builds too.
  const std::size_t period = std::min<std::size_t>(count, 256);
  std::uint8_t v = seed;
  for (std::size_t i = 0; i < period; ++i) {
    b[i] = static_cast<std::byte>(v);
    v = static_cast<std::uint8_t>(v * 5 + 3);
  }
  // Each pass copies the filled part behind itself: for 1000 bytes, 256, then 512, then the last
  // 488. n never exceeds done, so source and target do not overlap.
  for (std::size_t done = period; done < count;) {
    const std::size_t n = std::min(done, count - done);
    std::memcpy(b.data() + done, b.data(), n);
    done += n;
  }
  return b;
}

temp_file::temp_file(std::span<const std::byte> contents, std::string_view name) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "wave-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so tmpl names the real directory afterwards.
  if (!mkdtemp(tmpl.data()))
    throw std::runtime_error("mkdtemp failed");
  m_dir = tmpl;
  m_path = m_dir + "/" + std::string(name);
  std::ofstream out(m_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
  if (!out)
    throw std::runtime_error("cannot write " + m_path);
}

temp_file::~temp_file() {
  // With an error code, a failed removal is ignored instead of thrown out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

bytes read_file(const std::string& path) {
  // Opening at the end makes tellg return the file's size; the position must go back to 0 before
  // reading.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  bytes b(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size())))
    throw std::runtime_error("cannot read " + path);
  return b;
}

bytes test_data(std::string_view relative_path) { return read_file(std::string(WAVE_TEST_DATA) + "/" + std::string(relative_path)); }

} // namespace test_support
