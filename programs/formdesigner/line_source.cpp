// The plain line source, and what every source shares.
#include "line_source.h"

#include "signal_watch.h"

#include <cerrno>
#include <ostream>
#include <utility>

#include <unistd.h>

namespace formdesigner {

input line_source::read_line(std::string_view prompt, const completer& complete, bool remember) {
  if (m_pending.empty())
    return read(prompt, complete, remember);
  auto line = std::move(m_pending.front());
  m_pending.pop_front();
  if (interactive())
    m_echo << prompt << line << '\n' << std::flush;
  return {input_status::line, std::move(line)};
}

namespace {

class plain_line_source final : public line_source {
public:
  plain_line_source(int fd, bool interactive, std::ostream& echo)
      : line_source(echo), m_fd(fd), m_interactive(interactive), m_terminal(::isatty(fd) == 1) {}

  bool interactive() const noexcept override { return m_interactive; }
  bool ended() const noexcept override { return m_gone || (m_eof && !m_terminal); }

protected:
  input read(std::string_view prompt, const completer&, bool) override {
    if (m_interactive)
      echo() << prompt << std::flush;
    const auto interrupts = signals::interrupt_count();
    while (true) {
      if (auto nl = m_buffer.find('\n'); nl != std::string::npos) {
        auto line = m_buffer.substr(0, nl);
        m_buffer.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r')
          line.pop_back();
        return {input_status::line, std::move(line)};
      }
      if (signals::termination_signal())
        return {input_status::terminated, {}};
      if (m_interactive && signals::interrupt_count() != interrupts) {
        m_buffer.clear();
        return {input_status::interrupted, {}};
      }
      if (m_eof) {
        if (m_buffer.empty()) {
          m_eof = m_gone || !m_terminal; // Ctrl-D on a terminal ends one read, not the input
          return {input_status::end, {}};
        }
        return {input_status::line, std::exchange(m_buffer, {})}; // a last line without its end
      }
      fill();
    }
  }

private:
  void fill() {
    switch (signals::wait_readable_or_signal(m_fd)) {
    case signals::wait_result::woken:
      return; // the loop looks at the signals
    case signals::wait_result::broken:
      m_gone = m_eof = true;
      return;
    case signals::wait_result::readable:
      break;
    }
    char chunk[4096];
    const auto n = ::read(m_fd, chunk, sizeof chunk);
    if (n > 0)
      m_buffer.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
      m_eof = true; // a descriptor made non-blocking by another program waits again, as at a terminal
  }

  int m_fd;
  bool m_interactive;
  bool m_terminal;
  std::string m_buffer;
  bool m_eof = false;
  bool m_gone = false; // a terminal too can go for good
};

} // namespace

std::unique_ptr<line_source> make_plain_line_source(int fd, bool interactive, std::ostream& echo) {
  return std::make_unique<plain_line_source>(fd, interactive, echo);
}

} // namespace formdesigner
