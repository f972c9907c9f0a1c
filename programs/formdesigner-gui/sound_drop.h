// What a drop from a file manager holds: the WAV files the form can take, and for
// everything else the reason it was refused.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace formdesigner::window {

struct dropped_files {
  std::vector<std::string> sounds;  // local WAV files, in the order dropped
  std::vector<std::string> refused; // "WHAT: why", one per item refused
};

// A WAV file is a local regular file named *.wav (case ignored); whether it really is
// one is for the load to say, with the parser's message.
dropped_files sort_dropped(const QMimeData& mime);

} // namespace formdesigner::window
