// File names as the designers take them. A designer's commands may come on standard
// input and its session go to standard output, so "-" names a file called "-", never
// a standard stream as it does for the platform's file functions.
#pragma once

#include <string>

namespace designer {

// The path that the platform's file functions take as the file name: "./-" for "-".
std::string file_path(const std::string& name);

// The text (a message, a path) with the path file_path made of "-" back as "-", where
// it stands as a whole name: the file as the user named it.
std::string shown_file_names(const std::string& text);

} // namespace designer
