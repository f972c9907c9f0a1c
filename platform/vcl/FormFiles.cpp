// Reading and saving form files.
#include "FormFiles.h"

#include "Component.h"
#include "Exceptions.h"
#include "FormText.h"
#include "Filer.h"
#include "Streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool is_binary_form(TCustomMemoryStream& s) {
  auto bytes = s.Bytes();
  return bytes.size() >= sizeof form_signature &&
         std::memcmp(bytes.data(), form_signature, sizeof form_signature) == 0;
}

// A new file in the target's directory, so the rename that replaces the target never
// crosses file systems. O_EXCL keeps it from ever being someone else's file.
int create_temp_beside(const std::string& target, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, const std::byte* data, std::size_t size) {
  while (size > 0) {
    auto n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

std::unique_ptr<TComponent> ReadFormFile(const std::string& FileName) {
  TMemoryStream file;
  file.LoadFromFile(FileName);
  try {
    if (is_binary_form(file))
      return std::unique_ptr<TComponent>(file.ReadComponent(nullptr));
    TMemoryStream binary;
    ObjectTextToBinary(file, binary);
    binary.SetPosition(0);
    return std::unique_ptr<TComponent>(binary.ReadComponent(nullptr));
  } catch (const EClassNotFound& e) {
    throw EClassNotFound(FileName + ": " + e.Message());
  } catch (const EReadError& e) {
    throw EReadError(FileName + ": " + e.Message());
  }
}

void WriteFormFile(const std::string& FileName, TComponent& Root, bool AsText) {
  TMemoryStream binary;
  binary.WriteComponent(&Root);
  TMemoryStream text;
  if (AsText) {
    binary.SetPosition(0);
    ObjectBinaryToText(binary, text);
  }
  const auto bytes = AsText ? text.Bytes() : binary.Bytes();

  std::string temp;
  int fd = create_temp_beside(FileName, temp);
  if (fd < 0)
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
  auto fail = [&](int err) {
    if (fd >= 0)
      ::close(fd);
    ::unlink(temp.c_str());
    throw EWriteError("Cannot write file \"" + FileName + "\". " + std::strerror(err));
  };
  if (!write_all(fd, bytes.data(), bytes.size()))
    fail(errno);
  if (::fsync(fd) != 0)
    fail(errno);
  if (::close(std::exchange(fd, -1)) != 0)
    fail(errno);
  if (std::rename(temp.c_str(), FileName.c_str()) != 0)
    fail(errno);
}
