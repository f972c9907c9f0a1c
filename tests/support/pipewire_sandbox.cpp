// The private server's processes are children of the test, each started with a
// parent-death signal, so a test that crashes or times out leaves none behind; the
// others are stopped by their process ids.
#include "pipewire_sandbox.h"

#include "run_program.h"
#include "wav_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a disposable PipeWire setup around the test process: the constructor redirects the
// environment and writes the configuration, then starts the bus and the server, which inherit
// both. record_sink and listen_to_sink go through start_recorder, which makes a null sink on
// demand, turns it into the default and links a recorder to its monitor. The recorder writes to a
// file that stop_recording parses, or to a pipe that read_live drains for wait_for_sound and
// wait_for_silence. One recorder runs at a time, tracked by m_recorder. After kill_server,
// start_server must run before the next recording.
const char* const needed_programs[] = {"dbus-daemon", "pipewire", "wireplumber", "pw-cli",
                                       "pw-metadata", "pw-link",  "pw-record",   "aplay"};

// Searches PATH by hand because spawn uses execv, which does not. An empty result means not found:
// missing() collects it, program() throws on it.
std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // For "/a:/b" (5 characters) at goes 0, 3, 6, and 6 <= 5 ends the loop.
  for (std::size_t at = 0; at <= dirs.size();) {
    auto end = dirs.find(':', at);
    if (end == std::string::npos)
      end = dirs.size();
    const auto candidate = dirs.substr(at, end - at) + "/" + name;
    // An empty PATH entry (end == at) is skipped, where a shell would take it as the current
    // directory.
    if (end > at && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    at = end + 1;
  }
  return {};
}

std::string program(const std::string& name) {
  auto path = find_program(name);
  if (path.empty())
    throw std::runtime_error(name + " is not installed");
  return path;
}

bool has_alsa_plugin() {
  for (const char* pattern :
       {"/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so", "/usr/lib64/alsa-lib/libasound_module_pcm_pipewire.so",
        "/usr/lib/alsa-lib/libasound_module_pcm_pipewire.so"}) {
    glob_t g{};
    const bool found = glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    globfree(&g);
    if (found)
      return true;
  }
  return false;
}

// Starts a program with its output in a log file; it dies with this process.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log, int output_fd = -1) {
  // Built before the fork so that the child allocates nothing; the pointers borrow from argv's
  // strings, and execv needs the closing null.
  std::vector<char*> args;
  for (const auto& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The death signal covers a parent that dies after this call. The getppid check catches one
    // that died between fork and here, when the child already has another parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0)
      _exit(126);
    // dup2 leaves close-on-exec off on the copy, so a pipe end opened with O_CLOEXEC survives the
    // exec as stdout alone.
    dup2(in, 0);
    dup2(output_fd >= 0 ? output_fd : out, 1);
    dup2(out, 2);
    execv(args[0], args.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from
    // the test.
    _exit(127);
  }
  return pid;
}

// Asks a child to end with sig, kills it when it has not ended within a few seconds,
// and reaps it.
void end_process(pid_t& pid, int sig) {
  // Makes a repeated call harmless, as pid is -1 after the first; kill with -1 would signal every
  // process the user may signal.
  if (pid <= 0)
    return;
  kill(pid, sig);
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    // WNOHANG gives 0 while the child still runs. An error such as ECHILD also ends the wait,
    // since nothing is left to reap.
    if (r == pid || (r < 0 && errno != EINTR))
      break;
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  pid = -1;
}

// Tests the condition before the deadline, so one that already holds costs no sleep. An exception
// from ready passes through to the caller.
template <typename Ready> void wait_until(Ready ready, const std::string& what) {
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up)
      throw std::runtime_error("the private PipeWire server never got ready: " + what);
    std::this_thread::sleep_for(10ms);
  }
}

// Advances one character past each match, so overlapping ones count: "aaa" holds "aa" twice.
std::size_t count_of(const std::string& text, const std::string& wanted) {
  std::size_t n = 0;
  for (auto at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
    ++n;
  return n;
}

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string s;
  for (const auto& p : parts)
    s += (s.empty() ? "" : between) + p;
  return s;
}

void write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path);
  out << text;
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

// Little-endian, from the highest byte down: bytes 10 02 (hex) give 0x0210, or 528. The caller
// keeps at + n within b, and n is at most 4.
std::uint32_t le(const bytes& b, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = n; i-- > 0;)
    v = v << 8 | std::to_integer<std::uint32_t>(b[at + i]);
  return v;
}

