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

// Notes a recovery copy, so the next start can mention it.
void note_recovery_copy(const std::string& state_dir, const std::string& copy);
// The recovery copies noted that still exist; the note forgets those that are gone.
std::vector<std::string> recovery_copies(const std::string& state_dir);

} // namespace designer
