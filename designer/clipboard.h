// Components on a clipboard: as text in the text form format, and that text (also as
// pasted out of an editor) back as the form bytes that designer_core::insert_components
// takes.
#pragma once

#include "designer_core.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TComponent;
} // namespace vcl

namespace designer {

// The private type a window puts beside text/plain, so that a paste can tell our own
// components from any text.
inline constexpr const char* clipboard_mime_type = "application/x-wave-designer-components";

// How far each paste steps the components on the surface, from where they were.
inline constexpr int paste_step = 8;

// Each component, and what it owns, as ObjectBinaryToText writes its binary form
// (sounds and their images included), one after another.
std::string components_as_text(const std::vector<vcl::TComponent*>& components);

// What clipboard text holds: one binary form per top-level object, in order, and where
// each says it sits (its Left and Top).
struct clipboard_components {
  std::vector<std::vector<std::byte>> forms;
  std::vector<design_position> positions;
};

// Parses one or more "object NAME: CLASS ... end" blocks (or inherited, inline), with
// any blanks, line ends (LF or CRLF) and a UTF-8 byte order mark around them. Raises
// EReadError saying what is wrong at which line and column for anything else, and for
// text that holds no object.
clipboard_components components_from_text(std::string_view text);

// The offset (0, paste_step, 2 * paste_step...) at which no pasted position lands on one
// that is taken: pasted back into the form they came from, components move off their
// originals, and off an earlier paste of them.
int paste_offset(const std::vector<design_position>& taken, const std::vector<design_position>& pasted);

} // namespace designer
