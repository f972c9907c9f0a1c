// Form files for the subcommands.
#include "form_file.h"

#include <Wave.h>
#include <vcl/Exceptions.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <unistd.h>

namespace wavetool {

// Tells form files from others by their first 64 bytes, loads them into a component tree, gathers
// the TWaves in it and writes files through a temporary one. read_form_file relies on sniff to
// decide whether text must be converted to binary first. waves_in then walks the tree it returns,
// whose components stay owned by that tree.
file_kind sniff(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  char head[64] = {};
  const auto got = static_cast<std::size_t>(f.Read(head, sizeof head));
  std::string_view s(head, got);
  if (s.starts_with(std::string_view(form_signature, sizeof form_signature)))
    return file_kind::binary_form;
  // When nothing but blanks was read, find_first_not_of gives npos; the min cuts that to the
  // view's size, since remove_prefix must not go past the end.
  s.remove_prefix(std::min(s.find_first_not_of(" \t\r\n"), s.size()));
  for (std::string_view keyword : {"object ", "inherited ", "inline "})
    if (s.starts_with(keyword))
      return file_kind::text_form;
  return file_kind::other;
}

std::unique_ptr<TComponent> read_form_file(const std::string& path) {
  TFileStream file(path, fmOpenRead);
  return with_file_name(path, [&] {
    // sniff opens a stream of its own, so file still stands at its beginning here.
    // file_kind::other takes this branch too and is left to the reader to turn down.
    if (sniff(path) != file_kind::text_form)
      return std::unique_ptr<TComponent>(file.ReadComponent(nullptr));
    TMemoryStream binary;
    ObjectTextToBinary(file, binary);
    // The conversion leaves the position behind the last byte written, so reading has to start
    // over from 0.
    binary.SetPosition(0);
    return std::unique_ptr<TComponent>(binary.ReadComponent(nullptr));
  });
}

namespace {
void collect_waves(TComponent& c, std::vector<TWave*>& out) {
  for (int i = 0; i < c.ComponentCount(); ++i) {
    auto* child = c.Components(i);
    if (auto* w = dynamic_cast<TWave*>(child))
      out.push_back(w);
    collect_waves(*child, out);
  }
}
} // namespace

std::vector<TWave*> waves_in(TComponent& root) {
  std::vector<TWave*> out;
  if (auto* w = dynamic_cast<TWave*>(&root))
    out.push_back(w);
  collect_waves(root, out);
  return out;
}

void write_file(const std::string& path, const TStreamProc& write) {
  // A temporary in the same directory keeps the rename within one file system.
  const auto temp = path + ".tmp-" + std::to_string(::getpid());
  try {
    {
      // The inner block closes the stream before the rename.
      TFileStream out(temp, fmCreate);
      write(out);
    }
    std::filesystem::rename(temp, path);
  } catch (const std::filesystem::filesystem_error& e) {
    std::remove(temp.c_str());
    throw EFCreateError("Cannot create file \"" + path + "\". " + e.code().message());
  } catch (...) {
    std::remove(temp.c_str());
    throw;
  }
}

} // namespace wavetool
