// WAV's channel order, and the reordering to a device's own channel map or to ALSA's
// standard order.
#include <winmm/format/channel_map.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace winmm;
using enum speaker;

channel_layout layout(std::initializer_list<speaker> s) {
  channel_layout l;
  for (auto x : s)
    l.at[l.count++] = x;
  return l;
}

// The permutation as a list, empty for "frames go as they are".
std::vector<int> order(const std::optional<channel_layout>& wav, const std::optional<channel_layout>& device) {
  // Entry i is the place in a WAV frame of the sample that goes to the device's slot i. No
  // permutation is listed as empty, so a test that expects an empty list fails on an identity such
  // as {0, 1}.
  const auto p = device_permutation(wav, device);
  if (!p)
    return {};
  return {p->from.begin(), p->from.begin() + static_cast<std::ptrdiff_t>(p->count)};
}

TEST(WavChannelLayout, FromTheMaskWhenItFitsElseTheUsualLayout) {
  struct layout_case {
    std::uint16_t channels;
    std::uint32_t mask;
    std::optional<channel_layout> expected;
  };
  // The mask's bits are read from the lowest up: 0x60F has bits 0 to 3, 9 and 10 set, six for six
  // channels, and gives FL, FR, FC, LFE, SL, SR. A mask with too few bits gives the usual layout
  // for 5, 6 and 8 channels and none for 2 and 4. Nine channels get none even with nine bits.
  const layout_case cases[] = {
      {6, 0x60F, layout({FL, FR, FC, LFE, SL, SR})},
      {6, 0x3F, layout({FL, FR, FC, LFE, BL, BR})},
      {6, 0, layout({FL, FR, FC, LFE, BL, BR})},
      {6, 0x7, layout({FL, FR, FC, LFE, BL, BR})}, // three bits for six channels
      {8, 0, layout({FL, FR, FC, LFE, BL, BR, SL, SR})},
      {8, 0x63F, layout({FL, FR, FC, LFE, BL, BR, SL, SR})},
      {2, 0x3, layout({FL, FR})},
      {1, 0x4, layout({FC})},
      {3, 0x800 | 0x3, layout({FL, FR, Other})}, // a top speaker
      {5, 0, layout({FL, FR, FC, BL, BR})},
      {5, 0x37, layout({FL, FR, FC, BL, BR})},
      {5, 0x607, layout({FL, FR, FC, SL, SR})},
      {5, 0x3, layout({FL, FR, FC, BL, BR})},
      {7, 0x70F, layout({FL, FR, FC, LFE, BC, SL, SR})},
      {4, 0, std::nullopt},
      {2, 0, std::nullopt},
      {9, 0x1FF, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wav_channel_layout(c.channels, c.mask), c.expected) << c.channels << " " << std::hex << c.mask;
}

TEST(DevicePermutation, FollowsTheDevicesMapWhenItHoldsEverySpeaker) {
  // The places in this frame are FL 0, FR 1, FC 2, LFE 3, BL 4, BR 5, so a device that wants FC
  // first gets a list starting with 2.
  const auto wav51 = layout({FL, FR, FC, LFE, BL, BR});
  // The device's own order wins over the standard one.
  EXPECT_EQ(order(wav51, layout({FC, FL, FR, BL, BR, LFE})), (std::vector{2, 0, 1, 4, 5, 3}));
  EXPECT_EQ(order(wav51, layout({FL, FR, FC, LFE, BL, BR})), std::vector<int>{});
  // A device that calls the surround pair "side" takes WAV's rear pair there, and the other way round.
  EXPECT_EQ(order(wav51, layout({FL, FR, SL, SR, FC, LFE})), (std::vector{0, 1, 4, 5, 2, 3}));
  EXPECT_EQ(order(layout({FL, FR, FC, LFE, SL, SR}), layout({FL, FR, BL, BR, FC, LFE})),
            (std::vector{0, 1, 4, 5, 2, 3}));
  // 5.0 and 6.1 follow the device's map, whatever it calls the surround pair.
  const auto wav50 = layout({FL, FR, FC, BL, BR});
  const auto wav50_side = layout({FL, FR, FC, SL, SR});
  // The side pair sits at 5 and 6, behind BC at 4. A device that calls the pair BL and BR still
  // gets 5 and 6 there, while BC keeps a place of its own.
  const auto wav61 = layout({FL, FR, FC, LFE, BC, SL, SR});
  EXPECT_EQ(order(wav50, layout({FL, FR, FC, BL, BR})), std::vector<int>{});
  EXPECT_EQ(order(wav50, layout({FL, FR, BL, BR, FC})), (std::vector{0, 1, 3, 4, 2}));
  EXPECT_EQ(order(wav50, layout({FC, FL, FR, SL, SR})), (std::vector{2, 0, 1, 3, 4}));
  EXPECT_EQ(order(wav50_side, layout({FL, FR, SL, SR, FC})), (std::vector{0, 1, 3, 4, 2}));
  EXPECT_EQ(order(wav50_side, layout({FL, FR, BL, BR, FC})), (std::vector{0, 1, 3, 4, 2}));
  EXPECT_EQ(order(wav61, layout({FL, FR, FC, LFE, BC, SL, SR})), std::vector<int>{});
  EXPECT_EQ(order(wav61, layout({FL, FR, SL, SR, FC, LFE, BC})), (std::vector{0, 1, 5, 6, 2, 3, 4}));
  EXPECT_EQ(order(wav61, layout({FL, FR, BL, BR, FC, LFE, BC})), (std::vector{0, 1, 5, 6, 2, 3, 4}));
  EXPECT_EQ(order(wav61, layout({FL, FR, FC, LFE, BL, BR, BC})), (std::vector{0, 1, 2, 3, 5, 6, 4}));
  // 7.1 keeps rear and side apart.
  EXPECT_EQ(order(layout({FL, FR, FC, LFE, BL, BR, SL, SR}), layout({FL, FR, SL, SR, BL, BR, FC, LFE})),
            (std::vector{0, 1, 6, 7, 4, 5, 2, 3}));
}

TEST(DevicePermutation, FallsBackToTheStandardOrderWhenTheMapDoesNotFit) {
  const auto wav51 = layout({FL, FR, FC, LFE, BL, BR});
  // FL, FR, BL, BR, FC, LFE as places in a 5.1 WAV frame. The unfit maps below are dropped whole,
  // including the speakers they do match.
  const std::vector standard51{0, 1, 4, 5, 2, 3};
  EXPECT_EQ(order(wav51, std::nullopt), standard51);
  EXPECT_EQ(order(wav51, layout({FL, FR, BC, BL, BR, LFE})), standard51) << "no centre on the device";
  EXPECT_EQ(order(wav51, layout({FL, FR, Other, LFE, BL, BR})), standard51) << "a position we do not know";
  EXPECT_EQ(order(wav51, layout({FL, FR})), standard51) << "another channel count";
  EXPECT_EQ(order(wav51, layout({FL, FR, FC, FC, BL, BR})), standard51) << "a speaker named twice";
  // ALSA's standard order, among the speakers a layout has.
  EXPECT_EQ(order(layout({FL, FR, FC, BL, BR}), std::nullopt), (std::vector{0, 1, 3, 4, 2}));
  EXPECT_EQ(order(layout({FL, FR, FC, SL, SR}), std::nullopt), (std::vector{0, 1, 3, 4, 2}));
  // The side pair, at 5 and 6, takes the rear pair's place before FC and LFE, and BC goes last.
  EXPECT_EQ(order(layout({FL, FR, FC, LFE, BC, SL, SR}), std::nullopt), (std::vector{0, 1, 5, 6, 2, 3, 4}));
  EXPECT_EQ(order(layout({FL, FR, FC, LFE, BL, BR, BC}), std::nullopt), (std::vector{0, 1, 4, 5, 2, 3, 6}));
  // A missing FC leaves no gap: LFE, at 2, comes straight after the rear pair.
  EXPECT_EQ(order(layout({FL, FR, LFE, BL, BR}), std::nullopt), (std::vector{0, 1, 3, 4, 2}));
}

// An empty list covers two situations here: FL, FR, BL, BR is in the standard order already, while
// FL, FR, FC, LFE, FLC, FRC has no rear or side pair to put in place. In the last case SL comes
// without SR, which does not make a pair.
TEST(DevicePermutation, LeavesAloneWhatTheStandardOrderDoesNotCover) {
  EXPECT_EQ(order(std::nullopt, std::nullopt), std::vector<int>{});
  EXPECT_EQ(order(layout({FC}), std::nullopt), std::vector<int>{});
  EXPECT_EQ(order(layout({FL, FR}), std::nullopt), std::vector<int>{});
  EXPECT_EQ(order(layout({FL, FR, BL, BR}), std::nullopt), std::vector<int>{});
  EXPECT_EQ(order(layout({FL, FR, FC, LFE, FLC, FRC}), std::nullopt), std::vector<int>{});
  EXPECT_EQ(order(layout({FL, FR, FC}), std::nullopt), std::vector<int>{});
  EXPECT_EQ(order(layout({FL, FR, FC, LFE, BC, SL, FLC}), std::nullopt), std::vector<int>{});
}

TEST(ReorderFrames, MovesWholeSamplesOfAnySizeAndLeavesAPartialFrame) {
  channel_permutation p;
  p.count = 3;
  p.from = {2, 0, 1};
  std::vector<std::byte> frames;
  // Two frames of three 3-byte samples are 18 bytes; two more begin a third frame. Each byte holds
  // its own index, so the result shows where it came from.
  for (int i = 0; i < 2 * 3 * 3 + 2; ++i)
    frames.push_back(static_cast<std::byte>(i));
  // Slot 0 takes sample 2: bytes 6 to 8 in the first frame, 15 to 17 in the second. Bytes 18 and
  // 19 stay, as they do not fill a frame.
  reorder_frames(frames, 3, p);
  const std::vector<int> expected{6, 7, 8, 0, 1, 2, 3, 4, 5, 15, 16, 17, 9, 10, 11, 12, 13, 14, 18, 19};
  // The loop below indexes both lists by one count, so a length mismatch has to stop the test
  // first.
  ASSERT_EQ(frames.size(), expected.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    EXPECT_EQ(static_cast<int>(frames[i]), expected[i]) << i;
}

} // namespace
