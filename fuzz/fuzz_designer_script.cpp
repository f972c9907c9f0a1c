// Arbitrary text run as a formdesigner script: commands, names and typed values.
#include <designer_session.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream raw(std::string(reinterpret_cast<const char*>(data), size));
  // open and save would read and write files the fuzzer names; everything else stays in memory.
  std::string script, line;
  while (std::getline(raw, line))
    if (line.find("open") == std::string::npos && line.find("save") == std::string::npos)
      script += line + '\n';
  std::istringstream in(script);
  std::ostringstream out;
  formdesigner::designer_session session(in, out, /*interactive=*/false, {});
  session.run();
  return 0;
}
