// The floor for the window designer's start: the smallest Qt Widgets program that shows
// one empty window, then, like formdesigner-gui --screenshot, writes it to a PNG and exits.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2)
    return 64;
  QWidget window;
  window.resize(900, 560);
  window.show();
  int status = 0;
  QTimer::singleShot(0, &window, [&] {
    status = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  return status;
}
