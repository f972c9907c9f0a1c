// An application linking our libraries beside one with its own global Exception. Each
// check runs in a translation unit that includes one vendor's headers only.
#include <cstdio>

bool other_library_error_caught();
bool our_errors_caught();
bool both_names_usable();

int main() {
  const struct {
    const char* what;
    bool (*check)();
  } checks[] = {{"the other library's Exception", other_library_error_caught},
                {"our exceptions", our_errors_caught},
                {"both headers in one unit", both_names_usable}};
  int failed = 0;
  for (const auto& c : checks)
    if (!c.check()) {
      std::printf("FAILED: %s\n", c.what);
      ++failed;
    }
  return failed;
}
