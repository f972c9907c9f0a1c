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

// Refuses (usage_error) to replace an existing file of the other kind than the one about
// to be written: a sound or a text where a form goes, a form where a sound goes. Such a
// file is the user's data named by mistake (convert a.dfm b.wav). An output that is one of
// the inputs is left to the save's own check, which says so.
void refuse_to_replace_other_kind(const std::string& output, bool writing_form,
                                  const std::vector<std::string>& inputs);

// What loading a WAV file came to, before anything is said about it.
struct load_outcome {
  int status = 0;         // exit_not_a_wave when TWave did not accept the image, else exit_ok
  std::string error;      // why not (an empty file is said to be empty)
  std::string cut;        // cut_warning's text, for an image that was accepted
};

// Loads a WAV file. An image TWave does not accept stays held. Failures other than the
// image's own (the file cannot be opened or read) propagate.
load_outcome load_wave(TWave& wave, const std::string& path);

// The same, and says on stderr what load_wave found; returns its status.
int load_wave_file(TWave& wave, const std::string& path, std::string_view command);

// "data chunk claims N bytes, file holds M" when the wave's data chunk claims more bytes
// than its image holds, else empty.
std::string cut_warning(const TWave& wave);

// Warns on stderr, naming `where`, about cut_warning's finding.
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
