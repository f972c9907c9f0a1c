// The designer's commands.
#include "designer_session.h"

#include "command_words.h"
#include "message_box.h"
#include "signal_watch.h"

#include <clipboard.h>
#include <file_names.h>
#include <sound_file_hint.h>
#include <state_files.h>

#include <vcl/Component.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/SaveFile.h>
#include <vcl/Streams.h>
#include <vcl/Palette.h>
#include <vcl/SysUtils.h>
#include <vcl/TypInfo.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <thread>
#include <ostream>
#include <sstream>
#include <utility>

namespace formdesigner {

// A command: how many words it takes after its name, its options, what it does and
// the line help shows for it.
struct command_info {
  // Compared with case ignored when a line is run, and offered as spelled here by completion.
  const char* name;
  // Both limits count words after the name, options included: "new" has a maximum of 1 to leave
  // room for --discard, and its method then refuses an operand in that place.
  std::size_t min_args;
  std::size_t max_args;
  // Shown by help and quoted in usage errors, so it has to agree with the options and the limits
  // of the same row.
  const char* usage;
  // Empty ones unused; one ending in '=' takes a value, the next word or after the '='.
  std::array<std::string_view, 2> options;
  void (designer_session::*run)(const invocation&);
  // Continued on further lines after '\n'; empty for an alias that help leaves out.
  const char* help;
};

// What execute hands to a command's method. It holds references, to a row of the static table and
// to execute's own line and words, so a method must not keep it, or pointers into its words, after
// it returns.
struct invocation {
  const command_info& cmd;
  const std::string& line;
  const std::vector<command_word>& w;
};

namespace {

constexpr const char* help_footer =
    "Unsaved changes are never dropped silently: at a terminal, quit, new, open and\n"
    "Ctrl-D ask \"Save changes to Form1? [y/n/c]\"; in a script they are an error\n"
    "without --discard. At a terminal a save over another existing file asks\n"
    "\"Replace FILE? [y/n]\" first. Tab completes commands, classes, names, properties\n"
    "and files; Up and Down walk the history; Ctrl-C cancels the line, a dialog, a\n"
    "question or a save.\n"
    "Blank lines and lines starting with # are ignored.\n";

// Stands for no limit in max_args. Commands that take a file name need it, since an unquoted name
// with blanks counts as several words.
constexpr std::size_t any = 1000000;

} // namespace

std::span<const command_info> designer_session::commands() {
  using s = designer_session;
  // Static, so the span returned and the row pointers from find_command stay valid. The order is
  // the order help prints. A new command needs a row here and a method; completion of its operands
  // is chosen by name in complete.
  static constexpr command_info table[] = {
      {"packages", 0, 0, "packages", {}, &s::cmd_packages, "the loaded packages and their descriptions"},
      {"palette", 0, 0, "palette", {}, &s::cmd_palette, "each palette page with its components"},
      {"new", 0, 1, "new [--discard]", {"--discard"}, &s::cmd_new, "a new empty form, Form1"},
      {"open", 1, any, "open [--discard] FILE", {"--discard"}, &s::cmd_open, "open the form in FILE (binary or text)"},
      {"save", 0, any, "save [--text|--binary] [FILE]", {"--text", "--binary"}, &s::cmd_save,
       "save the form; FILE: where it came from, in the format\n"
       "it came in; quote a name with blanks, -- ends options"},
      {"recover", 0, any, "recover [COPY]", {}, &s::cmd_recover,
       "list the recovery copies; with COPY, open it as its form\n"
       "(under the file it was the copy of), unsaved, and remove it"},
      {"drop", 1, 1, "drop CLASS", {}, &s::cmd_drop, "put a new component of a palette class on the form, selected"},
      {"list", 0, 0, "list", {}, &s::cmd_list, "the form's components: name, class and position"},
      {"select", 1, any, "select NAME...", {}, &s::cmd_select, "select these components (the form by its own name)"},
      {"delete", 1, any, "delete NAME...", {}, &s::cmd_delete, "delete components from the form"},
      {"rename", 2, 2, "rename NAME NEWNAME", {}, &s::cmd_rename, "give a component another name"},
      {"move", 3, 3, "move NAME LEFT TOP", {}, &s::cmd_move, "put a component at that place on the form"},
      {"copy", 0, any, "copy [--file FILE] [NAME...]", {"--file="}, &s::cmd_copy,
       "the selected (or named) components to the clipboard file, or to\n"
       "FILE, as text in the text form, sounds included"},
      {"cut", 0, any, "cut [--file FILE] [NAME...]", {"--file="}, &s::cmd_cut, "copy them, then delete them"},
      {"paste", 0, any, "paste [--file FILE]", {"--file="}, &s::cmd_paste,
       "add the components in the clipboard file (or FILE: text from an\n"
       "editor too), moved off those there, renamed on a clash; one undo step"},
      {"test", 0, any, "test [--play NAME [--wait]] [FILE]", {"--play=", "--wait"}, &s::cmd_test,
       "read the form as an application does (FILE, else the bytes a save\n"
       "would write): each component as read, and what is refused;\n"
       "--play NAME plays that component as read"},
      {"inspect", 0, 0, "inspect", {}, &s::cmd_inspect,
       "the properties of the selection; ' ...' marks a dialog;\n"
       "Encoding and Duration tell about a sound and are not stored"},
      {"set", 1, any, "set PROP VALUE", {}, &s::cmd_set,
       "give PROP the rest of the line as its value, on the whole selection"},
      {"edit", 1, 1, "edit PROP", {}, &s::cmd_edit, "run PROP's editor (its dialog) on the whole selection"},
      {"undo", 0, 0, "undo", {}, &s::cmd_undo, "take back the last change"},
      {"redo", 0, 0, "redo", {}, &s::cmd_redo, "make the change taken back last again"},
      {"play", 0, 2, "play [--wait] [NAME]", {"--wait"}, &s::cmd_play,
       "play the sound of a component (else the selected one);\n"
       "--wait: until its end (Ctrl-C stops it)"},
      {"wait", 0, 0, "wait", {}, &s::cmd_wait, "wait until the sound that plays ends (Ctrl-C stops it)"},
      {"stop", 0, 0, "stop", {}, &s::cmd_stop, "stop the sound that plays"},
      {"help", 0, any, "help", {}, &s::cmd_help, "this list"},
      {"quit", 0, 1, "quit [--discard]", {"--discard"}, &s::cmd_quit, "leave the designer"},
      {"exit", 0, 1, "exit [--discard]", {"--discard"}, &s::cmd_quit, ""},
  };
  return table;
}

namespace {

// "--file=" gives "--file", while "--text" has no '=' at its end and comes back whole. The result
// is a view into the argument.
std::string_view option_name(std::string_view option) {
  return option.ends_with('=') ? option.substr(0, option.size() - 1) : option;
}

// Feeds Tab completion, which offers "--file" without the '=' that marks a value in the table.
std::vector<std::string> options_of(const command_info& cmd) {
  std::vector<std::string> out;
  for (auto o : cmd.options)
    if (!o.empty())
      out.emplace_back(option_name(o));
  return out;
}

// The options a command takes and its operands. Words after "--", and quoted ones,
// are never options.
struct parsed_args {
  // Names as the table spells them, whatever case was typed, so has_option can compare them
  // exactly.
  std::vector<std::string> options;
  std::vector<std::pair<std::string, std::string>> values; // of options that take one
  // Pointers into the invocation's words. file_operand compares these addresses to learn whether
  // two operands were neighbours on the line, so copies would not do.
  std::vector<const command_word*> operands;
};

// Sorts the words after the command name into flags, options with values, and operands. For "copy
// --file=a.txt Wave1" the '=' is at 6, so the name is "--file", the value starts at 7 and is
// "a.txt", and Wave1 is an operand. Unknown or misused options throw with the usage text.
parsed_args parse_args(const invocation& in) {
  const auto& cmd = in.cmd;
  const auto& w = in.w;
  parsed_args out;
  bool options_done = false;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto& word = w[i];
    // A lone "-" counts as an operand, and so does a second "--", because options_done is already
    // set when it comes.
    if (options_done || word.quoted || !word.text.starts_with('-') || word.text == "-") {
      out.operands.push_back(&word);
      continue;
    }
    if (word.text == "--") {
      options_done = true;
      continue;
    }
    // Without a '=' find gives npos and the whole word is taken. Comparing the sizes of given and
    // the word therefore tells, further down, whether a value was attached.
    const auto given = std::string_view(word.text).substr(0, word.text.find('='));
    auto it = std::find_if(cmd.options.begin(), cmd.options.end(),
                           [&](auto k) { return !k.empty() && SameText(option_name(k), given); });
    if (it == cmd.options.end())
      throw EConvertError("Unknown option " + std::string(given) + "; usage: " + cmd.usage);
    const std::string name(option_name(*it));
    if (!it->ends_with('=')) {
      // "--text=x" ends here: the name has 6 characters and the word has 8.
      if (given.size() != word.text.size())
        throw EConvertError(name + " takes no value; usage: " + cmd.usage);
      out.options.push_back(name);
    } else if (given.size() != word.text.size()) {
      out.values.emplace_back(name, word.text.substr(given.size() + 1));
    } else if (i + 1 < w.size()) {
      // The next word is consumed as the value even when it starts with '-', and stepping i keeps
      // it from being read again as an option or operand.
      out.values.emplace_back(name, w[++i].text);
    } else {
      throw EConvertError(name + " needs a value; usage: " + cmd.usage);
    }
  }
  return out;
}

// The value given to an option that takes one (the last one given wins), or empty.
std::string option_value(const parsed_args& a, std::string_view option) {
  for (auto it = a.values.rbegin(); it != a.values.rend(); ++it)
    if (it->first == option)
      return it->second;
  // An option that was not given and one given an empty value look the same to callers, which then
  // fall back to their default, such as the clipboard file.
  return {};
}

bool has_option(const parsed_args& a, std::string_view option) {
  return std::find(a.options.begin(), a.options.end(), option) != a.options.end();
}

// One file operand as typed ("-" too), "~" for the home directory unless quoted.
// Several unquoted words side by side are one name with blanks, as typed, so scripts
// written before quoting keep working.
std::string file_operand(const invocation& in, const parsed_args& a) {
  const auto& cmd = in.cmd;
  const auto& line = in.line;
  if (a.operands.empty())
    return {};
  const auto& first = *a.operands.front();
  // Quoting keeps a leading "~" literal, so a file whose name really starts with it can be
  // reached.
  if (a.operands.size() == 1)
    return first.quoted ? first.text : ExpandHomeDir(first.text);
  // Neighbouring operands are neighbours in the word vector, so their pointers differ by one. In
  // "save My --text Form" the operands are words 1 and 3, and the gap makes it an error rather
  // than a name with the option cut out.
  for (std::size_t i = 0; i < a.operands.size(); ++i) {
    const bool side_by_side = i == 0 || a.operands[i] == a.operands[i - 1] + 1;
    if (a.operands[i]->quoted || !side_by_side)
      throw EConvertError(std::string("One file only; quote a name with blanks. Usage: ") + cmd.usage);
  }
  // Cut from the line instead of joined from the words, so the blanks stay as typed: in "open My
  // Form.dfm" the words span 5 to 17, and all 12 characters, two blanks included, are the name.
  return ExpandHomeDir(line.substr(first.begin, a.operands.back()->end - first.begin));
}

} // namespace

