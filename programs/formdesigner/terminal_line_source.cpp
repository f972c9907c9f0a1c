// Line editing at a terminal through libedit: history, Tab completion, and reads
// that Ctrl-C and the termination signals can break off.
#include "line_source.h"

#include "command_words.h"
#include "signal_watch.h"

#include <histedit.h>

#include <vcl/SaveFile.h>
#include <vcl/Streams.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <ostream>
#include <stdexcept>

#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace formdesigner {
namespace {

// el_deletestr counts characters, the narrow line buffer bytes.
int characters_in(std::string_view text) {
  int n = 0;
  std::mbstate_t state{};
  while (!text.empty()) {
    auto len = std::mbrlen(text.data(), text.size(), &state);
    if (len == 0 || len > text.size()) {
      state = {};
      len = 1;
    }
    text.remove_prefix(len);
    ++n;
  }
  return n;
}

struct file_closer {
  void operator()(FILE* f) const noexcept { std::fclose(f); }
};
struct editline_closer {
  void operator()(EditLine* e) const noexcept { el_end(e); }
};
struct history_closer {
  void operator()(History* h) const noexcept { history_end(h); }
};

// A stream of our own on a copy of fd, so closing it leaves fd open.
std::unique_ptr<FILE, file_closer> stream_on_copy(int fd, const char* mode) {
  const int copy = ::dup(fd);
  FILE* f = copy >= 0 ? ::fdopen(copy, mode) : nullptr;
  if (!f && copy >= 0)
    ::close(copy);
  return std::unique_ptr<FILE, file_closer>(f);
}

class terminal_line_source final : public line_source {
public:
  terminal_line_source(int in_fd, int out_fd, std::string history_file, std::ostream& echo)
      : line_source(echo), m_in_fd(in_fd), m_out_fd(out_fd), m_history_file(std::move(history_file)),
        m_in(stream_on_copy(in_fd, "r")), m_out(stream_on_copy(out_fd, "w")), m_commands(history_init()),
        m_answers(history_init()) {
    if (m_in && m_out)
      m_el.reset(el_init_fd("formdesigner", m_in.get(), m_out.get(), stderr, in_fd, out_fd, STDERR_FILENO));
    if (!m_el || !m_commands || !m_answers)
      throw std::runtime_error("cannot set up line editing on the terminal");
    for (History* h : {m_commands.get(), m_answers.get()}) {
      history(h, &m_event, H_SETSIZE, 1000);
      history(h, &m_event, H_SETUNIQUE, 1);
    }
    if (!m_history_file.empty())
      history(m_commands.get(), &m_event, H_LOAD, m_history_file.c_str()); // none yet is fine
    EditLine* el = m_el.get();
    el_set(el, EL_CLIENTDATA, this);
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_SIGNAL, 0);
    el_set(el, EL_PROMPT, &terminal_line_source::prompt_of);
    el_set(el, EL_GETCFN, &terminal_line_source::read_char);
    // The wide calls: the narrow EL_ADDFN copies its strings and never frees them.
    el_wset(el, EL_ADDFN, L"formdesigner-complete", L"Complete the word", &terminal_line_source::on_tab);
    el_wset(el, EL_BIND, L"^I", L"formdesigner-complete", nullptr);
    el_source(el, nullptr); // the user's own ~/.editrc
  }

  bool interactive() const noexcept override { return true; }
  bool ended() const noexcept override { return m_gone; }

protected:
  input read(std::string_view prompt, const completer& complete, bool remember) override {
    echo() << std::flush; // the session's output comes before the prompt
    el_resize(m_el.get()); // the window may have changed while a command ran
    m_prompt = prompt;
    m_complete = complete;
    m_interrupts = signals::interrupt_count();
    el_set(m_el.get(), EL_HIST, history, remember ? m_commands.get() : m_answers.get());
    // Raw mode before the prompt shows: libedit would switch after drawing it, and a
    // Ctrl-D typed in between would be taken by the cooked terminal.
    el_set(m_el.get(), EL_PREP_TERM, 1);
    int count = 0;
    const char* text = el_gets(m_el.get(), &count);
    m_complete = {};
    // A line finished with Enter is the user's, whatever signal came after it.
    const bool finished = text && count > 0 && text[count - 1] == '\n';
    if (!finished && signals::termination_signal()) {
      say("\n");
      return {input_status::terminated, {}};
    }
    if (!finished && signals::interrupt_count() != m_interrupts) {
      say("^C\n");
      return {input_status::interrupted, {}};
    }
    if (!text || count <= 0) {
      say("\n");
      return {input_status::end, {}};
    }
    std::string line(text, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    if (remember && line.find_first_not_of(" \t") != std::string::npos) {
      history(m_commands.get(), &m_event, H_ENTER, line.c_str());
      save_history();
    }
    return {input_status::line, std::move(line)};
  }

private:
  static terminal_line_source& self(EditLine* el) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    return *static_cast<terminal_line_source*>(data);
  }

  static char* prompt_of(EditLine* el) { return self(el).m_prompt.data(); }

