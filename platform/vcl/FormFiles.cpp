// Reading, converting and writing form files.
#include "FormFiles.h"

#include "Component.h"
#include "Exceptions.h"
#include "FormText.h"
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace vcl {

namespace {

TFormFileFormat format_of(std::string_view head) {
  if (head.starts_with(std::string_view(form_signature, sizeof form_signature)))
    return TFormFileFormat::ffBinary;
  head.remove_prefix(std::min(head.find_first_not_of(" \t\r\n"), head.size()));
  for (std::string_view keyword : {"object ", "inherited ", "inline "})
    if (head.starts_with(keyword))
      return TFormFileFormat::ffText;
  return TFormFileFormat::ffNone;
}

TFormFileFormat format_of(TStream& s) {
  char head[64] = {};
  const auto start = s.Position();
  const auto got = static_cast<std::size_t>(s.Read(head, sizeof head));
  s.SetPosition(start);
  return format_of(std::string_view(head, got));
}

// Runs f; a form error it raises comes out with the file's name in front.
template <class F> auto naming_file(const std::string& name, F&& f) {
  try {
    return f();
  } catch (const EClassNotFound& e) {
    throw EClassNotFound(name + ": " + e.Message());
  } catch (const EReadError& e) {
    throw EReadError(name + ": " + e.Message());
  }
}

bool is_standard_stream(const std::string& name) noexcept { return name == "-"; }

const std::vector<std::byte>& standard_input() {
  static std::vector<std::byte> bytes;
  static std::once_flag once;
  // A failed read leaves the flag unset, so a later call tries again.
  std::call_once(once, [] {
    std::vector<std::byte> got;
    std::byte block[64 * 1024];
    for (;;) {
      const auto n = ::read(STDIN_FILENO, block, sizeof block);
      if (n == 0)
        break;
      if (n < 0) {
        if (errno == EINTR)
          continue;
        throw EReadError(std::string("Read error on standard input. ") + std::strerror(errno));
      }
      got.insert(got.end(), block, block + n);
    }
    bytes = std::move(got);
  });
  return bytes;
}

} // namespace

std::unique_ptr<TStream> OpenInputFile(const std::string& FileName) {
  if (is_standard_stream(FileName))
    return std::make_unique<TCustomMemoryStream>(standard_input());
  return std::make_unique<TFileStream>(FileName, fmOpenRead);
}

TFormFileFormat GetFormFileFormat(const std::string& FileName) { return format_of(*OpenInputFile(FileName)); }

std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName, const TReaderErrorHandler& OnError) {
  auto file = OpenInputFile(FileName);
  return naming_file(FileName, [&] {
    if (format_of(*file) != TFormFileFormat::ffText)
      return std::unique_ptr<TComponent>(file->ReadComponent(nullptr, OnError));
    TMemoryStream binary;
    ObjectTextToBinary(*file, binary);
    binary.SetPosition(0);
    return std::unique_ptr<TComponent>(binary.ReadComponent(nullptr, OnError));
  });
}

TFormFileFormat ConvertFormFile(const std::string& InName, const std::string& OutName, const TSaveOptions& Options) {
  auto in = OpenInputFile(InName);
  const bool to_text = format_of(*in) == TFormFileFormat::ffBinary;
  auto options = Options;
  options.Inputs.push_back(InName);
  SaveFileSafely(
      OutName,
      [&](TStream& out) {
        naming_file(InName, [&] {
          if (to_text)
            ObjectBinaryToText(*in, out);
          else
            ObjectTextToBinary(*in, out);
        });
      },
      options);
  return to_text ? TFormFileFormat::ffText : TFormFileFormat::ffBinary;
}

void WriteFormFile(const std::string& FileName, TComponent& Root, bool AsText, const TSaveOptions& Options) {
  SaveFileSafely(
      FileName,
      [&](TStream& out) {
        if (!AsText) {
          out.WriteComponent(&Root);
          return;
        }
        TMemoryStream binary;
        binary.WriteComponent(&Root);
        binary.SetPosition(0);
        ObjectBinaryToText(binary, out);
      },
      Options);
}

} // namespace vcl
