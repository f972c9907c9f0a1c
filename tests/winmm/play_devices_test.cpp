// The list of devices is what ALSA's configuration describes, as aplay -L shows it.
#include <scratch_dir.h>

#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace test_support;

// Before main, so before ALSA first reads its configuration.
const scratch_dir config_dir;
const bool configured = [] {
  std::ofstream(config_dir / "asound.conf")
      << "pcm.default { type null hint { show on description \"The test's default\" } }\n"
         "pcm.speakers { type null hint { show on description \"Front speakers\" } }\n"
         "pcm.hidden { type null }\n"
         "pcm.recorder { type null hint { show on description \"A recorder\" } }\n";
  return setenv("ALSA_CONFIG_PATH", (config_dir / "asound.conf").c_str(), 1) == 0;
}();

TEST(PlayDevices, ListsTheDescribedPcmsWithTheDefaultMarked) {
  ASSERT_TRUE(configured);
  const auto devices = list_sound_devices();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].name, "default");
  EXPECT_EQ(devices[0].description, "The test's default");
  EXPECT_TRUE(devices[0].is_default);
  EXPECT_EQ(devices[1].name, "speakers");
  EXPECT_EQ(devices[1].description, "Front speakers");
  EXPECT_FALSE(devices[1].is_default);
  EXPECT_EQ(devices[2].name, "recorder");
  EXPECT_FALSE(devices[2].is_default);
}

} // namespace
