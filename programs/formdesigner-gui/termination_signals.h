// SIGTERM and SIGHUP in a Qt program: the handler only writes the signal's number to a
// pipe, and the event loop reads it and calls back, where anything may be done.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace formdesigner::window {

class termination_signals : public QObject {
  Q_OBJECT
public:
  // One per process; installs the handlers, which stay until the process ends.
  explicit termination_signals(std::function<void(int sig)> on_signal, QObject* parent = nullptr);
  ~termination_signals() override;

private:
  std::function<void(int)> m_on_signal;
  QSocketNotifier* m_notifier;
};

} // namespace formdesigner::window
