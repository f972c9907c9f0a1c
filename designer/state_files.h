// The designer's own files: the history and the notes about recovery copies, kept in
// $XDG_STATE_HOME/formdesigner (by default ~/.local/state/formdesigner).
#pragma once

#include <string>
#include <vector>

namespace designer {

// The directory, or empty when neither XDG_STATE_HOME (absolute) nor HOME is set.
std::string state_directory();
// Creates it (mode 0700) when missing; false when it cannot.
bool make_state_directory(const std::string& dir);

// Where a recovery copy of a form goes: "FILE.save" beside the form's file, or
// "NAME.dfm.save" in the state directory for a form that has none. Never an existing
// file: "-2", "-3", ... are added until the name is free.
std::string recovery_copy_path(const std::string& form_file, const std::string& form_name,
                               const std::string& state_dir);

// A recovery copy and the file of the form it holds, as noted when it was written.
struct recovery_note {
  std::string copy;      // absolute
  std::string form_file; // empty: the form had no file (or the note is older than this field)
};

// Notes a recovery copy of the form whose file is form_file (empty for none), so the
// next start can offer it. The note file is private (0600) and keeps only copies that
// still exist; one that cannot be written is left as it was (the copy is still there).
void note_recovery_copy(const std::string& state_dir, const std::string& copy,
                        const std::string& form_file = {}) noexcept;
// The recovery copies noted that still exist, oldest first; the note forgets those gone.
std::vector<recovery_note> recovery_notes(const std::string& state_dir);
std::vector<std::string> recovery_copies(const std::string& state_dir);
// Forgets the copy (recovered or discarded) in the note.
void forget_recovery_copy(const std::string& state_dir, const std::string& copy);

} // namespace designer
