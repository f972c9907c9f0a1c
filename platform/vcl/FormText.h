// Conversion between the binary form format and its text form ("object Form1: TForm" ... "end").
#pragma once

#include <WaveExport.h>

namespace vcl {

class TStream;

// Reads one binary form from Input and writes its text form to Output. Raises
// EReadError for a malformed form or a value type the text form cannot show.
WAVE_EXPORT void ObjectBinaryToText(TStream& Input, TStream& Output);
// Parses the text form from Input and writes the binary form to Output (which must be
// seekable). Raises EReadError with the line and column of what is wrong.
WAVE_EXPORT void ObjectTextToBinary(TStream& Input, TStream& Output);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::ObjectBinaryToText;
using vcl::ObjectTextToBinary;
#endif
