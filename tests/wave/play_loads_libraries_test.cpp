// The sound libraries are mapped only once something is played: an application that
// loads, streams and drops sounds without playing them never pays for them.
#include <alsa_sandbox.h>
#include <codec_fixtures.h>
#include <wav_builder.h>

#include <Wave.h>
#include <vcl/Streams.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace test_support;

const bool routed = (route_alsa(alsa_route::Null), true);

// The sound libraries this process has mapped, in a fixed order.
std::string mapped_sound_libraries() {
  std::ifstream in("/proc/self/maps");
  const std::string maps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string found;
  for (const char* name : {"/libasound.so", "/libgsm.so", "/libmpg123.so"})
    if (maps.find(name) != std::string::npos)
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

  // Each codec's library comes with the first sound that needs it, and only then.
  struct step {
    bytes image;
    std::string mapped;
  };
  const step steps[] = {
      {image, "/libasound.so"},
      {test_data("gsm_mono.wav"), "/libasound.so/libgsm.so"},
      {test_data("mpeg_layer2_mono.wav"), "/libasound.so/libgsm.so/libmpg123.so"},
  };
  for (const auto& s : steps) {
    temp_file f(s.image);
    TComponent form(nullptr);
    auto* w = new TWave(&form);
    w->LoadFromFile(f.path());
    w->Play();
    wait_for_sound_end();
    EXPECT_EQ(last_sound_status().error, "");
    EXPECT_EQ(mapped_sound_libraries(), s.mapped);
  }
}

} // namespace
