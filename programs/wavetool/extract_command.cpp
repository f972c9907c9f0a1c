// wavetool extract: a TWave's image from a form file back into a WAV file.
#include "commands.h"
#include "report.h"
#include "wave_files.h"

#include <Wave.h>
#include <vcl/FormFiles.h>
#include <vcl/Streams.h>

#include <string>

namespace wavetool {
namespace {

constexpr std::string_view name = "extract";

constexpr const char* help = "Usage: wavetool extract FORM [--component NAME] -o OUT.wav\n"
                             "\n"
                             "Reads FORM (binary or text) with the form reader and writes the image held by\n"
                             "one of its TWave components to OUT.wav, byte for byte. --component names the\n"
                             "TWave (case ignored); it may be left out when the form holds exactly one. '-'\n"
                             "reads the form from stdin, '-o -' writes the image to stdout. OUT.wav must not\n"
                             "be the form itself, under any name (a link, say).\n"
                             "\n"
                             "  -o OUT.wav          the file to write (replaced if it exists, unless it holds\n"
                             "                      a form)\n"
                             "  --component NAME    the TWave whose image to write\n"
                             "\n"
                             "Other components whose image does not parse do not stand in the way. Exits 1\n"
                             "when the component holds no image or its image is not an acceptable wave image\n"
                             "(nothing is written then), 2 when a file cannot be read or written or the form\n"
                             "is malformed, 64 on a wrong command line, an unknown component or OUT.wav being\n"
                             "the form or holding a form.\n";

constexpr option options[] = {{"-o", true}, {"--component", true}};

int run(const command_line& line) {
  if (line.operands.size() != 1)
    throw usage_error(line.operands.empty() ? "no FORM given" : "one FORM only, not " + line.operands[1]);
  const std::string output = line.value("-o");
  // There is no default output here, so a missing -o and an empty one can share the message.
  if (output.empty())
    throw usage_error("no output given: name it with -o OUT.wav");
  const auto& form_path = line.operands[0];
  // Empty means that no name was given, so --component with an empty value also falls back to the
  // form's single TWave.
  const std::string component = line.value("--component");

  // Here false goes with an output that is not a form: an existing form is what must not be
  // overwritten. The check runs before the form is read.
  refuse_to_replace_other_kind(output, false, {form_path});
  const auto form = read_form(form_path);
  // These are pointers to components in the tree that form holds, so form has to stay alive until
  // the image is written.
  const auto waves = waves_in(*form.root);
  // Without a name only a count of exactly one gives a result; none and several both give null,
  // and the message below then tells the count.
  TWave* wave = component.empty() ? (waves.size() == 1 ? waves[0] : nullptr) : find_wave(waves, component);
  if (!wave) {
    if (!component.empty())
      throw usage_error(form_path + " holds no TWave named " + component);
    throw usage_error(form_path + " holds " + std::to_string(waves.size()) +
                      " TWave components; choose one with --component");
  }
  // An image that does not parse stays in the form, where the user's data is safe.
  if (const auto* failure = form.parse_failure(*wave)) {
    report(name, form_path, wave->Name() + ": " + *failure);
    return exit_not_a_wave;
  }
  const auto image = wave->Image();
  // Both refusals return before the output is written, so a file already there stays as it is.
  if (image.empty()) {
    report(name, form_path, wave->Name() + " holds no image");
    return exit_not_a_wave;
  }
  // The bytes go out as the component holds them, with no header rebuilt. The form's path is
  // passed along as an input of the save, as embed does with its WAV files.
  SaveFileSafely(output, [&](TStream& out) { out.WriteBuffer(image.data(), static_cast<std::int32_t>(image.size())); },
                 {{form_path}});
  return exit_ok;
}

} // namespace

const command extract_command{name, help, options, run};

} // namespace wavetool
