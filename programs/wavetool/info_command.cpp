// wavetool info: each file's format as TWave publishes it.
#include "commands.h"
#include "report.h"
#include "standard_output.h"
#include "wave_files.h"

#include <Wave.h>

#include <memory>
#include <string>

namespace wavetool {
namespace {

constexpr std::string_view name = "info";

constexpr const char *help = "Usage: wavetool info FILE...\n"
                             "\n"
                             "Loads each FILE (a WAV file) through TWave and prints its published properties\n"
                             "as 'Name = value' lines, in declaration order. When a file is not an acceptable\n"
                             "wave image, the reason goes to stderr and the properties are still printed: they\n"
                             "show what the failed parse kept.\n"
                             "\n"
                             "A form file (binary or text) is read with the form reader instead, and each\n"
                             "TWave in it gets one block: a '[Name]' line, then its properties; blocks are\n"
                             "separated by an empty line.\n"
                             "\n"
                             "With more than one FILE, a 'FILE:' line comes before each file's block and an\n"
                             "empty line between files; a file that fails does not stop the others. '-' reads\n"
                             "stdin.\n"
                             "\n"
                             "Exits 1 when an image is not an acceptable wave image, 2 when a file cannot be\n"
                             "opened or read or a form is malformed (2 wins over 1), 64 on a wrong command\n"
                             "line.\n";

void print_properties(const TWave &wave) {
  std::string out;
  for (const auto &p : TWave::StaticClass.Properties) {
    auto text = GetPropText(wave, p);
    if (p.PropType->Kind == TTypeKind::tkLString)
      text = "'" + text + "'";
    out += std::string(p.Name) + " = " + text + "\n";
  }
  write_out(out);
}

int info_form(const std::string &path) {
  const auto root = read_form(path, name);
  if (!root)
    return exit_not_a_wave;
  const auto waves = waves_in(*root);
  if (waves.empty())
    report(name, path, "holds no TWave");
  for (std::size_t i = 0; i < waves.size(); ++i) {
    write_out((i ? "\n[" : "[") + waves[i]->Name() + "]\n");
    print_properties(*waves[i]);
  }
  return exit_ok;
}

int info_file(const std::string &path) {
  try {
    if (is_form_file(path))
      return info_form(path);
    TWave wave(nullptr);
    const int status = load_wave_file(wave, path, name);
    print_properties(wave);
    return status;
  } catch (const std::exception &e) {
    return report_failure(name, path, e);
  }
}

int run(const command_line &line) {
  if (line.operands.empty())
    throw usage_error("no FILE given");
  const bool headed = line.operands.size() > 1;
  int status = exit_ok;
  for (std::size_t i = 0; i < line.operands.size(); ++i) {
    const auto &path = line.operands[i];
    if (headed)
      write_out((i ? "\n" : "") + path + ":\n");
    status = worse(status, info_file(path));
  }
  return status;
}

} // namespace

const command info_command{name, help, {}, run};

} // namespace wavetool
