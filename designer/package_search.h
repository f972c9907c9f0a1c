// Where the designer finds its design packages when none is named on the command line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace designer {

// The package directory of the installation whose executable is exe: it lies where the
// installed package directory lies relative to the installed bin directory, so an
// installation that was moved as a whole still finds its packages.
std::filesystem::path package_dir_for(const std::filesystem::path& exe);

// The design packages in dir (regular files named *.so), in name order; none when dir
// does not exist.
std::vector<std::string> packages_in(const std::filesystem::path& dir);

// The package directory of the installation the running designer belongs to; empty
// when the executable cannot be found. Never the current directory: what loads does
// not depend on where the designer is started.
std::filesystem::path installed_package_dir();

} // namespace designer
