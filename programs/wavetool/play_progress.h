// What play shows on a terminal while a sound plays, as sox's play does: the sound, its
// format, and the time played against its length, updated in place.
#pragma once

#include <Wave.h>

#include <chrono>
#include <optional>
#include <string>

namespace wavetool {

class play_progress {
public:
  // Shows nothing when quiet, or when stderr is not a terminal (a pipe, a log file).
  explicit play_progress(bool quiet);

  // The header of one sound, titled by where it comes from ("a.wav", "a.dfm: Wave1");
  // the clock starts.
  void start(const std::string& title, const TWave& wave, bool loop);
  // Rewrites the time line.
  void update();
  // The last time line, ended: the whole length when the sound played out, else the
  // time it was stopped at.
  void finish(bool played_out);

private:
  void write_time_line(bool played_out, bool last);

  bool m_shown = false;
  bool m_loop = false;
  std::optional<double> m_seconds;
  std::chrono::steady_clock::time_point m_start;
};

} // namespace wavetool
