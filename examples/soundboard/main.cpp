// soundboard: the sounds of a form made in the designer (examples/sounds.dfm), compiled in
// as a Qt resource and read with the component's own reader.
//   soundboard [--play NAME] [--screenshot FILE.png]
#include "sound_board.h"

#include <vcl/Streams.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <span>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.contains("--help")) {
    std::puts("Usage: soundboard [--play NAME] [--screenshot FILE.png]\n"
              "Shows a button per sound of the form compiled in; a button plays its sound.\n"
              "--play presses the button of the sound NAME at start; --screenshot writes the\n"
              "window to FILE.png and quits.");
    return 0;
  }
  QFile resource(":/sounds.dfm");
  if (!resource.open(QIODevice::ReadOnly)) {
    std::fputs("soundboard: the form resource is missing\n", stderr);
    return 2;
  }
  const QByteArray bytes = resource.readAll();
  std::unique_ptr<vcl::TComponent> form;
  try {
    vcl::TCustomMemoryStream stream(std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    form.reset(stream.ReadComponent(nullptr)); // the root of the stored class, its TWaves inside
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Sound board", QString("The form cannot be read: %1").arg(e.what()));
    return 2;
  }
  SoundBoard board(std::move(form));
  board.show();
  if (const auto at = args.indexOf("--play"); at >= 0 && !(at + 1 < args.size() && board.press(args[at + 1]))) {
    std::fputs("soundboard: --play needs the name of a sound of the form\n", stderr);
    return 64;
  }
  if (const auto at = args.indexOf("--screenshot"); at >= 0) {
    if (at + 1 >= args.size()) {
      std::fputs("soundboard: --screenshot needs a file name\n", stderr);
      return 64;
    }
    return board.grab().save(args[at + 1]) ? 0 : 2;
  }
  return app.exec();
}
