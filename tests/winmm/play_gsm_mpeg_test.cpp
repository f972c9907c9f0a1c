// GSM and MPEG files played through the player into ALSA's file plugin: what reaches
// ALSA is what sox and mpg123 make of the same files, and damage ends the sound with a
// warning or refuses it with the reason.
#include <alsa_sandbox.h>
#include <codec_fixtures.h>
#include <decoding.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>
#include <winmm/format/wave_format.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace test_support;

const std::string& capture_file = route_alsa(alsa_route::CaptureFile);

// Plays the image to its end and returns what reached ALSA.
capture play(const bytes& image, bool accepted = true) {
  EXPECT_EQ(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, SND_MEMORY | SND_NODEFAULT) != 0, accepted);
  wait_for_sound_end(); // the device stays open for a next sound until then
  return take_capture(capture_file);
}

// The file plugin may pad the last period with silence; only that may follow the sound.
std::vector<std::int16_t> without_padding(std::vector<std::int16_t> s, std::size_t sound_samples) {
  EXPECT_TRUE(std::all_of(s.begin() + static_cast<std::ptrdiff_t>(std::min(sound_samples, s.size())), s.end(),
                          [](std::int16_t x) { return x == 0; }));
  s.resize(std::min(sound_samples, s.size()));
  return s;
}

// A view into the image itself.
std::span<const std::byte> data_of(const bytes& image) { return layout_of(image).data; }

TEST(PlayGsmMpeg, GsmReachesAlsaAsSoxDecodesIt) {
  ASSERT_FALSE(capture_file.empty());
  const auto reference = to_samples(test_data("gsm_mono.s16"));
  auto got = play(test_data("gsm_mono.wav"));
  EXPECT_EQ(got.rate, 8000u);
  EXPECT_EQ(got.channels, 1u);
  EXPECT_EQ(got.bits, 16u);
  EXPECT_EQ(without_padding(to_samples(got.samples), reference.size()), reference);
  const auto status = last_sound_status();
  EXPECT_EQ(status.error, "");
  EXPECT_EQ(status.warning, "");
  EXPECT_EQ(status.frames_written, reference.size());
}

TEST(PlayGsmMpeg, MpegReachesAlsaWithin40dBOfMpg123) {
  for (const auto& fx : mpeg_fixtures) {
    const auto reference = to_samples(test_data(fx.name + ".s16"));
    auto got = play(test_data(fx.name + ".wav"));
    EXPECT_EQ(got.channels, static_cast<unsigned>(fx.channels)) << fx.name;
    EXPECT_EQ(got.bits, 16u);
    EXPECT_GE(best_snr_db(reference, to_samples(got.samples), fx.channels), 40.0) << fx.name;
    EXPECT_EQ(last_sound_status().error, "") << fx.name;
    EXPECT_EQ(last_sound_status().warning, "") << fx.name;
  }
}

// Less data than the nBlockAlign ffmpeg writes for MPEG, down to a single frame: every
// frame plays.
TEST(PlayGsmMpeg, ShortMpegClipsPlayEveryFrame) {
  struct clip {
    const char* name;
    std::string reference;
  };
  for (const auto& c : {clip{"mpeg_click", "mpeg_click.s16"}, clip{"mpeg_one_frame", "mpeg_one_frame.ffmpeg.s16"}}) {
    const auto reference = to_samples(test_data(std::string("odd_files/") + c.reference));
    auto got = play(test_data(std::string("odd_files/") + c.name + ".wav"));
    const auto status = last_sound_status();
    EXPECT_EQ(status.error, "") << c.name;
    EXPECT_EQ(status.warning, "") << c.name;
    EXPECT_EQ(status.frames_written, reference.size()) << c.name;
    EXPECT_GE(best_snr_db(reference, without_padding(to_samples(got.samples), reference.size()), 1, 0), 40.0)
        << c.name;
  }
}

TEST(PlayGsmMpeg, DamageAfterSoundIsAWarningAndNothingPlayableIsARefusal) {
  const auto gsm = test_data("gsm_mono.wav");
  const auto mp3 = test_data("mpeg_layer3_stereo.wav");
  bytes mp3_then_junk(data_of(mp3).begin(), data_of(mp3).end());
  append(mp3_then_junk, bytes(20000, std::byte{0x11}));
  append(mp3_then_junk, data_of(mp3));
  struct damaged {
    const char* name;
    bytes image;
    std::string error, warning;
    bool accepted = true; // refused at once, on the caller's thread, or only by the player
  };
  const damaged cases[] = {
      {"GSM cut inside its last block", with_data(gsm, data_of(gsm).first(600)), "",
       "the last 15 bytes of the data are less than a whole block and were skipped"},
      {"GSM with less than a block", with_data(gsm, data_of(gsm).first(64)),
       "not a playable wave image: the data chunk holds 64 bytes, less than one block of 65", "", false},
      {"MPEG with junk between its frames (and the 313-byte frame it follows)", with_data(mp3, mp3_then_junk), "",
       "20313 bytes of the data held no MPEG audio and were skipped"},
      {"MPEG with only junk", with_data(mp3, bytes(5000, std::byte{0x11})),
       "the data holds no MPEG audio frame", ""},
  };
  for (const auto& c : cases) {
    auto got = play(c.image, c.accepted);
    const auto status = last_sound_status();
    if (c.error.empty()) {
      EXPECT_EQ(status.error, "") << c.name;
      EXPECT_GT(got.samples.size(), 0u) << c.name;
      EXPECT_EQ(status.warning.rfind(c.warning, 0), 0u) << c.name << ": " << status.warning;
    } else {
      EXPECT_EQ(status.error.rfind(c.error, 0), 0u) << c.name << ": " << status.error;
      EXPECT_EQ(got.samples.size(), 0u) << c.name << ": the device was opened";
      EXPECT_EQ(status.warning, "") << c.name;
    }
  }
}

} // namespace
