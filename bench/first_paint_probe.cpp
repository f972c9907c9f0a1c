// A Qt plugin that ends any Qt program once its first top-level window is mapped and
// painted, so that the start of different programs (ours, a bare window, Qt Designer)
// is timed alike from outside: spawn to exit. Loaded by
//   QT_PLUGIN_PATH=<dir holding generic/> QT_QPA_GENERIC_PLUGINS=firstpaintprobe
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

namespace {

class first_paint_watch : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWindow*>(o);
    if (e->type() == QEvent::Expose && w && w->isTopLevel() && w->isExposed() && !m_seen) {
      m_seen = true;
      // The widget paints and flushes while the expose is delivered; end right after.
      QTimer::singleShot(0, [] { ::_exit(0); });
    }
    return false;
  }

private:
  bool m_seen = false;
};

} // namespace

class first_paint_probe : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "first_paint_probe.json")
public:
  QObject* create(const QString& key, const QString&) override {
    if (key.compare(QLatin1String("firstpaintprobe"), Qt::CaseInsensitive) != 0)
      return nullptr;
    auto* watch = new first_paint_watch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
    return watch;
  }
};

#include "first_paint_probe.moc"
