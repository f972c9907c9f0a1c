// Knows only ours, by the platform's names.
#include <Wave.h>
#include <vcl/Streams.h>

#include <string>

bool our_errors_caught() {
  const std::string missing = "/nonexistent/abi-test/sound.wav";
  bool from_library = false;
  try {
    TWave sound(nullptr);
    sound.LoadFromFile(missing);
  } catch (const Exception& E) {
    // Raised inside the runtime library and caught here by a base class.
    from_library = dynamic_cast<const EFOpenError*>(&E) && E.Message().find(missing) != std::string::npos;
  }
  bool from_here = false;
  try {
    throw EReadError("thrown here");
  } catch (const EFilerError& E) {
    from_here = E.Message() == "thrown here";
  }
  return from_library && from_here;
}
