// The designer's commands.
#include "designer_session.h"

#include "command_words.h"
#include "message_box.h"
#include "signal_watch.h"
#include <state_files.h>

#include <vcl/Component.h>
#include <vcl/ComponentNames.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/Forms.h>
#include <vcl/Palette.h>
#include <vcl/SysUtils.h>
#include <vcl/TypInfo.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <utility>

namespace formdesigner {

// A command: how many words it takes after its name, and its options.
struct command_info {
  const char* name;
  std::size_t min_args;
  std::size_t max_args;
  const char* usage;
  std::array<std::string_view, 2> options; // empty ones unused
};

namespace {

constexpr const char* help_text =
    "Commands (case is ignored, as in names):\n"
    "  packages                   the loaded packages and their descriptions\n"
    "  palette                    each palette page with its components\n"
    "  new [--discard]            a new empty form, Form1\n"
    "  open [--discard] FILE      open the form in FILE (binary or text)\n"
    "  save [--text|--binary] [FILE]\n"
    "                             save the form; FILE: where it came from, in the format\n"
    "                             it came in; quote a name with blanks, -- ends options\n"
    "  drop CLASS                 put a new component of a palette class on the form, selected\n"
    "  select NAME...             select these components (the form by its own name)\n"
    "  delete NAME                delete a component from the form\n"
    "  inspect                    the published properties of the selection; ' ...' marks a dialog\n"
    "  set PROP VALUE             give PROP the rest of the line as its value, on the whole selection\n"
    "  edit PROP                  run PROP's editor (its dialog) on the whole selection\n"
    "  help                       this list\n"
    "  quit [--discard]           leave the designer\n"
    "Unsaved changes are never dropped silently: at a terminal, quit, new, open and Ctrl-D ask\n"
    "\"Save changes to Form1? [y/n/c]\"; in a script they are an error without --discard.\n"
    "At a terminal a save over another existing file asks \"Replace FILE? [y/n]\" first.\n"
    "Tab completes commands, classes, names, properties and files; Up and Down walk the\n"
    "history; Ctrl-C cancels the line, a dialog, a question or a save.\n"
    "Blank lines and lines starting with # are ignored.\n";

constexpr std::size_t any = 1000000;

constexpr command_info commands[] = {
    {"packages", 0, 0, "packages", {}},
    {"palette", 0, 0, "palette", {}},
    {"new", 0, 1, "new [--discard]", {"--discard"}},
    {"open", 1, any, "open [--discard] FILE", {"--discard"}},
    {"save", 0, any, "save [--text|--binary] [FILE]", {"--text", "--binary"}},
    {"drop", 1, 1, "drop CLASS", {}},
    {"select", 1, any, "select NAME...", {}},
    {"delete", 1, 1, "delete NAME", {}},
    {"inspect", 0, 0, "inspect", {}},
    {"set", 1, any, "set PROP VALUE", {}},
    {"edit", 1, 1, "edit PROP", {}},
    {"help", 0, any, "help", {}},
    {"quit", 0, 1, "quit [--discard]", {"--discard"}},
    {"exit", 0, 1, "exit [--discard]", {"--discard"}},
};

std::vector<std::string> options_of(const command_info& cmd) {
  std::vector<std::string> out;
  for (auto o : cmd.options)
    if (!o.empty())
      out.emplace_back(o);
  return out;
}

const command_info* find_command(std::string_view name) {
  for (const auto& c : commands)
    if (SameText(c.name, name))
      return &c;
  return nullptr;
}

constexpr std::string_view blanks = " \t\r";

std::string_view trim(std::string_view s) {
  auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::unique_ptr<TComponent> make_form() {
  std::unique_ptr<TComponent> form = std::make_unique<TForm>(nullptr);
  form->SetName("Form1");
  form->SetDesigning(true);
  return form;
}

// The options a command takes and its operands. Words after "--", and quoted ones,
// are never options.
struct parsed_args {
  std::vector<std::string> options;
  std::vector<const command_word*> operands;
};

parsed_args parse_args(const std::vector<command_word>& w, const command_info& cmd) {
  parsed_args out;
  bool options_done = false;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto& word = w[i];
    if (options_done || word.quoted || !word.text.starts_with('-') || word.text == "-") {
      out.operands.push_back(&word);
      continue;
    }
    if (word.text == "--") {
      options_done = true;
      continue;
    }
    auto it = std::find_if(cmd.options.begin(), cmd.options.end(),
                           [&](auto k) { return !k.empty() && SameText(k, word.text); });
    if (it == cmd.options.end())
      throw EConvertError("Unknown option " + word.text + "; usage: " + cmd.usage);
    out.options.emplace_back(*it);
  }
  return out;
}

bool has_option(const parsed_args& a, std::string_view option) {
  return std::find(a.options.begin(), a.options.end(), option) != a.options.end();
}

// The designer reads its commands from standard input and writes its session to
// standard output: "-" is a file called "-".
std::string as_file_name(std::string name) { return name == "-" ? "./-" : name; }

// One file operand, "~" for the home directory unless quoted. Several unquoted words
// side by side are one name with blanks, as typed, so scripts written before quoting
// keep working.
std::string file_operand(const std::string& line, const parsed_args& a, const command_info& cmd) {
  if (a.operands.empty())
    return {};
  const auto& first = *a.operands.front();
  if (a.operands.size() == 1)
    return as_file_name(first.quoted ? first.text : ExpandHomeDir(first.text));
  for (std::size_t i = 0; i < a.operands.size(); ++i) {
    const bool side_by_side = i == 0 || a.operands[i] == a.operands[i - 1] + 1;
    if (a.operands[i]->quoted || !side_by_side)
      throw EConvertError(std::string("One file only; quote a name with blanks. Usage: ") + cmd.usage);
  }
  return as_file_name(ExpandHomeDir(line.substr(first.begin, a.operands.back()->end - first.begin)));
}

// A file that holds something other than a form (a sound, a text) is the user's data,
// which a save would replace.
void refuse_to_replace_other_data(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 || ec)
    return;
  try {
    if (GetFormFileFormat(path) != TFormFileFormat::ffNone)
      return;
  } catch (const EFOpenError&) {
    return; // cannot tell; the save itself reports what it meets
  }
  throw EFCreateError(path + " holds something other than a form; a save would replace it. "
                             "Remove it first, or save under another name");
}

bool is_ordinal(const TPropInfo& p) {
  return p.PropType && (p.PropType->Kind == TTypeKind::tkInteger || p.PropType->Kind == TTypeKind::tkEnumeration);
}

// Whether an ordinal property now shows what was typed: the same number, or the same
// name with case ignored.
bool shows_value(const std::string& shown, std::string_view typed) {
  typed = trim(typed);
  if (!typed.empty() && typed.front() == '+')
    typed.remove_prefix(1);
  std::int64_t a = 0, b = 0;
  auto [end_a, ec_a] = std::from_chars(shown.data(), shown.data() + shown.size(), a);
  auto [end_b, ec_b] = std::from_chars(typed.data(), typed.data() + typed.size(), b);
  if (ec_a == std::errc{} && ec_b == std::errc{} && end_a == shown.data() + shown.size() &&
      end_b == typed.data() + typed.size())
    return a == b;
  return SameText(shown, typed);
}

} // namespace