// The samples of the WAV file pw-record wrote: the data chunk up to the end of the file,
// whatever size its header claims.
std::vector<std::int16_t> recorded_samples(const bytes& file) {
  // The first 12 bytes are the RIFF id, its size and the WAVE id. Each chunk then opens with a
  // 4-byte id and a 4-byte size.
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const auto size = le(file, at + 4, 4);
    if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                   to_bytes("data").begin())) {
      // The division drops an odd byte at the end: 9 bytes give 4 samples.
      std::vector<std::int16_t> s((file.size() - at - 8) / 2);
      for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(le(file, at + 8 + 2 * i, 2));
      return s;
    }
    // Chunks are padded to an even length, so one of size 5 advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  throw std::runtime_error("the recording has no data chunk");
}

} // namespace

// Turns a sample index into a frame: in stereo, a first non-zero sample at index 5 lies in frame
// 2.
std::size_t recording::first_sound_frame() const {
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0)
      return i / channels;
  return channels ? samples.size() / channels : 0;
}

std::string pipewire_sandbox::tool_path(const std::string& name) { return program(name); }

std::string pipewire_sandbox::missing() {
  std::string absent;
  for (const char* p : needed_programs)
    if (find_program(p).empty())
      absent += std::string(absent.empty() ? "" : ", ") + p;
  if (!has_alsa_plugin())
    absent += std::string(absent.empty() ? "" : ", ") + "pipewire's ALSA plugin (pipewire-alsa)";
  return absent.empty() ? absent : "a private PipeWire server needs " + absent + " (scripts/deps.sh installs them)";
}

