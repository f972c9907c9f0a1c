// Runs a program of ours on a real pseudo-terminal, so tests press keys the way a
// person does: Ctrl-C and Ctrl-D go through the terminal's line discipline.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace test_support {

class pty_session {
public:
  // Starts `program args...` in dir, with env (NAME, value) added to the environment
  // and TERM=xterm, on a new 80x24 terminal.
  pty_session(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
              const std::vector<std::pair<std::string, std::string>>& env = {});
  ~pty_session();
  pty_session(const pty_session&) = delete;
  pty_session& operator=(const pty_session&) = delete;

  void send(std::string_view keys);
  // Waits until text appears in the output after the last wait's match; false when
  // the program ends or the time runs out first.
  bool wait_for(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // All the program wrote to the terminal so far.
  const std::string& output() const noexcept { return m_output; }
  void signal(int sig);
  // Waits for the end: the exit status, or 128 + the signal; -1 when the time runs out.
  int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // After wait_exit: the signal the program died of, 0 when it exited.
  int end_signal() const noexcept { return m_signal; }

private:
  bool read_some(std::chrono::milliseconds limit);

  int m_master = -1;
  pid_t m_pid = -1;
  int m_status = -1;
  int m_signal = 0;
  std::string m_output;
  std::size_t m_seen = 0;
};

} // namespace test_support