// Installs this session as the receiver of the library's message boxes and open dialogs, keeping
// the earlier handlers for the destructor. Members are initialised in the order of their
// declaration, so m_state_dir has to be declared before m_core, which takes the string by move.
designer_session::designer_session(line_source& in, std::ostream& out, std::ostream& err,
                                   std::span<const std::unique_ptr<loaded_package>> packages, std::string state_dir)
    : m_in(in), m_out(out), m_err(err), m_packages(packages), m_state_dir(state_dir),
      m_core(std::move(state_dir)) {
  m_previous_message_handler = SetShowMessageHandler([this](const std::string& msg) { show_box("Message", msg); });
  m_previous_dialog_handler = SetOpenDialogHandler([this](const TOpenDialog& d) {
    // Made anew for each dialog. In a script the first question reads the next line as its answer;
    // a second question for the same dialog finds asked set, counts a failure and cancels the
    // dialog.
    bool asked = false;
    return RunTerminalOpenDialog(
        d,
        [&](const std::string& prompt) -> std::optional<std::string> {
          // A script has no person to ask again: its next line is a command.
          if (!m_in.interactive() && std::exchange(asked, true)) {
            ++m_failures;
            m_out << prompt << '\n';
            return std::nullopt;
          }
          // Ctrl-C, the end of input and a signal all come back as something other than a line,
          // and all cancel the dialog.
          auto answer = ask(prompt, complete_file_line);
          if (answer.status != input_status::line)
            return std::nullopt;
          return answer.text;
        },
        m_out);
  });
}

