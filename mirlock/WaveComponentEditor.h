// The designer's verbs and information for a TWave: audition and what its image says.
#pragma once

#include <vcl/ComponentEditors.h>

namespace mirlock {

class TWaveComponentEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;

  // "Load sound…" (the default: WaveLoadFile's open-file dialog), "Play" (the
  // component's own Play) and "Stop" (its own Stop).
  int GetVerbCount() override;
  std::string GetVerb(int Index) override;
  void ExecuteVerb(int Index) override;
  // "Encoding" and, where the image tells it, "Duration" in seconds: the published
  // properties do not show them (the format tag is not kept, a GSM sound has no bits).
  // "WaveSizeHeld" too when the data chunk claims more bytes than the image holds.
  void GetInformation(const TGetInformationProc& Proc) override;
};

// Called by the package's Register after the unit's own.
void RegisterWaveComponentEditor();

} // namespace mirlock
