// Sorting what a drop holds.
#include "sound_drop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace formdesigner::window {

// Puts each dropped URL among the sounds or the refused, the first check it fails giving the
// reason; a drop without URLs yields a single refusal that names its kind.
dropped_files sort_dropped(const QMimeData& mime) {
  dropped_files out;
  if (!mime.hasUrls()) {
    const auto what = mime.hasText() ? QStringLiteral("text") : mime.formats().value(0, QStringLiteral("nothing"));
    out.refused.push_back(what.toStdString() + ": not a file");
    return out;
  }
  for (const QUrl& url : mime.urls()) {
    if (!url.isLocalFile()) {
      out.refused.push_back(url.toDisplayString().toStdString() + ": not a local file");
      continue;
    }
    const QFileInfo file(url.toLocalFile());
    const auto path = file.filePath().toStdString();
    // Folders are tested before the suffix, so a folder named loops.wav is refused as a folder,
    // while a file named KICK.WAV is accepted.
    if (file.isDir())
      out.refused.push_back(path + ": a folder, not a file");
    else if (!file.exists())
      out.refused.push_back(path + ": no such file");
    else if (file.suffix().compare(QStringLiteral("wav"), Qt::CaseInsensitive) != 0)
      out.refused.push_back(path + ": not a WAV file (*.wav)");
    else
      out.sounds.push_back(path);
  }
  return out;
}

} // namespace formdesigner::window
