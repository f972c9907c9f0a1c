// Saving files safely, and the registry of saves in flight that a signal handler reads.
#include "SaveFile.h"

#include "Exceptions.h"
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

bool is_standard_stream(const std::string& name) noexcept { return name == "-"; }

// ---- saves in flight, for RemovePendingSaveFile ----

// A signal handler may only read what is already in place, so each save claims a
// fixed slot; beyond that many concurrent saves, a save goes unregistered.
struct pending_save {
  std::atomic<bool> taken{false};
  std::atomic<bool> armed{false};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free);
constexpr std::size_t pending_slots = 16;
pending_save pending[pending_slots];

class pending_registration {
public:
  explicit pending_registration(const std::string& temp) noexcept {
    if (temp.size() >= PATH_MAX)
      return;
    for (auto& slot : pending) {
      bool expected = false;
      if (!slot.taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
        continue;
      std::memcpy(slot.path, temp.c_str(), temp.size() + 1);
      slot.armed.store(true, std::memory_order_release);
      m_slot = &slot;
      return;
    }
  }
  ~pending_registration() {
    if (!m_slot)
      return;
    m_slot->armed.store(false, std::memory_order_release);
    m_slot->taken.store(false, std::memory_order_release);
  }
  pending_registration(const pending_registration&) = delete;
  pending_registration& operator=(const pending_registration&) = delete;

private:
  pending_save* m_slot = nullptr;
};

// ---- the target ----

[[noreturn]] void cannot_create(const std::string& name, int err) {
  throw EFCreateError("Cannot create file \"" + name + "\". " + std::strerror(err));
}

[[noreturn]] void cannot_write(const std::string& name, int err) {
  throw EWriteError("Cannot write file \"" + name + "\". " + std::strerror(err));
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a name stands for once its symlinks are followed; a dangling link names the
// file to create. FileName is for messages.
std::string follow_links(std::string path, const std::string& FileName) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return path;
    char link[PATH_MAX];
    const auto n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0)
      cannot_create(FileName, errno);
    if (static_cast<std::size_t>(n) == sizeof link)
      cannot_create(FileName, ENAMETOOLONG);
    std::string target(link, static_cast<std::size_t>(n));
    path = target.starts_with('/') ? target : directory_of(path) + target;
  }
  cannot_create(FileName, ELOOP);
}

// The target's status, or nothing when it does not exist yet.
std::optional<struct stat> status_of(const std::string& path, const std::string& FileName) {
  struct stat st {};
  if (is_standard_stream(FileName) ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(path.c_str(), &st) == 0)
    return st;
  if (errno != ENOENT)
    cannot_create(FileName, errno);
  return std::nullopt;
}

void refuse_inputs(const std::optional<struct stat>& target, const std::string& FileName,
                   const std::vector<std::string>& Inputs) {
  // Only a regular file can be one an input is read from; a terminal may well be both.
  if (!target || !S_ISREG(target->st_mode))
    return;
  for (const auto& input : Inputs) {
    struct stat st {};
    const bool known = is_standard_stream(input) ? ::fstat(STDIN_FILENO, &st) == 0 : ::stat(input.c_str(), &st) == 0;
    if (known && st.st_dev == target->st_dev && st.st_ino == target->st_ino)
      throw ESameFile(FileName, input);
  }
}

void check_cancel(const std::atomic<bool>* Cancel, const std::string& FileName) {
  if (Cancel && Cancel->load(std::memory_order_acquire))
    throw EAbort("Saving \"" + FileName + "\" was cancelled");
}

// The save's streams: each write first looks whether the save was cancelled.
class temp_file_stream final : public TFileStream {
public:
  temp_file_stream(int Handle, const std::string& FileName, const std::atomic<bool>* Cancel)
      : TFileStream(Handle, FileName), m_cancel(Cancel) {}
  std::int32_t Write(const void* Buffer, std::int32_t Count) override {
    check_cancel(m_cancel, FileName());
    return TFileStream::Write(Buffer, Count);
  }

private:
  const std::atomic<bool>* m_cancel;
};

class buffer_stream final : public TMemoryStream {
public:
  buffer_stream(const std::string& FileName, const std::atomic<bool>* Cancel) : m_name(FileName), m_cancel(Cancel) {}
  std::int32_t Write(const void* Buffer, std::int32_t Count) override {
    check_cancel(m_cancel, m_name);
    return TMemoryStream::Write(Buffer, Count);
  }

private:
  const std::string& m_name;
  const std::atomic<bool>* m_cancel;
};

// A temporary file in the target's directory, so the rename never crosses file systems;
// created exclusively, so it is never somebody else's file. Over an old file it starts
// private, so the new content is never readable by more than the old was; a new file's
// mode is final from the start (umask and default ACL apply).
int create_beside(const std::string& target, const std::string& FileName, std::string& temp, mode_t mode) {
  const auto dir = directory_of(target);
  // Short enough that the suffix never pushes the name past the file system's limit.
  const auto base = target.substr(dir.size(), 200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0)
      return fd;
    if (errno != EEXIST)
      cannot_create(FileName, errno);
  }
  cannot_create(FileName, EEXIST);
}

