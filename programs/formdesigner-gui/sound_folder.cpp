// The sound dialog's folder.
#include "sound_folder.h"

#include <QFileInfo>
#include <QSettings>

namespace formdesigner::window {

namespace {
// Keeps one folder under a single settings key, checked on reading, not on writing.
const QString key = QStringLiteral("dialogs/sound_folder");
} // namespace

QString sound_folder(const QString& fallback) {
  const QString noted = QSettings().value(key).toString();
  return !noted.isEmpty() && QFileInfo(noted).isDir() ? noted : fallback;
}

void remember_sound_folder(const QString& chosen_file) {
  // The file name is dropped: /a/b.wav is stored as /a.
  QSettings().setValue(key, QFileInfo(chosen_file).absolutePath());
}

} // namespace formdesigner::window
