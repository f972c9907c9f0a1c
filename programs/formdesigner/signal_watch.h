// The designer's signals: Ctrl-C cancels what is going on, a hang-up or a termination
// ends the session once unsaved work is safe. The handlers only count and wake.
#pragma once

#include <atomic>
#include <csignal>

namespace formdesigner::signals {

// Installs handlers for SIGINT, SIGTERM and SIGHUP, without SA_RESTART, and the pipe
// that wakes a reader blocked in poll.
void install();

enum class wait_result {
  readable, // a read will not block: data or the end
  woken,    // a signal came first; the caller looks at the counts
  broken,   // fd can never be read (closed, invalid, in error): the input has ended
};
// Waits until fd can be read or one of our signals arrives; a signal that came just
// before the wait ends it too (the handler's byte is in the wake-up pipe).
wait_result wait_readable_or_signal(int fd) noexcept;

// How many SIGINTs arrived so far: a reader notes the count when it starts, and any
// change means the user pressed Ctrl-C while it waited.
unsigned interrupt_count() noexcept;
// SIGTERM or SIGHUP once one arrived, else 0.
int termination_signal() noexcept;

// A flag for operations that can be cancelled, such as a save: set by every signal,
// cleared by the caller before it starts one.
std::atomic<bool>& cancel_flag() noexcept;

} // namespace formdesigner::signals