// The installed handlers hold a pointer to this session, so they must be replaced before it is
// gone.
designer_session::~designer_session() {
  SetOpenDialogHandler(std::move(m_previous_dialog_handler));
  SetShowMessageHandler(std::move(m_previous_message_handler));
}

// Reads and runs lines until a command quits, the input ends or a termination signal arrives. The
// result is the number of failures counted on the way, 0 when there were none.
int designer_session::run() {
  const completer commands_completer = [this](std::string_view before) { return complete(before); };
  while (true) {
    auto got = m_in.read_line("formdesigner> ", commands_completer, /*remember=*/true);
    if (got.status == input_status::terminated) {
      end_by_signal(signals::termination_signal());
      break;
    }
    // Ctrl-C at the prompt drops the line and asks for another; it does not end the session.
    if (got.status == input_status::interrupted)
      continue;
    if (got.status == input_status::end) {
      // The person may answer the question about unsaved changes with cancel, and then reading
      // goes on.
      if (may_end())
        break;
      continue;
    }
    auto text = Trim(got.text);
    if (text.empty() || text.front() == '#')
      continue;
    // A script's input is not visible in its output, so each command is echoed after a prompt and
    // the results below it can be told apart.
    if (!m_in.interactive())
      m_out << "formdesigner> " << text << '\n';
    const bool go_on = execute(std::string(text));
    // Looked at before go_on, so a signal that came while a command ran is recorded, and changed
    // work is saved to a recovery copy, even when that command was quit.
    if (signals::termination_signal()) {
      end_by_signal(signals::termination_signal());
      break;
    }
    if (!go_on)
      break;
  }
  m_out << std::flush;
  return m_failures;
}

// Runs one line and returns false when the session should end. Exceptions derived from
// std::exception stop here and become an error box, so a method reports a failure by throwing and
// the loop goes on with the next line.
bool designer_session::execute(const std::string& line) {
  // Cleared for each line, so a quit that was refused earlier has no effect on this one.
  m_quit = false;
  try {
    // set takes the rest of the line as typed, quotes and all; elsewhere an unclosed
    // quote is a mistake.
    auto w = split_words(line, /*unfinished_ok=*/true);
    if (w.empty())
      return true;
    const auto* cmd = find_command(w[0].text);
    if (!cmd)
      throw EConvertError("Unknown command '" + w[0].text + "'; 'help' lists the commands");
    // The second split is strict and throws on an unclosed quote. Skipping it for set lets "set
    // Caption it's" through.
    if (std::string_view(cmd->name) != "set")
      w = split_words(line);
    // The command name is taken off the count: "move Wave1 10" has 2 words against a minimum of 3
    // and gets the usage text.
    if (w.size() - 1 < cmd->min_args || w.size() - 1 > cmd->max_args)
      throw EConvertError(std::string("Usage: ") + cmd->usage);
    (this->*cmd->run)({*cmd, line, w});
  } catch (const std::exception& e) {
    show_error(e.what());
  }
  return !m_quit;
}

// Asks something in the middle of a command. In a script the answer is the next line of the input,
// and both the prompt and that answer are written out so that the output reads like a
// conversation.
input designer_session::ask(std::string_view prompt, const completer& complete) {
  if (m_in.interactive())
    return m_in.read_line(prompt, complete);
  m_out << prompt;
  // The prompt is already written, so the read gets an empty one.
  auto answer = m_in.read_line("", complete);
  if (answer.status == input_status::line)
    m_out << answer.text;
  m_out << '\n' << std::flush;
  return answer;
}

void designer_session::show_box(std::string_view title, std::string_view text) {
  m_out << framed(title, text, m_in.columns()) << std::flush;
  // A line typed ahead is not an Enter for the box: it stays the next command.
  if (!m_in.interactive() || m_in.has_unread())
    return;
  // At a terminal the box waits for Enter. A line with text in it was meant as a command, so it
  // goes back to the input; a blank one is used up.
  auto answer = m_in.read_line("[Enter] ");
  if (answer.status == input_status::line && !Trim(answer.text).empty())
    m_in.unread(std::move(answer.text));
}

// The one way errors are shown within the session: it raises the count that run returns, which
// show_box on its own does not.
void designer_session::show_error(std::string_view text) {
  ++m_failures;
  show_box("Error", designer::shown_file_names(std::string(text)));
}

// The first row whose name matches with case ignored, or null. The pointer is into the static
// table and needs no release.
const command_info* designer_session::find_command(std::string_view name) {
  for (const auto& c : commands())
    if (SameText(c.name, name))
      return &c;
  return nullptr;
}

void designer_session::cmd_help(const invocation&) {
  // As a terminal of 80 columns shows it, each help text wrapped beside its usage.
  constexpr std::size_t help_column = 29;
  constexpr std::size_t width = 79;
  m_out << "Commands (case is ignored, as in names):\n";
  for (const auto& c : commands()) {
    // An empty help text marks an alias, which gets no line of its own.
    if (!*c.help)
      continue;
    std::string line = std::string("  ") + c.usage;
    // A usage that reaches the help column stands alone and its help starts below. "save
    // [--text|--binary] [FILE]" with its indent has 31 characters, past 29; "recover [COPY]" has
    // 16 and is padded instead.
    if (line.size() >= help_column) {
      m_out << line << '\n';
      line.clear();
    }
    // Extraction splits at any white space, so line breaks inside a help text do not survive; the
    // wrapping below decides where lines end.
    std::istringstream words(c.help);
    bool first = true;
    for (std::string word; words >> word; first = false) {
      if (!first && line.size() + 1 + word.size() > width) {
        m_out << line << '\n';
        line.clear();
        // Makes the word that did not fit the first of its line: no blank goes before it, and the
        // padding puts it at the help column.
        first = true;
      }
      // The maximum keeps resize from cutting a line that is already longer. It pads before the
      // first word of a line and does nothing for the later ones.
      line.resize(std::max(line.size(), help_column), ' ');
      line += (first ? "" : " ") + word;
    }
    m_out << line << '\n';
  }
  m_out << help_footer;
}

