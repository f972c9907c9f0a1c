// The platform's open dialog and the form file dialogs, shown as QFileDialog.
#include "file_dialogs.h"

#include <vcl/OpenDialog.h>

#include <QFileDialog>

namespace formdesigner::window {

namespace {
const QString binary_filter = QStringLiteral("Binary forms (*.dfm)");
// is_text_filter compares the dialog's chosen filter with this whole string, so the wording shown
// is also what selects the txt extension.
const QString text_filter = QStringLiteral("Text forms (*.dfm *.txt)");
} // namespace

QStringList name_filters(const std::string& filter) {
  const auto parts = QString::fromStdString(filter).split(u'|');
  QStringList out;
  // Parts go in pairs: "Sounds|*.WAV;*.AU" becomes "Sounds (*.WAV *.AU)". An empty filter splits
  // into one empty part, so the loop never runs and the list comes back empty.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
    const QString in_parentheses = QStringLiteral("(%1)").arg(patterns);
    if (!description.endsWith(in_parentheses))
      description += (description.isEmpty() ? QString() : QStringLiteral(" ")) + in_parentheses;
    out << description;
  }
  // A last description without patterns names no files; it is left out.
  return out;
}

void extension_dialog::accept() {
  const auto files = selectedFiles();
  const QString ext = extension();
  // Only a single selected name is completed; with several files or no extension set, the
  // selection goes to Qt unchanged.
  if (files.size() == 1 && !ext.isEmpty()) {
    const auto typed = files.front().toStdString();
    const auto named = acceptMode() == AcceptOpen ? AddDefaultExtOnDisk(typed, ext.toStdString())
                                                  : AddDefaultExt(typed, ext.toStdString());
    // The completed name must be selected before the base accept, which reads the selection again
    // to check it and close.
    if (named != typed)
      selectFile(QString::fromStdString(named));
  }
  QFileDialog::accept();
}

void configure_open_dialog(extension_dialog& dialog, const TOpenDialog& d, const QString& directory) {
  dialog.setWindowTitle(QString::fromStdString(d.Title()));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const auto filters = name_filters(d.Filter());
  if (!filters.isEmpty())
    dialog.setNameFilters(filters);
  // The lambda holds its own copy of the extension, so it does not depend on d when accept calls
  // it later.
  dialog.set_extension([ext = QString::fromStdString(d.DefaultExt()).toLower()] { return ext; });
  if (!directory.isEmpty())
    dialog.setDirectory(directory);
  // Comes after setDirectory, because selecting a name with an absolute path also moves the dialog
  // to that path's directory.
  if (!d.FileName().empty())
    dialog.selectFile(QString::fromStdString(d.FileName()));
}

QStringList form_save_filters() { return {binary_filter, text_filter}; }

bool is_text_filter(const QString& filter) { return filter == text_filter; }

void configure_save_dialog(extension_dialog& dialog, const std::string& suggested, bool as_text) {
  dialog.setWindowTitle(QStringLiteral("Save Form As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(form_save_filters());
  // The indexes rely on the order in form_save_filters: 0 is binary, 1 is text.
  dialog.selectNameFilter(form_save_filters().at(as_text ? 1 : 0));
  // Evaluated on each call, so changing the filter before saving changes the extension. The
  // captured reference stays valid because the dialog itself owns the function.
  dialog.set_extension([&dialog] {
    return is_text_filter(dialog.selectedNameFilter()) ? QStringLiteral("txt") : QStringLiteral("dfm");
  });
  if (!suggested.empty())
    dialog.selectFile(QString::fromStdString(suggested));
}

} // namespace formdesigner::window
