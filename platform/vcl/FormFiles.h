// Form files on disk: telling a form from other files, reading one in either form,
// and saving files without risking the old one.
#pragma once

#include "Filer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <WaveExport.h>

namespace vcl {

class TComponent;
class TStream;

enum class TFormFileFormat { ffBinary, ffText, ffNone };

// The file to read: a TFileStream, or for "-" the whole of standard input, read once
// on first use and held for the rest of the process, so that every later "-" sees the
// same bytes. Raises EFOpenError, or EReadError when standard input cannot be read.
WAVE_EXPORT std::unique_ptr<TStream> OpenInputFile(const std::string& FileName);

// By content: the "TPF0" signature, or text opening with object, inherited or inline.
WAVE_EXPORT TFormFileFormat GetFormFileFormat(const std::string& FileName);

// Reads the form in the file ("-": standard input), binary or text, into a new root of
// the stored class, which the caller owns. Form errors come out with the file's name in
// front. OnError, when given, is the reader's error hook (see TReader::OnError): a
// property it accepts is skipped and reading goes on.
WAVE_EXPORT std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName,
                                                     const TReaderErrorHandler& OnError = {});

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

// A binary form file becomes the text form, anything else is read as text and becomes
// binary; returns the format written. InName ("-": standard input) is always one of the
// save's inputs. Errors in the input name the input file.
WAVE_EXPORT TFormFileFormat ConvertFormFile(const std::string& InName, const std::string& OutName,
                                            const TSaveOptions& Options = {});

// Writes Root and what it owns as a binary or text form, through SaveFileSafely.
WAVE_EXPORT void WriteFormFile(const std::string& FileName, TComponent& Root, bool AsText,
                               const TSaveOptions& Options = {});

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
using vcl::TFormFileFormat;
using vcl::OpenInputFile;
using vcl::GetFormFileFormat;
using vcl::ReadFormFile;
using vcl::TSaveOptions;
using vcl::ConvertFormFile;
using vcl::WriteFormFile;
using vcl::SaveFileSafely;
using vcl::RemovePendingSaveFile;
#endif
