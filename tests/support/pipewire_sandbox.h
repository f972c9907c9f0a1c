// A private PipeWire sound server for one test process: its own runtime directory,
// session bus, HOME and XDG directories, null sinks that stand in for speakers, and a
// recorder on the default sink's monitor. ALSA's "default" in this process (and in the
// programs it starts) is the server, through the test's own ALSA configuration.
#pragma once

#include "scratch_dir.h"

#include <chrono>
#include <cstdint>
#include <optional>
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
  // Where one of the programs it needs is; throws when it is not installed.
  static std::string tool_path(const std::string& name);

  // Points this process's environment at private directories and the server, then
  // starts the session bus and the server. Make it before the player's first use.
  pipewire_sandbox();
  // Stops every process it started, by its process id, and removes the directories.
  ~pipewire_sandbox();
  pipewire_sandbox(const pipewire_sandbox&) = delete;
  pipewire_sandbox& operator=(const pipewire_sandbox&) = delete;

  // The server and, unless told otherwise, its session manager (without one no stream
  // is ever linked); the sinks are made anew on demand.
  void start_server(bool session_manager = true);
  // Kills the server (SIGKILL) as a crash would, and its session manager and recorder.
  void kill_server();
  bool server_running() const noexcept { return m_pipewire > 0; }

  // A null sink with these speaker positions (PipeWire's names: FL FR FC LFE RL RR ...)
  // becomes the default sink, and recording from its monitor starts; returns once the
  // recorder is linked, so nothing played after this is missed.
  void record_sink(const std::vector<std::string>& positions);
  // Lets the last quarter second reach the recorder, stops it and reads what it recorded.
  recording stop_recording();

  // As record_sink, but what reaches the sink is read as it comes, for timing.
  void listen_to_sink(const std::vector<std::string>& positions);
  // Drops what came so far, then waits for a sample other than zero; returns when the
  // sink plays it. Throws when none comes within 10 s.
  std::chrono::steady_clock::time_point wait_for_sound();
  // Waits for a tenth of a second of silence at the sink.
  void wait_for_silence();

  // Runs aplay on a WAV file through the same server; its exit code.
  int aplay(const std::string& wav_path);
  const scratch_dir& dir() const noexcept { return m_dir; }

private:
  void start_recorder(const std::vector<std::string>& positions, const std::string& output, int output_fd,
                      const std::string& latency = {});
  struct live_read {
    std::size_t frames = 0;
    std::optional<std::size_t> first_sound; // the first frame not silent
  };
  // Reads what came from the listened sink, waiting for it when asked.
  live_read read_live(bool wait);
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
  int m_live = -1; // the read end of the listened sink's pipe
  std::size_t m_recording_channels = 0;
  std::set<std::string> m_sinks; // made since the server started
  int m_server_starts = 0;
};

} // namespace test_support
