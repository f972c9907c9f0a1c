// A designer core over the real package, with a short PCM sound on disk to load, and the
// load's message boxes kept quiet.
#pragma once

#include <designer_core.h>

#include "scratch_dir.h"
#include "wav_builder.h"

#include <vcl/Dialogs.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace test_support {

class core_with_a_sound : public testing::Test {
protected:
  core_with_a_sound() {
    m_previous = SetShowMessageHandler([](const std::string&) {});
    std::ofstream(sound_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(sound.data()), static_cast<std::streamsize>(sound.size()));
  }
  ~core_with_a_sound() override { SetShowMessageHandler(std::move(m_previous)); }

  scratch_dir dir;
  // 400 bytes of 16-bit stereo at 8000 Hz: 0.0125 s.
  const bytes sound = pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(400));
  const std::string sound_file = dir / "beep.wav";
  designer::designer_core core{""};

private:
  TShowMessageHandler m_previous;
};

} // namespace test_support
