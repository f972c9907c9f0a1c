// The form reader on arbitrary bytes, the way wavetool info and extract read a form:
// plain, and through an error hook that takes every error it may. Whatever reads
// must write, and what is written must read again and survive the text form unchanged.
#include <Wave.h>
#include <vcl/Exceptions.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

bool same(TMemoryStream& a, TMemoryStream& b) {
  return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), a.Bytes().size()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream in({reinterpret_cast<const std::byte*>(data), size});
  try {
    std::unique_ptr<TComponent> root(in.ReadComponent(nullptr));
  } catch (const Exception&) {
    // Refusing the bytes is fine; crashing, leaking or overreading is not.
  }

  auto take_all = [](TComponent&, const Exception&) { return true; };
  in.SetPosition(0);
  std::unique_ptr<TComponent> root;
  try {
    root.reset(in.ReadComponent(nullptr, take_all));
  } catch (const Exception&) {
    return 0;
  }
  TMemoryStream written;
  written.WriteComponent(root.get());
  written.SetPosition(0);
  std::unique_ptr<TComponent> again(written.ReadComponent(nullptr, take_all));
  TMemoryStream text, back;
  written.SetPosition(0);
  ObjectBinaryToText(written, text);
  text.SetPosition(0);
  ObjectTextToBinary(text, back);
  if (!same(written, back))
    __builtin_trap();
  return 0;
}
