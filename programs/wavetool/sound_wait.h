// Waiting for a sound to end while Ctrl-C, a hang-up or a kill may come: the sound is
// stopped and the device closed before wavetool ends by the signal.
#pragma once

#include <signal.h>

#include <chrono>
#include <functional>

namespace wavetool {

// SIGINT, SIGTERM and SIGHUP are held back from the moment one of these is made until
// it is destroyed, in this thread and every thread started meanwhile (the player's), so
// that only wait() sees them. Make it before the first sound plays. Signals that are
// ignored (nohup, a background job) stay ignored.
class stop_signals {
public:
  stop_signals() noexcept;
  ~stop_signals();
  stop_signals(const stop_signals&) = delete;
  stop_signals& operator=(const stop_signals&) = delete;

  // Blocks until the player has nothing left to play, or until one of the signals comes:
  // then stops the sound and waits until the device is closed. Returns that signal, or 0.
  // A tick, when given, is called every tick_period meanwhile.
  int wait_for_sound_end(const std::function<void()>& tick = {}) noexcept;

  static constexpr std::chrono::milliseconds tick_period{100};

  // Lets the signal take its course, as if it had never been held back: wavetool ends
  // by it, and the parent sees that in the exit status.
  void resend(int signal_number) noexcept;

private:
  sigset_t m_held;
  sigset_t m_old_mask;
};

} // namespace wavetool
