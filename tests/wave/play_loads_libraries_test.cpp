// The sound libraries are mapped only once something is played: an application that
// loads, streams and drops sounds without playing them never pays for them.
#include <alsa_sandbox.h>
#include <wav_builder.h>

#include <Wave.h>
#include <vcl/Streams.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using namespace test_support;

const bool routed = (route_alsa(alsa_route::Null), true);

// The sound libraries this process has mapped, by file name.
std::string mapped_sound_libraries() {
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  while (std::getline(maps, line))
    for (const char* name : {"/libasound.so", "/libgsm.so", "/libmpg123.so"})
      if (line.find(name) != std::string::npos && found.find(name) == std::string::npos)
        found += name;
  return found;
}

TEST(PlayLoadsLibraries, OnlyWhenASoundIsPlayed) {
  ASSERT_TRUE(routed);
  const bytes image = pcm_wav({1, 1, 8000, 16000, 2, 16}, pattern(2 * 400));
  temp_file file(image);
  {
    TComponent form(nullptr);
    auto* w = new TWave(&form);
    w->SetName("Wave1");
    w->LoadFromFile(file.path());
    ASSERT_TRUE(w->HasWaveData());
    TMemoryStream s;
    s.WriteComponent(&form);
    s.SetPosition(0);
    TComponent back(nullptr);
    s.ReadComponent(&back);
    EXPECT_EQ(back.ComponentCount(), 1);
    w->CleanUp();
    EXPECT_NE(PlaySoundA(nullptr, nullptr, 0), 0); // a stop plays nothing
  }
  EXPECT_EQ(mapped_sound_libraries(), "");

  TComponent form(nullptr);
  auto* w = new TWave(&form);
  w->LoadFromFile(file.path());
  w->Play();
  wait_for_sound_end();
  EXPECT_EQ(last_sound_status().error, "");
  EXPECT_EQ(mapped_sound_libraries(), "/libasound.so") << "playing PCM needs ALSA and no codec";
}

} // namespace
