// Where the sound dialog opens: the folder a sound was last chosen from, kept in the
// settings across sessions, apart from the folder forms are opened from and saved to.
#pragma once

#include <QString>

namespace formdesigner::window {

// The folder noted last, while it still exists; else fallback.
QString sound_folder(const QString& fallback);
void remember_sound_folder(const QString& chosen_file);

} // namespace formdesigner::window
