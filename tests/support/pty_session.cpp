// forkpty, a non-blocking read loop on the master side, and waitpid.
#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// Runs a program on a pseudo-terminal and gathers its output in one growing string. Both waits
// read through read_some, so output keeps flowing while a test waits and the program does not
// block on a full terminal. wait_for searches from the end of its last match, and wait_exit keeps
// the status, which also tells the destructor whether there is still a child to kill and reap.
pty_session::pty_session(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                         const std::vector<std::pair<std::string, std::string>>& env) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  m_pid = ::forkpty(&m_master, nullptr, nullptr, &size);
  if (m_pid < 0)
    throw std::runtime_error("forkpty failed");
  if (m_pid == 0) {
    if (::chdir(dir.c_str()) != 0)
      _exit(126);
    ::setenv("TERM", "xterm", 1);
    for (const auto& [name, value] : env)
      ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    _exit(127);
  }
}

pty_session::~pty_session() {
  if (m_status < 0 && m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  if (m_master >= 0)
    ::close(m_master);
}

void pty_session::send(std::string_view keys) {
  while (!keys.empty()) {
    // A write may take only part of the keys, so the loop sends what remains.
    auto n = ::write(m_master, keys.data(), keys.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw std::runtime_error("cannot write to the terminal");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool pty_session::read_some(std::chrono::milliseconds limit) {
  pollfd fd{m_master, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(limit.count())) <= 0)
    return false;
  char buf[4096];
  auto n = ::read(m_master, buf, sizeof buf);
  if (n <= 0)
    return false; // EIO once the program has closed the terminal
  m_output.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool pty_session::wait_for(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // The search comes before the read, so text that has already arrived matches at once, and text
    // split over two reads is found once both are in.
    if (auto at = m_output.find(text, m_seen); at != std::string::npos) {
      m_seen = at + text.size();
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !read_some(left))
      return false;
  }
}

void pty_session::signal(int sig) { ::kill(m_pid, sig); }

int pty_session::wait_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (m_status < 0) {
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // A program ended by SIGINT, signal 2, gives 130, as in a shell. Once set, the status makes
      // later calls skip the wait.
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return -1;
    read_some(std::chrono::milliseconds(50)); // keep the terminal drained
  }
  // Picks up what the program wrote just before it ended.
  while (read_some(std::chrono::milliseconds(0))) {
  }
  return m_status;
}

} // namespace test_support
