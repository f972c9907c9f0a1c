// The component-editor registry.
#include "ComponentEditors.h"

#include "Component.h"
#include "Exceptions.h"

#include <mutex>
#include <vector>

namespace vcl {
namespace {

// Keeps a list that pairs component classes with functions creating their editors, and picks the
// closest pair for a given component. Registration only appends; the lookup walks the whole list
// and measures how far each registered class lies above the component's own. The base editor is
// the fallback, and its verb methods throw, so derived editors can hand it the indices they do not
// know.
struct registration {
  TClass component_class;
  TComponentEditorClass editor;
};

struct registry {
  std::mutex lock;
  std::vector<registration> entries;
};

registry& the_registry() {
  static registry r;
  return r;
}

// How many generations C lies below Ancestor; -1 when it does not descend from it.
int distance(TClass c, TClass ancestor) noexcept {
  // 0 for the class itself, 1 for its parent, and so on up the Parent chain.
  int n = 0;
  for (; c; c = c->Parent, ++n)
    if (c == ancestor)
      return n;
  return -1;
}

} // namespace

TComponentEditor::~TComponentEditor() = default;

int TComponentEditor::GetVerbCount() { return 0; }

std::string TComponentEditor::GetVerb(int Index) {
  throw EComponentError("No verb " + std::to_string(Index) + " on " + FComponent.Name());
}

void TComponentEditor::ExecuteVerb(int Index) {
  throw EComponentError("No verb " + std::to_string(Index) + " on " + FComponent.Name());
}

void TComponentEditor::GetInformation(const TGetInformationProc&) {}

void RegisterComponentEditor(TClass ComponentClass, TComponentEditorClass EditorClass) {
  if (!ComponentClass || !EditorClass)
    throw EComponentError("RegisterComponentEditor needs a component class and an editor class");
  auto& r = the_registry();
  std::lock_guard guard(r.lock);
  r.entries.push_back({ComponentClass, EditorClass});
}

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent& Component, IDesigner* Designer) {
  TComponentEditorClass best = nullptr;
  int best_distance = -1;
  {
    auto& r = the_registry();
    std::lock_guard guard(r.lock);
    for (const auto& e : r.entries) {
      const int d = distance(Component.ClassType(), e.component_class);
      // The <= lets a later entry replace an equally close one: distances 2, 0, 0 choose the third
      // entry.
      if (d >= 0 && (best_distance < 0 || d <= best_distance)) {
        best = e.editor;
        best_distance = d;
      }
    }
  }
  // Runs after the lock is released, so an editor's constructor may use the registry without
  // blocking on the mutex.
  if (best)
    return best(Component, Designer);
  return std::make_unique<TComponentEditor>(Component, Designer);
}

} // namespace vcl
