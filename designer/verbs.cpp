// Component editor verbs: audition through the core's own play and stop, and every
// other verb as an undoable change.
#include "designer_core.h"

#include <vcl/ComponentEditors.h>
#include <vcl/Exceptions.h>
#include <vcl/SysUtils.h>

namespace designer {

std::vector<std::string> designer_core::verbs(TComponent& component) {
  auto editor = GetComponentEditor(component, this);
  std::vector<std::string> out;
  for (int i = 0; i < editor->GetVerbCount(); ++i)
    out.push_back(editor->GetVerb(i));
  return out;
}

void designer_core::run_verb(TComponent& component, int index) {
  auto editor = GetComponentEditor(component, this);
  if (index < 0 || index >= editor->GetVerbCount())
    throw EComponentError(component.Name() + " has no verb " + std::to_string(index));
  const std::string verb = editor->GetVerb(index);
  if (SameText(verb, "Play")) {
    play(component);
    return;
  }
  if (SameText(verb, "Stop")) {
    stop();
    return;
  }
  select({&component});
  std::string text = verb;
  if (text.ends_with("…"))
    text.resize(text.size() - std::string_view("…").size());
  change_selection(text, [&] { editor->ExecuteVerb(index); });
}

} // namespace designer
