// Opening the files the subcommands take: WAV files and forms holding TWave components.
// "-" names standard input, which is read once and then seen the same by every "-"; a
// FIFO (process substitution, say) is read the same way.
#pragma once

#include <Wave.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wavetool {

// True for a binary or text form file, false for anything else (a WAV file, say).
bool is_form_file(const std::string& path);

// Loads a WAV file. An image TWave does not accept stays held; its message is reported
// (an empty file is said to be empty) and the result is exit_not_a_wave, else exit_ok;
// with player_reads, one that the player reads all the same (RF64, a RIFF size too
// small, the format after the data) is only a warning. A data chunk cut short is warned
// about. Other failures propagate.
int load_wave_file(TWave& wave, const std::string& path, std::string_view command, bool player_reads = false);

// Warns on stderr, naming `where`, when the wave's data chunk claims more bytes than
// its image holds.
void warn_if_cut(std::string_view command, std::string_view where, const TWave& wave);

// A form as read, with every TWave whose image did not parse: each keeps that image,
// and the rest of the form is read as if it had parsed.
struct form_file {
  std::unique_ptr<TComponent> root;
  std::vector<std::pair<const TComponent*, std::string>> unparsed; // the component, EWave's message

  // EWave's message for the component, or null when its image parsed.
  const std::string* parse_failure(const TComponent& component) const noexcept;
};

// Reads a form file; failures other than an image that does not parse propagate.
form_file read_form(const std::string& path);

// Every TWave in the tree under root, root included, in stream order.
std::vector<TWave*> waves_in(TComponent& root);

// The TWave named name, case ignored as component names are, or null.
TWave* find_wave(const std::vector<TWave*>& waves, std::string_view name);

} // namespace wavetool
