// Records one change: what the touched components were before it and what they are
// after it. commit() makes it an undo step (or part of the open group's step); without
// a commit, nothing is recorded.
#pragma once

#include "core_state.h"
#include "undo_step.h"

#include <string>
#include <vector>

namespace designer {

std::vector<std::string> names_of(const std::vector<TComponent*>& components);

class detail::change_record {
public:
  change_record(designer_core& core, std::string text, const std::vector<TComponent*>& touched);
  ~change_record();
  change_record(const change_record&) = delete;
  change_record& operator=(const change_record&) = delete;

  // A component the change made.
  void created(TComponent& c);
  // Each touched component still on the form is taken as it is now; those gone were deleted.
  void commit();

  // A part made by hand (a move, a rename), recorded as a change would be.
  static void push(designer_core& core, const std::string& text, part p,
                   const std::vector<std::string>& selection_before);

private:
  designer_core& m_core;
  designer_core::impl& m;
  std::string m_text;
  bool m_modified_before;
  std::vector<std::string> m_selection_before;
  snapshot m_form_before; // the form's own properties, when it is touched
  std::vector<TComponent*> m_touched;
  std::vector<component_state> m_before; // bytes empty: created by the change
};

} // namespace designer
