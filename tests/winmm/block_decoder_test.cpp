// The shared walk over blocks, with an odd block size: whole blocks play, a cut block is
// named, and the pad byte a writer adds after an odd number of odd-sized blocks is not.
#include <winmm/block_decoder.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace winmm;

// Three-byte mono blocks, each decoding to one frame holding its first byte; a block
// starting with 0xFF is damaged.
class three_byte_blocks final : public block_decoder {
public:
  three_byte_blocks() : block_decoder(3, 1, 1) {}

private:
  std::string decode_block(std::span<const std::byte> block, std::span<std::int16_t> samples) override {
    if (block[0] == std::byte{0xFF})
      return "a forged first byte";
    samples[0] = static_cast<std::int16_t>(block[0]);
    return {};
  }
};

struct walk_case {
  std::size_t bytes;
  std::vector<std::int16_t> samples;
  std::string damage;
};

TEST(BlockDecoder, WholeBlocksPlayACutBlockIsNamedAndAPadByteIsNot) {
  const std::vector<std::byte> data{std::byte{1}, {}, {}, std::byte{2}, {}, {}, std::byte{3}, {}, {}, std::byte{0xFF}, {}, {}};
  const walk_case cases[] = {
      {9, {1, 2, 3}, ""},
      {7, {1, 2}, "the last 1 bytes of the data are less than a whole block and were skipped"}, // even offset: no pad
      {4, {1}, ""}, // one byte after one block: the pad byte
      {10, {1, 2, 3}, ""},
      {5, {1}, "the last 2 bytes of the data are less than a whole block and were skipped"},
      {2, {}, "the last 2 bytes of the data are less than a whole block and were skipped"},
      {12, {1, 2, 3}, "block 4 is damaged (a forged first byte); it and the 0 bytes after it were skipped"},
      {0, {}, ""},
  };
  for (const auto& c : cases) {
    three_byte_blocks decoder;
    const std::span<const std::byte> in(data.data(), c.bytes);
    std::vector<std::int16_t> got;
    decode_result r;
    for (int calls = 0; !r.end && calls < 20; ++calls) {
      std::array<std::int16_t, 2> out{};
      r = decoder.decode(in, std::as_writable_bytes(std::span(out)));
      got.insert(got.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.frames));
      if (!r.damage.empty())
        break;
    }
    EXPECT_TRUE(r.end) << c.bytes;
    EXPECT_EQ(got, c.samples) << c.bytes;
    EXPECT_EQ(r.damage, c.damage) << c.bytes;
  }
}

} // namespace
