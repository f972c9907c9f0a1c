// The sound preview on arbitrary component bytes: the walk to WaveData, then the image
// decoded through every decoder family. What it draws must fit what it decoded.
#include <preview_data.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto p = designer::compute_preview({reinterpret_cast<const std::byte*>(data), size});
  if (!p.problem.empty())
    return 0;
  if (p.channels == 0 || p.buckets.size() % p.channels != 0 || p.columns(37).size() != 37u * p.channels)
    std::abort();
  return 0;
}
