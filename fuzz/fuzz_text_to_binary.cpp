// Text to binary on arbitrary text; what converts must survive binary -> text -> binary unchanged.
#include <vcl/Exceptions.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream text({reinterpret_cast<const std::byte*>(data), size});
  TMemoryStream binary, again_text, again_binary;
  try {
    ObjectTextToBinary(text, binary);
  } catch (const Exception&) {
    return 0;
  }
  binary.SetPosition(0);
  ObjectBinaryToText(binary, again_text);
  again_text.SetPosition(0);
  ObjectTextToBinary(again_text, again_binary);
  if (!std::ranges::equal(binary.Bytes(), again_binary.Bytes()))
    __builtin_trap();
  return 0;
}
