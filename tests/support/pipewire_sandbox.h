// A private PipeWire sound server for one test process: its own runtime directory,
// session bus, HOME and XDG directories, null sinks that stand in for speakers, and a
// recorder on the default sink's monitor. ALSA's "default" in this process (and in the
// programs it starts) is the server, through the test's own ALSA configuration.
#pragma once

#include "scratch_dir.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test_support {

// What was recorded from a sink's monitor: 16-bit samples, interleaved.
struct recording {
  std::size_t channels = 0;
  std::vector<std::int16_t> samples;
  // The first frame with a sample other than zero; the size in frames when all are silent.
  std::size_t first_sound_frame() const;
};

class pipewire_sandbox {
public:
  // Every sink and the recorder run at this rate.
  static constexpr std::uint32_t rate = 48000;

  // What this machine lacks for a private server (a program, pipewire's ALSA plugin);
  // empty when it has everything.
  static std::string missing();

  // Points this process's environment at private directories and the server, then
  // starts the session bus and the server. Make it before the player's first use.
  pipewire_sandbox();
  // Stops every process it started, by its process id, and removes the directories.
  ~pipewire_sandbox();
  pipewire_sandbox(const pipewire_sandbox&) = delete;
  pipewire_sandbox& operator=(const pipewire_sandbox&) = delete;

  // The server and its session manager; the sinks are made anew on demand.
  void start_server();
  // Kills the server (SIGKILL) as a crash would, and its session manager and recorder.
  void kill_server();
  bool server_running() const noexcept { return m_pipewire > 0; }

  // A null sink with these speaker positions (PipeWire's names: FL FR FC LFE RL RR ...)
  // becomes the default sink, and recording from its monitor starts; returns once the
  // recorder is linked, so nothing played after this is missed.
  void record_sink(const std::vector<std::string>& positions);
  // Lets the last quarter second reach the recorder, stops it and reads what it recorded.
  recording stop_recording();

  // Runs aplay on a WAV file through the same server; its exit code.
  int aplay(const std::string& wav_path);
  const scratch_dir& dir() const noexcept { return m_dir; }

private:
  std::string run_tool(const std::string& tool, const std::vector<std::string>& args);
  void wait_for_tool_output(const std::string& tool, const std::vector<std::string>& args, const std::string& wanted,
                            std::size_t count, const std::string& what);

  scratch_dir m_dir;
  std::string m_runtime_dir;
  pid_t m_bus = -1;
  pid_t m_pipewire = -1;
  pid_t m_session_manager = -1;
  pid_t m_recorder = -1;
  std::string m_recording_path;
  std::size_t m_recording_channels = 0;
  std::set<std::string> m_sinks; // made since the server started
  int m_server_starts = 0;
};

} // namespace test_support
