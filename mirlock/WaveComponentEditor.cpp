// The TWave component editor.
#include "WaveComponentEditor.h"

#include <Wave.h>
#include <vcl/DesignIntf.h>
#include <vcl/Exceptions.h>
#include <vcl/TypInfo.h>
#include <winmm/format/wave_format.h>

#include <string>
#include <variant>

namespace mirlock {
namespace {
// Gives the designer three commands and up to three read-only rows for a wave component. The verb
// numbers serve both the caption table and the switch that runs them, and numbers outside the
// range go to the base class. Loading borrows the property editor found for WaveLoadFile, while
// the rows come from scanning the image on each request. The unchecked cast relies on the
// registration at the end, which ties this editor to TWave and its descendants.
TWave& wave_of(TComponentEditor& e) { return static_cast<TWave&>(e.Component()); }
} // namespace

namespace {
// The order is shared with verb_names; verb_count must stay last, because it sizes that table and
// bounds the index.
enum verb { load_sound, play, stop, verb_count };
constexpr const char* verb_names[verb_count] = {"Load sound…", "Play", "Stop"};
} // namespace

int TWaveComponentEditor::GetVerbCount() { return verb_count; }

std::string TWaveComponentEditor::GetVerb(int Index) {
  return Index >= 0 && Index < verb_count ? verb_names[Index] : TComponentEditor::GetVerb(Index);
}

void TWaveComponentEditor::ExecuteVerb(int Index) {
  auto& wave = wave_of(*this);
  switch (Index) {
  case load_sound: {
    // The same dialog as the inspector's ellipsis, so both load alike.
    const auto* prop = GetPropInfo(wave, "WaveLoadFile");
    if (!prop)
      throw EComponentError(wave.Name() + " has no WaveLoadFile");
    TPersistent* const selection[] = {&wave};
    auto editor = CreatePropertyEditor(GetEditorClass(*prop, wave.ClassType()), Designer(), selection, "WaveLoadFile");
    editor->Activate();
    editor->Edit();
    return;
  }
  case play:
    // Play does nothing without an image, and the player's last word would be another sound's.
    if (wave.Image().empty())
      throw EComponentError(wave.Name() + " holds no sound: choose its WaveLoadFile first");
    wave.Play();
    return;
  case stop:
    wave.Stop();
    return;
  default:
    TComponentEditor::ExecuteVerb(Index);
  }
}

void TWaveComponentEditor::GetInformation(const TGetInformationProc& Proc) {
  const auto image = wave_of(*this).Image();
  // Without an image there are no rows at all, rather than a row reporting a failed scan.
  if (image.empty())
    return;
  const auto scanned = winmm::scan_wave_image(image);
  // The scan yields either a layout or a failure. A null here means the failure, whose reason
  // takes the Encoding row, and no Duration follows.
  const auto* layout = std::get_if<winmm::wave_layout>(&scanned);
  if (!layout) {
    Proc("Encoding", "not a wave image: " + std::get<winmm::scan_failure>(scanned).reason);
    return;
  }
  Proc("Encoding", winmm::encoding_text(layout->format));
  const auto duration = winmm::duration_or_reason(*layout);
  if (const auto* seconds = std::get_if<double>(&duration))
    Proc("Duration", winmm::duration_text(*seconds));
  else
    Proc("Duration", "unknown (" + std::get<winmm::unknown_duration>(duration).reason + ")");
  // A cut file: WaveSize is what it claims, Duration what it holds.
  if (layout->declared_data_size > layout->data.size())
    Proc("WaveSizeHeld", std::to_string(layout->data.size()));
}

void RegisterWaveComponentEditor() {
  RegisterComponentEditor(&TWave::StaticClass, &NewComponentEditor<TWaveComponentEditor>);
}

} // namespace mirlock
