// Knows only the other library's Exception.
#include "other_exception.h"

#include <cstring>

bool other_library_error_caught() {
  try {
    other_library_fail(42, "other library");
  } catch (const Exception& E) {
    return E.Code() == 42 && std::strcmp(E.Text(), "other library") == 0;
  }
  return false;
}
