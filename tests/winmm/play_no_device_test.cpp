// With no sound device at all, PlaySoundA stays silent and quiet: nothing reaches the
// terminal, and the failure waits in the player's state.
#include <alsa_sandbox.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace {

using namespace test_support;

const bool routed = (route_alsa(alsa_route::MissingCard), true);

// Sends this process's stderr into a temporary file while it lives.
class stderr_capture {
public:
  stderr_capture() : m_file(std::tmpfile()), m_saved(dup(2)) {
    std::fflush(stderr);
    dup2(fileno(m_file), 2);
  }
  ~stderr_capture() {
    restore();
    std::fclose(m_file);
  }
  std::string text() {
    restore();
    std::string s;
    std::rewind(m_file);
    for (int c; (c = std::fgetc(m_file)) != EOF;)
      s += static_cast<char>(c);
    return s;
  }

private:
  void restore() {
    if (m_saved < 0)
      return;
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
    m_saved = -1;
  }
  std::FILE* m_file;
  int m_saved;
};

TEST(PlayNoDevice, IsSilentAndQuietAndKeepsTheFailure) {
  ASSERT_TRUE(routed);
  const bytes image = pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(4 * 800));
  stderr_capture err;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC), 0);
    wait_for_sound_end();
  }
  EXPECT_EQ(err.text(), "");
  auto status = last_sound_status();
  EXPECT_FALSE(status.playing);
  EXPECT_EQ(status.frames_written, 0u);
  EXPECT_EQ(status.error, "cannot open the sound device \"default\": No such device");
}

TEST(PlayNoDevice, AStopNeedsNoDevice) {
  EXPECT_NE(PlaySoundA(nullptr, nullptr, 0), 0);
  EXPECT_EQ(last_sound_status().error, "");
}

} // namespace
