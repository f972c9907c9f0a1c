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

// How a loaded image is used, which decides what is said about it.
enum class image_use {
  stored,  // embedded in a form: the parser's word holds
  shown,   // listed by info: an image the player reads all the same is only a warning
  played,  // played: the same, and the player tells odd layouts itself once it has played
};

// What loading a WAV file came to, before anything is said about it.
struct load_outcome {
  int status = 0;                    // exit_not_a_wave when the image is refused, else exit_ok
  std::string error;                 // why it is refused (an empty file is said to be empty)
  std::vector<std::string> warnings; // what is odd about an image that was accepted
};

// Loads a WAV file. An image TWave does not accept stays held; for use other than stored,
// one the player reads all the same (RF64, a RIFF size too small, the format after the
// data) is accepted with a warning. Failures other than the image's own (the file cannot
// be opened or read) propagate.
load_outcome load_wave(TWave& wave, const std::string& path, image_use use);

// The same, and says on stderr what load_wave found; returns its status.
int load_wave_file(TWave& wave, const std::string& path, std::string_view command, image_use use);

// What is odd about the wave's image: a data chunk that claims more bytes than the image
// holds ("data chunk claims N bytes, file holds M"), and, unless the use is played, a
// layout the player reads with a warning.
std::vector<std::string> image_warnings(const TWave& wave, image_use use);

// Warns on stderr, naming `where`, about image_warnings' findings.
void warn_if_cut(std::string_view command, std::string_view where, const TWave& wave, image_use use);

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
