// Message boxes.
#include "Dialogs.h"

#include <cstdio>
#include <mutex>

namespace vcl {

namespace {
std::mutex handler_lock;
TShowMessageHandler& current_handler() {
  static TShowMessageHandler h;
  return h;
}
} // namespace

void ShowMessage(const std::string& Msg) {
  TShowMessageHandler h;
  {
    // The handler is copied under the lock and called after its release, so a handler that itself
    // calls ShowMessage or SetShowMessageHandler does not block on this non-recursive mutex.
    std::lock_guard g(handler_lock);
    h = current_handler();
  }
  if (h) {
    h(Msg);
    return;
  }
  std::fwrite(Msg.data(), 1, Msg.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

TShowMessageHandler SetShowMessageHandler(TShowMessageHandler Handler) {
  std::lock_guard g(handler_lock);
  // Taking the old handler and storing the new one under one lock keeps ShowMessage from seeing
  // the emptied one between.
  auto old = std::move(current_handler());
  current_handler() = std::move(Handler);
  return old;
}

} // namespace vcl
