// formdesigner-gui: the form designer in a window.
#include "design_surface.h"
#include "inspector_panel.h"
#include "palette_panel.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  auto* p = new formdesigner::window::palette_panel(&w);
  w.setMenuWidget(p);
  auto* s = new formdesigner::window::design_surface([] { return nullptr; }, [] { return std::vector<TComponent*>{}; });
  w.setCentralWidget(s);
  w.show();
  return app.exec();
}
