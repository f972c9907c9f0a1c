// Reading, converting and writing form files.
#include "FormFiles.h"

#include "Component.h"
#include "Exceptions.h"
#include "FormText.h"
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

// Reads, recognizes, converts and writes form files in binary and text form. OpenInputFile chooses
// the source: standard input and FIFOs are read whole and kept for the process, while other names
// open as file streams. The format is judged from the first bytes, and the stream is then put back
// so that the same stream can be read in full. Binary is the common form: text is converted to it
// before a component is read, and written text is made from it. Output goes through
// SaveFileSafely.
TFormFileFormat format_of(std::string_view head) {
  if (head.starts_with(std::string_view(form_signature, sizeof form_signature)))
    return TFormFileFormat::ffBinary;
  if (head.starts_with(std::string_view(utf8_byte_order_mark, sizeof utf8_byte_order_mark)))
    head.remove_prefix(sizeof utf8_byte_order_mark);
  // For a head that is all blanks the search gives npos, which std::min cuts to the length, so the
  // head becomes empty and ends as ffNone.
  head.remove_prefix(std::min(head.find_first_not_of(" \t\r\n"), head.size()));
  // The trailing space belongs to the keyword, so "object Form1" is text while "objects" is not.
  // Case matters.
  for (std::string_view keyword : {"object ", "inherited ", "inline "})
    if (head.starts_with(keyword))
      return TFormFileFormat::ffText;
  return TFormFileFormat::ffNone;
}

TFormFileFormat format_of(TStream& s) {
  char head[64] = {};
  const auto start = s.Position();
  const auto got = static_cast<std::size_t>(s.Read(head, sizeof head));
  // Puts the position back, since ReadFormFile and ConvertFormFile go on to read the form from
  // this same stream.
  s.SetPosition(start);
  return format_of(std::string_view(head, got));
}

// Runs f; a form error it raises comes out with the file's name in front.
template <class F> auto naming_file(const std::string& name, F&& f) {
  try {
    return f();
  } catch (const EClassNotFound& e) {
    // Thrown anew with the same type, so callers can still tell a missing class from a read error.
    // Other exceptions pass unchanged.
    throw EClassNotFound(name + ": " + e.Message());
  } catch (const EReadError& e) {
    throw EReadError(name + ": " + e.Message());
  }
}

bool is_standard_stream(const std::string& name) noexcept { return name == "-"; }

// A name that stat cannot examine counts as no FIFO, which leaves it to TFileStream in
// OpenInputFile.
bool is_fifo(const std::string& name) noexcept {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Everything fd holds, up to its end; `what` names it in the error.
std::vector<std::byte> read_to_end(int fd, const std::string& what) {
  std::vector<std::byte> got;
  std::byte block[64 * 1024];
  for (;;) {
    const auto n = ::read(fd, block, sizeof block);
    if (n == 0)
      return got;
    if (n < 0) {
      // A signal interrupted the read before it delivered anything, so it is tried again.
      if (errno == EINTR)
        continue;
      throw EReadError("Read error on " + what + ". " + std::strerror(errno));
    }
    got.insert(got.end(), block, block + n);
  }
}

const std::vector<std::byte>& standard_input() {
  static std::vector<std::byte> bytes;
  static std::once_flag once;
  // A failed read leaves the flag unset, so a later call tries again.
  std::call_once(once, [] { bytes = read_to_end(STDIN_FILENO, "standard input"); });
  return bytes;
}

// A FIFO can be read only once, so its bytes are kept, by device and inode, for every
// later open of it (a format check, then the read). Never destroyed: the bytes are
// handed out as views.
const std::vector<std::byte>& fifo_input(const std::string& name) {
  static auto* held = new std::map<std::pair<dev_t, ino_t>, std::vector<std::byte>>;
  static std::mutex lock;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0)
    throw EFOpenError("Cannot open file \"" + name + "\". " + std::strerror(errno));
  // Held through the open and the read, so a second caller for the same FIFO waits and then finds
  // the bytes instead of draining the pipe itself.
  const std::lock_guard g(lock);
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  if (auto found = held->find(key); found != held->end())
    return found->second;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw EFOpenError("Cannot open file \"" + name + "\". " + std::strerror(errno));
  std::vector<std::byte> bytes;
  try {
    bytes = read_to_end(fd, "file \"" + name + "\"");
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  // Entries are never erased and a std::map does not move them, so the reference stays good after
  // the lock is released.
  return held->emplace(key, std::move(bytes)).first->second;
}

} // namespace

std::unique_ptr<TStream> OpenInputFile(const std::string& FileName) {
  if (is_standard_stream(FileName))
    return std::make_unique<TCustomMemoryStream>(standard_input());
  if (is_fifo(FileName))
    return std::make_unique<TCustomMemoryStream>(fifo_input(FileName));
  return std::make_unique<TFileStream>(FileName, fmOpenRead);
}

bool IsStreamInput(const std::string& FileName) noexcept { return is_standard_stream(FileName) || is_fifo(FileName); }

TFormFileFormat GetFormFileFormat(const std::string& FileName) { return format_of(*OpenInputFile(FileName)); }

std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName, const TReaderErrorHandler& OnError) {
  // Opened outside naming_file, because the errors of opening already carry the file's name.
  auto file = OpenInputFile(FileName);
  return naming_file(FileName, [&] {
    // Anything not recognized as text is read as binary, whereas ConvertFormFile treats anything
    // not binary as text.
    if (format_of(*file) != TFormFileFormat::ffText)
      return std::unique_ptr<TComponent>(file->ReadComponent(nullptr, OnError));
    TMemoryStream binary;
    ObjectTextToBinary(*file, binary);
    // The conversion leaves the position behind the last byte written, so reading needs the
    // rewind.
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
        // Wrapped inside the callback, so the input's name goes on errors from the conversion and
        // not on those SaveFileSafely raises outside it.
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
        // The text form is made from a binary one held in memory, rewound before it is converted.
        TMemoryStream binary;
        binary.WriteComponent(&Root);
        binary.SetPosition(0);
        ObjectBinaryToText(binary, out);
      },
      Options);
}

} // namespace vcl
