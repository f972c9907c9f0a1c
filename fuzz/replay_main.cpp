// Replays corpus files through a fuzz target without libFuzzer, so any compiler can run them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Only declared here: the fuzz target linked into the program defines it, so each target gets its
// own replay executable.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  int files = 0;
  auto run = [&](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // An empty file gives size 0 and a data pointer that may be null, so targets have to accept
    // that pair.
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    ++files;
  };
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    // Directories are searched at any depth for regular files, while other arguments are run as
    // they are.
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file())
          run(e.path());
    } else {
      run(p);
    }
  }
  std::printf("replayed %d inputs\n", files);
  return 0;
}
