// Opening the files the subcommands take: WAV files and forms holding TWave components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TComponent;
class TWave;

namespace wavetool {

// True for a binary or text form file, false for anything else (a WAV file, say).
bool is_form_file(const std::string &path);

// Loads a WAV file. An image TWave does not accept stays held; its message is reported
// and the result is exit_not_a_wave, else exit_ok. Other failures propagate.
int load_wave_file(TWave &wave, const std::string &path, std::string_view command);

// Reads a form file. Null when one of its images is not an acceptable wave image,
// after reporting it.
std::unique_ptr<TComponent> read_form(const std::string &path, std::string_view command);

// Every TWave in the tree under root, root included, in stream order.
std::vector<TWave *> waves_in(TComponent &root);

// The TWave named name, case ignored as component names are, or null.
TWave *find_wave(const std::vector<TWave *> &waves, std::string_view name);

} // namespace wavetool
