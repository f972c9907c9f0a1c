// One subcommand's arguments split into options and operands, the way getopt_long users
// expect: options anywhere among the operands, "--" ends them, "-" is an operand.
#pragma once

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wavetool {

using args = std::span<const std::string_view>;

// A wrong command line; main says what is wrong, points to --help and exits 64.
class usage_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct option {
  std::string_view name; // "-o", "--text"
  bool takes_value = false;
};

struct command_line {
  bool help = false;
  std::vector<std::string> operands;
  std::vector<std::pair<std::string_view, std::string>> given; // option name, value

  bool has(std::string_view name) const noexcept;
  // The option's value, the last one when it was given more than once (as getopt's
  // users expect), or empty when it was not given.
  std::string value(std::string_view name) const;
  // Of options that are one under several names (-D, --device), the one given last,
  // or empty when none was.
  std::string_view last_of(std::initializer_list<std::string_view> names) const noexcept;
};

// Raises usage_error for an unknown option or a missing value. A long option takes its value as "--name=VALUE" too.
command_line parse_command_line(args a, std::span<const option> options);

} // namespace wavetool
