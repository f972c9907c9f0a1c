// wavetool convert: a form file from binary to text or back.
#include "commands.h"

#include <vcl/FormFiles.h>

#include <cstdio>
#include <string>

namespace wavetool {
namespace {

constexpr const char* convert_help =
    "Usage: wavetool convert IN OUT\n"
    "\n"
    "Converts the form file IN to OUT: a binary form (it starts with TPF0) becomes\n"
    "the text form, anything else is read as the text form and becomes binary.\n"
    "OUT is replaced if it exists. Exits 2 when a file cannot be read or written or\n"
    "IN is malformed (the message gives the byte, or the line and column), 64 on a\n"
    "wrong command line.\n";

} // namespace

int run_convert(args a) {
  if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
    std::fputs(convert_help, stdout);
    return exit_ok;
  }
  if (a.size() != 2 || a[0].starts_with("-") || a[1].starts_with("-")) {
    std::fputs(convert_help, stderr);
    return exit_usage;
  }
  const std::string in_path(a[0]), out_path(a[1]);
  ConvertFormFile(in_path, out_path);
  return exit_ok;
}

} // namespace wavetool
