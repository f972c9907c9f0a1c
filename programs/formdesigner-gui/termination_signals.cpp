// SIGTERM and SIGHUP through a pipe into the event loop.
#include "termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace formdesigner::window {

namespace {

int pipe_fds[2] = {-1, -1};

extern "C" void on_termination(int sig) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(sig);
  // A full pipe already holds a signal to handle: losing this one loses nothing.
  [[maybe_unused]] auto n = ::write(pipe_fds[1], &byte, 1);
  errno = saved;
}

} // namespace

termination_signals::termination_signals(std::function<void(int)> on_signal, QObject* parent)
    : QObject(parent), m_on_signal(std::move(on_signal)) {
  if (pipe_fds[0] < 0 && ::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("cannot make the signal pipe");
  m_notifier = new QSocketNotifier(pipe_fds[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    while (::read(pipe_fds[0], &byte, 1) == 1)
      if (m_on_signal)
        m_on_signal(byte);
  });
  struct sigaction sa {};
  sa.sa_handler = on_termination;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP})
    sigaction(sig, &sa, nullptr);
}

termination_signals::~termination_signals() {
  for (int sig : {SIGTERM, SIGHUP})
    std::signal(sig, SIG_DFL);
}

} // namespace formdesigner::window
