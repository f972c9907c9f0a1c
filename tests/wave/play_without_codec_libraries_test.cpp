// The codec libraries are only recommended: on a machine with libasound but without
// libgsm and libmpg123, every other encoding plays in full, and a GSM or MPEG sound is
// refused with the library it lacks, without stopping the sounds after it.
#include <alsa_sandbox.h>
#include <decoding.h>
#include <wav_builder.h>

#include <Wave.h>
#include <winmm/PlaySound.h>
#include <winmm/player/dynamic_library.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace test_support;

const std::string& capture_file = route_alsa(alsa_route::CaptureFile);
const bool codecs_missing = (winmm::replace_library_for_tests("libgsm.so.1", "libwave-absent-gsm.so.1"),
                             winmm::replace_library_for_tests("libmpg123.so.0", "libwave-absent-mpg123.so.0"), true);

struct sound {
  const char* name;
  bytes image;
  std::uint16_t channels;
  std::optional<bytes> decoded; // what reaches ALSA; none when it is refused
  std::string reason;
};

sound decoder_fixture(const char* name, std::uint16_t channels) {
  const std::string base = std::string("decoders/") + name;
  const bytes image = test_data(base + ".wav");
  return {name, image, channels, as_played(image, test_data(base + ".s16")), ""};
}

TEST(PlayWithoutCodecLibraries, OtherEncodingsPlayAndGsmAndMpegSayWhichLibraryIsMissing) {
  ASSERT_TRUE(codecs_missing);
  ASSERT_FALSE(capture_file.empty());
  const bytes pcm = pattern(2 * 400);
  // Refusals between the others: a missing library spoils no later sound.
  const sound sounds[] = {
      {"pcm", pcm_wav({1, 1, 8000, 16000, 2, 16}, pcm), 1, pcm, ""},
      {"gsm", test_data("gsm_mono.wav"), 1, std::nullopt, "cannot load libgsm.so.1: libwave-absent-gsm.so.1: "},
      decoder_fixture("ima_adpcm_sox_stereo", 2),
      {"mpeg layer 3", test_data("mpeg_layer3_stereo.wav"), 2, std::nullopt,
       "cannot load libmpg123.so.0: libwave-absent-mpg123.so.0: "},
      decoder_fixture("ms_adpcm_sox_mono", 1),
      decoder_fixture("alaw_mono", 1),
      {"mpeg layer 2", test_data("mpeg_layer2_mono.wav"), 1, std::nullopt,
       "cannot load libmpg123.so.0: libwave-absent-mpg123.so.0: "},
      decoder_fixture("mulaw_stereo", 2),
  };
  for (const auto& s : sounds) {
    temp_file file(s.image);
    TWave wave(nullptr);
    wave.LoadFromFile(file.path());
    ASSERT_TRUE(wave.HasWaveData()) << s.name;
    wave.Play();
    wait_for_sound_end();
    const auto status = last_sound_status();
    const auto got = take_capture(capture_file);
    if (s.decoded) {
      EXPECT_EQ(status.error, "") << s.name;
      EXPECT_EQ(got.channels, s.channels) << s.name;
      EXPECT_EQ(got.samples, *s.decoded) << s.name;
      EXPECT_EQ(status.frames_written, s.decoded->size() / (2u * s.channels)) << s.name;
    } else {
      EXPECT_EQ(status.error.rfind(s.reason, 0), 0u) << s.name << ": " << status.error;
      EXPECT_EQ(status.frames_written, 0u) << s.name;
      EXPECT_TRUE(got.samples.empty()) << s.name;
    }
  }
}

} // namespace
