// One row of the object inspector, as the property editors present it.
#pragma once

#include <string>
#include <vector>

namespace designer {

struct inspector_row {
  enum class kind {
    text,        // typed text: set_property
    boolean,     // a checkbox: set_property "True" or "False"
    choice,      // one of choices: set_property with one of them
    information, // a read-only fact about the component (Encoding, Duration), never stored
  };

  std::string name;
  // As the editor shows it; empty when the selected components differ (all_equal false).
  std::string value;
  bool all_equal = true;
  kind type = kind::text;
  // Read-only: the format properties that show the sound's format, information rows,
  // and what the editor marks read-only. set_property refuses them.
  bool read_only = false;
  // An ellipsis: edit_property runs the editor's dialog.
  bool has_dialog = false;
  // For kind::choice and kind::boolean: the values in the editor's order.
  std::vector<std::string> choices;
  // The most characters the editor takes; 0 for no limit.
  int edit_limit = 0;
};

} // namespace designer
