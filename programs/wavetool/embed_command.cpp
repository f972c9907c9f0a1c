// wavetool embed: WAV files into a new form file, one TWave each.
#include "commands.h"
#include "report.h"
#include "wave_files.h"

#include <Wave.h>
#include <vcl/ComponentNames.h>
#include <vcl/FormFiles.h>
#include <vcl/Forms.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wavetool {
namespace {

constexpr std::string_view name = "embed";

constexpr const char* help = "Usage: wavetool embed [-o FORM] [--text] [NAME=]FILE.wav...\n"
                             "\n"
                             "Writes a form file: a TForm named Form1 owning one TWave per FILE, which holds\n"
                             "that file's image. NAME= names the component: an identifier of at most 255\n"
                             "characters, not Form1, and unlike the other names with case ignored. Components\n"
                             "without a NAME get Wave1, Wave2, ..., skipping the names already given. A FILE\n"
                             "whose name holds '=' is written with a directory in front (./a=b.wav). '-' as\n"
                             "FILE reads stdin. The form is binary unless --text is given.\n"
                             "\n"
                             "  -o FORM   the form file to write (a form there is replaced; '-' for stdout);\n"
                             "            without it the form goes to Form1.dfm, which must not exist yet;\n"
                             "            a file that holds something other than a form is not replaced\n"
                             "  --text    write the text form instead of the binary one\n"
                             "\n"
                             "Every FILE is loaded before anything is written; when one is not an acceptable\n"
                             "wave image (exit 1) or cannot be read (exit 2), each such FILE is reported and\n"
                             "no form is written. FORM must not be one of the FILEs, under any name (a link,\n"
                             "say). Exits 2 when the form cannot be written, 64 on a wrong command line, a\n"
                             "wrong NAME or FORM being a FILE.\n";

constexpr option options[] = {{"-o", true}, {"--text"}};

constexpr const char* form_name = "Form1";
// Used only when -o is absent, and then only if no such file exists: replacing a form has to be
// asked for by name.
constexpr const char* default_output = "Form1.dfm";

// An empty name marks an entry that name_components has to name itself; path is never empty for a
// NAME=FILE argument.
struct entry {
  std::string name;
  std::string path;
};

// NAME=FILE unless what stands before the '=' is a path, so files named a=b.wav can
// still be given as ./a=b.wav.
entry parse_entry(std::string_view arg) {
  // The first '=' splits, so "Bell=a=b.wav" names Bell and reads a=b.wav. Only a slash before it
  // makes the argument a plain path: "Bell=dir/a.wav" is still named.
  const auto eq = arg.find('=');
  if (eq == std::string_view::npos || arg.substr(0, eq).find('/') != std::string_view::npos)
    return {{}, std::string(arg)};
  entry e{std::string(arg.substr(0, eq)), std::string(arg.substr(eq + 1))};
  if (e.name.empty())
    throw usage_error("no NAME before '=' in " + std::string(arg));
  if (e.path.empty())
    throw usage_error("no FILE given for " + e.name + "=");
  return e;
}

// Given names first, so that the automatic ones can skip them wherever they stand.
void name_components(TForm& form, const std::vector<entry>& entries) {
  // Entry i belongs to component i, so the components must have been created in the order of the
  // entries and still be unnamed. Each name is checked just before it is set, when the form
  // already holds the earlier ones, so a NAME given twice can be noticed.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name.empty())
      continue;
    if (auto problem = component_name_problem(form, entries[i].name); !problem.empty())
      throw usage_error(problem);
    form.Components(static_cast<int>(i))->SetName(entries[i].name);
  }
  // For "a.wav Wave1=b.wav" the second component already has Wave1, so the first becomes Wave2.
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (form.Components(i)->Name().empty())
      form.Components(i)->SetName(new_component_name(form, TWave::StaticClass.ClassName));
}

int run(const command_line& line) {
  std::vector<entry> entries;
  for (const auto& arg : line.operands)
    entries.push_back(parse_entry(arg));
  if (entries.empty())
    throw usage_error("no WAV file given");
  std::string output = line.value("-o");
  // value() returns an empty string in both cases, so has() is needed to reject an empty -o
  // instead of quietly taking the default name.
  if (line.has("-o") && output.empty())
    throw usage_error("option '-o' needs a file name");
  if (output.empty()) {
    if (std::filesystem::exists(default_output))
      throw usage_error(std::string(default_output) + " exists; name the output with -o to replace it");
    output = default_output;
  }

  // Used twice: for the check below, before any file is loaded, and in the save options at the
  // end, where the list is moved because nothing needs it afterwards.
  std::vector<std::string> inputs;
  for (const auto& e : entries)
    inputs.push_back(e.path);
  refuse_to_replace_other_kind(output, true, inputs);

  TForm form(nullptr);
  // Set before the components get their names, so that the form's own name counts as taken.
  form.SetName(form_name);
  // Side by side as the designer drops them, so that it does not show them as one icon.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The place is asked for before the new TWave exists, and one component at a time, so each
    // search sees the earlier ones where they were put. The form owns each TWave, so nothing here
    // deletes them.
    const auto place = free_design_place(form);
    (new TWave(&form))->SetDesignInfo(place);
  }
  name_components(form, entries);

  int status = exit_ok;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The cast holds because the form owns only the TWaves created above, in the order of entries.
    auto& wave = static_cast<TWave&>(*form.Components(static_cast<int>(i)));
    // A failure is turned into a status inside the loop, so the remaining files are still loaded
    // and reported; worse() keeps the more serious code.
    try {
      status = worse(status, load_wave_file(wave, entries[i].path, name, image_use::stored));
    } catch (const std::exception& e) {
      status = worse(status, report_failure(name, entries[i].path, e));
    }
  }
  // Leaves before WriteFormFile, so one bad file is enough to keep the output untouched.
  if (status != exit_ok)
    return status;
  TSaveOptions save;
  save.Inputs = std::move(inputs);
  WriteFormFile(output, form, line.has("--text"), save);
  return exit_ok;
}

} // namespace

const command embed_command{name, help, options, run};

} // namespace wavetool
