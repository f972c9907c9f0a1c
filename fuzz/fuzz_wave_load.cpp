// Arbitrary bytes loaded into a TWave, the way an application loads a file.
#include <Wave.h>

#include <vcl/Streams.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream stream({reinterpret_cast<const std::byte*>(data), size});
  TWave wave(nullptr);
  try {
    wave.LoadFromStream(stream);
  } catch (const Exception&) {
  }
  // Whatever the outcome, what the component shows must lie inside what it holds.
  auto image = wave.Image();
  auto samples = wave.SampleData();
  if (!samples.empty() && (samples.data() < image.data() || samples.data() + samples.size() > image.data() + image.size()))
    __builtin_trap();
  (void)wave.GetWaveFormatEx();
  return 0;
}
