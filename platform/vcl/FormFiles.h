// Form files on disk: telling a form from other files, reading one in either form, and
// saving one through SaveFileSafely.
#pragma once

#include "Filer.h"
#include "SaveFile.h"

#include <memory>
#include <string>

#include <WaveExport.h>

namespace vcl {

class TComponent;
class TStream;

enum class TFormFileFormat { ffBinary, ffText, ffNone };

// The file to read: a TFileStream, or for "-" the whole of standard input, read once
// on first use and held for the rest of the process, so that every later "-" sees the
// same bytes. A FIFO (process substitution's /dev/fd/N included) is read the same way,
// once, waiting for its writer as cat does. Raises EFOpenError, or EReadError when the
// stream cannot be read.
WAVE_EXPORT std::unique_ptr<TStream> OpenInputFile(const std::string& FileName);

// True for the names OpenInputFile reads whole into memory: "-" and FIFOs.
WAVE_EXPORT bool IsStreamInput(const std::string& FileName) noexcept;

// By content: the "TPF0" signature, or text opening with object, inherited or inline
// (after a UTF-8 byte-order mark and blank lines).
WAVE_EXPORT TFormFileFormat GetFormFileFormat(const std::string& FileName);

// Reads the form in the file ("-": standard input), binary or text, into a new root of
// the stored class, which the caller owns. Form errors come out with the file's name in
// front. OnError, when given, is the reader's error hook (see TReader::OnError): a
// property it accepts is skipped and reading goes on.
WAVE_EXPORT std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName,
                                                     const TReaderErrorHandler& OnError = {});

// A binary form file becomes the text form, anything else is read as text and becomes
// binary; returns the format written. InName ("-": standard input) is always one of the
// save's inputs. Errors in the input name the input file.
WAVE_EXPORT TFormFileFormat ConvertFormFile(const std::string& InName, const std::string& OutName,
                                            const TSaveOptions& Options = {});

// Writes Root and what it owns as a binary or text form, through SaveFileSafely.
WAVE_EXPORT void WriteFormFile(const std::string& FileName, TComponent& Root, bool AsText,
                               const TSaveOptions& Options = {});

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TFormFileFormat;
using vcl::OpenInputFile;
using vcl::IsStreamInput;
using vcl::GetFormFileFormat;
using vcl::ReadFormFile;
using vcl::ConvertFormFile;
using vcl::WriteFormFile;
#endif
