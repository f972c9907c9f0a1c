// A cut last ADPCM block plays the samples its whole headers and words hold, as sox and
// ffmpeg decode it, whatever the period; a data chunk shorter than one block included.
#include <decoding.h>
#include <wav_builder.h>

#include <gtest/gtest.h>

namespace {

using namespace test_support;

struct cut_case {
  const char* fixture; // sox's file and its decode, whole blocks of 256 bytes a channel
  std::size_t channels;
  std::size_t data_bytes;
  std::size_t frames; // what sox decodes of that much data
};

// The counts are sox's own, on these very images.
const cut_case cut_cases[] = {
    {"ima_adpcm_sox_mono", 1, 259, 505},   {"ima_adpcm_sox_mono", 1, 260, 506},  {"ima_adpcm_sox_mono", 1, 267, 514},
    {"ima_adpcm_sox_mono", 1, 356, 698},   {"ima_adpcm_sox_mono", 1, 3, 0},      {"ima_adpcm_sox_mono", 1, 4, 1},
    {"ima_adpcm_sox_mono", 1, 7, 1},       {"ima_adpcm_sox_mono", 1, 8, 9},      {"ima_adpcm_sox_mono", 1, 100, 193},
    {"ima_adpcm_sox_stereo", 2, 515, 505}, {"ima_adpcm_sox_stereo", 2, 520, 506}, {"ima_adpcm_sox_stereo", 2, 531, 514},
    {"ima_adpcm_sox_stereo", 2, 612, 594}, {"ima_adpcm_sox_stereo", 2, 7, 0},    {"ima_adpcm_sox_stereo", 2, 15, 1},
    {"ima_adpcm_sox_stereo", 2, 100, 89},  {"ms_adpcm_sox_mono", 1, 260, 500},   {"ms_adpcm_sox_mono", 1, 267, 510},
    {"ms_adpcm_sox_mono", 1, 356, 688},    {"ms_adpcm_sox_mono", 1, 4, 0},       {"ms_adpcm_sox_mono", 1, 7, 2},
    {"ms_adpcm_sox_mono", 1, 8, 4},        {"ms_adpcm_sox_mono", 1, 100, 188},   {"ms_adpcm_sox_stereo", 2, 520, 500},
    {"ms_adpcm_sox_stereo", 2, 531, 507},  {"ms_adpcm_sox_stereo", 2, 612, 588}, {"ms_adpcm_sox_stereo", 2, 8, 0},
    {"ms_adpcm_sox_stereo", 2, 14, 2},     {"ms_adpcm_sox_stereo", 2, 15, 3},    {"ms_adpcm_sox_stereo", 2, 100, 88},
};

TEST(AdpcmDecoder, ACutLastBlockPlaysWhatItHoldsAsSoxDecodesIt) {
  for (const auto& c : cut_cases) {
    const auto file = test_data(std::string("decoders/") + c.fixture + ".wav");
    const auto reference = test_data(std::string("decoders/") + c.fixture + ".s16");
    const auto image = with_data(file, layout_of(file).data.first(c.data_bytes)); // no fact chunk
    const std::size_t whole_blocks = c.data_bytes / (256 * c.channels);
    const std::size_t cut_bytes = c.data_bytes % (256 * c.channels);
    for (std::size_t period : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(::testing::Message() << c.fixture << ", " << c.data_bytes << " bytes, period " << period);
      const auto d = decode_all(image, period);
      EXPECT_EQ(d.pcm, bytes(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(2 * c.channels * c.frames)));
      if (c.frames > whole_blocks * (c.fixture[0] == 'i' ? 505 : 500))
        EXPECT_EQ(d.damage, "the last block is cut short to " + std::to_string(cut_bytes) + " of its " +
                                std::to_string(256 * c.channels) + " bytes, and what it holds plays");
      else
        EXPECT_EQ(d.damage, "the last " + std::to_string(cut_bytes) +
                                " bytes of the data are less than a whole block and were skipped");
      EXPECT_EQ(winmm::held_frames(layout_of(image)), c.frames);
    }
  }
}

} // namespace