// Sets a flag that execute turns into its result, and run then leaves its loop. When the person
// cancels, the flag stays false and the session goes on.
void designer_session::cmd_quit(const invocation& in) {
  auto a = parse_args(in);
  if (!a.operands.empty())
    throw EConvertError(std::string("Usage: ") + in.cmd.usage);
  m_quit = may_drop_changes(has_option(a, "--discard"));
}

void designer_session::cmd_packages(const invocation&) {
  if (m_packages.empty())
    m_out << "(no packages loaded)\n";
  // Description may be null, and streaming a null character pointer is undefined, so an empty text
  // takes its place.
  for (const auto& p : m_packages)
    m_out << p->info().Name << ": " << (p->info().Description ? p->info().Description : "") << '\n';
}

void designer_session::cmd_palette(const invocation&) {
  auto pages = GetPalettePages();
  if (pages.empty())
    m_out << "(the palette is empty)\n";
  for (const auto& page : pages) {
    m_out << page.Name << ':';
    for (std::size_t i = 0; i < page.Classes.size(); ++i)
      m_out << (i ? ", " : " ") << page.Classes[i]->ClassName;
    m_out << '\n';
  }
}

void designer_session::cmd_new(const invocation& in) {
  auto a = parse_args(in);
  if (!a.operands.empty())
    throw EConvertError(std::string("Usage: ") + in.cmd.usage);
  if (!may_drop_changes(has_option(a, "--discard")))
    return;
  m_core.new_form();
}

// Tells what went wrong in an open that did succeed. Notes get a box each, while the refusals
// share one. These are warnings and leave the failure count alone.
void designer_session::show_open_result(const designer::open_result& r) {
  for (const auto& note : r.notes)
    show_box("Warning", note);
  if (r.refused.empty())
    return;
  std::string text = m_core.form().Name() + " was opened, but these components did not accept what the form holds:";
  for (const auto& line : r.refused)
    text += "\n" + line;
  show_box("Warning", text);
}

// Replaces the form without asking about unsaved changes; a caller that may have some asks first,
// as cmd_open does.
void designer_session::open(const std::string& name) {
  show_open_result(m_core.open(name));
}

void designer_session::cmd_open(const invocation& in) {
  auto a = parse_args(in);
  auto path = file_operand(in, a);
  // Checked before the question about unsaved changes, so nobody is made to save or discard for a
  // command that cannot run.
  if (path.empty())
    throw EConvertError(std::string("Usage: ") + in.cmd.usage);
  if (!may_drop_changes(has_option(a, "--discard")))
    return;
  open(path);
  const auto& form = m_core.form();
  m_out << "Opened " << form.Name() << " (" << form.ClassName() << ", " << form.ComponentCount()
        << " components) from " << path << '\n';
}

// Without a name it lists the copies and changes nothing. With one it resolves the name, settles
// unsaved changes, and then lets the core replace the form.
void designer_session::cmd_recover(const invocation& in) {
  auto a = parse_args(in);
  auto copy = file_operand(in, a);
  if (copy.empty()) {
    const auto copies = m_core.recovery_copies();
    if (copies.empty())
      m_out << "(no recovery copies)\n";
    for (const auto& c : copies)
      m_out << c << '\n';
    return;
  }
  copy = recovery_copy_named(copy);
  // This command has no --discard, so in a script unsaved changes make it fail; at a terminal the
  // person is asked.
  if (!may_drop_changes(false))
    return;
  const auto r = m_core.recover(copy);
  const auto& form = m_core.form();
  m_out << "Recovered " << form.Name() << " from " << copy;
  if (!m_core.file_name().empty())
    m_out << " as " << designer::shown_file_names(m_core.file_name());
  m_out << "; save it to keep it\n";
  show_open_result(r);
}

// Lets a copy be named by its bare file name. A name with a slash, or one that exists from the
// current directory, is taken as it stands; otherwise the listed copies are searched for that file
// name, and two matches are an error rather than a guess.
std::string designer_session::recovery_copy_named(const std::string& name) const {
  namespace fs = std::filesystem;
  // With an error code exists reports trouble as false instead of throwing, and the search among
  // the copies goes on.
  std::error_code ec;
  if (name.find('/') != std::string::npos || fs::exists(name, ec))
    return name;
  std::vector<std::string> listed;
  for (const auto& c : m_core.recovery_copies())
    if (fs::path(c).filename() == name)
      listed.push_back(c);
  if (listed.size() > 1)
    throw EFOpenError("Several recovery copies are named " + name + "; give the path of one, as 'recover' lists them");
  // A name that matches nothing goes back unchanged, so the failure to open it speaks of what was
  // typed.
  return listed.empty() ? name : listed.front();
}

void designer_session::cmd_save(const invocation& in) {
  auto a = parse_args(in);
  // Either option alone overrides the form's format, so the two together have no meaning and are
  // refused before anything is written.
  if (has_option(a, "--text") && has_option(a, "--binary"))
    throw EConvertError("Give --text or --binary, not both");
  auto path = file_operand(in, a);
  if (path.empty())
    path = m_core.file_name();
  if (path.empty())
    throw EConvertError("Usage: save [--text|--binary] FILE; this form has no file yet");
  // An option wins over the format the form came in. For a form read as text, plain save gives
  // text, and --binary makes the second half false, so it is written as binary.
  save_to(path, has_option(a, "--text") || (m_core.as_text() && !has_option(a, "--binary")));
}

// Shared by save and by the question about unsaved changes. False means that the person chose not
// to replace a file; other failures come as exceptions.
bool designer_session::save_to(const std::string& name, bool as_text) {
  const auto path = designer::file_path(name);
  const auto shown = designer::shown_file_names(name);
  // Comes before the question, so the person is not asked to replace a file that this check
  // refuses.
  designer::designer_core::check_save_target(path);
  if (m_in.interactive() && m_core.replaces_another_file(path) && !may_replace(shown))
    return false;
  // Only a Ctrl-C from now on cancels this save.
  signals::cancel_flag() = false;
  try {
    m_core.save(path, as_text, &signals::cancel_flag());
  } catch (const EAbort&) {
    // Stays an EAbort, with a text that names the file and says that its content was not touched.
    throw EAbort("The save was cancelled; " + shown + " is as it was");
  }
  m_out << "Saved " << m_core.form().Name() << " to " << shown << (as_text ? " as text" : " as binary") << '\n';
  return true;
}

