// The floor for the window designer's start: the smallest Qt Widgets program that shows
// one empty window, then, like formdesigner-gui --exit-when-shown, paints it once and exits.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(900, 560);
  window.show();
  QTimer::singleShot(0, &window, [&] {
    const QPixmap painted = window.grab();
    QApplication::quit();
  });
  return QApplication::exec();
}
