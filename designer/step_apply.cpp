// Undo and redo: applying a step backwards or forwards.
#include "core_state.h"
#include "design_positions.h"

#include <vcl/Exceptions.h>

#include <algorithm>

namespace designer {

using detail::component_state;
using detail::part;
using detail::step;

bool designer_core::can_undo() const noexcept { return m->history.can_undo(); }
bool designer_core::can_redo() const noexcept { return m->history.can_redo(); }
// next() takes the back of a deque, which must not be empty, so the text is asked for only when
// there is a step.
std::string designer_core::undo_text() const { return can_undo() ? m->history.next(true).text : std::string(); }
std::string designer_core::redo_text() const { return can_redo() ? m->history.next(false).text : std::string(); }

// Replays the parts in recorded order, or last to first when going backwards, because parts find
// components by name and a later part may rely on a name an earlier one set.
void designer_core::apply(const step& s, bool backwards) {
  auto run = [&](const part& p) {
    switch (p.type) {
    case part::kind::rename:
      find_component(backwards ? p.new_name : p.old_name).SetName(backwards ? p.old_name : p.new_name);
      break;
    case part::kind::move:
      for (const auto& [name, before, after] : p.moved)
        find_component(name).SetDesignInfo(design_info(backwards ? before : after));
      break;
    case part::kind::replace: {
      // Comes before the lookups and restores below, which then work on the new form.
      if (p.form_before) {
        // The old form goes empty: its components move over, as they are.
        m_form = restore_form_properties(*m_form, backwards ? *p.form_before : *p.form_after);
        m_selection = {m_form.get()};
      }
      // A component present on both sides is deleted and rebuilt from its stored bytes. All
      // lookups finish before the first delete.
      std::vector<TComponent*> going;
      std::vector<const component_state*> coming;
      for (const auto& r : p.replaced) {
        const auto& from = backwards ? r.after : r.before;
        const auto& to = backwards ? r.before : r.after;
        if (from)
          going.push_back(&find_component(from->name));
        if (to)
          coming.push_back(&*to);
      }
      // Leaves no pointer in the selection to a component about to be deleted.
      m_selection = {m_form.get()};
      for (auto* c : going)
        delete c;
      // Lowest index first, so each one lands in its final place: with A and C left, B returns at
      // 1 and then D at 3. D first would find only two components before it.
      std::sort(coming.begin(), coming.end(), [](auto* a, auto* b) { return a->index < b->index; });
      for (const auto* c : coming)
        restore_snapshot(*m_form, c->index, *c->bytes);
      break;
    }
    }
  };
  if (backwards)
    for (auto it = s.parts.rbegin(); it != s.parts.rend(); ++it)
      run(*it);
  else
    for (const auto& p : s.parts)
      run(p);
  std::vector<TComponent*> chosen;
  // Selections are kept as names because the replay may have recreated the components. Names that
  // no longer resolve are skipped, and the form is selected when none is left.
  for (const auto& name : backwards ? s.selection_before : s.selection_after)
    if (auto* c = component_named(name))
      chosen.push_back(c);
  m_selection = chosen.empty() ? std::vector<TComponent*>{m_form.get()} : chosen;
}

void designer_core::undo() { step_over(true); }
void designer_core::redo() { step_over(false); }

void designer_core::step_over(bool backwards) {
  if (backwards ? !can_undo() : !can_redo())
    throw EComponentError(backwards ? "Nothing to undo" : "Nothing to redo");
  const bool modified_before = modified();
  ++m->changes;
  apply(m->history.next(backwards), backwards);
  // Follows apply, which still reads the step through a reference into the history; if apply
  // throws, the step stays on its side.
  m->history.turn(backwards);
  m->tell([](designer_observer& o) {
    o.form_changed();
    o.selection_changed();
  });
  if (modified() != modified_before)
    m->tell([&](designer_observer& o) { o.modified_changed(modified()); });
}

} // namespace designer