void designer_session::cmd_drop(const invocation& in) {
  auto& c = m_core.drop(in.w[1].text);
  m_out << "Dropped " << c.Name() << ": " << c.ClassName() << '\n';
}

void designer_session::cmd_list(const invocation&) {
  const auto& form = m_core.form();
  m_out << form.Name() << " (" << form.ClassName() << ")";
  const auto all = m_core.components();
  if (all.empty())
    m_out << ": no components";
  m_out << '\n';
  for (auto* c : all) {
    const auto at = designer::designer_core::position_of(*c);
    m_out << "  " << c->Name() << ": " << c->ClassName() << " at " << at.left << ", " << at.top << '\n';
  }
}

// All names are looked up before the selection changes, so a lookup that throws leaves the old
// selection in place.
void designer_session::cmd_select(const invocation& in) {
  const auto& w = in.w;
  std::vector<TComponent*> chosen;
  for (std::size_t i = 1; i < w.size(); ++i)
    chosen.push_back(&m_core.find_component(w[i].text));
  m_core.select(std::move(chosen));
}

void designer_session::cmd_delete(const invocation& in) {
  const auto& w = in.w;
  std::vector<TComponent*> doomed;
  for (std::size_t i = 1; i < w.size(); ++i) {
    auto* c = &m_core.find_component(w[i].text);
    // A component named twice is kept once, since remove would otherwise get the same pointer
    // again after the first was dealt with. All go in a single call.
    if (std::find(doomed.begin(), doomed.end(), c) == doomed.end())
      doomed.push_back(c);
  }
  m_core.remove(doomed);
}

void designer_session::cmd_rename(const invocation& in) {
  m_core.rename(m_core.find_component(in.w[1].text), in.w[2].text);
}

namespace {

// Takes plain decimal digits and nothing else. "-5", "+5" and an empty word fail to parse, "12px"
// stops before its end, and 65536 parses but is above what 16 bits hold.
std::uint16_t coordinate(const std::string& text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value > 65535)
    throw EConvertError("'" + text + "' is not a place on the form: 0 to 65535 pixels");
  return static_cast<std::uint16_t>(value);
}

} // namespace

void designer_session::cmd_move(const invocation& in) {
  const auto& w = in.w;
  auto& c = m_core.find_component(w[1].text);
  // Both coordinates are converted before the core is called, so a bad TOP does not leave the
  // component with just LEFT changed.
  m_core.move({{&c, designer::design_position{coordinate(w[2].text), coordinate(w[3].text)}}});
}

void designer_session::cmd_undo(const invocation&) { undo_or_redo(false); }
void designer_session::cmd_redo(const invocation&) { undo_or_redo(true); }

void designer_session::undo_or_redo(bool redo) {
  // Fetched first, because the step itself changes what can be undone or redone. An empty text
  // means there is no step to take.
  const auto what = redo ? m_core.redo_text() : m_core.undo_text();
  if (what.empty())
    throw EComponentError(redo ? "Nothing to redo" : "Nothing to undo");
  if (redo)
    m_core.redo();
  else
    m_core.undo();
  m_out << (redo ? "Redone: " : "Undone: ") << what << '\n';
}

void designer_session::cmd_play(const invocation& in) {
  const auto a = parse_args(in);
  if (a.operands.size() > 1)
    throw EConvertError(std::string("Usage: ") + in.cmd.usage);
  TComponent* c = nullptr;
  if (!a.operands.empty())
    c = &m_core.find_component(a.operands.front()->text);
  else {
    // Takes the first selected component that can be played and ignores the rest, so a mixed
    // selection still works. A named component skips this test, and play reports it if it fails.
    for (auto* s : m_core.selection())
      if (!c && m_core.can_play(*s))
        c = s;
    if (!c)
      throw EComponentError("Nothing selected can be played; select a component with a sound, or name it");
  }
  play(*c, has_option(a, "--wait"), "");
}

// Starts a component's sound for both play and test. The text in where goes into the message after
// the name, and wait keeps the call here until the sound ends or is interrupted.
void designer_session::play(TComponent& c, bool wait, std::string_view where) {
  // The player takes the loop with the sound: a later change of Loop does not end it.
  const bool loops = GetPropInfo(c, "Loop") && GetOrdProp(c, "Loop");
  // Refused before it starts: a loop that played on after the refusal would surprise.
  if (wait && loops)
    throw EComponentError(c.Name() + " plays in a loop, so --wait would wait for ever; it was not played. Play it "
                                     "without --wait, and 'stop' ends it");
  m_core.play(c);
  // Kept for a later wait command, which has no component to ask. It is set after play returns, so
  // a play that throws leaves the value that belongs to the earlier sound.
  m_played_loops = loops;
  const auto status = m_core.audition();
  if (!status.error.empty())
    throw EComponentError(c.Name() + " cannot be played: " + status.error);
  // With wait the outcome is printed later by wait_for_the_end, so the hint about stop would be
  // out of place.
  m_out << "Playing " << c.Name() << where << (wait ? "\n" : "; 'stop' ends it\n");
  if (!status.warning.empty())
    show_box("Warning", status.warning);
  if (wait)
    wait_for_the_end();
}

void designer_session::cmd_wait(const invocation&) {
  const auto status = m_core.audition();
  // Silence is a normal answer and not an error, so a script may wait after a short sound that has
  // already ended.
  if (!status.playing) {
    m_out << "Nothing is playing\n";
    return;
  }
  if (m_played_loops)
    throw_loop_never_ends(status.component);
  wait_for_the_end();
}

// A loop never ends: a script would wait for ever.
void designer_session::throw_loop_never_ends(const std::string& name) {
  throw EComponentError(name + " plays in a loop and never ends; 'stop' ends it");
}

