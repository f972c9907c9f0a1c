// Form files on disk: telling a form from other files, reading one in either form,
// and saving files without risking the old one.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TComponent;
class TStream;

enum class TFormFileFormat { ffBinary, ffText, ffNone };

// By content: the "TPF0" signature, or text opening with object, inherited or inline.
TFormFileFormat GetFormFileFormat(const std::string& FileName);

// Reads the form in the file, binary or text, into a new root of the stored class,
// which the caller owns. A binary form streams straight from the file. Form errors
// come out with the file's name in front.
std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName);

// A binary form file becomes the text form, anything else is read as text and becomes
// binary; returns the format written. Errors in the input name the input file.
TFormFileFormat ConvertFormFile(const std::string& InName, const std::string& OutName);

// Writes Root and what it owns as a binary or text form, through SaveFileSafely.
void WriteFormFile(const std::string& FileName, TComponent& Root, bool AsText);

// Write gets a new file beside FileName, which then replaces FileName by a rename, so a
// failed or interrupted save leaves the old file intact and no half-written one behind.
void SaveFileSafely(const std::string& FileName, const std::function<void(TStream&)>& Write);
