// Conversion between the binary form format and its text form ("object Form1: TForm" ... "end").
#pragma once

#include <WaveExport.h>

namespace vcl {

class TStream;

// Windows editors put this in front of a text form; readers skip it, writers never put it.
inline constexpr char utf8_byte_order_mark[3] = {'\xEF', '\xBB', '\xBF'};

// Reads one binary form from Input and writes its text form to Output. Raises
// EReadError for a malformed form or a value type the text form cannot show.
WAVE_EXPORT void ObjectBinaryToText(TStream& Input, TStream& Output);
// Parses the text form from Input, after a UTF-8 byte-order mark if there is one, and
// writes the binary form to Output (which must be seekable). Raises EReadError with the
// line and column of what is wrong.
WAVE_EXPORT void ObjectTextToBinary(TStream& Input, TStream& Output);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::ObjectBinaryToText;
using vcl::ObjectTextToBinary;
using vcl::utf8_byte_order_mark;
#endif
