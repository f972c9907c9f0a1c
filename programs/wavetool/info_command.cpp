// wavetool info: each file's format as TWave publishes it, with its encoding and duration.
#include "commands.h"
#include "report.h"
#include "standard_output.h"
#include "wave_files.h"

#include <Wave.h>
#include <winmm/wave_format.h>

#include <cstdio>
#include <string>
#include <variant>

namespace wavetool {
namespace {

constexpr std::string_view name = "info";

constexpr const char* help = "Usage: wavetool info FILE...\n"
                             "\n"
                             "Loads each FILE (a WAV file) through TWave and prints its published properties\n"
                             "as 'Name = value' lines, in declaration order, then two lines read from the\n"
                             "image itself:\n"
                             "  Encoding = PCM     the format tag: PCM, IEEE float, IMA ADPCM, Microsoft ADPCM,\n"
                             "                     µ-law, A-law, GSM 6.10, MPEG layer 3, MPEG layers 1/2, or\n"
                             "                     'unknown (tag 0x1234)'; an extensible format shows its\n"
                             "                     sub-format and '(extensible)'\n"
                             "  Duration = 1.5     the seconds of sound the file holds; left out where the file\n"
                             "                     does not tell (MPEG without a fact chunk)\n"
                             "When a file is not an acceptable wave image, the reason goes to stderr and the\n"
                             "properties are still printed: they show what the failed parse kept. A data chunk\n"
                             "that claims more bytes than the file holds is warned about on stderr.\n"
                             "\n"
                             "A form file (binary or text) is read with the form reader instead, and each\n"
                             "TWave in it gets one block: a '[Name]' line, then its lines; blocks are separated\n"
                             "by an empty line. Where the form places the TWave, 'Left = N' and 'Top = N' (its\n"
                             "design position, each only when not 0, as the form stores them) follow the\n"
                             "published properties. A TWave whose image does not parse is listed too, as it\n"
                             "holds it, with 'FILE: NAME: reason' on stderr.\n"
                             "\n"
                             "With more than one FILE, a 'FILE:' line comes before each file's block and an\n"
                             "empty line between files; a file that fails does not stop the others. '-' reads\n"
                             "stdin.\n"
                             "\n"
                             "Exits 1 when an image is not an acceptable wave image, 2 when a file cannot be\n"
                             "opened or read or a form is malformed (2 wins over 1), 64 on a wrong command\n"
                             "line.\n";

// Microseconds at most, without trailing zeros: 0.00125, 0.6, 2.
std::string seconds_text(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  std::string s(text);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.')
    s.pop_back();
  return s;
}

// The published properties, the design position a form gave it, then what only the image
// tells: the component keeps no format tag, and its GetWaveFormatEx always says PCM.
// where names the file, and the component in a form, for the warning about a cut data
// chunk.
void print_wave(const TWave& wave, const std::string& where) {
  std::string out;
  for (const auto& p : TWave::StaticClass.Properties) {
    auto text = GetPropText(wave, p);
    if (p.PropType->Kind == TTypeKind::tkLString)
      text = "'" + text + "'";
    out += std::string(p.Name) + " = " + text + "\n";
  }
  if (wave.DesignLeft() != 0)
    out += "Left = " + std::to_string(wave.DesignLeft()) + "\n";
  if (wave.DesignTop() != 0)
    out += "Top = " + std::to_string(wave.DesignTop()) + "\n";
  const auto scanned = winmm::scan_wave_image(wave.Image());
  if (const auto* layout = std::get_if<winmm::wave_layout>(&scanned)) {
    const auto& format = layout->format;
    out += "Encoding = " + winmm::encoding_name(format.tag) + (format.extensible ? " (extensible)" : "") + "\n";
    if (const auto seconds = winmm::duration_seconds(*layout))
      out += "Duration = " + seconds_text(*seconds) + "\n";
    if (layout->declared_data_size > layout->data.size())
      report(name, where,
             "data chunk claims " + std::to_string(layout->declared_data_size) + " bytes, file holds " +
                 std::to_string(layout->data.size()));
  }
  write_out(out);
}

// Every TWave is listed, those whose image did not parse too, as they hold it.
int info_form(const std::string& path) {
  const auto form = read_form(path);
  const auto waves = waves_in(*form.root);
  if (waves.empty())
    report(name, path, "holds no TWave");
  int status = exit_ok;
  for (std::size_t i = 0; i < waves.size(); ++i) {
    const auto where = path + ": " + waves[i]->Name();
    write_out((i ? "\n[" : "[") + waves[i]->Name() + "]\n");
    if (const auto* failure = form.parse_failure(*waves[i])) {
      report(name, where, *failure);
      status = exit_not_a_wave;
    }
    print_wave(*waves[i], where);
  }
  return status;
}

int info_file(const std::string& path) {
  try {
    if (is_form_file(path))
      return info_form(path);
    TWave wave(nullptr);
    const int status = load_wave_file(wave, path, name);
    print_wave(wave, path);
    return status;
  } catch (const std::exception& e) {
    return report_failure(name, path, e);
  }
}

int run(const command_line& line) {
  if (line.operands.empty())
    throw usage_error("no FILE given");
  const bool headed = line.operands.size() > 1;
  int status = exit_ok;
  for (std::size_t i = 0; i < line.operands.size(); ++i) {
    const auto& path = line.operands[i];
    if (headed)
      write_out((i ? "\n" : "") + path + ":\n");
    status = worse(status, info_file(path));
  }
  return status;
}

} // namespace

const command info_command{name, help, {}, run};

} // namespace wavetool
