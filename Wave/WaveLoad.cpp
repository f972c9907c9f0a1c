// Loading a wave image from a file, by call or through the WaveLoadFile property.
#include "Wave.h"
#include "WaveMessages.h"

#include <vcl/Dialogs.h>
#include <vcl/Memory.h>
#include <vcl/Streams.h>

#include <algorithm>
#include <limits>

namespace Wave {

void TWave::LoadFromFile(const std::string& FileName) {
  CleanUp();
  TFileStream stream(FileName, fmOpenRead);
  LoadImage(stream, "File \"" + FileName + "\"");
}

void TWave::LoadFromStream(TStream& Stream) {
  CleanUp();
  LoadImage(Stream, "Stream");
}

void TWave::LoadImage(TStream& Stream, const std::string& Source) {
  const auto size = std::max<std::int64_t>(Stream.Size() - Stream.Position(), 0);
  if (size > std::numeric_limits<std::int32_t>::max())
    throw EReadError(Source + " is too large for a wave image (" + std::to_string(size) +
                     " bytes; at most 2147483647)");
  // The count is set only once the block exists, so a failed allocation leaves no
  // count that a form writer would trust.
  FImage = static_cast<std::byte*>(GetMem(static_cast<std::size_t>(size)));
  FImageSize = static_cast<std::int32_t>(size);
  std::int32_t got = 0;
  try {
    got = Stream.Read(FImage, FImageSize);
  } catch (...) {
    CleanUp();
    throw;
  }
  // A source that shrank under us must not leave unread bytes in the image.
  if (got != FImageSize) {
    CleanUp();
    throw EReadError(Source + " ended after " + std::to_string(got) + " of " + std::to_string(size) + " bytes");
  }
  ProcessWaveFileData();
}

void TWave::SetWaveFile(const std::string& Value) {
  if (Value.empty())
    return;
  LoadFromFile(Value);
  if (ComponentState().Contains(csDesigning))
    ShowMessage(std::string(wave_messages::loaded_from_file) + Value);
}

} // namespace Wave
