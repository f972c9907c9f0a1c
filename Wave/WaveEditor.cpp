// The WaveLoadFile property editor.
#include "WaveEditor.h"
#include "WaveMessages.h"

#include <vcl/OpenDialog.h>

#include <memory>

namespace Wave {

void TWaveEditor::Edit() {
  // Owned here alone, so it is released on every path, a failed load included.
  auto dialog = std::make_unique<TOpenDialog>(nullptr);
  dialog->SetTitle(std::string(wave_messages::dialog_title));
  dialog->SetFilter(std::string(wave_messages::dialog_filter));
  dialog->SetDefaultExt(std::string(wave_messages::dialog_default_ext));
  dialog->SetFileName(GetStrValue());
  if (dialog->Execute())
    SetStrValue(dialog->FileName());
}

TPropertyAttributes TWaveEditor::GetAttributes() { return {paDialog, paMultiSelect}; }

} // namespace Wave
