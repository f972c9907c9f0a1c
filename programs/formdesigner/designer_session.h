// One terminal designer session: the commands a person or a script gives, over the
// designer core that holds the form.
#pragma once

#include "completion.h"
#include "line_source.h"

#include <designer_core.h>
#include <form_test.h>
#include <package_loader.h>

#include <vcl/Dialogs.h>
#include <vcl/OpenDialog.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formdesigner {

using designer::loaded_package;

struct command_word;
struct command_info;
struct invocation;

class designer_session {
public:
  // Lines come from in; at a terminal (in.interactive()) questions are asked and boxes
  // wait for Enter; a script's lines are echoed, so the output reads like a typed
  // session. Notes about recovery copies go to err; state_dir is where a form without
  // a file gets its recovery copy.
  designer_session(line_source& in, std::ostream& out, std::ostream& err,
                   std::span<const std::unique_ptr<loaded_package>> packages, std::string state_dir = {});
  ~designer_session();
  designer_session(const designer_session&) = delete;
  designer_session& operator=(const designer_session&) = delete;

  // Reads and runs commands until quit, the end of input or a termination signal.
  // Returns how many failed.
  int run();
  // Runs one command line; false when it asks to quit. A failing command shows an
  // error box and counts as failed; the session goes on.
  bool execute(const std::string& line);

  // Replaces the form with the one in the file; raises what reading it raises. "-" is
  // the file "-" here as in the commands: standard input carries the commands.
  void open(const std::string& name);

  // The completion of a command line typed so far.
  completion complete(std::string_view before_cursor);

  designer::designer_core& core() noexcept { return m_core; }
  int failures() const noexcept { return m_failures; }
  // SIGTERM or SIGHUP that ended run(), else 0.
  int ended_by_signal() const noexcept { return m_ended_by_signal; }

private:

  // The command table: each command's words, handler and help line.
  static std::span<const command_info> commands();
  static const command_info* find_command(std::string_view name);

  void cmd_packages(const invocation& in);
  void cmd_palette(const invocation& in);
  void cmd_new(const invocation& in);
  void cmd_open(const invocation& in);
  void cmd_save(const invocation& in);
  void cmd_drop(const invocation& in);
  void cmd_select(const invocation& in);
  void cmd_delete(const invocation& in);
  void cmd_copy(const invocation& in);
  void cmd_cut(const invocation& in);
  void cmd_paste(const invocation& in);
  void cmd_test(const invocation& in);
  void cmd_inspect(const invocation& in);
  void cmd_set(const invocation& in);
  void cmd_edit(const invocation& in);
  void cmd_rename(const invocation& in);
  void cmd_move(const invocation& in);
  void cmd_undo(const invocation& in);
  void cmd_redo(const invocation& in);
  void cmd_list(const invocation& in);
  void cmd_play(const invocation& in);
  void cmd_wait(const invocation& in);
  void cmd_stop(const invocation& in);
  void cmd_recover(const invocation& in);
  void cmd_help(const invocation& in);
  void cmd_quit(const invocation& in);

  void undo_or_redo(bool redo);
  // Plays the component (where tells where it comes from, for the message).
  void play(TComponent& component, bool wait, std::string_view where);
  // Until the sound that plays ends; Ctrl-C stops it.
  void wait_for_the_end();
  [[noreturn]] static void throw_loop_never_ends(const std::string& name);
  // A copy's own name (Form1.dfm.save), as recovery_copies() lists it, for its path.
  std::string recovery_copy_named(const std::string& name) const;
  // The file name that the rest of a "set PROP " line is, for a property with a dialog.
  std::optional<completion> complete_file_value(std::string_view before_cursor);
  // The clipboard file in the state directory; EFCreateError when there is none.
  std::string clipboard_file() const;
  std::vector<TComponent*> named_or_selected(const std::vector<const command_word*>& names) const;
  // Writes the components named, else the selected ones, where the command says;
  // verb heads the message. Returns them, or nothing when the person kept the file.
  std::vector<TComponent*> copy_components(const invocation& in, std::string_view verb);
  // Asks "Replace FILE? [y/n]"; a no says that the file is as it was.
  bool may_replace(const std::string& shown);

  // False when the person at the terminal would not replace another file there.
  bool save_to(const std::string& name, bool as_text);
  void show_open_result(const designer::open_result& r);
  std::vector<std::string> command_names() const;
  std::vector<std::string> component_names() const;
  std::vector<std::string> property_names();

  // Before unsaved changes would be lost: true to go on. At a terminal it asks
  // "Save changes to Form1? [y/n/c]"; a script is refused unless discard.
  bool may_drop_changes(bool discard);
  // The end of input: at a terminal the same question; false to go on reading.
  bool may_end();
  void end_by_signal(int sig);
  void write_recovery_copy();

  enum class reply { yes, no, cancel };
  // Asks at the terminal until an answer comes, saying retry after any other line.
  reply ask_question(const std::string& prompt, std::string_view retry, bool can_cancel);
  // A line from the user after prompt; a script's answer is echoed after the prompt.
  input ask(std::string_view prompt, const completer& complete = {});
  void show_box(std::string_view title, std::string_view text);
  void show_error(std::string_view text);

  line_source& m_in;
  std::ostream& m_out;
  std::ostream& m_err;
  std::span<const std::unique_ptr<loaded_package>> m_packages;
  std::string m_state_dir;
  designer::designer_core m_core;
  // The last test's form, kept while one of its components may play.
  std::optional<designer::form_test> m_test;
  int m_failures = 0;
  int m_ended_by_signal = 0;
  bool m_quit = false; // the command run last ends the session
  bool m_played_loops = false; // the sound played last repeats until stopped
  TShowMessageHandler m_previous_message_handler;
  TOpenDialogHandler m_previous_dialog_handler;
};

} // namespace formdesigner
