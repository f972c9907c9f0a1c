// Reading a volume from the command line.
#include "volume_option.h"

#include "command_line.h"

#include <charconv>
#include <cmath>
#include <string>

namespace wavetool {
namespace {

// Turns the text of a volume option into a linear gain. This helper cuts a dB suffix and the
// spaces before it off the caller's view, which stays untouched when it returns false, so
// parse_volume can demand that all the rest is one number.
bool ends_with_decibels(std::string_view& text) {
  if (text.size() < 2)
    return false;
  const auto unit = text.substr(text.size() - 2);
  if ((unit[0] != 'd' && unit[0] != 'D') || (unit[1] != 'b' && unit[1] != 'B'))
    return false;
  text.remove_suffix(2);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return true;
}

} // namespace

double parse_volume(std::string_view text) {
  const auto refuse = [&] {
    return usage_error("option '--volume' takes a factor (0.5, 2) or decibels (-6dB), not '" + std::string(text) + "'");
  };
  std::string_view number = text;
  const bool decibels = ends_with_decibels(number);
  // from_chars takes a minus but no leading plus.
  if (!number.empty() && number.front() == '+')
    number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc{} || end != number.data() + number.size())
    throw refuse();
  // -6dB gives 10^(-0.3), about 0.501, so a negative number is fine in decibels but not as a
  // factor.
  const double gain = decibels ? std::pow(10.0, value / 20) : value;
  // from_chars also reads "inf" and "nan", and pow can overflow; both end here.
  if (!std::isfinite(gain) || gain < 0)
    throw refuse();
  return gain;
}

} // namespace wavetool
