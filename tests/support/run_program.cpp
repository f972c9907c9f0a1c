// Child processes for the command-line tests: fork, exec, and drain their output.
#include "run_program.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

// In the child, after fork: becomes the program, or ends with 127 as a shell would.
[[noreturn]] void exec_program(const std::string& program, const std::vector<std::string>& args) {
  // An ignored signal stays ignored across exec, and run_program ignores SIGPIPE in the test
  // process.
  signal(SIGPIPE, SIG_DFL); // the program gets the disposition a shell would give it
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

} // namespace

program_result run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
  return run_program(program, args, run_options{input, {}, {}});
}

program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const run_options& options) {
  const std::string& input = options.input;
  // A program that ends before reading all its input must not take the test down with
  // SIGPIPE: the write then fails with EPIPE, and the rest of the input is dropped.
  static const bool sigpipe_ignored = (signal(SIGPIPE, SIG_IGN), true);
  (void)sigpipe_ignored;
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err))
    throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The originals must go once copied: a write end of stdin left open in the child would keep it
    // from ever seeing end of input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
      close(fd);
    if (!options.stdout_file.empty()) {
      // Replaces the pipe on descriptor 1, so the parent soon reads end of file there and out
      // stays empty.
      const int fd = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, 1) < 0)
        _exit(126);
      close(fd);
    }
    if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0)
      _exit(126);
    exec_program(program, args);
  }
  // While the parent held the write ends of out and err, its reads would never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  program_result r;
  // Both outputs are drained in one loop, so a program that fills stderr is not stuck while the
  // parent waits on stdout.
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
  int open_outputs = 2;
  while (open_outputs > 0) {
    if (poll(fds, in[1] >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP can come with data still buffered, so it leads to a read as well; the slot closes
      // only when read returns 0 or fails. poll skips slots set to -1.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
        continue;
      char buf[65536];
      auto n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_outputs;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      }
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      auto n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0)
        written += static_cast<std::size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
        fds[2].fd = -1;
      }
    }
  }
  // Input can be left over when the program closes both outputs before taking it all.
  if (in[1] >= 0)
    close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Follows the shell's convention for a death by signal: SIGKILL (9) gives 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

started_program::started_program(const std::string& program, const std::vector<std::string>& args) {
  int err[2];
  if (pipe(err))
    throw std::runtime_error("pipe failed");
  m_pid = fork();
  if (m_pid < 0)
    throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(null);
    close(err[0]);
    close(err[1]);
    exec_program(program, args);
  }
  close(err[1]);
  m_err = err[0];
}

started_program::~started_program() {
  // Once reaped, the id may belong to another process, so it must be neither signalled nor waited
  // for.
  if (m_pid > 0 && !m_reaped) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_err >= 0)
    close(m_err);
}

bool started_program::stop() {
  kill(m_pid, SIGSTOP);
  int status = 0;
  // WUNTRACED makes waitpid report a stop as well as an end.
  while (waitpid(m_pid, &status, WUNTRACED) < 0)
    if (errno != EINTR)
      throw std::runtime_error("waitpid failed");
  if (WIFSTOPPED(status))
    return true;
  // This waitpid has used up the exit status, so it is kept for wait(), which cannot ask for it
  // again.
  m_reaped = true;
  m_status = status;
  return false;
}

bool started_program::wait_until_taken(int signal_number) {
  // The masks in /proc put signal n at bit n - 1: SIGTERM (15) is 0x4000.
  const std::uint64_t bit = std::uint64_t{1} << (signal_number - 1);
  // SigPnd holds signals pending for the thread, ShdPnd those for the whole process, so both are
  // merged. If the file cannot be opened the mask stays 0, which counts as taken.
  const auto pending = [&] {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::uint64_t mask = 0;
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("ShdPnd:") || line.starts_with("SigPnd:"))
        mask |= std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    return (mask & bit) != 0;
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pending()) {
    if (std::chrono::steady_clock::now() > give_up)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

program_result started_program::wait() {
  program_result r;
  char buf[4096];
  // Reads stderr to its end before waiting, since a program blocked on a full pipe would never
  // exit.
  for (ssize_t n; (n = read(m_err, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      break;
    r.err.append(buf, static_cast<std::size_t>(n));
  }
  int status = m_status;
  // After a stop() that found the program ended, the saved status is used instead of a second
  // waitpid.
  if (!m_reaped)
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  m_reaped = true;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

} // namespace test_support
