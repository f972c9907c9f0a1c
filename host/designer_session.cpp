// The designer's commands.
#include "designer_session.h"

#include "message_box.h"

#include <vcl/Component.h>
#include <vcl/ComponentNames.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/Forms.h>
#include <vcl/Palette.h>
#include <vcl/SysUtils.h>

#include <algorithm>
#include <istream>
#include <ostream>

namespace formdesigner {
namespace {

constexpr const char* help_text =
    "Commands:\n"
    "  packages              the loaded packages and their descriptions\n"
    "  palette               each palette page with its components\n"
    "  new                   a new empty form, Form1\n"
    "  open FILE             open the form in FILE (binary or text)\n"
    "  save [FILE] [--text]  save the form, binary or as text (FILE: where it came from)\n"
    "  drop CLASS            put a new component of a palette class on the form, selected\n"
    "  select NAME...        select these components (the form by its own name)\n"
    "  delete NAME           delete a component from the form\n"
    "  inspect               the published properties of the selection; ' ...' marks a dialog\n"
    "  set PROP VALUE        give PROP the rest of the line as its value, on the whole selection\n"
    "  edit PROP             run PROP's editor (its dialog) on the whole selection\n"
    "  help                  this list\n"
    "  quit                  leave the designer\n"
    "Blank lines and lines starting with # are ignored.\n";

// The carriage return counts as blank, so scripts with CRLF line ends work: getline removes only
// the newline.
constexpr std::string_view blanks = " \t\r";

// The end offset lets execute take the rest of a line verbatim, which a list of separate words
// could not give back.
struct word {
  std::string_view text;
  std::size_t end; // offset just past the word in the line
};

// The words are views into line, so they are valid only while its characters are. "set Tag 5"
// yields three words with ends 3, 7 and 9; a blank line yields none.
std::vector<word> split(std::string_view line) {
  std::vector<word> out;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(blanks, pos)) != std::string_view::npos) {
    // The last word has no blank after it, so find_first_of returns npos, which min turns into the
    // length of the line.
    auto end = std::min(line.find_first_of(blanks, pos), line.size());
    out.push_back({line.substr(pos, end - pos), end});
    pos = end;
  }
  return out;
}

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

// The limits count arguments without the command word, so w must hold at least that word or the
// subtraction wraps. Passing w.size() as max means no upper limit.
void expect_args(const std::vector<word>& w, std::size_t min, std::size_t max, const char* usage) {
  if (w.size() - 1 < min || w.size() - 1 > max)
    throw EConvertError(std::string("Usage: ") + usage);
}

} // namespace

designer_session::designer_session(std::istream& in, std::ostream& out, bool interactive,
                                   std::span<const std::unique_ptr<loaded_package>> packages)
    : m_in(in), m_out(out), m_interactive(interactive), m_packages(packages) {
  // Both handlers are process-wide and capture this, so the earlier ones are kept and put back by
  // the destructor. Sessions that overlap must therefore end in reverse order of creation.
  m_previous_message_handler = SetShowMessageHandler(
      [this](const std::string& msg) { show_box("Message", msg, m_in, m_out, m_interactive); });
  m_previous_dialog_handler = SetOpenDialogHandler(
      [this](const TOpenDialog& d) { return RunTerminalOpenDialog(d, m_in, m_out, !m_interactive); });
  replace_form(make_form());
  m_modified = false;
}

designer_session::~designer_session() {
  SetOpenDialogHandler(std::move(m_previous_dialog_handler));
  SetShowMessageHandler(std::move(m_previous_message_handler));
}

// Blank lines and comments are skipped before the echo, so they do not appear in a script's
// output. The loop ends at the end of input or when execute returns false.
int designer_session::run() {
  std::string line;
  while (true) {
    if (m_interactive)
      m_out << "formdesigner> " << std::flush;
    if (!std::getline(m_in, line))
      break;
    auto text = trim(line);
    if (text.empty() || text.front() == '#')
      continue;
    if (!m_interactive)
      m_out << "formdesigner> " << text << '\n';
    if (!execute(std::string(text)))
      break;
  }
  return m_failures;
}

