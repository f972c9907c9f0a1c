// The Qt dialogs behind window_prompts.
#include "window_prompts.h"

#include "file_dialogs.h"
#include "sound_folder.h"

#include <vcl/OpenDialog.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

#include <memory>

namespace formdesigner::window {

// Fills a window_prompts with closures that each build a modal Qt dialog, run it and turn its
// result into a plain answer. A dialog that is cancelled or closed gives the answer that changes
// nothing: cancel, later, or no value. The form dialogs share one remembered folder, held by a
// shared pointer because the closures outlive this call; the sound dialog uses that folder just as
// an input to sound_folder and stores its own choice separately.
window_prompts qt_prompts(QWidget* parent) {
  // A QPointer turns null when the widget is destroyed, so a closure called after that opens its
  // dialog without a parent instead of using a dangling pointer.
  QPointer<QWidget> owner(parent);
  // Every file dialog opens where the person last chose a file.
  auto last_dir = std::make_shared<QString>(QDir::currentPath());
  // The pointer is captured by value: each copy of this closure writes to the same string, so a
  // folder chosen while opening is where the next save starts.
  const auto remember = [last_dir](const QString& file) { *last_dir = QFileInfo(file).absolutePath(); };

  window_prompts p;
  p.show_box = [owner](box_kind kind, const std::string& title, const std::string& text) {
    const auto icon = kind == box_kind::error     ? QMessageBox::Critical
                      : kind == box_kind::warning ? QMessageBox::Warning
                                                  : QMessageBox::Information;
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok, owner);
    box.exec();
  };
  p.ask_unsaved = [owner](const std::string& form_name) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved changes"),
                    QStringLiteral("Save changes to %1?").arg(QString::fromStdString(form_name)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the window's close button arrive as Cancel, which the default case answers.
    switch (box.exec()) {
    case QMessageBox::Save:
      return unsaved_answer::save;
    case QMessageBox::Discard:
      return unsaved_answer::discard;
    default:
      return unsaved_answer::cancel;
    }
  };
  p.ask_yes_no = [owner](const std::string& question) {
    return QMessageBox::question(owner, QStringLiteral("Form designer"), QString::fromStdString(question)) ==
           QMessageBox::Yes;
  };
  p.ask_recovery = [owner](const std::string& copy) {
    // Parented to the window, the box is centred on it.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Recover unsaved work"),
                    QStringLiteral("Unsaved work from an earlier session was saved to %1.")
                        .arg(QString::fromStdString(copy)),
                    QMessageBox::NoButton, owner);
    box.setInformativeText(QStringLiteral("Restore opens it under its form's name; Discard deletes the copy; "
                                          "Later keeps it and asks again at the next start."));
    auto* restore = box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
    auto* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    auto* later = box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    // Buttons made with addButton have no standard code to compare, so the answer comes from
    // clickedButton. Naming Later as the escape button makes closing the box keep the copy.
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == restore)
      return recovery_answer::restore;
    if (box.clickedButton() == discard)
      return recovery_answer::discard;
    return recovery_answer::later;
  };
  p.choose_form_to_open = [owner, last_dir, remember]() -> std::optional<std::string> {
    QFileDialog dialog(owner, QStringLiteral("Open Form"), *last_dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Forms (*.dfm *.txt)"), QStringLiteral("All files (*)")});
    // The accepted result is tested together with the list, because front() on an empty list is
    // undefined.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    remember(dialog.selectedFiles().front());
    return dialog.selectedFiles().front().toStdString();
  };
  p.choose_form_to_save = [owner, last_dir, remember](const std::string& suggested,
                                                      bool as_text) -> std::optional<save_choice> {
    extension_dialog dialog(owner, QString(), *last_dir);
    configure_save_dialog(dialog, suggested, as_text);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    remember(dialog.selectedFiles().front());
    // The format comes from the name filter chosen in the dialog, not from as_text, which just
    // sets the dialog up.
    return save_choice{dialog.selectedFiles().front().toStdString(), is_text_filter(dialog.selectedNameFilter())};
  };
  // The platform's open dialog picks sounds (WaveLoadFile): it keeps a folder of its own.
  p.choose_file = [owner, last_dir](const TOpenDialog& d) -> std::optional<std::string> {
    extension_dialog dialog(owner);
    configure_open_dialog(dialog, d, sound_folder(*last_dir));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    remember_sound_folder(dialog.selectedFiles().front());
    return dialog.selectedFiles().front().toStdString();
  };
  return p;
}

} // namespace formdesigner::window
