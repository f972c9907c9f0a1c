// The designer's side of the unit Wave: the WaveLoadFile editor and Register.
#pragma once

#include <vcl/DesignIntf.h>

// Picks the WAV file for WaveLoadFile in an open-file dialog instead of typing its name.
class TWaveEditor : public TStringProperty {
public:
  // Runs the dialog; on confirm every selected component loads the chosen file.
  void Edit() override;
  // An ellipsis, and usable on several components at once.
  TPropertyAttributes GetAttributes() override;
};

namespace Wave {
// Called once by the designer host: ties TWaveEditor to WaveLoadFile and puts TWave on
// the palette page "Marrowlake".
void Register();
} // namespace Wave