// Polls the player until it stops, with three ways out: the sound ends, Ctrl-C stops it, or a
// termination signal arrives. Callers rule out a loop first, as that would keep it here until a
// signal.
void designer_session::wait_for_the_end() {
  const auto status = m_core.audition();
  // A count rather than a flag: comparing it with its value at the start ignores a Ctrl-C pressed
  // before the wait began.
  const auto interrupts = signals::interrupt_count();
  while (m_core.audition().playing) {
    // Returns without a message; run checks for the signal as soon as the command is over and ends
    // the session there.
    if (signals::termination_signal())
      return;
    if (signals::interrupt_count() != interrupts) {
      m_core.stop();
      m_out << "Stopped " << status.component << '\n';
      return;
    }
    // The pause keeps the loop from using a whole processor, and still notices Ctrl-C or the end
    // within about a hundredth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Read again after the loop, because a sound that broke off also stops playing and the error is
  // what tells the two apart.
  const auto end = m_core.audition();
  if (!end.error.empty())
    throw EComponentError(status.component + " did not play to its end: " + end.error);
  m_out << "Played " << status.component << " to its end\n";
}

void designer_session::cmd_stop(const invocation&) {
  // Taken before the stop, so the message can name what was playing and any error or warning of
  // that sound can still be told.
  const auto status = m_core.audition();
  m_core.stop();
  if (!status.playing)
    m_out << "Nothing was playing\n";
  else
    m_out << "Stopped " << status.component << '\n';
  if (!status.error.empty())
    show_box("Warning", status.component + " did not play to its end: " + status.error);
  else if (!status.warning.empty())
    show_box("Warning", status.warning);
}

// ---- The clipboard: a file of the user's own, or one named, in the text form.

std::string designer_session::clipboard_file() const {
  if (m_state_dir.empty() || !designer::make_state_directory(m_state_dir))
    throw EFCreateError("There is no clipboard file without a state directory (HOME or XDG_STATE_HOME); "
                        "give --file FILE");
  // Just the path: the file may not exist yet, which paste checks for itself.
  return m_state_dir + "/clipboard";
}

// The components a copy or cut works on, each once and at least one, or an exception. Names given
// on the line replace the selection entirely.
std::vector<TComponent*> designer_session::named_or_selected(const std::vector<const command_word*>& names) const {
  std::vector<TComponent*> chosen;
  for (const auto* word : names) {
    auto* c = &m_core.find_component(word->text);
    // Naming the form is an error, while a form that happens to be selected is passed over further
    // down. With just the form selected the list ends up empty and the last check throws.
    if (c == &m_core.form())
      throw EComponentError("The form itself cannot be copied; name its components");
    if (std::find(chosen.begin(), chosen.end(), c) == chosen.end())
      chosen.push_back(c);
  }
  if (names.empty())
    for (auto* c : m_core.selection())
      if (c != &m_core.form())
        chosen.push_back(c);
  if (chosen.empty())
    throw EComponentError("Nothing to copy: select components, or name them");
  return chosen;
}

// Writes the components and returns them, so that cut knows what to remove. An empty result means
// that the person kept the existing file; no components to copy is an exception instead.
std::vector<TComponent*> designer_session::copy_components(const invocation& in, std::string_view verb) {
  const auto a = parse_args(in);
  const auto chosen = named_or_selected(a.operands);
  const auto given = option_value(a, "--file");
  const auto path = given.empty() ? clipboard_file() : designer::file_path(ExpandHomeDir(given));
  const auto shown = given.empty() ? std::string("the clipboard") : designer::shown_file_names(path);
  designer::designer_core::check_save_target(path);
  std::error_code ec;
  // Asked for a file named by the person. The clipboard file is there to be overwritten, so it is
  // replaced without a question.
  if (!given.empty() && m_in.interactive() && std::filesystem::is_regular_file(path, ec) && !may_replace(shown))
    return {};
  // Made in full before the file is opened for writing, so a component that cannot be turned into
  // text leaves the target alone.
  const auto text = designer::components_as_text(chosen);
  // Mode 0600 gives reading and writing to the owner alone.
  SaveFileSafely(
      path, [&](TStream& out) { out.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size())); },
      {.NewFileMode = 0600});
  m_out << verb;
  for (std::size_t i = 0; i < chosen.size(); ++i)
    m_out << (i ? ", " : " ") << chosen[i]->Name();
  m_out << " to " << shown << '\n';
  return chosen;
}

void designer_session::cmd_copy(const invocation& in) { copy_components(in, "Copied"); }

void designer_session::cmd_cut(const invocation& in) {
  // The copy is written before anything is removed: an exception on the way or a refused
  // replacement leaves the components on the form.
  const auto cut = copy_components(in, "Cut");
  if (!cut.empty())
    m_core.remove(cut);
}

void designer_session::cmd_paste(const invocation& in) {
  const auto a = parse_args(in);
  if (!a.operands.empty())
    throw EConvertError(std::string("Usage: ") + in.cmd.usage);
  const auto given = option_value(a, "--file");
  const auto path = given.empty() ? clipboard_file() : designer::file_path(ExpandHomeDir(given));
  std::error_code ec;
  // Checked for the clipboard alone, where a missing file simply means nothing was copied yet. A
  // missing file given with --file is reported by opening it.
  if (given.empty() && !std::filesystem::exists(path, ec))
    throw EComponentError("The clipboard is empty: copy components first");
  TMemoryStream bytes;
  bytes.LoadFromStream(*OpenInputFile(path));
  designer::clipboard_components got;
  try {
    got = designer::components_from_text(
        {reinterpret_cast<const char*>(bytes.Bytes().data()), bytes.Bytes().size()});
  } catch (const EReadError& e) {
    // The reader's message does not say where the text came from, so the source is put in front.
    // The exception type stays the same.
    throw EReadError((given.empty() ? std::string("The clipboard") : path) + ": " + e.Message());
  }
  // The places in use now, against which paste_offset works out one shift for the whole group, so
  // that pasted components keep their places relative to each other.
  std::vector<designer::design_position> taken;
  for (auto* c : m_core.components())
    taken.push_back(designer::designer_core::position_of(*c));
  const auto n = got.forms.size();
  // The text names the undo step: one component gives "Paste", three give "Paste 3 components".
  const auto pasted = m_core.insert_components(got.forms, designer::paste_offset(taken, got.positions),
                                               n == 1 ? "Paste" : "Paste " + std::to_string(n) + " components");
  // Reported from the inserted components and not from the clipboard text, so a new name after a
  // clash and the shifted place are what is printed.
  for (auto* c : pasted) {
    const auto at = designer::designer_core::position_of(*c);
    m_out << "Pasted " << c->Name() << ": " << c->ClassName() << " at " << at.left << ", " << at.top << '\n';
  }
}

// ---- The form as an application reads it.

