// The shared walk over blocks, with an odd block size: whole blocks play, a repaired
// block plays, a block that cannot be decoded plays as silence of its length, a cut
// block is named, and the pad byte a writer adds after an odd number of odd-sized
// blocks is not. Whatever the period, and again after a reset.
#include <winmm/decoders/block_decoder.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace winmm;

// Three-byte mono blocks, each decoding to two frames: its first byte, then that plus
// 100. A block starting with 0xFF cannot be decoded; one starting with 0xFE is repaired
// and decodes as if it started with 9.
class three_byte_blocks final : public block_decoder {
public:
  three_byte_blocks() : block_decoder(3, 2, 1) {}

private:
  std::optional<block_fault> decode_block(std::span<const std::byte> block,
                                          std::span<std::int16_t> samples) override {
    if (block[0] == std::byte{0xFF})
      return block_fault{"a forged first byte"};
    std::optional<block_fault> fault;
    auto first = static_cast<std::int16_t>(block[0]);
    if (block[0] == std::byte{0xFE}) {
      fault = block_fault{"a first byte of 254, taken as 9", true};
      first = 9;
    }
    samples[0] = first;
    samples[1] = static_cast<std::int16_t>(first + 100);
    return fault;
  }
};

struct walk_case {
  std::vector<std::uint8_t> data; // each block's first byte, or a trailing byte
  std::size_t trailing;           // bytes after the whole blocks
  std::vector<std::int16_t> samples;
  std::string damage;
};

std::vector<std::byte> blocks_of(const walk_case& c) {
  std::vector<std::byte> data;
  for (std::size_t i = 0; i < c.data.size(); ++i) {
    data.push_back(std::byte{c.data[i]});
    if (i < c.data.size() - c.trailing)
      data.insert(data.end(), 2, std::byte{});
  }
  return data;
}

TEST(BlockDecoder, DamageCostsOnlyTheDamagedBlock) {
  const walk_case cases[] = {
      {{1, 2, 3}, 0, {1, 101, 2, 102, 3, 103}, ""},
      {{1, 2, 9}, 1, {1, 101, 2, 102}, "the last 1 bytes of the data are less than a whole block and were skipped"},
      {{1}, 0, {1, 101}, ""},
      {{1, 0}, 1, {1, 101}, ""}, // one byte after one block: the pad byte
      {{1, 2, 3, 0}, 1, {1, 101, 2, 102, 3, 103}, ""},
      {{1, 7, 7}, 2, {1, 101}, "the last 2 bytes of the data are less than a whole block and were skipped"},
      {{1, 2, 0xFF}, 0, {1, 101, 2, 102, 0, 0},
       "block 3 (a forged first byte) could not be decoded and plays as silence: 3 bytes skipped"},
      {{0xFF, 2, 0xFF, 0xFF, 5}, 0, {0, 0, 2, 102, 0, 0, 0, 0, 5, 105},
       "3 blocks could not be decoded, the first block 1 (a forged first byte), and play as silence: 9 bytes "
       "skipped"},
      {{1, 0xFE, 3, 0xFE}, 0, {1, 101, 9, 109, 3, 103, 9, 109},
       "2 blocks were damaged and repaired, the first block 2 (a first byte of 254, taken as 9)"},
      {{0xFE, 0xFF, 7, 7}, 2, {9, 109, 0, 0},
       "block 2 (a forged first byte) could not be decoded and plays as silence: 3 bytes skipped; block 1 (a first "
       "byte of 254, taken as 9) was damaged and repaired; the last 2 bytes of the data are less than a whole block "
       "and were skipped"},
      {{0xFF}, 0, {}, "the data's one block could not be decoded (a forged first byte)"},
      {{0xFF, 0xFF, 7, 7}, 2, {},
       "none of the 2 blocks could be decoded, the first block 1 (a forged first byte); the last 2 bytes of the data "
       "are less than a whole block and were skipped"},
      {{}, 0, {}, ""},
  };
  for (const auto& c : cases) {
    const auto data = blocks_of(c);
    for (std::size_t period : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}}) {
      three_byte_blocks decoder;
      for (int round = 0; round < 2; ++round, decoder.reset()) {
        SCOPED_TRACE(::testing::Message() << data.size() << " bytes, period " << period << ", round " << round);
        std::vector<std::int16_t> got;
        decode_result r;
        std::string damage;
        for (int calls = 0; !r.end && calls < 40; ++calls) {
          std::vector<std::int16_t> out(period, 77);
          r = decoder.decode(data, std::as_writable_bytes(std::span(out)));
          ASSERT_LE(r.frames, period);
          ASSERT_TRUE(r.frames > 0 || r.end) << "no frames, yet not the end";
          got.insert(got.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.frames));
          if (!r.end) {
            EXPECT_EQ(r.damage, "") << "damage is told with the end only";
          }
          damage = r.damage;
        }
        EXPECT_TRUE(r.end);
        EXPECT_EQ(got, c.samples);
        EXPECT_EQ(damage, c.damage);
      }
    }
  }
}

// Blocks that cannot be decoded are only counted until one can: each call reads its share
// of them and returns, empty, so that the caller may stop in between.
TEST(BlockDecoder, ACallReadsABoundedShareOfUndecodableBlocks) {
  std::vector<std::byte> data;
  const std::size_t bad_blocks = 4 * max_input_per_decode / 3;
  for (std::size_t i = 0; i < bad_blocks; ++i)
    data.insert(data.end(), {std::byte{0xFF}, std::byte{}, std::byte{}});
  data.insert(data.end(), {std::byte{5}, std::byte{}, std::byte{}});
  three_byte_blocks decoder;
  std::size_t empty_calls = 0, frames = 0;
  decode_result r;
  for (int calls = 0; !r.end && calls < 1000; ++calls) {
    std::vector<std::int16_t> out(4096);
    r = decoder.decode(data, std::as_writable_bytes(std::span(out)));
    empty_calls += r.frames == 0 && !r.end;
    frames += r.frames;
  }
  EXPECT_TRUE(r.end);
  EXPECT_GE(empty_calls, 3u);
  EXPECT_EQ(frames, 2 * (bad_blocks + 1)); // the silence of the bad blocks, then the good one
}

} // namespace
