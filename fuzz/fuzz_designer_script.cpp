// Arbitrary text run as a formdesigner script: commands, names and typed values.
#include <designer_session.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  formdesigner::designer_session session(in, out, /*interactive=*/false, {});
  session.run();
  return 0;
}