void designer_session::cmd_test(const invocation& in) {
  const auto a = parse_args(in);
  const auto file = file_operand(in, a);
  const auto to_play = option_value(a, "--play");
  // Without --play there is no sound to wait for, so --wait alone is refused instead of ignored.
  if (has_option(a, "--wait") && to_play.empty())
    throw EConvertError(std::string("--wait goes with --play NAME; usage: ") + in.cmd.usage);
  if (auto hint = designer::sound_given_as_form(designer::file_path(file)); !file.empty() && !hint.empty())
    throw EFOpenError(hint);
  // The test's components stay while one of them may play.
  m_test.reset();
  // Held in a member because play without --wait returns while the sound goes on, and its
  // component has to outlive this command. The next test replaces it.
  m_test = file.empty() ? designer::form_test::of_form(m_core) : designer::form_test::of_file(file);
  const auto source = designer::shown_file_names(m_test->source());
  if (!to_play.empty()) {
    // Without a root nothing could be read, and the first refusal is given as the reason. That
    // relies on a failed reading having at least one refusal.
    if (!m_test->root())
      throw EReadError("An application cannot read " + source + ": " + m_test->refused().front());
    play(m_test->find(to_play), has_option(a, "--wait"), " as read from " + source);
    return;
  }
  if (const auto* root = m_test->root()) {
    const auto all = m_test->components();
    m_out << root->Name() << " (" << root->ClassName() << ") as an application reads it from " << source
          << (all.empty() ? ": no components\n" : ":\n");
    for (const auto& t : all) {
      m_out << "  " << t.component->Name() << ": " << t.component->ClassName() << '\n';
      // Properties and facts have the same name and value pairs, so one loop prints both,
      // properties first. An empty value leaves "Name =" with no blank at its end.
      for (const auto* rows : {&t.properties, &t.facts})
        for (const auto& [name, value] : *rows)
          m_out << "    " << name << " =" << (value.empty() ? "" : " ") << value << '\n';
    }
  }
  if (m_test->refused().empty())
    return;
  // Refusals can come with a root, when some components raised but the form was read, or without
  // one, when nothing was. The first case has already listed what was read.
  std::string text = m_test->root() ? "An application's ReadComponent raises on " + source + ", for:"
                                    : "An application cannot read " + source + ":";
  for (const auto& r : m_test->refused())
    text += "\n" + r;
  // Counts as a failure, unlike the refusals shown by open, so a script that tests a form can tell
  // from the session's result.
  show_error(text);
}

void designer_session::cmd_inspect(const invocation&) {
  const auto& sel = m_core.selection();
  m_out << "Selected:";
  for (std::size_t i = 0; i < sel.size(); ++i)
    m_out << (i ? ", " : " ") << sel[i]->Name() << " (" << sel[i]->ClassName() << ')';
  m_out << '\n';
  for (const auto& row : m_core.rows()) {
    m_out << row.name << " =";
    if (!row.value.empty())
      m_out << ' ' << row.value;
    if (row.has_dialog)
      m_out << " ...";
    m_out << '\n';
  }
}

void designer_session::cmd_set(const invocation& in) {
  const auto& [cmd, line, w] = in;
  // The value is the rest of the line as typed, inner blanks and quotes included.
  auto rest = std::string_view(line).substr(w[1].end);
  // Drops the blanks between the name and the value. In 'set Caption "a b"' the name ends at 11,
  // the rest starts with one blank, and the value is "a b" with its quotes. With nothing after the
  // name the property is set to an empty text.
  auto start = rest.find_first_not_of(" \t");
  const std::string value(start == std::string_view::npos ? std::string_view{} : rest.substr(start));
  m_core.set_property(w[1].text, value);
}

// An editor that opens the library's file dialog comes back to this session through the handler
// set in the constructor, so its questions appear as prompts here.
void designer_session::cmd_edit(const invocation& in) { m_core.edit_property(in.w[1].text); }

namespace {

// A name typed at the save prompt gets the form files' extension when it has none, as
// in a file dialog.
std::string with_form_extension(std::string name) {
  // "Form" becomes "Form.dfm" and "Form.txt" stays. A name that ends in a slash is a directory and
  // is left for the save to refuse.
  if (std::filesystem::path(name).extension().empty() && !name.ends_with('/'))
    name += ".dfm";
  return name;
}

} // namespace

// True means the caller may replace or leave the form: nothing was changed, the changes were given
// up, or they are now saved. False means the person wants to stay. Callers ask before they touch
// the form.
bool designer_session::may_drop_changes(bool discard) {
  if (!m_core.modified() || discard)
    return true;
  const auto& name = m_core.form().Name();
  // A script has nobody to answer, so the command fails and the form keeps its changes.
  if (!m_in.interactive())
    throw EConvertError(name + " has unsaved changes; save them first, or add --discard to drop them");
  switch (ask_question("Save changes to " + name + "? [y/n/c] ", "Please answer y (save), n (discard) or c (cancel).",
                       /*can_cancel=*/true)) {
  case reply::no:
    return true;
  case reply::cancel:
    return false;
  case reply::yes:
    break;
  }
  auto path = m_core.file_name();
  if (path.empty()) {
    // A form without a file needs a name first. An empty line, Ctrl-C or the end of input gives up
    // the whole command, not just the save.
    auto file = m_in.read_line("Save " + name + " as (empty to cancel): ", complete_file_line);
    if (file.status != input_status::line || file.text.empty())
      return false;
    path = with_form_extension(ExpandHomeDir(file.text));
  }
  try {
    // False here means that the person declined to replace a file, and then the changes are still
    // unsaved and must not be dropped.
    return save_to(path, m_core.as_text());
  } catch (const std::exception& e) {
    // Caught here because may_end also calls this, from run and outside execute's handler, where
    // an exception would leave the session. A failed save counts as a wish to stay.
    show_error(e.what());
    return false;
  }
}

// Any answer but yes keeps the file. Callers ask this at a terminal only; in a script a save or
// copy goes ahead without it.
bool designer_session::may_replace(const std::string& shown) {
  if (ask_question("Replace " + shown + "? [y/n] ", "Please answer y (replace it) or n (keep it).",
                   /*can_cancel=*/false) == reply::yes)
    return true;
  m_out << "Not saved; " << shown << " is as it was\n";
  return false;
}