// m_runtime_dir can use m_dir because the class declares m_dir first, so it is constructed first.
pipewire_sandbox::pipewire_sandbox() : m_runtime_dir(m_dir / "run") {
  for (const char* d : {"run", "home", "config", "state", "data", "cache"})
    fs::create_directories(m_dir / d);
  chmod(m_runtime_dir.c_str(), 0700);
  // The environment must be complete before the first spawn, since a child gets its copy at the
  // fork.
  setenv("HOME", (m_dir / "home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", m_runtime_dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1);
  setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_runtime_dir + "/bus").c_str(), 1);
  for (const char* v : {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_CONFIG_DIR", "PULSE_SERVER"})
    unsetenv(v);

  // The session manager leaves the machine's own devices alone: the null sinks are all.
  write_file(m_dir / "config/wireplumber/main.lua.d/60-wave-tests.lua",
             "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n");
  write_file(m_dir / "config/wireplumber/bluetooth.lua.d/60-wave-tests.lua", "bluez_monitor.enabled = false\n");
  // One cycle length whatever the clients ask for, so that every sound waits for the
  // next cycle alike and no client's request lingers into the next one's start.
  write_file(m_dir / "config/pipewire/pipewire.conf.d/60-wave-tests.conf",
             "context.properties = {\n  default.clock.quantum = 1024\n  default.clock.min-quantum = 1024\n"
             "  default.clock.max-quantum = 1024\n}\n");
  // Self-contained: the machine's alsa.conf is never read.
  write_file(m_dir / "asound.conf", "pcm.!default { type pipewire playback_node \"-1\" capture_node \"-1\" }\n"
                                    "ctl.!default { type pipewire }\n");
  setenv("ALSA_CONFIG_PATH", (m_dir / "asound.conf").c_str(), 1);

  // With --nofork the daemon stays our direct child, so m_bus is the id to signal and reap.
  m_bus = spawn({program("dbus-daemon"), "--session", "--nofork", "--address=unix:path=" + m_runtime_dir + "/bus"},
                m_dir / "dbus.log");
  wait_until([&] { return fs::exists(m_runtime_dir + "/bus"); }, "no session bus");
  start_server();
}

pipewire_sandbox::~pipewire_sandbox() {
  // Clients go before what they rely on: recorder, session manager, server, bus. The directories
  // go after this body, once the processes using them have ended.
  end_process(m_recorder, SIGINT);
  if (m_live >= 0)
    close(m_live);
  end_process(m_session_manager, SIGTERM);
  end_process(m_pipewire, SIGTERM);
  end_process(m_bus, SIGTERM);
}

// Does nothing while m_pipewire holds an id, so session_manager counts only when a server is
// really started.
void pipewire_sandbox::start_server(bool session_manager) {
  if (server_running())
    return;
  // A killed server leaves its socket behind.
  std::error_code ec;
  // A stale socket would satisfy the wait below before the new server listens. ec absorbs the case
  // where there is nothing to remove.
  fs::remove(m_runtime_dir + "/pipewire-0", ec);
  fs::remove(m_runtime_dir + "/pipewire-0.lock", ec);
  const auto n = std::to_string(++m_server_starts);
  m_pipewire = spawn({program("pipewire")}, m_dir / ("pipewire-" + n + ".log"));
  wait_until([&] { return fs::exists(m_runtime_dir + "/pipewire-0"); }, "no pipewire-0 socket");
  if (session_manager)
    m_session_manager = spawn({program("wireplumber")}, m_dir / ("wireplumber-" + n + ".log"));
  // The sinks lived in the previous server; a name kept here would make start_recorder skip
  // creating it.
  m_sinks.clear();
}

void pipewire_sandbox::kill_server() {
  end_process(m_pipewire, SIGKILL);
  end_process(m_session_manager, SIGTERM);
  end_process(m_recorder, SIGTERM);
  if (m_live >= 0)
    close(m_live);
  m_live = -1;
  m_sinks.clear();
}

std::string pipewire_sandbox::run_tool(const std::string& tool, const std::vector<std::string>& args) {
  auto r = run_program(program(tool), args);
  if (r.exit_code != 0)
    throw std::runtime_error(tool + " failed (" + std::to_string(r.exit_code) + "): " + r.err);
  return r.out;
}

void pipewire_sandbox::wait_for_tool_output(const std::string& tool, const std::vector<std::string>& args,
                                            const std::string& wanted, std::size_t count, const std::string& what) {
  // Unlike run_tool this ignores the exit code: a tool that fails without the wanted text just
  // means not ready yet, and it is run again.
  wait_until([&] { return count_of(run_program(program(tool), args).out, wanted) >= count; }, what);
}

void pipewire_sandbox::record_sink(const std::vector<std::string>& positions) {
  m_recording_path = m_dir / "recording.wav";
  std::error_code ec;
  // A leftover file would distort the size that stop_recording measures from.
  fs::remove(m_recording_path, ec);
  start_recorder(positions, m_recording_path, -1);
}

void pipewire_sandbox::listen_to_sink(const std::vector<std::string>& positions) {
  int ends[2];
  // Close-on-exec keeps the write end out of other programs; a copy held there would hide the
  // recorder's end from read_live.
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  m_live = ends[0];
  fcntl(m_live, F_SETFL, O_NONBLOCK);
  start_recorder(positions, "-", ends[1]);
  // The recorder has its own copy as stdout. With ours closed, read returns 0 once the recorder
  // ends.
  close(ends[1]);
}

void pipewire_sandbox::start_recorder(const std::vector<std::string>& positions, const std::string& output,
                                      int output_fd, const std::string& latency) {
  if (m_recorder > 0)
    throw std::logic_error("a recording runs already");
  // The positions make the name, so FL and FR give wave-test-FL-FR, and asking for the same layout
  // again reuses that sink.
  const auto name = "wave-test-" + joined(positions, "-");
  if (!m_sinks.contains(name)) {
    // object.linger keeps the sink alive after pw-cli disconnects.
    run_tool("pw-cli", {"create-node", "adapter",
                        "{ factory.name=support.null-audio-sink node.name=" + name + " media.class=Audio/Sink " +
                            "object.linger=true audio.rate=" + std::to_string(rate) + " audio.channels=" +
                            std::to_string(positions.size()) + " audio.position=[" + joined(positions, " ") + "] }"});
    m_sinks.insert(name);
  }
  // This key only states a preference; the session manager answers by setting default.audio.sink,
  // which the next call waits for.
  run_tool("pw-metadata", {"0", "default.configured.audio.sink", "{ \"name\": \"" + name + "\" }", "Spa:String:JSON"});
  wait_for_tool_output("pw-metadata", {"0", "default.audio.sink"}, "\"name\":\"" + name + "\"", 1,
                       "the session manager did not make " + name + " the default sink");

  // stop_recording and read_live size frames by this, so it must equal the --channels value below.
  m_recording_channels = positions.size();
  std::vector<std::string> args = {program("pw-record"),
                                   "--target",
                                   name,
                                   "-P",
                                   "{ stream.capture.sink=true node.name=wave-test-recorder }",
                                   "--format",
                                   "s16",
                                   "--rate",
                                   std::to_string(rate),
                                   "--channels",
                                   std::to_string(positions.size()),
                                   "--channel-map",
                                   joined(positions, ",")};
  if (!latency.empty())
    args.push_back(latency);
  args.push_back(output);
  m_recorder = spawn(args, m_dir / "pw-record.log", output_fd);
  // Expects one link per channel, so a stereo sink needs two matching lines before the recorder
  // counts as linked.
  wait_for_tool_output("pw-link", {"-l"}, "|<- " + name + ":monitor_", positions.size(),
                       "the recorder was not linked to " + name);
}

recording pipewire_sandbox::stop_recording() {
  if (m_recorder <= 0)
    throw std::logic_error("stop_recording without a recording");
  auto size = [&] {
    std::error_code ec;
    const auto n = fs::file_size(m_recording_path, ec);
    return ec ? 0 : n;
  };
  // A quarter second of 16-bit samples beyond the present size: in stereo 48000 / 4 * 2 * 2 =
  // 48000 bytes.
  const auto wanted = size() + rate / 4 * m_recording_channels * 2;
  wait_until([&] { return size() >= wanted; }, "the recorder stopped recording");
  end_process(m_recorder, SIGINT);
  recording r;
  r.channels = m_recording_channels;
  r.samples = recorded_samples(read_file(m_recording_path));
  return r;
}

pipewire_sandbox::live_read pipewire_sandbox::read_live(bool wait) {
  if (m_live < 0)
    throw std::logic_error("not listening to a sink");
  pollfd p{m_live, POLLIN, 0};
  if (wait && poll(&p, 1, 10'000) <= 0)
    throw std::runtime_error("nothing came from the sink for 10 s");
  char chunk[16384];
  const auto n = read(m_live, chunk, sizeof chunk);
  if (n == 0)
    throw std::runtime_error("the recorder has gone");
  // An empty pipe ends up here, as the read end is non-blocking; the resulting 0 frames stop the
  // draining loop in wait_for_sound.
  if (n < 0)
    return {};
  // A sample other than zero has a byte other than zero.
  const auto* first = std::find_if(chunk, chunk + n, [](char c) { return c != 0; });
  // In stereo a frame is 4 bytes, so a first non-zero byte at offset 10 falls in frame 2.
  const std::size_t frame_bytes = m_recording_channels * 2;
  return {static_cast<std::size_t>(n) / frame_bytes,
          first == chunk + n ? std::optional<std::size_t>() : static_cast<std::size_t>(first - chunk) / frame_bytes};
}

std::chrono::steady_clock::time_point pipewire_sandbox::wait_for_sound() {
  std::size_t cycle = 0;
  // Empties the pipe so that earlier sound does not count, and keeps the last read's size as the
  // estimate of a cycle.
  for (live_read r; (r = read_live(false)).frames > 0;)
    cycle = r.frames;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    const auto r = read_live(true);
    const auto now = std::chrono::steady_clock::now();
    if (r.first_sound) {
      // The recorder gets a cycle's frames as the cycle starts, and the sink plays them
      // one after the other from then on; a read may hold more than one cycle.
      const auto due = static_cast<double>(*r.first_sound) + static_cast<double>(std::min(cycle, r.frames)) -
                       static_cast<double>(r.frames);
      // due is negative when the sound lay in an earlier cycle of the read: with cycle 1024, 2048
      // frames and first sound 100 it is -924 frames, 19.25 ms before now.
      return now +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(due / rate));
    }
    if (r.frames > 0)
      cycle = r.frames;
    if (now > give_up)
      throw std::runtime_error("no sound reached the sink within 10 s");
  }
}

void pipewire_sandbox::wait_for_silence() {
  // Needs 4800 silent frames in a row, or five reads of 1024; a read with any sound starts the
  // count again.
  for (std::size_t quiet = 0; quiet < rate / 10;) {
    const auto r = read_live(true);
    quiet = r.first_sound ? 0 : quiet + r.frames;
  }
}

int pipewire_sandbox::aplay(const std::string& wav_path) {
  return run_program(program("aplay"), {"-q", wav_path}).exit_code;
}

} // namespace test_support
