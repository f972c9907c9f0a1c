// wavetool devices lists what the ALSA configuration describes, as aplay -L does, and
// play -D points to it for a name ALSA does not know.
#include "run_program.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace test_support;

// Inherited by every wavetool this test starts.
const scratch_dir config_dir;
const bool configured = [] {
  std::ofstream(config_dir / "asound.conf")
      << "pcm.default { type null hint { show on description \"The test's own default\" } }\n"
         "pcm.speakers { type null hint { show on description \"Front speakers\" } }\n"
         "pcm.undescribed { type null }\n";
  return setenv("ALSA_CONFIG_PATH", (config_dir / "asound.conf").c_str(), 1) == 0;
}();

program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

TEST(WavetoolDevices, ListsTheDescribedPcmsWithTheDefaultMarked) {
  ASSERT_TRUE(configured);
  auto r = wavetool({"devices"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "default (default)\n"
                   "    The test's own default\n"
                   "speakers\n"
                   "    Front speakers\n");
  auto wrong = wavetool({"devices", "extra"});
  EXPECT_EQ(wrong.exit_code, 64);
  EXPECT_EQ(wrong.err, "wavetool devices: no operands are taken, not extra\nTry 'wavetool devices --help'.\n");
}

TEST(WavetoolDevices, PlayOnAnUnknownDevicePointsToTheList) {
  temp_file file(pcm_wav({1, 1, 8000, 16000, 2, 16}, pattern(400)));
  auto r = wavetool({"play", "-D", "no_such_pcm", file.path()});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "wavetool play: " + file.path() +
                       ": nothing was played: unknown sound device no_such_pcm (see wavetool devices)\n");
}

} // namespace
