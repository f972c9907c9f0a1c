// wavetool embed: WAV files into a new form file, one TWave each.
#include "commands.h"
#include "wave_files.h"

#include <Wave.h>
#include <vcl/FormFiles.h>
#include <vcl/Forms.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace wavetool {
namespace {

constexpr const char* embed_help =
    "Usage: wavetool embed [-o FORM] [--text] [NAME=]FILE.wav...\n"
    "\n"
    "Writes a form file: a TForm named Form1 owning one TWave per FILE, which holds\n"
    "that file's image. Components are named Wave1, Wave2, ... unless NAME= gives a\n"
    "name (an identifier). The form is binary unless --text is given.\n"
    "\n"
    "  -o FORM   the form file to write (replaced if it exists); without it the form\n"
    "            goes to Form1.dfm, which must not exist yet\n"
    "  --text    write the text form instead of the binary one\n"
    "\n"
    "Exits 1 when a FILE is not an acceptable wave image, 2 when a file cannot be\n"
    "read or written, 64 on a wrong command line.\n";

constexpr const char* default_output = "Form1.dfm";

struct entry {
  std::string name;
  std::string path;
};

// NAME=FILE only when NAME is an identifier, so file names holding '=' still work.
entry parse_entry(std::string_view arg) {
  if (auto eq = arg.find('='); eq != std::string_view::npos && IsValidIdent(arg.substr(0, eq)))
    return {std::string(arg.substr(0, eq)), std::string(arg.substr(eq + 1))};
  return {{}, std::string(arg)};
}

int usage_error(const std::string& message) { return wavetool::usage_error("embed", embed_help, message); }

} // namespace

int run_embed(args a) {
  std::string output;
  bool text = false;
  std::vector<entry> entries;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--help" || a[i] == "-h") {
      std::fputs(embed_help, stdout);
      return exit_ok;
    }
    if (a[i] == "-o") {
      if (++i == a.size())
        return usage_error("-o needs a file name");
      output = a[i];
    } else if (a[i] == "--text") {
      text = true;
    } else if (a[i].starts_with("-")) {
      return usage_error("unknown option " + std::string(a[i]));
    } else {
      entries.push_back(parse_entry(a[i]));
    }
  }
  if (entries.empty())
    return usage_error("no WAV file given");
  if (output.empty()) {
    if (std::filesystem::exists(default_output))
      return usage_error(std::string(default_output) + " exists; name the output with -o to replace it");
    output = default_output;
  }

  std::set<std::string> taken;
  for (const auto& e : entries)
    if (!e.name.empty() && !taken.insert(e.name).second)
      return usage_error("the name " + e.name + " is given twice");
  int next = 1;
  for (auto& e : entries)
    while (e.name.empty())
      if (auto candidate = "Wave" + std::to_string(next++); taken.insert(candidate).second)
        e.name = candidate;

  TForm form(nullptr);
  form.SetName("Form1");
  for (const auto& e : entries) {
    auto* wave = new TWave(&form);
    wave->SetName(e.name);
    try {
      wave->LoadFromFile(e.path);
    } catch (const EWave& err) {
      std::fprintf(stderr, "wavetool embed: %s: %s\n", e.path.c_str(), err.what());
      return exit_not_a_wave;
    }
  }

  WriteFormFile(output, form, text);
  return exit_ok;
}

} // namespace wavetool