designer_session::designer_session(line_source& in, std::ostream& out, std::ostream& err,
                                   std::span<const std::unique_ptr<loaded_package>> packages, std::string state_dir)
    : m_in(in), m_out(out), m_err(err), m_packages(packages), m_state_dir(std::move(state_dir)) {
  m_previous_message_handler = SetShowMessageHandler([this](const std::string& msg) { show_box("Message", msg); });
  m_previous_dialog_handler = SetOpenDialogHandler([this](const TOpenDialog& d) {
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
          auto answer = ask(prompt, complete_file_line);
          if (answer.status != input_status::line)
            return std::nullopt;
          return answer.text;
        },
        m_out);
  });
  replace_form(make_form());
  m_modified = false;
}

designer_session::~designer_session() {
  SetOpenDialogHandler(std::move(m_previous_dialog_handler));
  SetShowMessageHandler(std::move(m_previous_message_handler));
}

int designer_session::run() {
  const completer commands_completer = [this](std::string_view before) { return complete(before); };
  while (true) {
    auto got = m_in.read_line("formdesigner> ", commands_completer, /*remember=*/true);
    if (got.status == input_status::terminated) {
      end_by_signal(signals::termination_signal());
      break;
    }
    if (got.status == input_status::interrupted)
      continue;
    if (got.status == input_status::end) {
      if (may_end())
        break;
      continue;
    }
    auto text = trim(got.text);
    if (text.empty() || text.front() == '#')
      continue;
    if (!m_in.interactive())
      m_out << "formdesigner> " << text << '\n';
    const bool go_on = execute(std::string(text));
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

bool designer_session::execute(const std::string& line) {
  try {
    // set takes the rest of the line as typed, quotes and all; elsewhere an unclosed
    // quote is a mistake.
    auto w = split_words(line, /*unfinished_ok=*/true);
    if (w.empty())
      return true;
    const auto* cmd = find_command(w[0].text);
    if (!cmd)
      throw EConvertError("Unknown command '" + w[0].text + "'; 'help' lists the commands");
    if (std::string_view(cmd->name) != "set")
      w = split_words(line);
    if (w.size() - 1 < cmd->min_args || w.size() - 1 > cmd->max_args)
      throw EConvertError(std::string("Usage: ") + cmd->usage);
    const std::string_view name = cmd->name;
    if (name == "quit" || name == "exit") {
      auto a = parse_args(w, *cmd);
      if (!a.operands.empty())
        throw EConvertError(std::string("Usage: ") + cmd->usage);
      return !may_drop_changes(has_option(a, "--discard"));
    }
    if (name == "help")
      cmd_help();
    else if (name == "packages")
      cmd_packages();
    else if (name == "palette")
      cmd_palette();
    else if (name == "new")
      cmd_new(*cmd, w);
    else if (name == "open")
      cmd_open(*cmd, line, w);
    else if (name == "save")
      cmd_save(*cmd, line, w);
    else if (name == "drop")
      cmd_drop(w);
    else if (name == "select")
      cmd_select(w);
    else if (name == "delete")
      cmd_delete(w);
    else if (name == "inspect")
      cmd_inspect();
    else if (name == "set")
      cmd_set(line, w);
    else if (name == "edit")
      cmd_edit(w);
  } catch (const std::exception& e) {
    show_error(e.what());
  }
  return true;
}

input designer_session::ask(std::string_view prompt, const completer& complete) {
  if (m_in.interactive())
    return m_in.read_line(prompt, complete);
  m_out << prompt;
  auto answer = m_in.read_line("", complete);
  if (answer.status == input_status::line)
    m_out << answer.text;
  m_out << '\n' << std::flush;
  return answer;
}

void designer_session::show_box(std::string_view title, std::string_view text) {
  m_out << framed(title, text) << std::flush;
  // A line typed ahead is not an Enter for the box: it stays the next command.
  if (!m_in.interactive() || m_in.has_unread())
    return;
  auto answer = m_in.read_line("[Enter] ");
  if (answer.status == input_status::line && !trim(answer.text).empty())
    m_in.unread(std::move(answer.text));
}

void designer_session::show_error(std::string_view text) {
  ++m_failures;
  show_box("Error", text);
}

void designer_session::cmd_help() { m_out << help_text; }

void designer_session::cmd_packages() {
  if (m_packages.empty())
    m_out << "(no packages loaded)\n";
  for (const auto& p : m_packages)
    m_out << p->info().Name << ": " << (p->info().Description ? p->info().Description : "") << '\n';
}

void designer_session::cmd_palette() {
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

void designer_session::cmd_new(const command_info& cmd, const words& w) {
  auto a = parse_args(w, cmd);
  if (!a.operands.empty())
    throw EConvertError(std::string("Usage: ") + cmd.usage);
  if (!may_drop_changes(has_option(a, "--discard")))
    return;
  replace_form(make_form());
  m_file_name.clear();
  m_as_text = false;
  m_modified = false;
}

void designer_session::open(const std::string& name) {
  const auto path = as_file_name(name);
  const bool as_text = GetFormFileFormat(path) == TFormFileFormat::ffText;
  // A component that refuses its value (an image that does not parse) keeps what it
  // was given, and the rest of the form still opens.
  std::string refused;
  auto form = ReadFormFile(path, [&](TComponent& component, const Exception& e) {
    refused += "\n" + component.Name() + ": " + e.Message();
    return true;
  });
  form->SetDesigning(true);
  replace_form(std::move(form));
  m_file_name = path;
  m_as_text = as_text;
  m_modified = false;
  if (!refused.empty())
    show_box("Warning", m_form->Name() + " was opened, but these components did not accept what the form holds:" +
                            refused);
}

void designer_session::cmd_open(const command_info& cmd, const std::string& line, const words& w) {
  auto a = parse_args(w, cmd);
  auto path = file_operand(line, a, cmd);
  if (path.empty())
    throw EConvertError(std::string("Usage: ") + cmd.usage);
  if (!may_drop_changes(has_option(a, "--discard")))
    return;
  open(path);
  m_out << "Opened " << m_form->Name() << " (" << m_form->ClassName() << ", " << m_form->ComponentCount()
        << " components) from " << path << '\n';
}

void designer_session::cmd_save(const command_info& cmd, const std::string& line, const words& w) {
  auto a = parse_args(w, cmd);
  if (has_option(a, "--text") && has_option(a, "--binary"))
    throw EConvertError("Give --text or --binary, not both");
  auto path = file_operand(line, a, cmd);
  if (path.empty())
    path = m_file_name;
  if (path.empty())
    throw EConvertError("Usage: save [--text|--binary] FILE; this form has no file yet");
  save_to(path, has_option(a, "--text") || (m_as_text && !has_option(a, "--binary")));
}

bool designer_session::save_to(const std::string& path, bool as_text) {
  refuse_to_replace_other_data(path);
  if (m_in.interactive() && replaces_another_file(path) &&
      ask_question("Replace " + path + "? [y/n] ", "Please answer y (replace it) or n (keep it).",
                   /*can_cancel=*/false) != reply::yes) {
    m_out << "Not saved; " << path << " is as it was\n";
    return false;
  }
  // Only a Ctrl-C from now on cancels this save.
  signals::cancel_flag() = false;
  try {
    WriteFormFile(path, *m_form, as_text, {.Cancel = &signals::cancel_flag()});
  } catch (const EAbort&) {
    throw EAbort("The save was cancelled; " + path + " is as it was");
  }
  m_file_name = path;
  m_as_text = as_text;
  m_modified = false;
  m_out << "Saved " << m_form->Name() << " to " << path << (as_text ? " as text" : " as binary") << '\n';
  return true;
}

// A regular file that is not the form's own: a person may have typed its name by
// mistake. Devices and FIFOs are written to, never replaced.
bool designer_session::replaces_another_file(const std::string& path) const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return false;
  return m_file_name.empty() || !std::filesystem::equivalent(path, m_file_name, ec);
}

void designer_session::replace_form(std::unique_ptr<TComponent> form) {
  m_selection = {form.get()};
  m_form = std::move(form);
}

void designer_session::cmd_drop(const words& w) {
  const auto& class_name = w[1].text;
  TClass c = FindPaletteClass(class_name);
  if (!c)
    throw EComponentError("No component " + class_name + " on the palette");
  auto name = new_component_name(*m_form, c->ClassName);
  TComponent* component = c->Create(m_form.get());
  try {
    component->SetName(name);
  } catch (...) {
    delete component;
    throw;
  }
  m_selection = {component};
  Modified();
  m_out << "Dropped " << name << ": " << c->ClassName << '\n';
}

TComponent& designer_session::find_component(std::string_view name) const {
  if (SameText(name, m_form->Name()))
    return *m_form;
  for (int i = 0; i < m_form->ComponentCount(); ++i)
    if (SameText(name, m_form->Components(i)->Name()))
      return *m_form->Components(i);
  throw EComponentError("No component named " + std::string(name) + " on " + m_form->Name());
}

void designer_session::cmd_select(const words& w) {
  std::vector<TComponent*> chosen;
  for (std::size_t i = 1; i < w.size(); ++i) {
    auto* c = &find_component(w[i].text);
    if (std::find(chosen.begin(), chosen.end(), c) == chosen.end())
      chosen.push_back(c);
  }
  m_selection = std::move(chosen);
}

void designer_session::cmd_delete(const words& w) {
  auto& c = find_component(w[1].text);
  if (&c == m_form.get())
    throw EComponentError("The form itself cannot be deleted; 'new' starts another");
  std::erase(m_selection, &c);
  delete &c;
  if (m_selection.empty())
    m_selection = {m_form.get()};
  Modified();
}

std::vector<TPersistent*> designer_session::selection() const {
  return {m_selection.begin(), m_selection.end()};
}

void designer_session::cmd_inspect() {
  auto sel = selection();
  m_out << "Selected:";
  for (std::size_t i = 0; i < m_selection.size(); ++i)
    m_out << (i ? ", " : " ") << m_selection[i]->Name() << " (" << m_selection[i]->ClassName() << ')';
  m_out << '\n';
  for (const auto& editor : GetComponentProperties(sel, this)) {
    auto value = editor->AllEqual() ? editor->GetValue() : std::string();
    m_out << editor->GetName() << " =";
    if (!value.empty())
      m_out << ' ' << value;
    if (editor->GetAttributes().Contains(paDialog))
      m_out << " ...";
    m_out << '\n';
  }
}

std::unique_ptr<TPropertyEditor> designer_session::editor_for(std::string_view prop) {
  auto sel = selection();
  for (auto& editor : GetComponentProperties(sel, this))
    if (SameText(editor->GetName(), prop))
      return std::move(editor);
  if (m_selection.size() > 1 && GetPropInfo(*m_selection.front(), prop))
    throw EPropertyError("Property " + std::string(prop) + " cannot be edited on several components at once");
  throw EPropertyError("No property " + std::string(prop) + " on the selection");
}

void designer_session::cmd_set(const std::string& line, const words& w) {
  // The value is the rest of the line as typed, inner blanks and quotes included.
  auto rest = std::string_view(line).substr(w[1].end);
  auto start = rest.find_first_not_of(" \t");
  const std::string value(start == std::string_view::npos ? std::string_view{} : rest.substr(start));
  auto editor = editor_for(w[1].text);
  if (editor->GetAttributes().Contains(paReadOnly))
    throw EPropertyError("Property " + editor->GetName() + " is read-only");
  auto limit = editor->GetEditLimit();
  if (limit > 0 && value.size() > static_cast<std::size_t>(limit))
    throw EPropertyError("A value for " + editor->GetName() + " may have at most " + std::to_string(limit) +
                         " characters");
  editor->Activate();
  editor->SetValue(value);
  // The format properties take a write and keep showing the sound's format.
  if (is_ordinal(editor->GetPropInfo()) && !shows_value(editor->GetValue(), value))
    throw EPropertyError(editor->GetName() + " cannot be set: it shows the sound's format");
}

void designer_session::cmd_edit(const words& w) {
  auto editor = editor_for(w[1].text);
  auto attributes = editor->GetAttributes();
  if (!attributes.Contains(paDialog) && !attributes.Contains(paValueList))
    throw EPropertyError("Property " + editor->GetName() + " has no editor dialog; use 'set'");
  editor->Activate();
  editor->Edit();
}

bool designer_session::may_drop_changes(bool discard) {
  if (!m_modified || discard)
    return true;
  const auto& name = m_form->Name();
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
  auto path = m_file_name;
  if (path.empty()) {
    auto file = m_in.read_line("Save " + name + " as (empty to cancel): ", complete_file_line);
    if (file.status != input_status::line || file.text.empty())
      return false;
    path = as_file_name(ExpandHomeDir(file.text));
  }
  try {
    return save_to(path, m_as_text);
  } catch (const std::exception& e) {
    show_error(e.what());
    return false;
  }
}

designer_session::reply designer_session::ask_question(const std::string& prompt, std::string_view retry,
                                                        bool can_cancel) {
  while (true) {
    auto got = m_in.read_line(prompt);
    if (got.status != input_status::line)
      return reply::cancel; // Ctrl-C, Ctrl-D or a signal: never yes
    auto a = trim(got.text);
    if (SameText(a, "y") || SameText(a, "yes"))
      return reply::yes;
    if (SameText(a, "n") || SameText(a, "no"))
      return reply::no;
    if (can_cancel && (SameText(a, "c") || SameText(a, "cancel")))
      return reply::cancel;
    m_out << retry << '\n';
  }
}

bool designer_session::may_end() {
  if (!m_modified)
    return true;
  if (m_in.interactive() && !m_in.ended())
    return may_drop_changes(false);
  ++m_failures;
  if (!m_in.interactive()) {
    m_err << "formdesigner: " << m_form->Name() << " has unsaved changes; the script ended without saving them\n";
    return true;
  }
  // Nobody is left to ask.
  write_recovery_copy();
  return true;
}

void designer_session::end_by_signal(int sig) {
  m_ended_by_signal = sig;
  if (m_modified)
    write_recovery_copy();
}

void designer_session::write_recovery_copy() {
  std::vector<std::string> places;
  if (!m_file_name.empty())
    places.push_back(designer::recovery_copy_path(m_file_name, m_form->Name(), m_state_dir));
  if (designer::make_state_directory(m_state_dir))
    places.push_back(designer::recovery_copy_path({}, m_form->Name(), m_state_dir));
  places.push_back(designer::recovery_copy_path({}, m_form->Name(), "."));
  for (const auto& place : places) {
    try {
      // The form's own file may be private: its unsaved work is never anyone else's.
      WriteFormFile(place, *m_form, m_as_text, {.NewFileMode = 0600});
      designer::note_recovery_copy(m_state_dir, place);
      m_err << "formdesigner: unsaved changes to " << m_form->Name() << " written to "
            << std::filesystem::absolute(place).string() << '\n';
      return;
    } catch (const std::exception& e) {
      m_err << "formdesigner: cannot write a recovery copy to " << place << ": " << e.what() << '\n';
    }
  }
}

std::vector<std::string> designer_session::command_names() const {
  std::vector<std::string> out;
  for (const auto& c : commands)
    out.emplace_back(c.name);
  return out;
}

std::vector<std::string> designer_session::component_names() const {
  std::vector<std::string> out{m_form->Name()};
  for (int i = 0; i < m_form->ComponentCount(); ++i)
    out.push_back(m_form->Components(i)->Name());
  return out;
}

std::vector<std::string> designer_session::property_names() {
  std::vector<std::string> out;
  auto sel = selection();
  for (const auto& editor : GetComponentProperties(sel, this))
    out.push_back(editor->GetName());
  return out;
}

completion designer_session::complete(std::string_view before) {
  const auto [index, start, typed] = current_word(before);
  completion c{start, {}};
  if (index == 0) {
    c.candidates = names_starting_with(typed, command_names());
    return c;
  }
  const auto* cmd = find_command(split_words(before, true).front().text);
  if (!cmd)
    return c;
  const std::string_view name = cmd->name;
  const auto options = options_of(*cmd);
  if (typed.starts_with('-') && !options.empty())
    c.candidates = names_starting_with(typed, options);
  else if (name == "open" || name == "save")
    c.candidates = file_candidates(typed);
  else if (name == "drop" && index == 1) {
    std::vector<std::string> classes;
    for (const auto& page : GetPalettePages())
      for (auto cls : page.Classes)
        classes.emplace_back(cls->ClassName);
    c.candidates = names_starting_with(typed, classes);
  } else if (name == "select" || (name == "delete" && index == 1))
    c.candidates = names_starting_with(typed, component_names());
  else if ((name == "set" || name == "edit") && index == 1)
    c.candidates = names_starting_with(typed, property_names());
  return c;
}

} // namespace formdesigner