  // Our own read, so a signal that came just before the wait still ends it: the
  // handler's byte is in the wake-up pipe, and the count has moved.
  static int read_char(EditLine* el, wchar_t* wc) {
    auto& me = self(el);
    char bytes[MB_LEN_MAX];
    std::size_t have = 0;
    std::mbstate_t state{};
    while (true) {
      if (signals::termination_signal() || signals::interrupt_count() != me.m_interrupts) {
        errno = EINTR;
        return -1;
      }
      char c = 0;
      if (!me.m_unfed.empty()) {
        c = me.m_unfed.front();
        me.m_unfed.erase(0, 1);
      } else {
        const auto waited = signals::wait_readable_or_signal(me.m_in_fd);
        if (waited == signals::wait_result::broken) {
          me.m_gone = true;
          return 0;
        }
        // The handler may have run as poll returned: a key typed after Ctrl-C belongs
        // to the next line.
        if (signals::termination_signal() || signals::interrupt_count() != me.m_interrupts)
          continue;
        if (waited != signals::wait_result::readable)
          continue;
        const auto n = ::read(me.m_in_fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
          continue;
        if (n <= 0) {
          me.m_gone = true; // the terminal is gone (EIO after a hang-up), or cannot be read
          return 0;
        }
      }
      bytes[have++] = c;
      // The state holds the bytes before this one: only the new byte goes in.
      const auto got = std::mbrtowc(wc, &c, 1, &state);
      if (got == static_cast<std::size_t>(-2) && have < sizeof bytes)
        continue;
      if (got == static_cast<std::size_t>(-1) || got == static_cast<std::size_t>(-2)) {
        *wc = static_cast<unsigned char>(bytes[0]); // not text in this locale: the byte itself
        // What followed a stray lead byte may be a key of its own.
        me.m_unfed.insert(0, bytes + 1, have - 1);
      }
      return 1;
    }
  }

  static unsigned char on_tab(EditLine* el, int) {
    auto& me = self(el);
    if (!me.m_complete)
      return CC_REFRESH_BEEP;
    const LineInfo* li = el_line(el);
    const std::string_view before(li->buffer, static_cast<std::size_t>(li->cursor - li->buffer));
    const auto found = me.m_complete(before);
    if (found.start > before.size())
      return CC_REFRESH_BEEP;
    const auto typed_part = before.substr(found.start);
    std::string typed(typed_part);
    if (!found.whole_line) {
      const auto word = split_words(typed_part, true);
      typed = word.empty() ? std::string() : word.front().text;
    }
    const auto step = complete_word(typed, found.candidates, found.whole_line);
    if (!step.replacement.empty()) {
      el_deletestr(el, characters_in(before.substr(found.start)));
      el_insertstr(el, step.replacement.c_str());
      return CC_REFRESH;
    }
    if (step.listing.empty())
      return CC_REFRESH_BEEP;
    std::fputc('\n', me.m_out.get());
    std::fputs(in_columns(step.listing, me.columns()).c_str(), me.m_out.get());
    std::fflush(me.m_out.get());
    return CC_REDISPLAY;
  }

  std::size_t columns() const noexcept override {
    winsize ws{};
    if (::ioctl(m_out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
      return ws.ws_col;
    return 80;
  }

  void say(const char* text) {
    std::fputs(text, m_out.get());
    std::fflush(m_out.get());
  }

  // A whole new file each time, through the safe saver: private from the start (what was
  // typed may name private files), synced, and never half written. A failure is told
  // once and never reaches the line editor.
  void save_history() noexcept {
    if (m_history_file.empty())
      return;
    try {
      // The editor writes through a FILE that must have a descriptor of its own.
      const int fd = ::memfd_create("history", MFD_CLOEXEC);
      std::unique_ptr<FILE, int (*)(FILE*)> scratch(fd < 0 ? nullptr : ::fdopen(fd, "w+"), &std::fclose);
      if (!scratch) {
        if (fd >= 0)
          ::close(fd);
        throw std::runtime_error(std::strerror(errno));
      }
      if (history(m_commands.get(), &m_event, H_SAVE_FP, scratch.get()) < 0 || std::fflush(scratch.get()) != 0)
        throw std::runtime_error("the line editor could not write it");
      std::string text;
      std::rewind(scratch.get());
      char block[4096];
      for (std::size_t n; (n = std::fread(block, 1, sizeof block, scratch.get())) > 0;)
        text.append(block, n);
      SaveFileSafely(
          m_history_file,
          [&](TStream& out) {
            for (std::size_t at = 0; at < text.size();) {
              const auto n = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 1 << 20));
              out.WriteBuffer(text.data() + at, n);
              at += static_cast<std::size_t>(n);
            }
          },
          {.NewFileMode = 0600});
    } catch (const std::exception& e) {
      if (!m_history_warned)
        std::fprintf(stderr, "formdesigner: cannot save the history to %s: %s\n", m_history_file.c_str(), e.what());
      m_history_warned = true;
    }
  }

  int m_in_fd;
  int m_out_fd;
  std::string m_history_file;
  // In this order, so the editor goes first and the streams last.
  std::unique_ptr<FILE, file_closer> m_in;
  std::unique_ptr<FILE, file_closer> m_out;
  std::unique_ptr<History, history_closer> m_commands;
  std::unique_ptr<History, history_closer> m_answers; // stays empty: Up in a dialog or at a question recalls no command
  std::unique_ptr<EditLine, editline_closer> m_el;
  HistEvent m_event{};
  std::string m_prompt;
  completer m_complete;
  unsigned m_interrupts = 0;
  std::string m_unfed; // bytes read but not yet taken into a character
  bool m_history_warned = false;
  bool m_gone = false;
};

} // namespace

std::unique_ptr<line_source> make_terminal_line_source(int in_fd, int out_fd, const std::string& history_file,
                                                       std::ostream& echo) {
  return std::make_unique<terminal_line_source>(in_fd, out_fd, history_file, echo);
}

} // namespace formdesigner
