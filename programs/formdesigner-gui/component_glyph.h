// The pictures of component classes, on the palette and on the design surface.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <string_view>

namespace formdesigner::window {

// Edge of the glyph drawn for a component on the surface.
inline constexpr int glyph_size = 32;

// A speaker for sound components (their class name holds "Wave"), else a box with the
// class name's first letters after the T.
QPixmap component_pixmap(std::string_view class_name, int size = glyph_size);
QIcon component_icon(std::string_view class_name);

} // namespace formdesigner::window
