// The Qt dialogs behind window_prompts.
#include "window_prompts.h"

#include "file_dialogs.h"
#include "sound_folder.h"

#include <vcl/OpenDialog.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace formdesigner::window {

window_prompts qt_prompts(QWidget* parent) {
  QPointer<QWidget> owner(parent);
  // Every file dialog opens where the person last chose a file.
  auto last_dir = std::make_shared<QString>(QDir::currentPath());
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
  p.choose_form_to_open = [owner, last_dir, remember]() -> std::optional<std::string> {
    QFileDialog dialog(owner, QStringLiteral("Open Form"), *last_dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Forms (*.dfm *.txt)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    remember(dialog.selectedFiles().front());
    return dialog.selectedFiles().front().toStdString();
  };
  p.choose_form_to_save = [owner, last_dir, remember](const std::string& suggested,
                                                      bool as_text) -> std::optional<save_choice> {
    QFileDialog dialog(owner, QStringLiteral("Save Form As"), *last_dir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(form_save_filters());
    dialog.selectNameFilter(form_save_filters().at(as_text ? 1 : 0));
    dialog.setDefaultSuffix(QStringLiteral("dfm"));
    if (!suggested.empty())
      dialog.selectFile(QString::fromStdString(suggested));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    remember(dialog.selectedFiles().front());
    return save_choice{dialog.selectedFiles().front().toStdString(), is_text_filter(dialog.selectedNameFilter())};
  };
  // The platform's open dialog picks sounds (WaveLoadFile): it keeps a folder of its own.
  p.choose_file = [owner, last_dir](const TOpenDialog& d) -> std::optional<std::string> {
    QFileDialog dialog(owner);
    configure_open_dialog(dialog, d, sound_folder(*last_dir));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    remember_sound_folder(dialog.selectedFiles().front());
    return dialog.selectedFiles().front().toStdString();
  };
  return p;
}

} // namespace formdesigner::window
