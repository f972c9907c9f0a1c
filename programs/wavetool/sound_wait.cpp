// The sound's end and the stop signals, waited for together: a thread waits for the
// player and wakes the main thread through an eventfd, which polls it beside a signalfd.
#include "sound_wait.h"

#include <winmm/PlaySound.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

namespace wavetool {
namespace {

struct fd_closer {
  int fd;
  ~fd_closer() {
    if (fd >= 0)
      close(fd);
  }
};

// The signal waiting on fd, or 0 when none could be read.
int read_signal(int fd) noexcept {
  signalfd_siginfo info{};
  return read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
}

} // namespace

stop_signals::stop_signals() noexcept {
  sigemptyset(&m_held);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    // A signal held back is queued even when ignored, so an ignored one is left out.
    if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
      sigaddset(&m_held, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &m_held, &m_old_mask);
}

stop_signals::~stop_signals() { pthread_sigmask(SIG_SETMASK, &m_old_mask, nullptr); }

int stop_signals::wait_for_sound_end(const std::function<void()>& tick) noexcept {
  fd_closer signals{signalfd(-1, &m_held, SFD_CLOEXEC)};
  fd_closer ended{eventfd(0, EFD_CLOEXEC)};
  if (signals.fd < 0 || ended.fd < 0) {
    ::wait_for_sound_end(); // no way to watch both: the signal waits until the sound is over
    return 0;
  }
  int signal_number = 0;
  try {
    std::thread waiter([fd = ended.fd] {
      ::wait_for_sound_end();
      const std::uint64_t one = 1;
      [[maybe_unused]] auto n = write(fd, &one, sizeof one);
    });
    pollfd fds[] = {{signals.fd, POLLIN, 0}, {ended.fd, POLLIN, 0}};
    const int timeout = tick ? static_cast<int>(tick_period.count()) : -1;
    for (;;) {
      const int ready = poll(fds, 2, timeout);
      if (ready < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      if (ready == 0) {
        try {
          tick();
        } catch (...) {
          // Only the display is lost; the wait goes on.
        }
        continue;
      }
      if ((fds[0].revents & POLLIN) && (signal_number = read_signal(signals.fd)) != 0) {
        PlaySoundA(nullptr, nullptr, 0);
        break;
      }
      if (fds[1].revents & POLLIN)
        break;
    }
    waiter.join();
  } catch (...) {
    ::wait_for_sound_end(); // no thread to be had
  }
  return signal_number;
}

void stop_signals::resend(int signal_number) noexcept {
  pthread_sigmask(SIG_SETMASK, &m_old_mask, nullptr);
  raise(signal_number);
}

} // namespace wavetool
