// Signal handlers that do nothing but async-signal-safe counting and a pipe write.
#include "signal_watch.h"

#include <cerrno>
#include <initializer_list>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace formdesigner::signals {
namespace {

volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t termination = 0;
std::atomic<bool> cancel{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
int wake_pipe[2] = {-1, -1};

void on_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGINT)
    interrupts = interrupts + 1;
  else
    termination = sig;
  cancel.store(true);
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] auto n = ::write(wake_pipe[1], &byte, 1); // full pipe: already awake
  }
  errno = saved_errno;
}

void drain_wake_pipe() noexcept {
  char buf[64];
  while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

} // namespace

void install() {
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0; // no SA_RESTART: a blocked read must come back
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    sigaction(sig, &sa, nullptr);
}


wait_result wait_readable_or_signal(int fd) noexcept {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  if (::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0)
    return errno == EINTR ? wait_result::woken : wait_result::broken;
  if (fds[1].fd >= 0 && fds[1].revents)
    drain_wake_pipe();
  // Polling again would come back at once with the same answer, for ever.
  if (fds[0].revents & (POLLNVAL | POLLERR))
    return wait_result::broken;
  return fds[0].revents & (POLLIN | POLLHUP) ? wait_result::readable : wait_result::woken;
}

unsigned interrupt_count() noexcept { return static_cast<unsigned>(interrupts); }

int termination_signal() noexcept { return termination; }

std::atomic<bool>& cancel_flag() noexcept { return cancel; }

} // namespace formdesigner::signals
