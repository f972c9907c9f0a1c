// One side of the clipboard round trip between two designer processes, each a real
// window over its own core.
//   clipboard_peer copy WAV SAVED: a form with one TWave loaded from WAV, saved as text to
//     SAVED, the TWave copied; prints "copied" and keeps the clipboard until stdin ends.
//   clipboard_peer paste SAVED: a new form, what the clipboard holds pasted into it, saved
//     as text to SAVED.
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSocketNotifier>

#include <clipboard.h>

#include <cstdio>
#include <string>

#include <unistd.h>

using namespace window_test;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4 && argc != 3) {
    std::fputs("usage: clipboard_peer copy WAV SAVED | paste SAVED\n", stderr);
    return 64;
  }
  prepare_process();
  designer_window w;
  const std::string mode = argv[1];
  if (mode == "copy" && argc == 4) {
    w.core.drop_sound_files({argv[2]}, {16, 24});
    w.core.save(argv[3], true);
    w.window->action(QStringLiteral("edit_copy"))->trigger();
    std::puts("copied");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char c;
      if (::read(STDIN_FILENO, &c, 1) <= 0)
        app.quit();
    });
    return app.exec();
  }
  if (mode == "paste" && argc == 3) {
    // The other process owns the clipboard: its contents come over the display.
    const auto ours = QString::fromLatin1(designer::clipboard_mime_type);
    QElapsedTimer waited;
    waited.start();
    while (!QGuiApplication::clipboard()->mimeData()->hasFormat(ours) && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    w.window->action(QStringLiteral("edit_paste"))->trigger();
    for (const auto& b : w.prompts.boxes)
      std::fprintf(stderr, "clipboard_peer: %s\n", b.text.c_str());
    w.core.save(argv[2], true);
    return w.prompts.boxes.empty() ? 0 : 1;
  }
  std::fputs("usage: clipboard_peer copy WAV SAVED | paste SAVED\n", stderr);
  return 64;
}
