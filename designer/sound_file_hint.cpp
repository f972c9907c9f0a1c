// A sound where a form belongs.
#include "sound_file_hint.h"

#include <vcl/FormFiles.h>
#include <vcl/Streams.h>

#include <array>
#include <cstring>

namespace designer {
namespace {

// As a shell reads it back: in single quotes unless it needs none.
std::string shell_word(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/+-") ==
                           std::string::npos)
    return text;
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// As wavetool embed takes it as a FILE: a name that would read as an option or as
// NAME=FILE gets a directory in front.
std::string embed_operand(const std::string& path) {
  const auto eq = path.find('=');
  if (path.starts_with('-') || (eq != std::string::npos && path.substr(0, eq).find('/') == std::string::npos))
    return "./" + path;
  return path;
}

} // namespace

std::string sound_given_as_form(const std::string& path) {
  // Read through the platform's input, which holds a FIFO's bytes for the open after it.
  std::array<char, 12> head{};
  try {
    if (OpenInputFile(path)->Read(head.data(), static_cast<std::int32_t>(head.size())) !=
        static_cast<std::int32_t>(head.size()))
      return {};
  } catch (const std::exception&) {
    return {};
  }
  if (std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return {};
  return path + " is a sound, not a form. To put it in a form, drop a TWave and set its WaveLoadFile to " + path +
         ", or make a form of it with: wavetool embed " + shell_word(embed_operand(path));
}

} // namespace designer
