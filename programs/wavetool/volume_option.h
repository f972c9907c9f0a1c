// play --volume: a gain given as sox and paplay users give it.
#pragma once

#include <string_view>

namespace wavetool {

// "0.5" or "2" is a factor; "-6dB" or "+3 dB" (any case) decibels. Raises usage_error
// for anything else, a negative factor, or a gain too large to be a number.
double parse_volume(std::string_view text);

} // namespace wavetool
