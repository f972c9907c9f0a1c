// Long work beside a progress dialog.
#include "cancellable_work.h"

#include <QApplication>
#include <QProgressDialog>

#include <thread>

namespace formdesigner::window {

busy_cursor::busy_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
busy_cursor::~busy_cursor() { QApplication::restoreOverrideCursor(); }

std::exception_ptr run_cancellable(QWidget* parent, const QString& label, int delay_ms,
                                   const std::function<void(const std::atomic<bool>& cancel)>& work,
                                   bool can_cancel) {
  const busy_cursor busy;
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work(cancel);
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  });
  QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 0, parent);
  progress.setObjectName(QStringLiteral("work_progress"));
  progress.setAccessibleName(label);
  if (can_cancel)
    progress.setAccessibleDescription(QStringLiteral("Cancel stops the work and leaves the file as it was"));
  else
    progress.setCancelButton(nullptr);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(delay_ms);
  while (!done) {
    if (progress.wasCanceled())
      cancel = true;
    progress.setValue(0); // shows the dialog once its delay is over
    // Until the dialog shows and takes the input, nothing the person does may reach the window.
    QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents,
                                    10);
  }
  worker.join();
  return failure;
}

} // namespace formdesigner::window
