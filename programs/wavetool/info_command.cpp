// wavetool info: each file's format as TWave publishes it, with its encoding and duration.
#include "commands.h"
#include "report.h"
#include "standard_output.h"
#include "wave_files.h"

#include <Wave.h>
#include <winmm/format/wave_format.h>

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
                             "  Duration = 1.5     the seconds of sound the file holds, or 'unknown (why)'\n"
                             "                     where the file does not tell (MPEG without a fact chunk,\n"
                             "                     a sample rate or block align of 0)\n"
                             "An RF64 or BW64 file gets 'Container = RF64' (or BW64) before them.\n"
                             "When a file is not an acceptable wave image (an empty file says it is empty),\n"
                             "the reason goes to stderr and nothing is printed for it; when TWave refuses it\n"
                             "but the player plays it (RF64, a RIFF size too small, the format chunk after\n"
                             "the data), that is a warning, and TWave's properties show what it holds.\n"
                             "A data chunk that claims more bytes than the file holds, or 0 while bytes\n"
                             "follow (taken as its data), is warned about on stderr, and a line\n"
                             "  WaveSizeHeld = 956  the data bytes the file really holds\n"
                             "follows; WaveSize and Duration then are what is claimed and what is there.\n"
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
                             "stdin; a FIFO, such as <(sox ... -t wav -), is read the same way.\n"
                             "\n"
                             "Exits 1 when an image is not an acceptable wave image, 2 when a file cannot be\n"
                             "opened or read or a form is malformed (2 wins over 1), 64 on a wrong command\n"
                             "line.\n";

// The published properties, the design position a form gave it, then what only the image
// tells: the component keeps no format tag, and its GetWaveFormatEx always says PCM.
std::string wave_block(const TWave& wave) {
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
    if (layout->container != FOURCC_RIFF)
      out += "Container = " + std::string(reinterpret_cast<const char*>(&layout->container), 4) + "\n";
    out += "Encoding = " + winmm::encoding_text(format) + "\n";
    const auto duration = winmm::duration_or_reason(*layout);
    if (const auto* seconds = std::get_if<double>(&duration))
      out += "Duration = " + winmm::duration_text(*seconds) + "\n";
    else
      out += "Duration = unknown (" + std::get<winmm::unknown_duration>(duration).reason + ")\n";
    if (layout->declared_data_size != layout->data.size())
      out += "WaveSizeHeld = " + std::to_string(layout->data.size()) + "\n";
  }
  return out;
}

struct file_info {
  int status = exit_ok;
  std::string text; // empty when the file failed
};

// Every TWave is listed, those whose image did not parse too, as they hold it: the form
// itself was read.
file_info info_form(const std::string& path) {
  const auto form = read_form(path);
  const auto waves = waves_in(*form.root);
  if (waves.empty())
    report(name, path, "holds no TWave");
  file_info info;
  for (std::size_t i = 0; i < waves.size(); ++i) {
    const auto where = path + ": " + waves[i]->Name();
    info.text += (i ? "\n[" : "[") + waves[i]->Name() + "]\n";
    if (const auto* failure = form.parse_failure(*waves[i])) {
      report(name, where, *failure);
      info.status = exit_not_a_wave;
    }
    warn_if_cut(name, where, *waves[i]);
    info.text += wave_block(*waves[i]);
  }
  return info;
}

file_info info_file(const std::string& path) {
  try {
    if (is_form_file(path))
      return info_form(path);
    TWave wave(nullptr);
    if (const int status = load_wave_file(wave, path, name, true); status != exit_ok)
      return {status, {}};
    return {exit_ok, wave_block(wave)};
  } catch (const std::exception& e) {
    return {report_failure(name, path, e), {}};
  }
}

int run(const command_line& line) {
  if (line.operands.empty())
    throw usage_error("no FILE given");
  const bool headed = line.operands.size() > 1;
  int status = exit_ok;
  bool first = true;
  for (const auto& path : line.operands) {
    const auto info = info_file(path);
    status = worse(status, info.status);
    if (info.text.empty())
      continue;
    write_out((first ? "" : "\n") + (headed ? path + ":\n" : "") + info.text);
    first = false;
  }
  return status;
}

} // namespace

const command info_command{name, help, {}, run};

} // namespace wavetool
