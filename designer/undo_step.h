// What one undo step holds: enough to go either way exactly. A component that is added,
// deleted or edited is kept as the bytes of its binary form before and after (so undo
// gives back what a save would have written); an edit of the form itself keeps the
// form's own properties only; a move or a rename, which touch no bytes but a position or
// a name, keeps only those.
#pragma once

#include "designer_core.h"
#include "form_snapshot.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace designer::detail {

struct component_state {
  std::string name;
  int index = -1;
  snapshot bytes;
};

// A component that came, went or changed: absent before when it came, after when it went.
struct replacement {
  std::optional<component_state> before, after;
};

struct part {
  enum class kind { replace, move, rename };
  kind type = kind::replace;
  // replace: the form's own properties before and after (take_form_properties), when an
  // edit of the form changed them
  snapshot form_before, form_after;
  std::vector<replacement> replaced;
  // move: name, positions before and after
  std::vector<std::tuple<std::string, design_position, design_position>> moved;
  // rename: the name before and after
  std::string old_name, new_name;
};

struct step {
  std::string text;
  std::vector<part> parts;
  std::vector<std::string> selection_before, selection_after;
};

} // namespace designer::detail