// Repeats the prompt until it gets an answer it knows, in any case and with blanks around it. With
// can_cancel false a typed "c" is asked again, yet cancel can still be returned when no line came,
// so callers must handle it.
designer_session::reply designer_session::ask_question(const std::string& prompt, std::string_view retry,
                                                        bool can_cancel) {
  while (true) {
    auto got = m_in.read_line(prompt);
    if (got.status != input_status::line)
      return reply::cancel; // Ctrl-C, Ctrl-D or a signal: never yes
    auto a = Trim(got.text);
    if (SameText(a, "y") || SameText(a, "yes"))
      return reply::yes;
    if (SameText(a, "n") || SameText(a, "no"))
      return reply::no;
    if (can_cancel && (SameText(a, "c") || SameText(a, "cancel")))
      return reply::cancel;
    m_out << retry << '\n';
  }
}

// Decides whether the session may finish when the input has ended. A terminal that can still be
// read gets the question; otherwise the session ends and unsaved changes count as a failure.
bool designer_session::may_end() {
  if (!m_core.modified())
    return true;
  if (m_in.interactive() && !m_in.ended())
    return may_drop_changes(false);
  ++m_failures;
  // A script's changes are reported on the error stream and given up, with no recovery copy.
  if (!m_in.interactive()) {
    m_err << "formdesigner: " << m_core.form().Name()
          << " has unsaved changes; the script ended without saving them\n";
    return true;
  }
  // Nobody is left to ask.
  write_recovery_copy();
  return true;
}

// Remembers the signal so that the session's end can be told from a normal one. No question is
// asked: changed work goes straight to a recovery copy.
void designer_session::end_by_signal(int sig) {
  m_ended_by_signal = sig;
  if (m_core.modified())
    write_recovery_copy();
}

// There may be several failures before a place works, and each is told. An empty path means that
// no copy was written. The messages go to the error stream, apart from command output.
void designer_session::write_recovery_copy() {
  const auto r = m_core.write_recovery_copy();
  for (const auto& failure : r.failures)
    m_err << "formdesigner: cannot write a recovery copy to " << failure << '\n';
  if (!r.path.empty())
    m_err << "formdesigner: unsaved changes to " << m_core.form().Name() << " written to " << r.path << '\n';
}

// Includes the alias that help leaves out, so "exit" completes too.
std::vector<std::string> designer_session::command_names() const {
  std::vector<std::string> out;
  for (const auto& c : commands())
    out.emplace_back(c.name);
  return out;
}

// The form's own name comes first, since select and others look it up the same way as a
// component's.
std::vector<std::string> designer_session::component_names() const {
  std::vector<std::string> out{m_core.form().Name()};
  for (auto* c : m_core.components())
    out.push_back(c->Name());
  return out;
}

// Information rows tell about a value and cannot be set, so they are not offered for set and edit.
std::vector<std::string> designer_session::property_names() {
  std::vector<std::string> out;
  for (const auto& row : m_core.rows())
    if (row.type != designer::inspector_row::kind::information)
      out.push_back(row.name);
  return out;
}

// Completes the value in a set line as one unquoted file name. No result means that the property
// has no dialog or that no name is typed yet, and the caller then offers nothing.
std::optional<completion> designer_session::complete_file_value(std::string_view before) {
  const auto w = split_words(before, true);
  const auto rows = m_core.rows();
  // A property with a dialog takes a file name (WaveLoadFile's editor opens one).
  if (w.size() < 2 || std::none_of(rows.begin(), rows.end(), [&](const auto& row) {
        return row.has_dialog && SameText(row.name, w[1].text);
      }))
    return std::nullopt;
  // The value is the rest of the line as typed: one file name, never quoted.
  auto start = before.find_first_not_of(" \t", w[1].end);
  // After "set NAME " there is no value yet, so the value starts at the cursor and is empty.
  if (start == std::string_view::npos)
    start = before.size();
  auto c = complete_file_line(before.substr(start));
  // complete_file_line saw just the value and counted from its beginning; the caller needs the
  // place in the whole line.
  c.start = start;
  return c;
}

// Chooses candidates from the command, the index of the word and the word before it. The order of
// the tests matters: an option's value is recognised before the command's own operands, so after
// "copy --file " files are offered and not components.
completion designer_session::complete(std::string_view before) {
  const auto [index, start, typed] = current_word(before);
  completion c{start, {}};
  if (index == 0) {
    c.candidates = names_starting_with(typed, command_names());
    return c;
  }
  // At index 1 or more the line has a first word, so front() is valid. Unfinished quotes are
  // accepted, as the line is still being typed.
  const auto* cmd = find_command(split_words(before, true).front().text);
  if (!cmd)
    return c;
  const std::string_view name = cmd->name;
  const auto options = options_of(*cmd);
  const auto w = split_words(before, true);
  // The word before the cursor's, taken from index 2 on so that it is not the command itself. In
  // "test --play Wa" the index is 2 and this is "--play", which leads to component names.
  const std::string_view after = index >= 2 ? std::string_view(w[index - 1].text) : std::string_view();
  if (typed.starts_with('-') && !options.empty())
    c.candidates = names_starting_with(typed, options);
  else if (after == "--play")
    c.candidates = names_starting_with(typed, component_names());
  else if (name == "open" || name == "save" || name == "test" || after == "--file")
    c.candidates = file_candidates(typed);
  else if (name == "recover" && index == 1) {
    auto copies = m_core.recovery_copies();
    // Adds the bare file names beside the full paths, as recover takes either. The count is fixed
    // first, because the vector grows inside the loop and the added names must not be visited.
    for (std::size_t i = 0, n = copies.size(); i < n; ++i)
      copies.push_back(std::filesystem::path(copies[i]).filename().string());
    c.candidates = names_starting_with(typed, copies);
  } else if (name == "drop" && index == 1) {
    std::vector<std::string> classes;
    for (const auto& page : GetPalettePages())
      for (auto cls : page.Classes)
        classes.emplace_back(cls->ClassName);
    c.candidates = names_starting_with(typed, classes);
  } else if (name == "select" || name == "delete" || name == "play" || name == "copy" || name == "cut" ||
             ((name == "rename" || name == "move") && index == 1))
    c.candidates = names_starting_with(typed, component_names());
  else if ((name == "set" || name == "edit") && index == 1)
    c.candidates = names_starting_with(typed, property_names());
  else if (name == "set" && index >= 2)
    return complete_file_value(before).value_or(c);
  return c;
}

} // namespace formdesigner
