// Saving a file: what the target is decides how it is written, and a failure leaves
// everything as it was.
#include <vcl/Exceptions.h>
#include <vcl/SaveFile.h>
#include <vcl/Streams.h>

#include "run_program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A temporary directory that lives as long as the object. It cannot be copied, since two owners
// would both delete the same tree. Paths are built by joining strings, without any normalising.
class scratch {
public:
  scratch() {
    // mkdtemp replaces the six X's in the buffer it is given, so this must be a writable string
    // and not a literal.
    std::string tmpl = (fs::temp_directory_path() / "wave-save-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
      throw std::runtime_error("mkdtemp failed");
    m_dir = tmpl;
    // Open to all, so that a case run as an unprivileged user can reach it.
    ::chmod(m_dir.c_str(), 0755);
  }
  ~scratch() {
    std::error_code ec;
    // Gives back full access to the directory before the removal. Both calls report through ec,
    // because an exception leaving a destructor would end the program.
    fs::permissions(m_dir, fs::perms::all, ec);
    fs::remove_all(m_dir, ec);
  }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  // As / binds tighter than +, a path can be built in the middle of a string concatenation without
  // brackets, which the message tests below do.
  std::string operator/(const std::string& name) const { return m_dir + "/" + name; }
  const std::string& dir() const noexcept { return m_dir; }

  std::string put(const std::string& name, const std::string& content, mode_t mode = 0644) const {
    const auto path = *this / name;
    // The unnamed stream is destroyed at the end of this statement, so the content is on file
    // before the mode changes. Setting the mode afterwards gives exactly the bits asked for,
    // whatever the umask took away at creation.
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
    return path;
  }

  // A file in a directory whose mode is set last, as it may keep even us from writing.
  std::string put_in(const std::string& dir, mode_t dir_mode, const std::string& name, const std::string& content,
                     mode_t mode) const {
    fs::create_directory(*this / dir);
    // The file goes in while the directory still has its default mode. With dir_mode set first, an
    // ordinary user could not create the file in a 0555 directory.
    const auto path = put(dir + "/" + name, content, mode);
    ::chmod((*this / dir).c_str(), dir_mode);
    return path;
  }

private:
  std::string m_dir;
};

// A file that cannot be opened reads as "". On a FIFO the open waits for a writer and the reading
// ends when the last writer closes, which lets the FIFO case use this as its reader.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks at the link itself and does not follow it, so a test can tell whether a symlink is still
// one after the save.
struct stat lstat_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    throw std::runtime_error("lstat " + path + ": " + std::strerror(errno));
  return st;
}

// Everything under a directory: kind, mode, owner, and content or link target.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const auto p = e.path().string();
    const auto st = lstat_of(p);
    // The inode number is part of the record, so a file replaced by another with the same content
    // and mode still counts as a change.
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                       std::to_string(st.st_gid) + " " + std::to_string(st.st_ino) + " ";
    // Only regular files are opened. Reading a FIFO here would wait for a writer that does not
    // exist.
    if (S_ISREG(st.st_mode))
      what += contents(p);
    else if (S_ISLNK(st.st_mode))
      what += fs::read_symlink(p).string();
    // Keyed by the path below dir, so the map is sorted and two snapshots of the same directory
    // can be compared directly.
    out[p.substr(dir.size())] = what;
  }
  return out;
}

// Searches at every depth, as a temporary file may lie beside a symlink's target in a subdirectory
// and not at the top.
bool any_temporary_file(const std::string& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos)
      return true;
  return false;
}

void write_text(TStream& s, std::string_view text) {
  s.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
}

