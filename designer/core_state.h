// The designer core's own state, shared by the files that make up the façade.
#pragma once

#include "designer_core.h"
#include "undo_history.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace designer {

struct designer_core::impl {
  impl(std::string dir, std::size_t undo_memory_limit, std::size_t undo_step_limit)
      : state_dir(std::move(dir)), history(undo_memory_limit, undo_step_limit) {}

  std::string state_dir;
  std::vector<designer_observer*> observers;
  detail::undo_history history;
  // Changed outside any step (an editor told Modified on its own), or recovered.
  bool changed_outside = false;
  // An open group collects the parts of the changes made inside it.
  int group_depth = 0;
  std::optional<detail::step> group;
  bool group_modified_before = false;
  // Inside a change: an editor's Modified() is part of it.
  int changing = 0;
  // Every change of the form, undo and redo included: a save tells by it whether the
  // form it wrote is still the form.
  std::uint64_t changes = 0;
  std::string auditioned;
  // A recovered form's file holds older work, or another form: the first save over it
  // is a replacement to ask about.
  bool file_holds_other_work = false;

  template <class F> void tell(F f) {
    for (auto* o : std::vector(observers))
      f(*o);
  }
};

} // namespace designer
