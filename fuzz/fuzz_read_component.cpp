// The form reader on arbitrary bytes, the way wavetool info and extract read a form.
#include <Wave.h>
#include <vcl/Exceptions.h>
#include <vcl/Streams.h>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream in({reinterpret_cast<const std::byte*>(data), size});
  try {
    std::unique_ptr<TComponent> root(in.ReadComponent(nullptr));
  } catch (const Exception&) {
    // Refusing the bytes is fine; crashing, leaking or overreading is not.
  }
  return 0;
}
