// What to tell a person who gives a sound file where a form belongs.
#pragma once

#include <string>

namespace designer {

// For a WAV file (RIFF ... WAVE): that it is a sound, and the ways to put it in a form.
// Empty for anything else, and for a file that cannot be read (opening it says why).
std::string sound_given_as_form(const std::string& path);

} // namespace designer
