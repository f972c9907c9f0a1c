// Audition: the only part of the core that touches the player.
#include "core_state.h"

#include <vcl/ComponentEditors.h>
#include <vcl/Exceptions.h>
#include <vcl/SysUtils.h>
#include <winmm/PlaySound.h>

#include <optional>

namespace designer {
namespace {

// Finds the verb captioned Play on a component's editor, ignoring case, and builds audition on it:
// can_play looks for the verb, play runs it and records the component's name. That name gates the
// rest: silence stops the player only when it is set, and audition asks for the player's status
// only then. silence tells no observer; stop adds that notification.
std::optional<int> play_verb(TComponentEditor& editor) {
  for (int i = 0; i < editor.GetVerbCount(); ++i)
    if (SameText(editor.GetVerb(i), "Play"))
      return i;
  return std::nullopt;
}

} // namespace

bool designer_core::can_play(TComponent& component) {
  auto editor = GetComponentEditor(component, this);
  return play_verb(*editor).has_value();
}

void designer_core::play(TComponent& component) {
  auto editor = GetComponentEditor(component, this);
  const auto verb = play_verb(*editor);
  if (!verb)
    throw EComponentError(component.Name() + " (" + std::string(component.ClassName()) + ") has no sound to play");
  editor->ExecuteVerb(*verb);
  // Set only after ExecuteVerb returns, so a verb that throws leaves the earlier name in place and
  // notifies no one.
  m->auditioned = component.Name();
  m->tell([](designer_observer& o) { o.audition_changed(); });
}

bool designer_core::silence() noexcept {
  // Only what was auditioned can play: a player is never started just to stop it.
  if (m->auditioned.empty())
    return false;
  PlaySoundA(nullptr, nullptr, 0);
  return true;
}

void designer_core::stop() noexcept {
  if (silence())
    m->tell([](designer_observer& o) { o.audition_changed(); });
}

audition_status designer_core::audition() const {
  audition_status out;
  out.component = m->auditioned;
  if (out.component.empty())
    return out;
  auto s = last_sound_status();
  out.playing = s.playing;
  out.warning = s.warning;
  out.error = s.error;
  return out;
}

} // namespace designer
