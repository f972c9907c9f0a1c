// Conversion between the binary form format and its text form ("object Form1: TForm" ... "end").
#pragma once

class TStream;

// Reads one binary form from Input and writes its text form to Output. Raises
// EReadError for a malformed form or a value type the text form cannot show.
void ObjectBinaryToText(TStream& Input, TStream& Output);
// Parses the text form from Input and writes the binary form to Output (which must be
// seekable). Raises EReadError with the line and column of what is wrong.
void ObjectTextToBinary(TStream& Input, TStream& Output);
