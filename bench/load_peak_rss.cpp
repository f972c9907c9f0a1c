// Peak resident memory of one load of a file, by TWave or by the bare-read floor,
// each in its own process so the figures do not mix.
#include <Wave.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("Usage: load_peak_rss floor|twave FILE\nLoads FILE once, by a bare read() into a fresh page-aligned\n"
              "block (floor) or through TWave (twave), and prints the peak resident set in KiB.");
    return 0;
  }
  if (argc != 3 || (std::strcmp(argv[1], "floor") != 0 && std::strcmp(argv[1], "twave") != 0)) {
    std::fputs("Usage: load_peak_rss floor|twave FILE\nPrints the peak resident set (KiB) after one load.\n", stderr);
    return 64;
  }
  if (std::strcmp(argv[1], "floor") == 0) {
    int fd = ::open(argv[2], O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    void* buf = nullptr;
    if (fd < 0 || posix_memalign(&buf, 4096, static_cast<std::size_t>(st.st_size)) != 0)
      return 2;
    if (::read(fd, buf, static_cast<std::size_t>(st.st_size)) != st.st_size)
      return 2;
    std::free(buf);
  } else {
    TWave wave(nullptr);
    wave.LoadFromFile(argv[2]);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%s peak RSS %ld KiB\n", argv[1], ru.ru_maxrss);
  return 0;
}
