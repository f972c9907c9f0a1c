// The open-file dialog: asks the user for the name of a file to open.
#pragma once

#include "Component.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <WaveExport.h>

namespace vcl {

class WAVE_EXPORT TOpenDialog : public TComponent {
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
WAVE_EXPORT TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler);

// Reads the user's answer after showing Prompt; nothing when they cancelled (Ctrl-C,
// the end of input).
using TDialogReadLine = std::function<std::optional<std::string>(const std::string& Prompt)>;

// The dialog at a terminal: shows the title, the filter, the default extension and the
// files here that match the filter (case ignored), then reads the name. "~" stands for
// the home directory. A name that does not exist, with the default extension added as
// Execute adds it, is refused and asked again. An empty answer or a cancelled read
// cancels. Returns the name with "~" expanded.
WAVE_EXPORT std::optional<std::string> RunTerminalOpenDialog(const TOpenDialog& Dialog, const TDialogReadLine& ReadLine,
                                                             std::ostream& Out);
// The same on plain streams. With EchoAnswer the answer is written back, so a scripted
// session reads like a typed one; a script gets one try, as its next line.
WAVE_EXPORT std::optional<std::string> RunTerminalOpenDialog(const TOpenDialog& Dialog, std::istream& In,
                                                             std::ostream& Out, bool EchoAnswer);

// The files in Directory whose names match one of the filter's patterns ("*.WAV;*.MP3",
// case ignored), sorted; every file for an empty pattern list.
WAVE_EXPORT std::vector<std::string> FilesMatchingFilter(const std::string& Directory, const std::string& Patterns);

// The patterns of the first entry of a filter: "*.WAV" from "Wave Files (*.WAV)|*.WAV".
WAVE_EXPORT std::string FirstFilterPatterns(const std::string& Filter);

// Path with a leading "~" or "~user" replaced by that home directory.
WAVE_EXPORT std::string ExpandHomeDir(const std::string& Path);

// Name with DefaultExt added when its last path segment has no extension.
WAVE_EXPORT std::string AddDefaultExt(const std::string& Name, const std::string& DefaultExt);
// The same, but when that file does not exist and exactly one file differs from it only
// in the case of the extension ("beep.wav" for "beep.WAV"), that one: on Windows, where
// the extension comes from, names ignore case, and a user who types "beep" means it.
WAVE_EXPORT std::string AddDefaultExtOnDisk(const std::string& Name, const std::string& DefaultExt);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TOpenDialog;
using vcl::TOpenDialogHandler;
using vcl::SetOpenDialogHandler;
using vcl::TDialogReadLine;
using vcl::RunTerminalOpenDialog;
using vcl::FilesMatchingFilter;
using vcl::FirstFilterPatterns;
using vcl::ExpandHomeDir;
using vcl::AddDefaultExt;
using vcl::AddDefaultExtOnDisk;
#endif
