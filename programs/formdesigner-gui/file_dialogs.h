// The platform's open dialog and the form file dialogs, shown as QFileDialog.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QFileDialog;
namespace vcl {
class TOpenDialog;
}

namespace formdesigner::window {

// A dialog filter, description and patterns separated by '|' ("Wave Files (*.WAV)|*.WAV"),
// as Qt name filters: "Wave Files (*.WAV)". A description that does not end with its
// patterns in parentheses gets them added, since Qt takes the patterns from there.
QStringList name_filters(const std::string& filter);

// Title, name filters, default extension, file name and starting directory of dialog
// taken from d. The platform theme's own dialog is used where it has one.
void configure_open_dialog(QFileDialog& dialog, const vcl::TOpenDialog& d, const QString& directory);

// The two form formats a save can choose between; the first is binary.
QStringList form_save_filters();
bool is_text_filter(const QString& filter);

} // namespace formdesigner::window
