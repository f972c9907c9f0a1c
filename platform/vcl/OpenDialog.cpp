// The open-file dialog and its terminal form.
#include "OpenDialog.h"

#include "SysUtils.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string_view>
#include <vector>

namespace {
std::atomic<int> live_dialogs{0};

std::mutex handler_lock;
TOpenDialogHandler& current_handler() {
  static TOpenDialogHandler h;
  return h;
}

void show_filter(std::string_view filter, std::ostream& out) {
  // Descriptions and patterns alternate; a description without a pattern is shown alone.
  bool description = true;
  while (true) {
    auto bar = filter.find('|');
    auto part = filter.substr(0, bar);
    if (description)
      out << "| Files of type:     " << part;
    else
      out << "  [" << part << "]\n";
    description = !description;
    if (bar == std::string_view::npos)
      break;
    filter.remove_prefix(bar + 1);
  }
  if (!description)
    out << '\n';
}
} // namespace

const TClassInfo TOpenDialog::StaticClass{"TOpenDialog", &TComponent::StaticClass, {},
                                          &CreateComponent<TOpenDialog>};

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) { ++live_dialogs; }

TOpenDialog::~TOpenDialog() { --live_dialogs; }

int TOpenDialog::InstanceCount() noexcept { return live_dialogs.load(); }

bool TOpenDialog::Execute() {
  TOpenDialogHandler h;
  {
    std::lock_guard g(handler_lock);
    h = current_handler();
  }
  auto answer = h ? h(*this) : RunTerminalOpenDialog(*this, std::cin, std::cout, false);
  if (!answer || answer->empty())
    return false;
  FFileName = AddDefaultExtOnDisk(*answer, FDefaultExt);
  return true;
}

TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler) {
  std::lock_guard g(handler_lock);
  auto old = std::move(current_handler());
  current_handler() = std::move(Handler);
  return old;
}

std::optional<std::string> RunTerminalOpenDialog(const TOpenDialog& Dialog, std::istream& In, std::ostream& Out,
                                                 bool EchoAnswer) {
  Out << "+-- " << (Dialog.Title().empty() ? "Open" : Dialog.Title()) << " --\n";
  if (!Dialog.Filter().empty())
    show_filter(Dialog.Filter(), Out);
  if (!Dialog.DefaultExt().empty())
    Out << "| Default extension: " << Dialog.DefaultExt() << '\n';
  if (!Dialog.FileName().empty())
    Out << "| Current name:      " << Dialog.FileName() << '\n';
  Out << "| File name (empty to cancel): " << std::flush;
  std::string line;
  if (!std::getline(In, line)) {
    Out << "\n+-- cancelled\n" << std::flush;
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (EchoAnswer)
    Out << line << '\n';
  if (line.empty()) {
    Out << "+-- cancelled\n" << std::flush;
    return std::nullopt;
  }
  Out << "+--\n" << std::flush;
  return line;
}

std::string AddDefaultExt(const std::string& Name, const std::string& DefaultExt) {
  if (DefaultExt.empty())
    return Name;
  auto segment_start = Name.find_last_of('/');
  auto segment = std::string_view(Name).substr(segment_start == std::string::npos ? 0 : segment_start + 1);
  if (segment.empty() || segment.find('.') != std::string_view::npos)
    return Name;
  return Name + "." + DefaultExt;
}

std::string AddDefaultExtOnDisk(const std::string& Name, const std::string& DefaultExt) {
  auto named = AddDefaultExt(Name, DefaultExt);
  std::error_code ec;
  if (named == Name || std::filesystem::exists(named, ec))
    return named;
  const auto slash = Name.find_last_of('/');
  const auto dir = slash == std::string::npos ? std::string() : Name.substr(0, slash + 1);
  const auto stem = Name.substr(dir.size()) + ".";
  std::vector<std::string> matches;
  // The error-code increment: a listing that fails part way must not throw.
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    auto file = it->path().filename().string();
    if (file.size() == stem.size() + DefaultExt.size() && file.starts_with(stem) &&
        SameText(std::string_view(file).substr(stem.size()), DefaultExt))
      matches.push_back(std::move(file));
  }
  // A listing cut short cannot tell that a match is the only one.
  return !ec && matches.size() == 1 ? dir + matches.front() : named;
}
