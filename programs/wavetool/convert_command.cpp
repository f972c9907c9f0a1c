// wavetool convert: a form file from binary to text or back.
#include "commands.h"
#include "wave_files.h"

#include <sound_file_hint.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>

#include <string>

namespace wavetool {
namespace {

constexpr const char* help = "Usage: wavetool convert IN OUT\n"
                             "\n"
                             "Converts the form file IN to OUT: a binary form (it starts with TPF0) becomes\n"
                             "the text form, anything else is read as the text form and becomes binary.\n"
                             "A form at OUT is replaced; a file there that holds something else (a sound, a\n"
                             "text) is not. OUT must not be IN, under any name (a link, say).\n"
                             "'-' reads stdin or writes stdout.\n"
                             "\n"
                             "Exits 2 when a file cannot be read or written or IN is malformed (the message\n"
                             "gives the byte, or the line and column), 64 on a wrong command line, OUT being\n"
                             "IN or holding something other than a form.\n";

int run(const command_line& line) {
  // Fewer than two operands picks the first message, so operands[2] is read only when a third one
  // exists.
  if (line.operands.size() != 2)
    throw usage_error(line.operands.size() < 2 ? "IN and OUT are both needed"
                                               : "only IN and OUT, not " + line.operands[2]);
  // The check comes before anything is read or written. As in embed, true goes with an output that
  // is a form; extract passes false for its WAV file. IN goes along as the one input that OUT must
  // not be.
  refuse_to_replace_other_kind(line.operands[1], true, {line.operands[0]});
  // Read as text, a sound would only be "'object' expected".
  if (auto hint = designer::sound_given_as_form(line.operands[0]); !hint.empty())
    throw EReadError(hint);
  // The direction is not chosen here: it follows from what IN holds. A failure leaves run as an
  // exception, so the only code it returns itself is exit_ok.
  ConvertFormFile(line.operands[0], line.operands[1]);
  return exit_ok;
}

} // namespace

// With an empty option table, parse_command_line rejects every option but --help, -h and the "--"
// that ends them.
const command convert_command{"convert", help, {}, run};

} // namespace wavetool
