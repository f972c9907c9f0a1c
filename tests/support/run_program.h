// Runs a program of ours as a separate process and captures what it says.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace test_support {

struct program_result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct run_options {
  std::string input;       // standard input
  std::string stdout_file; // when set, stdout goes to this file (/dev/full, say) instead of out
  std::string working_dir; // when set, the child starts there
};

// Runs `program args...` with no shell involved; standard input is `input`.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input = {});
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const run_options& options);

// A program left running while the test acts on it (sends it a signal, say). stdin and
// stdout are /dev/null; stderr is kept for wait().
class started_program {
public:
  started_program(const std::string& program, const std::vector<std::string>& args);
  started_program(const started_program&) = delete;
  started_program& operator=(const started_program&) = delete;
  // Kills and reaps a child still running, so that no test leaves one behind.
  ~started_program();
  pid_t pid() const noexcept { return m_pid; }
  // Stops the program (SIGSTOP) and returns once it has stopped; false when it had
  // ended before it could be stopped. SIGCONT lets it go on.
  bool stop();
  // Returns once the program has taken a signal sent to it (a handler or a signalfd),
  // or has ended; false when it still holds the signal pending after 20 seconds.
  bool wait_until_taken(int signal_number);
  // Waits for the end; out stays empty.
  program_result wait();

private:
  pid_t m_pid = -1;
  int m_err = -1;
  bool m_reaped = false;
  int m_status = 0;
};

} // namespace test_support
