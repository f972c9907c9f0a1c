// On a machine without libasound or the codec libraries, sounds still load and
// stream; playing them is silent and says why, as when there is no device.
#include <alsa_sandbox.h>
#include <codec_fixtures.h>
#include <wav_builder.h>

#include <Wave.h>
#include <vcl/Streams.h>
#include <winmm/PlaySound.h>
#include <winmm/player/dynamic_library.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace test_support;

const bool routed = (route_alsa(alsa_route::Null),
                     winmm::replace_library_for_tests("libasound.so.2", "libwave-absent-asound.so.2"),
                     winmm::replace_library_for_tests("libgsm.so.1", "libwave-absent-gsm.so.1"),
                     winmm::replace_library_for_tests("libmpg123.so.0", "libwave-absent-mpg123.so.0"), true);

TEST(PlayWithoutLibraries, SoundsLoadAndStoreAndPlayingSaysWhy) {
  ASSERT_TRUE(routed);
  struct sound {
    bytes image;
    std::string reason; // the codec's library is looked for before the device's
  };
  const sound sounds[] = {
      {pcm_wav({1, 1, 8000, 16000, 2, 16}, pattern(2 * 400)), "cannot load libasound.so.2: libwave-absent-asound.so.2: "},
      {test_data("gsm_mono.wav"), "cannot load libgsm.so.1: libwave-absent-gsm.so.1: "},
      {test_data("mpeg_layer3_stereo.wav"), "cannot load libmpg123.so.0: libwave-absent-mpg123.so.0: "},
  };
  for (const auto& s : sounds) {
    temp_file file(s.image);
    TComponent form(nullptr);
    auto* w = new TWave(&form);
    w->SetName("Wave1");
    w->LoadFromFile(file.path());
    ASSERT_TRUE(w->HasWaveData());

    for (int i = 0; i < 2; ++i) { // the reason stays, it is not a one-off
      w->Play();
      wait_for_sound_end();
      const auto status = last_sound_status();
      EXPECT_FALSE(status.playing);
      EXPECT_EQ(status.frames_written, 0u);
      EXPECT_EQ(status.error.rfind(s.reason, 0), 0u) << status.error;
    }

    TMemoryStream stream;
    stream.WriteComponent(&form);
    stream.SetPosition(0);
    TComponent back(nullptr);
    stream.ReadComponent(&back);
    ASSERT_EQ(back.ComponentCount(), 1);
    EXPECT_EQ(static_cast<TWave*>(back.Components(0))->WaveSize(), w->WaveSize());
  }
}

} // namespace
