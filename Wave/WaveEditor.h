// The designer's side of the unit Wave: the WaveLoadFile editor and Register.
#pragma once

#include <vcl/DesignIntf.h>

#include <WaveExport.h>

namespace Wave {

// Picks the WAV file for WaveLoadFile in an open-file dialog instead of typing its name.
class WAVE_EXPORT TWaveEditor : public vcl::TStringProperty {
public:
  // Runs the dialog; on confirm every selected component loads the chosen file.
  void Edit() override;
  // An ellipsis, and usable on several components at once.
  vcl::TPropertyAttributes GetAttributes() override;
};

// Called once by the designer host: ties TWaveEditor to WaveLoadFile and puts TWave on
// the palette page "Marrowlake".
WAVE_EXPORT void Register();

} // namespace Wave

#ifndef WAVE_NO_GLOBAL_NAMES
using Wave::TWaveEditor;
#endif
