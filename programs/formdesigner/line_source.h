// Where the designer's lines come from: a person at a terminal, with line editing,
// or a script, read as plain lines.
#pragma once

#include "completion.h"

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace formdesigner {

enum class input_status {
  line,        // text holds the line, without its end
  end,         // end of input (Ctrl-D at a terminal)
  interrupted, // Ctrl-C while waiting: cancel what asked
  terminated,  // SIGTERM or SIGHUP: the session must end
};

struct input {
  input_status status;
  std::string text;
};

class line_source {
public:
  explicit line_source(std::ostream& echo) : m_echo(echo) {}
  virtual ~line_source() = default;
  line_source(const line_source&) = delete;
  line_source& operator=(const line_source&) = delete;

  // A person at a terminal: questions are asked and boxes wait for Enter.
  virtual bool interactive() const noexcept = 0;
  // No line can come any more: a script's end, or a terminal that went away. (Ctrl-D
  // at a terminal is an end, but the next line may still come.)
  virtual bool ended() const noexcept = 0;
  // The terminal's width in columns, for what is shown to fit; 0 where lines are not
  // shown on a terminal.
  virtual std::size_t columns() const noexcept { return 0; }

  // One line. At a terminal the prompt is shown and Tab asks complete; a remembered
  // line goes into the history. A script's lines come without prompt or echo.
  input read_line(std::string_view prompt, const completer& complete = {}, bool remember = false);

  // A line that was typed where it was not wanted (at a box's [Enter]): read_line
  // gives it back first, shown after its prompt, so nothing typed is lost.
  void unread(std::string line) { m_pending.push_back(std::move(line)); }
  bool has_unread() const noexcept { return !m_pending.empty(); }

protected:
  virtual input read(std::string_view prompt, const completer& complete, bool remember) = 0;
  // Where the session writes: prompts of plain sources go there too.
  std::ostream& echo() noexcept { return m_echo; }

private:
  std::ostream& m_echo;
  std::deque<std::string> m_pending;
};

// Plain lines from a file descriptor (a pipe, a file, or a terminal without editing).
// A hang-up or termination signal ends the wait; Ctrl-C does not end a script.
// interactive says whether a person is typing them.
std::unique_ptr<line_source> make_plain_line_source(int fd, bool interactive, std::ostream& echo);

// Line editing on the terminal at in_fd and out_fd, with history in history_file
// (none when empty).
std::unique_ptr<line_source> make_terminal_line_source(int in_fd, int out_fd, const std::string& history_file,
                                                       std::ostream& echo);

} // namespace formdesigner
