// Both vendors' headers in one translation unit: with WAVE_NO_GLOBAL_NAMES ours leave
// the global namespace alone, so the global names here are the other library's and
// the program's own.
#define WAVE_NO_GLOBAL_NAMES
#include "other_exception.h"

#include <Wave.h>
#include <WaveEditor.h>
#include <vcl/ClassRegistry.h>
#include <vcl/Streams.h>
#include <winmm/PlaySound.h>

#include <string>

using DWORD = long;
class TComponent {};

bool both_names_usable() {
  DWORD own = -1;
  TComponent mine;
  (void)mine;
  bool theirs = false;
  try {
    other_library_fail(7, "theirs");
  } catch (const Exception& E) {
    theirs = E.Code() == 7;
  }
  bool ours = false;
  try {
    vcl::FindClass("TNoSuchClass");
  } catch (const vcl::EClassNotFound& E) {
    ours = E.Message().find("TNoSuchClass") != std::string::npos;
  }
  return own < 0 && theirs && ours && sizeof(winmm::DWORD) == 4;
}
