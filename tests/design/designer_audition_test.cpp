// Audition in the designer core: a TWave plays through its own Play into a captured
// ALSA device, and the core reports the player's warning or error for that sound.
#include <designer_core.h>

#include "alsa_sandbox.h"
#include "mirlock_environment.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <vcl/Component.h>
#include <vcl/Dialogs.h>
#include <vcl/Exceptions.h>
#include <vcl/OpenDialog.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace test_support;
using designer::designer_core;

// Plays sounds through the designer core with ALSA routed to a capture file, then compares the
// captured samples and the reported status with what each case expects. The route and the test
// environment are set up during static initialisation, before any test runs. Each parameterised
// case writes its image to disk, loads it through a stubbed open dialog into the second of two
// components, plays that one and waits for the end. A separate test covers a component without a
// sound.
const std::string& capture_path = route_alsa(alsa_route::CaptureFile);

const auto* const environment = testing::AddGlobalTestEnvironment(new mirlock_environment);

// Drops the last n bytes; n must not exceed the file's size.
bytes cut_by(const bytes& file, std::size_t n) { return bytes(file.begin(), file.end() - static_cast<std::ptrdiff_t>(n)); }

struct audition_case {
  const char* name;
  bytes image;
  bytes played;        // what reaches the device
  std::string warning; // the start of the player's warning, or empty
  std::string error;   // the start of its error, or empty
};

class Audition : public testing::TestWithParam<audition_case> {
protected:
  void SetUp() override {
    m_previous_message = SetShowMessageHandler([](const std::string&) {});
    std::ofstream(sound, std::ios::binary)
        .write(reinterpret_cast<const char*>(GetParam().image.data()),
               static_cast<std::streamsize>(GetParam().image.size()));
    // The handler captures this, so TearDown has to put the previous one back before the fixture
    // goes away.
    m_previous_dialog = SetOpenDialogHandler([this](const TOpenDialog&) { return sound; });
  }
  void TearDown() override {
    SetOpenDialogHandler(std::move(m_previous_dialog));
    SetShowMessageHandler(std::move(m_previous_message));
  }

  scratch_dir dir;
  const std::string sound = dir / "sound.wav";
  designer_core core{std::string()};

private:
  TOpenDialogHandler m_previous_dialog;
  TShowMessageHandler m_previous_message;
};

TEST_P(Audition, PlaysThroughTheComponentAndReportsOnThatSound) {
  const auto& c = GetParam();
  core.drop("TWave");
  // The new component is the selected one, so the load below goes to Wave2 and Wave1 stays empty.
  // A report naming Wave2 thus shows that the core follows the component played.
  auto& bell = core.drop("TWave");
  try {
    core.edit_property("WaveLoadFile");
  } catch (const Exception&) {
    // kept unparsed; the player judges the image itself
  }
  ASSERT_TRUE(core.can_play(bell));
  EXPECT_EQ(core.audition().component, "") << "nothing auditioned yet";
  core.play(bell);
  // Playback goes on after play returns; without the wait, the status and the capture could be
  // read in mid-sound.
  wait_for_sound_end();
  const auto status = core.audition();
  EXPECT_EQ(status.component, "Wave2");
  EXPECT_FALSE(status.playing);
  // The first comparison is by prefix, which an empty expectation would pass whatever was said.
  // The check on empty() closes that gap, and the same pair follows for the error.
  EXPECT_EQ(status.warning.substr(0, c.warning.size()), c.warning) << status.warning;
  EXPECT_EQ(status.warning.empty(), c.warning.empty()) << status.warning;
  EXPECT_EQ(status.error.substr(0, c.error.size()), c.error) << status.error;
  EXPECT_EQ(status.error.empty(), c.error.empty()) << status.error;
  EXPECT_EQ(take_capture(capture_path).samples, c.played);
}

const bytes ima = test_data("decoders/ima_adpcm_sox_mono.wav"); // 2 blocks of 256 bytes, 505 frames each
const bytes ima_ref = test_data("decoders/ima_adpcm_sox_mono.s16");

// Cutting 100 bytes leaves 156 of the second block's 256. The expected 800 mono frames of 2 bytes
// are more than the first block's 505, so the cut block must still yield its share.
INSTANTIATE_TEST_SUITE_P(
    Sounds, Audition,
    testing::Values(audition_case{"Pcm", pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(4000)), pattern(4000), "", ""},
                    audition_case{"CutInsideABlock", cut_by(ima, 100), bytes(ima_ref.begin(), ima_ref.begin() + 2 * 800),
                                  "the last block is cut short to 156 of its 256 bytes", ""},
                    audition_case{"NotASound", to_bytes("RIFF, but not a sound at all"), {}, "",
                                  "not a playable wave image"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(AuditionRefused, WhatHasNoSoundIsNotPlayed) {
  designer_core core{std::string()};
  EXPECT_FALSE(core.can_play(core.form()));
  EXPECT_THROW(core.play(core.form()), EComponentError);
  EXPECT_EQ(core.audition().component, "");
}

} // namespace