// What a save came to: "" for success, else the exception's class and message.
std::string outcome_of(const std::function<void()>& save) {
  // The handlers run from the specific classes to Exception, which must stay last or it would take
  // the others first and the class name would be lost. The prefix is what the tables match
  // against.
  try {
    save();
    return "";
  } catch (const ESameFile& e) {
    return "ESameFile: " + e.Message();
  } catch (const EAbort& e) {
    return "EAbort: " + e.Message();
  } catch (const EFCreateError& e) {
    return "EFCreateError: " + e.Message();
  } catch (const EWriteError& e) {
    return "EWriteError: " + e.Message();
  } catch (const Exception& e) {
    return "Exception: " + e.Message();
  }
}

// Runs save as the unprivileged user "nobody" when the test runs as root, whose
// permissions nothing refuses.
std::string outcome_unprivileged(const std::function<void()>& save) {
  // An ordinary user is already subject to permissions, so the save runs in this process. Only
  // root needs the child below.
  if (::geteuid() != 0)
    return outcome_of(save);
  // The child has its own copy of memory, so the outcome text has to come back through a pipe.
  // Variables that save changes in the child stay unchanged here.
  int fds[2];
  if (::pipe(fds) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // The group must go first: once the user id is dropped, the process no longer has the right to
    // change its group. If either call fails, the child exits with 3 and the caller gets "child
    // failed".
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(3);
    // The child leaves by _exit straight after sending this text. A normal return would run the
    // rest of the test a second time and let the child's copy of scratch delete the directory the
    // parent still needs.
    const auto said = outcome_of(save);
    (void)!::write(fds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent has closed its own write end above. With that still open, the loop below would
  // never see the end of the data.
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  // Waiting comes after the reading, because a child with more text than the pipe holds could not
  // exit until someone had read it.
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed";
  return said;
}

// One row of the table. An empty refused means success and makes check run; otherwise refused is
// compared with the start of the outcome, and the directory must be as it was before. needs_root
// skips the row for other users, and unprivileged runs only the save itself without root's rights.
struct save_case {
  const char* name;
  // Makes the case's files; returns the name to save as, and may set inputs or cancel.
  std::function<std::string(const scratch&, TSaveOptions&, std::atomic<bool>&)> prepare;
  // Empty for success; else how the outcome starts.
  std::string refused;
  // After a success: what the case promises beyond the content.
  std::function<void(const scratch&)> check = {};
  bool needs_root = false;
  bool unprivileged = false;
  // What the save writes; the default writes "new".
  std::function<void(TStream&, std::atomic<bool>&)> write = {};
};

TEST(SaveFileSafely, EachKindOfTargetIsWrittenAsItNeedsAndAFailureChangesNothing) {
  // umask can only be read by setting it, so it is cleared for a moment and put back by the next
  // line. The mask belongs to the whole process.
  const mode_t mask = ::umask(0);
  ::umask(mask);

  auto cancellable_old_file = [](const scratch& s, TSaveOptions& o, std::atomic<bool>& cancel) {
    // Points at the flag that the loop makes for each case. The flag lives until the end of the
    // round, so it outlasts the save.
    o.Cancel = &cancel;
    return s.put("f.dfm", "old");
  };
  const std::vector<save_case> cases = {
      {"a new file gets 0666 less the umask",
       [](const scratch& s, TSaveOptions&, auto&) { return s / "new.dfm"; }, "",
       [&](const scratch& s) {
         EXPECT_EQ(contents(s / "new.dfm"), "new");
         // With a umask of 022, for example, 0666 becomes 0644. The private mode of a temporary
         // file must not remain on a new file.
         EXPECT_EQ(lstat_of(s / "new.dfm").st_mode & 07777, 0666 & ~mask);
       }},
      {"an existing file keeps mode 600",
       [](const scratch& s, TSaveOptions&, auto&) { return s.put("f.dfm", "old", 0600); }, "",
       [](const scratch& s) {
         EXPECT_EQ(contents(s / "f.dfm"), "new");
         EXPECT_EQ(lstat_of(s / "f.dfm").st_mode & 07777, 0600u);
       }},
      {"a symlink is written through and stays a link",
       [](const scratch& s, TSaveOptions&, auto&) {
         fs::create_directory(s / "real");
         s.put("real/f.dfm", "old", 0640);
         // A relative target is resolved from the link's own directory, so the file written is
         // real/f.dfm and the link must still be there afterwards.
         fs::create_symlink("real/f.dfm", s / "link.dfm");
         return s / "link.dfm";
       },
       "",
       [](const scratch& s) {
         EXPECT_TRUE(S_ISLNK(lstat_of(s / "link.dfm").st_mode));
         EXPECT_EQ(contents(s / "real/f.dfm"), "new");
         EXPECT_EQ(lstat_of(s / "real/f.dfm").st_mode & 07777, 0640u);
       }},
      {"a dangling symlink gets its file made",
       [](const scratch& s, TSaveOptions&, auto&) {
         // made.dfm does not exist at this point, so the save has to create the file the link
         // names and not replace the link.
         fs::create_symlink("made.dfm", s / "link.dfm");
         return s / "link.dfm";
       },
       "",
       [](const scratch& s) {
         EXPECT_TRUE(S_ISLNK(lstat_of(s / "link.dfm").st_mode));
         EXPECT_EQ(contents(s / "made.dfm"), "new");
       }},
      {"the owner and group of the old file stay",
       [](const scratch& s, TSaveOptions&, auto&) {
         const auto p = s.put("f.dfm", "old", 0604);
         // Giving a file to another user takes root, hence the flag on this case. A file that was
         // merely made anew would belong to the saver.
         if (::chown(p.c_str(), 4321, 8765) != 0)
           throw std::runtime_error("chown failed");
         return p;
       },
       "",
       [](const scratch& s) {
         const auto st = lstat_of(s / "f.dfm");
         EXPECT_EQ(st.st_uid, 4321u);
         EXPECT_EQ(st.st_gid, 8765u);
         EXPECT_EQ(st.st_mode & 07777, 0604u);
       },
       /*needs_root=*/true},
      {"an input's own name is refused",
       [](const scratch& s, TSaveOptions& o, auto&) {
         // other.wav is never created, so an input that does not exist must not stop the search
         // from reaching the one that matches.
         o.Inputs = {s / "other.wav", s.put("a.wav", "old")};
         return s / "a.wav";
       },
       "ESameFile: \""},
      {"a hard link to an input is refused",
       [](const scratch& s, TSaveOptions& o, auto&) {
         o.Inputs = {s.put("f.dfm", "old")};
         // Two names for one inode: comparing paths would see two files, so this case demands a
         // comparison of the files themselves.
         fs::create_hard_link(s / "f.dfm", s / "link.dfm");
         return s / "link.dfm";
       },
       "ESameFile: \""},
      {"a symlink to an input, or another spelling of it, is refused",
       [](const scratch& s, TSaveOptions& o, auto&) {
         fs::create_directory(s / "sub");
         // The input is spelled through sub/.. and the target is a symlink, so neither path equals
         // the other as text although both lead to f.dfm.
         o.Inputs = {s.dir() + "/sub/../f.dfm"};
         s.put("f.dfm", "old");
         fs::create_symlink("f.dfm", s / "link.dfm");
         return s / "link.dfm";
       },
       "ESameFile: \""},
      {"a missing directory says so",
       [](const scratch& s, TSaveOptions&, auto&) { return s / "missing/f.dfm"; },
       "EFCreateError: Cannot create file \"", {}},
      {"a directory the user may not write to says permission denied",
       [](const scratch& s, TSaveOptions&, auto&) { return s.put_in("ro", 0555, "f.dfm", "old", 0666); },
       "EFCreateError: Cannot create file \"", {}, false, /*unprivileged=*/true},
      {"a file its user made read-only is not replaced",
       [](const scratch& s, TSaveOptions&, auto&) { return s.put_in("w", 0777, "f.dfm", "old", 0444); },
       "EFCreateError: Cannot create file \"", {}, false, /*unprivileged=*/true},
      {"a group the saver cannot give takes no group rights",
       [](const scratch& s, TSaveOptions&, auto&) {
         const auto p = s.put_in("w", 0777, "f.dfm", "old", 0644);
         // The owner changes before the mode, as chown can clear the set-group-ID bit. Mode 02674
         // gives the group all rights. The saver owns the file but is not in group 8765, so the
         // new file gets another group, and both the group bits and set-group-ID must go, which
         // leaves 0604.
         if (::chown(p.c_str(), 65534, 8765) != 0 || ::chmod(p.c_str(), 02674) != 0)
           throw std::runtime_error("chown failed");
         return p;
       },
       "",
       [](const scratch& s) {
         const auto st = lstat_of(s / "w/f.dfm");
         EXPECT_EQ(contents(s / "w/f.dfm"), "new");
         EXPECT_NE(st.st_gid, 8765u);
         EXPECT_EQ(st.st_mode & 07777, 0604u);
       },
       /*needs_root=*/true, /*unprivileged=*/true},
      {"a directory it may not list still gets the file replaced",
       [](const scratch& s, TSaveOptions&, auto&) { return s.put_in("wx", 0333, "f.dfm", "old", 0666); },
       "", [](const scratch& s) { EXPECT_EQ(contents(s / "wx/f.dfm"), "new"); }, false, /*unprivileged=*/true},
      {"a directory is not replaced",
       [](const scratch& s, TSaveOptions&, auto&) {
         fs::create_directory(s / "sub");
         return s / "sub";
       },
       "EFCreateError: Cannot create file \""},
      {"a failing writer leaves the old file",
       [](const scratch& s, TSaveOptions&, auto&) { return s.put("f.dfm", "old"); }, "Exception: half way", {}, false,
       false,
       [](TStream& out, auto&) {
         // Part of the content is written before the exception, so there is a half-made save to
         // throw away.
         write_text(out, "ne");
         throw Exception("half way");
       }},
      {"a save cancelled part way leaves the old file",
       cancellable_old_file,
       "EAbort: Saving \"", {}, false, false,
       [](TStream& out, std::atomic<bool>& cancel) {
         write_text(out, "ne");
         // The flag goes up between two writes, so the save can notice it at the second. The next
         // case sets it after the last write, where only a check before the file is put in place
         // can still catch it.
         cancel = true;
         write_text(out, "w");
       }},
      {"a save cancelled after the last write leaves the old file",
       cancellable_old_file,
       "EAbort: Saving \"", {}, false, false,
       [](TStream& out, std::atomic<bool>& cancel) {
         write_text(out, "new");
         cancel = true;
       }},
      {"a character device is written straight and stays a device",
       [](const scratch& s, TSaveOptions&, auto&) {
         // The null device's numbers, on a node of our own.
         if (::mknod((s / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
           throw std::runtime_error(std::string("mknod failed: ") + std::strerror(errno));
         // Making a device node takes root. Nothing can be read back from the null device, so the
         // check is only that the node is still a character device.
         return s / "null";
       },
       "", [](const scratch& s) { EXPECT_TRUE(S_ISCHR(lstat_of(s / "null").st_mode)); },
       /*needs_root=*/true},
      {"a seeking writer still reaches a FIFO whole",
       [](const scratch& s, TSaveOptions&, auto&) {
         if (::mkfifo((s / "fifo").c_str(), 0600) != 0)
           throw std::runtime_error("mkfifo failed");
         return s / "fifo";
       },
       "", [](const scratch& s) { EXPECT_TRUE(S_ISFIFO(lstat_of(s / "fifo").st_mode)); }, false, false,
       [](TStream& out, auto&) {
         write_text(out, "nXw");
         // "nXw" is written, then position 1 is overwritten with "e", which gives "new". A FIFO
         // cannot seek, so the correction must be made before any of this reaches the reader, who
         // would otherwise get "nXwe".
         out.SetPosition(1);
         write_text(out, "e");
       }},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that need root are passed over without a message, so a run as an ordinary user covers
    // fewer cases.
    if (c.needs_root && ::geteuid() != 0)
      continue;
    scratch s;
    TSaveOptions options;
    std::atomic<bool> cancel{false};
    const auto target = c.prepare(s, options, cancel);
    // Taken after prepare, so it holds the state the save finds. It is compared only for refused
    // cases.
    const auto before = snapshot(s.dir());
    // A FIFO needs its reader, or the open waits for ever.
    std::string from_fifo;
    std::thread reader;
    // Zeroed, because lstat fails for a target that does not exist yet. The FIFO test further down
    // then reads a mode of 0 and is false.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
      reader = std::thread([&] { from_fifo = contents(target); });
    auto save = [&] {
      SaveFileSafely(
          target,
          [&](TStream& out) {
            if (c.write)
              c.write(out, cancel);
            else
              write_text(out, "new");
          },
          options);
    };
    const auto said = c.unprivileged ? outcome_unprivileged(save) : outcome_of(save);
    // from_fifo is filled by the other thread and may be read only after the join. The reader ends
    // when the save closes its end of the FIFO.
    if (reader.joinable())
      reader.join();
    // Holds for success and refusal alike: no outcome may leave a temporary file behind.
    EXPECT_FALSE(any_temporary_file(s.dir()));
    if (c.refused.empty()) {
      EXPECT_EQ(said, "");
      if (c.check)
        c.check(s);
      if (S_ISFIFO(st.st_mode)) {
        EXPECT_EQ(from_fifo, "new");
      }
    } else {
      EXPECT_EQ(said.rfind(c.refused, 0), 0u) << said;
      EXPECT_EQ(snapshot(s.dir()), before);
    }
  }
}

// The reason given is the one of the call that failed, and the message names the paths.
TEST(SaveFileSafely, FailuresGiveTheSystemsReasonAndTheirPaths) {
  scratch s;
  const auto input = s.put("in.wav", "old");
  fs::create_hard_link(input, s / "out.wav");
  fs::create_directory(s / "ro");
  ::chmod((s / "ro").c_str(), 0555);
  s.put_in("w", 0777, "ro.wav", "old", 0444);
  auto write = [](TStream& out) { write_text(out, "new"); };
  // The messages are compared whole. input + "/f" treats a regular file as a directory, which
  // gives a reason of its own. The two permission cases would succeed as root, so the loop runs
  // each save without privileges. In the last one the inner braces list the inputs of the options.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { SaveFileSafely(s / "missing/f", write); },
       "EFCreateError: Cannot create file \"" + s / "missing/f" + "\". No such file or directory"},
      {[&] { SaveFileSafely(input + "/f", write); },
       "EFCreateError: Cannot create file \"" + input + "/f\". Not a directory"},
      {[&] { SaveFileSafely(s / "ro/f", write); },
       "EFCreateError: Cannot create file \"" + s / "ro/f" + "\". Permission denied"},
      {[&] { SaveFileSafely(s / "w/ro.wav", write); },
       "EFCreateError: Cannot create file \"" + s / "w/ro.wav" + "\". Permission denied"},
      {[&] { SaveFileSafely(s / "out.wav", write, {{input}}); },
       "ESameFile: \"" + s / "out.wav" + "\" is the same file as the input \"" + input + "\""},
  };
  for (const auto& [save, message] : cases)
    EXPECT_EQ(outcome_unprivileged(save), message);
}

// Standard output is written straight, never replaced: a file that the shell opened for
// us stays the same file.
TEST(SaveFileSafely, StandardOutputIsWrittenInPlace) {
  scratch s;
  const auto path = s.put("out.txt", "");
  const auto inode = lstat_of(path).st_ino;
  // Keeps the real standard output, so that it can be put back before the first check and the
  // test's own messages do not end up in the file.
  const int saved = ::dup(STDOUT_FILENO);
  const int fd = ::open(path.c_str(), O_WRONLY);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  // The same seek back as in the FIFO case: "n_w" becomes "new" at position 1.
  const auto said = outcome_of([] {
    SaveFileSafely("-", [](TStream& out) {
      write_text(out, "n_w");
      out.SetPosition(1);
      write_text(out, "e");
    });
  });
  // Run while standard output is still this file. The name "-" says nothing about that, so the
  // match with the input must come from the open file itself.
  const auto same_file = outcome_of([&] { SaveFileSafely("-", [](TStream&) {}, {{path}}); });
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(said, "");
  EXPECT_EQ(contents(path), "new");
  // The same inode shows that the file was written in place and not exchanged for a new one, which
  // the shell's open descriptor would not have followed.
  EXPECT_EQ(lstat_of(path).st_ino, inode);
  EXPECT_EQ(same_file.rfind("ESameFile: \"-\"", 0), 0u) << same_file;
}

// A caller's signal handler removes the temporary file of a save that the signal cut
// short; the old file stays.
TEST(SaveFileSafely, AnInterruptedSaveLeavesNoTemporaryFile) {
  scratch s;
  const auto path = s.put("f.dfm", "old");
  // The child sends one byte when it is in the middle of its save, so the parent does not have to
  // guess how long to wait before the signal.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    struct sigaction sa {};
    // The handler removes the file and leaves at once by _exit. 143 is 128 plus 15, the number of
    // SIGTERM.
    sa.sa_handler = [](int) {
      RemovePendingSaveFile();
      ::_exit(143);
    };
    ::sigaction(SIGTERM, &sa, nullptr);
    // The writer never returns, so the save cannot finish and only the signal ends the child. The
    // byte goes out after "half", when the temporary file is in use.
    SaveFileSafely(path, [&](TStream& out) {
      write_text(out, "half");
      (void)!::write(ready[1], "x", 1);
      for (;;)
        ::pause();
    });
    ::_exit(0);
  }
  ::close(ready[1]);
  char x;
  // Waits for the child's byte. The parent has closed its own write end, so a child that dies
  // early gives a result of 0 and a failed check here, not an endless wait.
  ASSERT_EQ(::read(ready[0], &x, 1), 1);
  ::close(ready[0]);
  EXPECT_TRUE(any_temporary_file(s.dir())); // the child is mid-save
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child must have exited by itself through the handler. A process killed by the signal's
  // default action would not count as exited.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_FALSE(any_temporary_file(s.dir()));
  EXPECT_EQ(contents(path), "old");
}

// Traced by strace: the temporary file is synced before it is renamed over the target,
// and the directory is synced after, so a crash leaves the old file or the new one whole.
TEST(SaveFileSafely, SyncsTheFileBeforeTheRenameAndTheDirectoryAfter) {
  // The test starts its own program again under strace. The second process finds the variable set,
  // does only the save and leaves, so it does not start a third.
  if (const char* target = std::getenv("WAVE_TRACED_SAVE")) {
    SaveFileSafely(target, [](TStream& out) { write_text(out, "new"); });
    // Straight out: a leak checker's exit pass cannot run under ptrace.
    ::_exit(0);
  }
  const std::string strace = "/usr/bin/strace";
  if (::access(strace.c_str(), X_OK) != 0)
    GTEST_SKIP() << "strace is not installed";
  scratch s;
  const auto target = s.put("f.dfm", "old");
  const auto log = s / "trace";
  const auto self = fs::read_symlink("/proc/self/exe").string();
  ::setenv("WAVE_TRACED_SAVE", target.c_str(), 1);
  // The filter limits the inner run to this test, and -f follows threads and child processes. Only
  // the opens, syncs and renames are logged, to a file apart from the program's own output.
  const auto run = test_support::run_program(
      strace, {"-f", "-qq", "-e", "trace=openat,fsync,rename,renameat,renameat2", "-o", log, self,
               "--gtest_filter=SaveFileSafely.SyncsTheFileBeforeTheRenameAndTheDirectoryAfter"});
  ::unsetenv("WAVE_TRACED_SAVE");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(contents(target), "new");

  // The calls in order, each as "call fd" or "rename".
  std::vector<std::string> calls;
  std::string temp_fd, dir_fd, temp_open;
  std::istringstream lines(contents(log));
  for (std::string line; std::getline(lines, line);) {
    // Takes the result behind the last '=', strips the leading spaces and cuts at the next one. "=
    // 3" gives "3", and a failed call such as "= -1 ENOENT" gives "-1".
    auto result = line.substr(line.rfind('=') + 1);
    result.erase(0, result.find_first_not_of(' '));
    result = result.substr(0, result.find(' '));
    // Descriptors are learned from the opens, so that the later fsync lines, which show only a
    // number, can be tied to the temporary file or the directory.
    if (line.find("openat(") != std::string::npos && line.find(".f.dfm.tmp-") != std::string::npos) {
      temp_fd = result;
      temp_open = line;
    } else if (line.find("openat(") != std::string::npos && line.find("O_DIRECTORY") != std::string::npos &&
             line.find("\"" + s.dir() + "/\"") != std::string::npos)
      dir_fd = result;
    else if (line.find("fsync(") != std::string::npos)
      calls.push_back("fsync " + line.substr(line.find("fsync(") + 6, line.find(')') - line.find("fsync(") - 6));
    else if (line.find("rename") != std::string::npos && line.find(target) != std::string::npos)
      calls.push_back("rename");
  }
  // Without these checks an open that was not recognised would show up only as a confusing
  // difference in the list below.
  ASSERT_FALSE(temp_fd.empty()) << contents(log);
  ASSERT_FALSE(dir_fd.empty()) << contents(log);
  // Private from its creation: until its mode is set, nobody else may open the new content.
  EXPECT_NE(temp_open.find(", 0600)"), std::string::npos) << temp_open;
  // The whole list is compared, so an additional sync or rename fails as surely as a wrong order
  // does.
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync " + temp_fd, "rename", "fsync " + dir_fd})) << contents(log);
}

// Global because a signal handler takes no captures. It is not reset after the test, so another
// test that used it would start out cancelled.
std::atomic<bool> cancel_requested{false};

// The designer's way: a signal sets the cancel flag, and the save gives up, even while it
// waits for a FIFO's reader that never comes.
TEST(SaveFileSafely, ASignalCancelsASaveWaitingOnAFifo) {
  scratch s;
  const auto fifo = s / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct sigaction sa {}, old {};
  sa.sa_handler = [](int) { cancel_requested = true; };
  // No SA_RESTART: the waiting open returns, as under a terminal's Ctrl-C.
  ::sigaction(SIGUSR1, &sa, &old);
  std::atomic<bool> done{false};
  std::string said;
  // With no reader, opening the FIFO for writing blocks, so the save needs a thread of its own
  // while this one sends signals.
  std::thread saver([&] {
    said = outcome_of([&] {
      SaveFileSafely(fifo, [](TStream& out) { write_text(out, "new"); }, {.Cancel = &cancel_requested});
    });
    done = true;
  });
  // One signal might arrive before the open has begun to wait and interrupt nothing, so it is
  // repeated every 10 ms until the save returns. It is sent to the saver's thread because only
  // that thread's call must be interrupted. The handle stays valid until the join, even if the
  // thread has already ended.
  while (!done) {
    ::pthread_kill(saver.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // said is written by the other thread, so it is read only after this join.
  saver.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(said.rfind("EAbort: ", 0), 0u) << said;
  EXPECT_TRUE(S_ISFIFO(lstat_of(fifo).st_mode));
}

} // namespace