bool designer_session::execute(const std::string& line) {
  auto w = split(line);
  if (w.empty())
    return true;
  auto cmd = w[0].text;
  // Anything derived from std::exception ends the command, not the session: it is shown and
  // counted, and execute still returns true.
  try {
    if (cmd == "quit" || cmd == "exit") {
      expect_args(w, 0, 0, "quit");
      // Returning false ends the session, so the answer is inverted: when the user declines to
      // discard changes, the result is true and the session goes on.
      return !may_discard_changes();
    } else if (cmd == "help") {
      cmd_help();
    } else if (cmd == "packages") {
      expect_args(w, 0, 0, "packages");
      cmd_packages();
    } else if (cmd == "palette") {
      expect_args(w, 0, 0, "palette");
      cmd_palette();
    } else if (cmd == "new") {
      expect_args(w, 0, 0, "new");
      cmd_new();
    } else if (cmd == "open") {
      expect_args(w, 1, w.size(), "open FILE");
      // The path is cut from the line rather than taken from w[1], so "open my form.dfm" keeps its
      // blank.
      cmd_open(std::string(trim(std::string_view(line).substr(w[0].end))));
    } else if (cmd == "save") {
      // FILE may hold blanks: it is the rest of the line, less a final --text.
      auto rest = trim(std::string_view(line).substr(w[0].end));
      // Only a final --text is an option. "save my form.txt --text" leaves "my form.txt", and
      // "save --text" leaves an empty path, which cmd_save replaces with the current file name.
      bool as_text = w.size() > 1 && w.back().text == "--text";
      if (as_text)
        rest = trim(rest.substr(0, rest.size() - w.back().text.size()));
      cmd_save(std::string(rest), as_text);
    } else if (cmd == "drop") {
      expect_args(w, 1, 1, "drop CLASS");
      cmd_drop(w[1].text);
    } else if (cmd == "select") {
      expect_args(w, 1, w.size(), "select NAME...");
      words names;
      for (std::size_t i = 1; i < w.size(); ++i)
        names.push_back(w[i].text);
      cmd_select(names);
    } else if (cmd == "delete") {
      expect_args(w, 1, 1, "delete NAME");
      cmd_delete(w[1].text);
    } else if (cmd == "inspect") {
      expect_args(w, 0, 0, "inspect");
      cmd_inspect();
    } else if (cmd == "set") {
      // One argument is enough, because "set Caption" is a valid way to give the empty string.
      expect_args(w, 1, w.size(), "set PROP VALUE");
      // The value is the rest of the line as typed, inner blanks included.
      auto rest = std::string_view(line).substr(w[1].end);
      auto start = rest.find_first_not_of(" \t");
      cmd_set(w[1].text, std::string(start == std::string_view::npos ? std::string_view{} : rest.substr(start)));
    } else if (cmd == "edit") {
      expect_args(w, 1, 1, "edit PROP");
      cmd_edit(w[1].text);
    } else {
      throw EConvertError("Unknown command '" + std::string(cmd) + "'; 'help' lists the commands");
    }
  } catch (const std::exception& e) {
    show_error(e.what());
  }
  return true;
}

void designer_session::show_error(std::string_view text) {
  ++m_failures;
  show_box("Error", text, m_in, m_out, m_interactive);
}

void designer_session::cmd_help() { m_out << help_text; }

