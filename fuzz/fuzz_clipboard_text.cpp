// Clipboard text, as pasted from anywhere: each object it yields must come back the same
// through the text form.
#include <clipboard.h>

#include <vcl/Exceptions.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  designer::clipboard_components got;
  try {
    got = designer::components_from_text({reinterpret_cast<const char*>(data), size});
  } catch (const Exception&) {
    return 0;
  }
  if (got.forms.empty() || got.forms.size() != got.positions.size())
    __builtin_trap();
  for (const auto& form : got.forms) {
    TCustomMemoryStream binary(form);
    TMemoryStream text, again;
    ObjectBinaryToText(binary, text);
    text.SetPosition(0);
    ObjectTextToBinary(text, again);
    if (!std::ranges::equal(std::span<const std::byte>(form), again.Bytes()))
      __builtin_trap();
  }
  return 0;
}
