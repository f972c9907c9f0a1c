// The floor for the window designer's start: the smallest Qt Widgets program that shows
// one empty window of the designer's size. The benchmark's probe ends it once painted.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(900, 560);
  window.show();
  return QApplication::exec();
}
