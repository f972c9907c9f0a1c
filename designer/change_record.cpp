// Change records and the groups that make several changes one undo step.
#include "change_record.h"

#include <algorithm>

namespace designer {

// Turns edits into undo steps. A change_record snapshots the touched components when built, the
// edit runs, and commit compares the components with those snapshots and hands any difference to
// push. push adds the part to the open group or records a step of its own, then tells the
// observers. A change_group gathers such parts and records them as one step when the outermost
// group closes. Selections are kept as names, since undo may make components anew.
std::vector<std::string> names_of(const std::vector<TComponent*>& components) {
  std::vector<std::string> out;
  for (auto* c : components)
    out.push_back(c->Name());
  return out;
}

using detail::change_record;
using detail::component_state;
using detail::part;
using detail::replacement;
using detail::step;

change_record::change_record(designer_core& core, std::string text, const std::vector<TComponent*>& touched)
    : m_core(core), m(*core.m), m_text(std::move(text)), m_modified_before(core.modified()),
      m_selection_before(names_of(core.selection())) {
  // While this is above zero, Modified() counts the change but does not set changed_outside.
  ++m.changing;
  for (auto* c : touched) {
    if (c == &core.form()) {
      m_form_before = take_form_properties(core.form());
      continue;
    }
    m_touched.push_back(c);
    m_before.push_back(component_state{c->Name(), index_in_owner(*c), take_snapshot(*c)});
  }
}

change_record::~change_record() { --m.changing; }

void change_record::created(TComponent& c) {
  m_touched.push_back(&c);
  // The empty state keeps m_before parallel to m_touched; its missing bytes tell commit() that
  // nothing existed before.
  m_before.emplace_back();
}

void change_record::commit() {
  part p;
  bool changed = false;
  if (m_form_before) {
    auto after = take_form_properties(m_core.form());
    if (*after != *m_form_before) {
      p.form_before = m_form_before;
      p.form_after = std::move(after);
      changed = true;
    }
  }
  const auto now = m_core.components();
  for (std::size_t i = 0; i < m_touched.size(); ++i) {
    replacement r;
    if (m_before[i].bytes)
      r.before = m_before[i];
    // The change may have deleted the component, so its address is looked up among the current
    // ones before it is dereferenced.
    if (std::find(now.begin(), now.end(), m_touched[i]) != now.end()) {
      auto bytes = take_snapshot(*m_touched[i]);
      // Sharing the bytes when they are equal lets the pointer comparison below stand for a
      // comparison of content.
      if (r.before && *r.before->bytes == *bytes)
        bytes = r.before->bytes; // one copy serves both sides
      r.after = component_state{m_touched[i]->Name(), index_in_owner(*m_touched[i]), bytes};
    }
    // Created and gone again within the same change: nothing to undo.
    if (!r.before && !r.after)
      continue;
    // A move in the owner's order counts even with equal bytes, say from index 2 to 0.
    if (!r.before || !r.after || r.before->bytes != r.after->bytes || r.before->index != r.after->index)
      changed = true;
    p.replaced.push_back(std::move(r));
  }
  if (changed)
    push(m_core, m_text, std::move(p), m_selection_before);
  else if (m_core.modified() != m_modified_before)
    m.tell([&](designer_observer& o) { o.modified_changed(m_core.modified()); });
}

void change_record::push(designer_core& core, const std::string& text, part p,
                         const std::vector<std::string>& selection_before) {
  auto& state = *core.m;
  const bool modified_before = core.modified();
  ++state.changes;
  if (state.group) {
    state.group->parts.push_back(std::move(p));
    state.group->selection_after = names_of(core.selection());
  } else {
    step s{text, {}, selection_before, names_of(core.selection())};
    s.parts.push_back(std::move(p));
    state.history.record(std::move(s));
  }
  state.tell([](designer_observer& o) { o.form_changed(); });
  if (core.modified() != modified_before)
    state.tell([&](designer_observer& o) { o.modified_changed(core.modified()); });
}

designer_core::change_group::change_group(designer_core& core, std::string text) : m_core(core) {
  auto& state = *core.m;
  // Only the outermost group names the step; a nested one just raises the depth from 1 to 2, and
  // its text is dropped.
  if (state.group_depth++ == 0) {
    state.group = step{std::move(text), {}, names_of(core.selection()), names_of(core.selection())};
    state.group_modified_before = core.modified();
  }
}

designer_core::change_group::~change_group() {
  auto& state = *m_core.m;
  if (--state.group_depth > 0 || !state.group)
    return;
  auto s = std::move(*state.group);
  // Closed before observers are told, so a change one of them makes becomes its own step.
  state.group.reset();
  if (s.parts.empty())
    return;
  s.selection_after = names_of(m_core.selection());
  state.history.record(std::move(s));
  if (m_core.modified() != state.group_modified_before)
    state.tell([&](designer_observer& o) { o.modified_changed(m_core.modified()); });
}

} // namespace designer
