// The platform's open dialog and the form file dialogs, shown as QFileDialog.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace vcl {
class TOpenDialog;
}

namespace formdesigner::window {

// A file dialog that completes a name typed without an extension as the terminal
// designer does: with the extension in lower case, or, when opening, with the one file
// whose extension differs from it only in case. Qt's own default suffix would ask for
// "chime.WAV" where "chime.wav" is.
class extension_dialog : public QFileDialog {
  Q_OBJECT
public:
  using QFileDialog::QFileDialog;
  // The extension for the dialog's state (its name filter), without the dot.
  void set_extension(std::function<QString()> extension) { m_extension = std::move(extension); }
  QString extension() const { return m_extension ? m_extension() : QString(); }

  void accept() override;

private:
  std::function<QString()> m_extension;
};

// A dialog filter, description and patterns separated by '|' ("Wave Files (*.WAV)|*.WAV"),
// as Qt name filters: "Wave Files (*.WAV)". A description that does not end with its
// patterns in parentheses gets them added, since Qt takes the patterns from there.
QStringList name_filters(const std::string& filter);

// Title, name filters, default extension, file name and starting directory of dialog
// taken from d. The platform theme's own dialog is used where it has one.
void configure_open_dialog(extension_dialog& dialog, const vcl::TOpenDialog& d, const QString& directory);

// The two form formats a save can choose between; the first is binary.
QStringList form_save_filters();
bool is_text_filter(const QString& filter);

// The Save As dialog: both formats, the one chosen first, and .dfm or .txt added by the
// filter chosen.
void configure_save_dialog(extension_dialog& dialog, const std::string& suggested, bool as_text);

} // namespace formdesigner::window
