// The designer core's façade: the form, its components and its selection. The rest of
// the core lives beside it, a concern a file: the document (document.cpp), edits
// (edits.cpp), change records (change_record.cpp), the undo history (undo_history.cpp),
// applying a step (step_apply.cpp) and audition (audition.cpp).
#include "core_state.h"
#include "inspector_rows.h"

#include <vcl/Exceptions.h>
#include <vcl/Palette.h>
#include <vcl/SysUtils.h>

#include <algorithm>

namespace designer {

// Keeps the form's component lookup, its selection and the list of observers. Lookups walk the
// form's current component list each time instead of a cache, and select filters its input through
// the same list before storing it. Modified, called by editors, marks the form as changed outside
// any step unless a change record is open.
designer_core::designer_core(std::string state_dir, std::size_t undo_memory_limit, std::size_t undo_step_limit)
    : m(std::make_unique<impl>(std::move(state_dir), undo_memory_limit, undo_step_limit)) {
  new_form();
}

// Runs before m_form is destroyed, because the player may still be reading an image the form owns.
designer_core::~designer_core() { silence(); }

void designer_core::add_observer(designer_observer& o) { m->observers.push_back(&o); }
void designer_core::remove_observer(designer_observer& o) { std::erase(m->observers, &o); }

std::vector<TComponent*> designer_core::components() const {
  std::vector<TComponent*> out;
  for (int i = 0; i < m_form->ComponentCount(); ++i)
    out.push_back(m_form->Components(i));
  return out;
}

TComponent* designer_core::component_named(std::string_view name) const noexcept {
  // The form is tried first, so its name wins over a component's.
  if (SameText(name, m_form->Name()))
    return m_form.get();
  for (int i = 0; i < m_form->ComponentCount(); ++i)
    if (SameText(name, m_form->Components(i)->Name()))
      return m_form->Components(i);
  return nullptr;
}

TComponent& designer_core::find_component(std::string_view name) const {
  if (auto* c = component_named(name))
    return *c;
  throw EComponentError("No component named " + std::string(name) + " on " + m_form->Name());
}

TClass designer_core::find_palette_class(std::string_view class_name) noexcept {
  // An exception while reading the palette gives null, just like an unknown class, since the
  // function is noexcept.
  try {
    for (const auto& page : GetPalettePages())
      for (auto c : page.Classes)
        if (SameText(c->ClassName, class_name))
          return c;
  } catch (...) {
  }
  return nullptr;
}

void designer_core::select(std::vector<TComponent*> chosen) {
  const auto all = components();
  std::vector<TComponent*> kept;
  // Pointers are compared but not dereferenced, so one that is no longer on the form is simply
  // dropped; {a, a, gone} becomes {a}.
  for (auto* c : chosen)
    if ((c == m_form.get() || std::find(all.begin(), all.end(), c) != all.end()) &&
        std::find(kept.begin(), kept.end(), c) == kept.end())
      kept.push_back(c);
  if (kept.empty())
    kept.push_back(m_form.get());
  // Order matters here: {a, b} after {b, a} is a new selection and is told.
  if (kept == m_selection)
    return;
  m_selection = std::move(kept);
  notify_selection();
}

void designer_core::notify_selection() {
  m->tell([](designer_observer& o) { o.selection_changed(); });
}

design_position designer_core::position_of(const TComponent& c) noexcept { return {c.DesignLeft(), c.DesignTop()}; }

std::vector<inspector_row> designer_core::rows() { return inspector_rows(m_selection, this); }

void designer_core::Modified() {
  // Counted even inside a change, so one edit can raise the count more than once.
  ++m->changes;
  // Once changed_outside is set, further calls tell observers nothing new.
  if (m->changing > 0 || m->changed_outside)
    return;
  m->changed_outside = true;
  m->tell([](designer_observer& o) { o.modified_changed(true); });
}

} // namespace designer
