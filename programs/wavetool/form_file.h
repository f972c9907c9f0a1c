// Form files for the subcommands: telling them apart from WAV files, reading and safe writing.
#pragma once

#include <vcl/Exceptions.h>
#include <vcl/Filer.h>

#include <memory>
#include <string>
#include <vector>

class TComponent;
class TWave;

namespace wavetool {

enum class file_kind { binary_form, text_form, other };
// By content: the TPF0 signature, or text that opens with object/inherited/inline.
file_kind sniff(const std::string& path);

// Runs f; a form error it raises comes out with the file's name in front.
template <class F> auto with_file_name(const std::string& path, F&& f) {
  try {
    return f();
  } catch (const EClassNotFound& e) {
    throw EClassNotFound(path + ": " + e.Message());
  } catch (const EReadError& e) {
    throw EReadError(path + ": " + e.Message());
  }
}

// Reads a binary or text form with the real reader; the root is created by its class.
std::unique_ptr<TComponent> read_form_file(const std::string& path);

// Every TWave in the tree under root, in stream order.
std::vector<TWave*> waves_in(TComponent& root);

// Writes through a temporary file beside path and renames it into place, so a failed
// write never leaves a damaged or half-written file under the name.
void write_file(const std::string& path, const TStreamProc& write);

} // namespace wavetool
