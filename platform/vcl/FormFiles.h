// Form files on disk: reading one in either form, and saving one without risking the old file.
#pragma once

#include <memory>
#include <string>

class TComponent;

// Reads the form in the file, binary ("TPF0") or text, into a new root of the stored
// class, which the caller owns. Form errors come out with the file's name in front.
std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName);

// Writes Root and what it owns as a binary or text form. The bytes go to a new file
// beside FileName that then replaces it, so a failed save leaves the old file intact.
// Raises EFCreateError or EWriteError naming the file.
void WriteFormFile(const std::string& FileName, TComponent& Root, bool AsText);
