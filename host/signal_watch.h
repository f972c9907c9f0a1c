// The designer's signals: Ctrl-C cancels what is going on, a hang-up or a termination
// ends the session once unsaved work is safe. The handlers only count and wake.
#pragma once

#include <atomic>
#include <csignal>

namespace formdesigner::signals {

// Installs handlers for SIGINT, SIGTERM and SIGHUP, without SA_RESTART, and the pipe
// that wakes a reader blocked in poll.
void install();

// Read end of the wake-up pipe, or -1 before install(). Readers poll it beside their
// input; drain_wake_fd() empties it.
int wake_fd() noexcept;
void drain_wake_fd() noexcept;

// How many SIGINTs arrived so far: a reader notes the count when it starts, and any
// change means the user pressed Ctrl-C while it waited.
unsigned interrupt_count() noexcept;
// SIGTERM or SIGHUP once one arrived, else 0.
int termination_signal() noexcept;

// A flag for operations that can be cancelled, such as a save: set by every signal,
// cleared by the caller before it starts one.
std::atomic<bool>& cancel_flag() noexcept;

} // namespace formdesigner::signals
