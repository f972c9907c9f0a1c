// Splitting a subcommand's arguments.
#include "command_line.h"

#include <algorithm>

namespace wavetool {

bool command_line::has(std::string_view name) const noexcept {
  return std::any_of(given.begin(), given.end(), [&](const auto& g) { return g.first == name; });
}

// Returns a copy, empty both for an option that is absent and for one given an empty value; has()
// tells the two apart.
std::string command_line::value(std::string_view name) const {
  for (auto g = given.rbegin(); g != given.rend(); ++g)
    if (g->first == name)
      return g->second;
  return {};
}

// Position on the command line decides, not the order of names, and the view returned is the
// caller's own, ready to pass to value().
std::string_view command_line::last_of(std::initializer_list<std::string_view> names) const noexcept {
  for (auto g = given.rbegin(); g != given.rend(); ++g)
    for (auto n : names)
      if (g->first == n)
        return n;
  return {};
}

command_line parse_command_line(args a, std::span<const option> options) {
  command_line out;
  bool options_ended = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto arg = a[i];
    // Tested before the other cases, so after "--" even "--help" is an operand; an empty argument
    // is one too.
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      out.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      continue;
    }
    // Only long options split at '=', so "-o=x" is looked up whole.
    const auto eq = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const auto name = arg.substr(0, eq);
    const auto known = std::find_if(options.begin(), options.end(), [&](const option& o) { return o.name == name; });
    if (known == options.end())
      throw usage_error("unknown option '" + std::string(name) + "'");
    std::string value;
    // "--name=" gives an empty value; the separate form takes the next argument whatever it looks
    // like, even "--".
    if (known->takes_value) {
      if (eq != std::string_view::npos)
        value = arg.substr(eq + 1);
      else if (i + 1 < a.size())
        value = a[++i];
      else
        throw usage_error("option '" + std::string(name) + "' needs a value");
    } else if (eq != std::string_view::npos) {
      throw usage_error("option '" + std::string(name) + "' takes no value");
    }
    // Stores the table's name, not the argument's text.
    out.given.emplace_back(known->name, std::move(value));
  }
  return out;
}

} // namespace wavetool
