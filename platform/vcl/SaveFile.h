// Saving a file without risking the old one: the new content goes to a temporary file
// that replaces the old one whole, and a signal handler can remove what a save in flight
// left on disk.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <WaveExport.h>

namespace vcl {

class TStream;

// What a save may be told beyond its target.
struct WAVE_EXPORT TSaveOptions {
  // The files the new content is made from. An output that is one of them, by device
  // and inode (so hard links, symlinks and other spellings are caught), raises
  // ESameFile before anything is written. "-" stands for standard input.
  std::vector<std::string> Inputs = {};
  // Checked before each write and before the target is replaced; once set, the save
  // raises EAbort and leaves the old file as it was. A signal handler may set it.
  const std::atomic<bool>* Cancel = nullptr;
  // Permission bits of a new file, less the umask; a file replaced keeps its own.
  unsigned NewFileMode = 0666;
};

// Saves what Write puts into its stream as FileName, which is never left half written:
// - A symlink is followed; the file it points to is written and the link stays.
// - A regular file, or a new one: Write fills a temporary file in the target's
//   directory, which is synced, given the old file's permission bits (and its owner
//   and group where the process may set them; a new file gets NewFileMode less the umask),
//   renamed over the target, and then the directory is synced.
// - A character device, a FIFO or "-" (standard output) is never replaced: Write fills
//   memory, which is then written to it whole. Other kinds of file are refused.
// On any failure, an exception from Write included, the old file stays as it was and no
// temporary file is left. Failures raise EFCreateError or EWriteError naming the file
// and the system's reason, ESameFile or EAbort (see TSaveOptions).
WAVE_EXPORT void SaveFileSafely(const std::string& FileName, const std::function<void(TStream&)>& Write,
                                const TSaveOptions& Options = {});

// For a signal handler of the caller's (a library installs none): removes the temporary
// file of every save in flight, so that an interrupted program leaves none behind.
// Async-signal-safe; it touches no target. Saves still running afterwards fail.
WAVE_EXPORT void RemovePendingSaveFile() noexcept;

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TSaveOptions;
using vcl::SaveFileSafely;
using vcl::RemovePendingSaveFile;
#endif
