// On a machine without libasound, sounds still load and stream; playing them is
// silent and says why, as when there is no device.
#include <alsa_sandbox.h>
#include <wav_builder.h>

#include <Wave.h>
#include <vcl/Streams.h>
#include <winmm/PlaySound.h>
#include <winmm/dynamic_library.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace test_support;

const bool routed = (route_alsa(alsa_route::Null),
                     winmm::replace_library_for_tests("libasound.so.2", "libwave-absent-asound.so.2"), true);

TEST(PlayWithoutLibraries, SoundsLoadAndStoreAndPlayingSaysWhy) {
  ASSERT_TRUE(routed);
  const bytes image = pcm_wav({1, 1, 8000, 16000, 2, 16}, pattern(2 * 400));
  temp_file file(image);
  TComponent form(nullptr);
  auto* w = new TWave(&form);
  w->SetName("Wave1");
  w->LoadFromFile(file.path());
  ASSERT_TRUE(w->HasWaveData());
  EXPECT_EQ(w->WaveSize(), 800);

  for (int i = 0; i < 2; ++i) { // the reason stays, it is not a one-off
    w->Play();
    wait_for_sound_end();
    const auto status = last_sound_status();
    EXPECT_FALSE(status.playing);
    EXPECT_EQ(status.frames_written, 0u);
    EXPECT_EQ(status.error.rfind("cannot load libasound.so.2: libwave-absent-asound.so.2: ", 0), 0u) << status.error;
  }

  TMemoryStream s;
  s.WriteComponent(&form);
  s.SetPosition(0);
  TComponent back(nullptr);
  s.ReadComponent(&back);
  ASSERT_EQ(back.ComponentCount(), 1);
  EXPECT_EQ(static_cast<TWave*>(back.Components(0))->WaveSize(), 800);
}

} // namespace
