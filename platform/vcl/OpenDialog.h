// The open-file dialog: asks the user for the name of a file to open.
#pragma once

#include "Component.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;

  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }

  const std::string& Title() const noexcept { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  // Pairs of description and pattern, all separated by '|': "Text (*.TXT)|*.TXT".
  const std::string& Filter() const noexcept { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  // Added, after a dot, to a name typed without an extension.
  const std::string& DefaultExt() const noexcept { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
  const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }

  // Shows the dialog and waits for the user. True when a name was confirmed; FileName
  // then holds it, with the default extension added (AddDefaultExtOnDisk). False on
  // cancel, FileName unchanged.
  virtual bool Execute();

  // How many dialogs exist right now: lets tests and hosts see that none outlives its use.
  static int InstanceCount() noexcept;

private:
  std::string FTitle;
  std::string FFilter;
  std::string FDefaultExt;
  std::string FFileName;
};

// Answers a dialog: the name the user gave, or nothing when they cancelled.
using TOpenDialogHandler = std::function<std::optional<std::string>(const TOpenDialog& Dialog)>;
// Installs a handler and returns the one it replaces; an empty handler restores the
// default, the terminal dialog on standard input and output.
TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler);

// The dialog at a terminal: shows the title, the filter and the default extension and
// reads one line as the name. An empty line or the end of input cancels. With
// EchoAnswer the answer is written back, so a scripted session reads like a typed one.
std::optional<std::string> RunTerminalOpenDialog(const TOpenDialog& Dialog, std::istream& In, std::ostream& Out,
                                                 bool EchoAnswer);

// Name with DefaultExt added when its last path segment has no extension.
std::string AddDefaultExt(const std::string& Name, const std::string& DefaultExt);
// The same, but when that file does not exist and exactly one file differs from it only
// in the case of the extension ("beep.wav" for "beep.WAV"), that one: on Windows, where
// the extension comes from, names ignore case, and a user who types "beep" means it.
std::string AddDefaultExtOnDisk(const std::string& Name, const std::string& DefaultExt);