void designer_session::cmd_packages() {
  if (m_packages.empty())
    m_out << "(no packages loaded)\n";
  // Description may be null, and streaming a null char pointer is undefined, so it is replaced
  // with an empty string.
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

void designer_session::cmd_new() {
  if (!may_discard_changes())
    return;
  replace_form(make_form());
  m_file_name.clear();
  m_modified = false;
}

// Reading comes first, so when it throws, the current form, its file name and the modified flag
// are untouched. This method does not ask about unsaved changes; cmd_open does that before calling
// it.
void designer_session::open(const std::string& path) {
  auto form = ReadFormFile(path);
  form->SetDesigning(true);
  replace_form(std::move(form));
  m_file_name = path;
  m_modified = false;
}

void designer_session::cmd_open(const std::string& path) {
  if (!may_discard_changes())
    return;
  open(path);
  m_out << "Opened " << m_form->Name() << " (" << m_form->ClassName() << ", " << m_form->ComponentCount()
        << " components) from " << path << '\n';
}

void designer_session::cmd_save(std::string path, bool as_text) {
  if (path.empty())
    path = m_file_name;
  if (path.empty())
    throw EConvertError("Usage: save FILE [--text]; this form has no file yet");
  // The file name and the modified flag change only after the write returns. If it throws, the
  // form still counts as unsaved and keeps its old file name.
  WriteFormFile(path, *m_form, as_text);
  m_file_name = path;
  m_modified = false;
  m_out << "Saved " << m_form->Name() << " to " << path << (as_text ? " as text" : "") << '\n';
}

// The selection holds raw pointers, so it is pointed at the new form before the assignment
// destroys the old one and its components. It must also read form.get() before the move leaves
// form null.
void designer_session::replace_form(std::unique_ptr<TComponent> form) {
  m_selection = {form.get()};
  m_form = std::move(form);
}

void designer_session::cmd_drop(std::string_view class_name) {
  TClass c = FindPaletteClass(class_name);
  if (!c)
    throw EComponentError("No component " + std::string(class_name) + " on the palette");
  // The name is chosen before the component exists, so the newcomer cannot clash with itself. The
  // class name passed on is the registered spelling, not the one typed.
  auto name = new_component_name(*m_form, c->ClassName);
  TComponent* component = c->Create(m_form.get());
  // The form owns the component from its creation on, so a failed SetName would leave it there
  // unnamed. Deleting it takes it off the form again; selection and modified flag are not yet
  // touched.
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

// Names match without regard to case. The form is tried first, then its components in order, so
// the first match wins. It throws instead of returning null, so callers need no check.
TComponent& designer_session::find_component(std::string_view name) const {
  if (SameText(name, m_form->Name()))
    return *m_form;
  for (int i = 0; i < m_form->ComponentCount(); ++i)
    if (SameText(name, m_form->Components(i)->Name()))
      return *m_form->Components(i);
  throw EComponentError("No component named " + std::string(name) + " on " + m_form->Name());
}

void designer_session::cmd_select(const words& names) {
  // Names are resolved into a local list, so one unknown name throws and leaves the old selection
  // whole. Repeats are dropped: "select Wave1 wave1" selects one component.
  std::vector<TComponent*> chosen;
  for (auto n : names) {
    auto* c = &find_component(n);
    if (std::find(chosen.begin(), chosen.end(), c) == chosen.end())
      chosen.push_back(c);
  }
  m_selection = std::move(chosen);
}

void designer_session::cmd_delete(std::string_view name) {
  auto& c = find_component(name);
  if (&c == m_form.get())
    throw EComponentError("The form itself cannot be deleted; 'new' starts another");
  // The pointer has to leave the selection before the object is destroyed. If that empties the
  // selection, the form is selected, because editor_for reads its first element and relies on
  // there being one.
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
    // When the selected components differ in a value, the property is listed with nothing after
    // the equals sign, the same as an empty value.
    auto value = editor->AllEqual() ? editor->GetValue() : std::string();
    m_out << editor->GetName() << " =";
    if (!value.empty())
      m_out << ' ' << value;
    if (editor->GetAttributes().Contains(paDialog))
      m_out << " ...";
    m_out << '\n';
  }
}

// The matching editor is moved out of the temporary list, so the caller owns it and the others are
// destroyed. The result is never null, since both remaining paths throw.
std::unique_ptr<TPropertyEditor> designer_session::editor_for(std::string_view prop) {
  auto sel = selection();
  for (auto& editor : GetComponentProperties(sel, this))
    if (SameText(editor->GetName(), prop))
      return std::move(editor);
  // The property exists on the first component but no editor covers the whole selection, which
  // deserves a different message from a misspelt name.
  if (m_selection.size() > 1 && GetPropInfo(*m_selection.front(), prop))
    throw EPropertyError("Property " + std::string(prop) + " cannot be edited on several components at once");
  throw EPropertyError("No property " + std::string(prop) + " on the selection");
}

// All refusals come before Activate, so a rejected value reaches no component. Modified is not
// called here; the editor was created with this session as its designer.
void designer_session::cmd_set(std::string_view prop, const std::string& value) {
  auto editor = editor_for(prop);
  if (editor->GetAttributes().Contains(paReadOnly))
    throw EPropertyError("Property " + editor->GetName() + " is read-only");
  // A limit of 0 or less means none. The length compared is in bytes, so a UTF-8 character outside
  // ASCII counts more than once.
  auto limit = editor->GetEditLimit();
  if (limit > 0 && value.size() > static_cast<std::size_t>(limit))
    throw EPropertyError("A value for " + editor->GetName() + " may have at most " + std::to_string(limit) +
                         " characters");
  editor->Activate();
  editor->SetValue(value);
}

void designer_session::cmd_edit(std::string_view prop) {
  auto editor = editor_for(prop);
  auto attributes = editor->GetAttributes();
  // A value list is accepted as well as a dialog; an editor with neither is sent to 'set'.
  if (!attributes.Contains(paDialog) && !attributes.Contains(paValueList))
    throw EPropertyError("Property " + editor->GetName() + " has no editor dialog; use 'set'");
  editor->Activate();
  editor->Edit();
}

bool designer_session::may_discard_changes() {
  if (!m_modified || !m_interactive)
    return true;
  m_out << m_form->Name() << " has unsaved changes. Discard them? [y/N] " << std::flush;
  std::string answer;
  // End of input counts as consent, since no answer can come any more and quitting must still
  // work. Any other reply than y or yes, including a bare Enter, keeps the form.
  if (!std::getline(m_in, answer))
    return true;
  auto a = trim(answer);
  return SameText(a, "y") || SameText(a, "yes");
}

} // namespace formdesigner
