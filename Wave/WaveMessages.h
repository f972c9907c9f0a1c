// Every text the component shows or raises, in one place.
#pragma once

#include <string_view>

namespace Wave {

namespace wave_messages {
inline constexpr std::string_view could_not_open = "Could not open Wave File";
inline constexpr std::string_view not_a_wave_file = "Not a valid Wave File";
inline constexpr std::string_view no_format_chunk = "Wave format chunk not found";
inline constexpr std::string_view format_read_failed = "Read of format chunk failed";
inline constexpr std::string_view format_too_short = "Wave format chunk too short";
inline constexpr std::string_view no_data_chunk = "Wave data chunk not found";
inline constexpr std::string_view loaded_from_file = "Wave Data loaded from File ";
inline constexpr std::string_view dialog_title = "Select Sound File";
inline constexpr std::string_view dialog_filter = "Wave Files (*.WAV)|*.WAV";
inline constexpr std::string_view dialog_default_ext = "WAV";
// Form reading (raised as EReadError, the reader adds where).
inline constexpr std::string_view wave_data_without_count = "WaveData is too short to hold its byte count";
inline constexpr std::string_view wave_data_short = "WaveData holds fewer image bytes than its count says";
// Setting Volume; the value follows.
inline constexpr std::string_view volume_out_of_range = "Volume must be from 0 to 100 (percent), not ";
} // namespace wave_messages

} // namespace Wave
