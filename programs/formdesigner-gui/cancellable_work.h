// Long work of the window's (a save) on a thread of its own, under a busy cursor, with a
// progress dialog once it has run a while. The window keeps painting meanwhile, and
// queued calls still reach it (an editor that hands in its value as the dialog takes the
// focus), so the work must touch nothing the window's thread may: it gets what it needs
// beforehand and hands its result back.
#pragma once

#include <QString>

#include <atomic>
#include <exception>
#include <functional>

class QWidget;

namespace formdesigner::window {

// The wait cursor while the window's thread is busy, however the scope is left.
struct busy_cursor {
  busy_cursor();
  ~busy_cursor();
  busy_cursor(const busy_cursor&) = delete;
  busy_cursor& operator=(const busy_cursor&) = delete;
};

// Runs work(cancel) and returns what it raised, null when nothing. After delay_ms a
// window-modal progress dialog saying label shows; its Cancel, when the work can be
// cancelled, sets the flag work is given.
std::exception_ptr run_cancellable(QWidget* parent, const QString& label, int delay_ms,
                                   const std::function<void(const std::atomic<bool>& cancel)>& work,
                                   bool can_cancel);

} // namespace formdesigner::window