// The old file's owner and group where the process may give them, and its permission
// bits, before any content goes in.
void take_attributes(int fd, const struct stat& old, const std::string& FileName) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not even the group: the check below keeps the old group's rights from the new one.
  }
  auto mode = old.st_mode & 07777;
  // The old group's rights are not for the group the file ended up with.
  struct stat now {};
  if (::fstat(fd, &now) != 0 || now.st_gid != old.st_gid)
    mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  // After the chown, which may clear the set-id bits.
  if (::fchmod(fd, mode) != 0)
    cannot_write(FileName, errno);
}

// Only after the rename, when the file is already replaced and its data synced: a failure
// here must not report the save as failed.
void sync_directory(const std::string& target) noexcept {
  const auto dir = directory_of(target);
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  (void)::fsync(fd);
  ::close(fd);
}

// Holds back the signals a caller's cleanup handler may catch, so that a temporary file
// is never on disk unregistered.
class cleanup_signals_held {
public:
  cleanup_signals_held() noexcept {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
      sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &m_old);
  }
  ~cleanup_signals_held() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
  cleanup_signals_held(const cleanup_signals_held&) = delete;
  cleanup_signals_held& operator=(const cleanup_signals_held&) = delete;

private:
  sigset_t m_old;
};

void replace_regular(const std::string& target, const std::optional<struct stat>& old, const std::string& FileName,
                     const std::function<void(TStream&)>& Write, const TSaveOptions& Options) {
  // Renaming needs only the directory's permission; a file its user may not write stays.
  if (old && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    cannot_create(FileName, errno);
  std::string temp;
  int fd;
  // Registered only once created: a name taken by someone else must never be removed.
  std::optional<pending_registration> registered;
  {
    cleanup_signals_held held;
    fd = create_beside(target, FileName, temp, old ? 0600 : static_cast<mode_t>(Options.NewFileMode & 07777));
    registered.emplace(temp);
  }
  try {
    {
      temp_file_stream out(fd, FileName, Options.Cancel);
      if (old)
        take_attributes(fd, *old, FileName);
      Write(out);
      check_cancel(Options.Cancel, FileName);
      if (::fsync(fd) != 0)
        cannot_write(FileName, errno);
    }
    check_cancel(Options.Cancel, FileName);
    if (std::rename(temp.c_str(), target.c_str()) != 0)
      cannot_write(FileName, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  sync_directory(target);
}

void write_all(int fd, std::span<const std::byte> data, const std::string& FileName, const std::atomic<bool>* Cancel) {
  constexpr std::size_t chunk = 1 << 20;
  while (!data.empty()) {
    check_cancel(Cancel, FileName);
    const auto n = ::write(fd, data.data(), std::min(chunk, data.size()));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      cannot_write(FileName, errno);
    }
    data = data.subspan(static_cast<std::size_t>(n));
  }
}

// Devices, FIFOs and standard output take the whole content in one go; the binary
// writer needs a stream it can seek in, which they are not.
void write_straight(const std::string& target, const std::string& FileName, const std::function<void(TStream&)>& Write,
                    const TSaveOptions& Options) {
  buffer_stream content(FileName, Options.Cancel);
  Write(content);
  check_cancel(Options.Cancel, FileName);
  if (is_standard_stream(FileName)) {
    write_all(STDOUT_FILENO, content.Bytes(), FileName, Options.Cancel);
    return;
  }
  // Blocking: a FIFO waits for its reader, as any writer to one does, unless a signal
  // cancels the save.
  int fd;
  while ((fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0) {
    if (errno != EINTR)
      cannot_create(FileName, errno);
    check_cancel(Options.Cancel, FileName);
  }
  try {
    write_all(fd, content.Bytes(), FileName, Options.Cancel);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0)
    cannot_write(FileName, errno);
}

} // namespace

void SaveFileSafely(const std::string& FileName, const std::function<void(TStream&)>& Write,
                    const TSaveOptions& Options) {
  if (FileName.empty())
    cannot_create(FileName, ENOENT);
  const auto target = is_standard_stream(FileName) ? FileName : follow_links(FileName, FileName);
  const auto old = status_of(target, FileName);
  refuse_inputs(old, FileName, Options.Inputs);
  check_cancel(Options.Cancel, FileName);
  if (is_standard_stream(FileName) || (old && (S_ISCHR(old->st_mode) || S_ISFIFO(old->st_mode))))
    write_straight(target, FileName, Write, Options);
  else if (!old || S_ISREG(old->st_mode))
    replace_regular(target, old, FileName, Write, Options);
  else if (S_ISDIR(old->st_mode))
    cannot_create(FileName, EISDIR);
  else
    throw EFCreateError("Cannot create file \"" + FileName +
                        "\". It is not a regular file, a character device or a FIFO");
}

void RemovePendingSaveFile() noexcept {
  for (auto& slot : pending)
    if (slot.armed.load(std::memory_order_acquire))
      ::unlink(slot.path);
}

} // namespace vcl
