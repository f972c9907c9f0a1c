// Reading and saving form files.
#include "FormFiles.h"

#include "Component.h"
#include "Exceptions.h"
#include "Filer.h"
#include "FormText.h"
#include "Streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include <unistd.h>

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

// A temporary file in the target's directory, so the rename never crosses file systems;
// created exclusively, so it is never somebody else's file.
std::optional<TFileStream> create_beside(const std::string& target, std::string& temp) {
  for (int attempt = 0;; ++attempt) {
    temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    try {
      return std::optional<TFileStream>(std::in_place, temp, fmCreate | fmExclusive);
    } catch (const EFCreateError&) {
      std::error_code ec;
      if (attempt == 99 || !std::filesystem::exists(temp, ec))
        throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
    }
  }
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

} // namespace

TFormFileFormat GetFormFileFormat(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  return format_of(f);
}

std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  return naming_file(FileName, [&] {
    if (format_of(file) != TFormFileFormat::ffText)
      return std::unique_ptr<TComponent>(file.ReadComponent(nullptr));
    TMemoryStream binary;
    ObjectTextToBinary(file, binary);
    binary.SetPosition(0);
    return std::unique_ptr<TComponent>(binary.ReadComponent(nullptr));
  });
}

TFormFileFormat ConvertFormFile(const std::string& InName, const std::string& OutName) {
  TFileStream in(InName, fmOpenRead);
  const bool to_text = format_of(in) == TFormFileFormat::ffBinary;
  SaveFileSafely(OutName, [&](TStream& out) {
    naming_file(InName, [&] {
      if (to_text)
        ObjectBinaryToText(in, out);
      else
        ObjectTextToBinary(in, out);
    });
  });
  return to_text ? TFormFileFormat::ffText : TFormFileFormat::ffBinary;
}

void WriteFormFile(const std::string& FileName, TComponent& Root, bool AsText) {
  SaveFileSafely(FileName, [&](TStream& out) {
    if (!AsText) {
      out.WriteComponent(&Root);
      return;
    }
    TMemoryStream binary;
    binary.WriteComponent(&Root);
    binary.SetPosition(0);
    ObjectBinaryToText(binary, out);
  });
}

void SaveFileSafely(const std::string& FileName, const std::function<void(TStream&)>& Write) {
  std::string temp;
  auto out = create_beside(FileName, temp);
  try {
    Write(*out);
    out.reset();
    if (std::rename(temp.c_str(), FileName.c_str()) != 0)
      throw EWriteError("Cannot write file \"" + FileName + "\". " + std::strerror(errno));
  } catch (...) {
    out.reset();
    ::unlink(temp.c_str());
    throw;
  }
}
