// The class registry.
#include "ClassRegistry.h"

#include "Exceptions.h"

#include <map>
#include <mutex>
#include <string>

namespace vcl {

namespace {
// Maps class names to metaclass pointers in one map shared by the whole library and guarded by its
// mutex. The less<> comparator lets a string_view be looked up without building a string.
// FindClass takes the lock through GetClass, so it must not hold it itself.
struct registry {
  std::mutex lock;
  std::map<std::string, TClass, std::less<>> classes;
};
// Built on first use, so a class can register even during static initialization.
registry& the_registry() {
  static registry r;
  return r;
}
} // namespace

void RegisterClass(TClass AClass) {
  auto& r = the_registry();
  std::lock_guard g(r.lock);
  auto [it, inserted] = r.classes.try_emplace(std::string(AClass->ClassName), AClass);
  if (!inserted && it->second != AClass)
    throw EFilerError("A class named " + std::string(AClass->ClassName) + " already exists");
}

void UnRegisterClass(TClass AClass) noexcept {
  auto& r = the_registry();
  std::lock_guard g(r.lock);
  auto it = r.classes.find(AClass->ClassName);
  // Comparing the pointer keeps a class from removing another one registered under the same name.
  if (it != r.classes.end() && it->second == AClass)
    r.classes.erase(it);
}

TClass GetClass(std::string_view ClassName) noexcept {
  auto& r = the_registry();
  std::lock_guard g(r.lock);
  auto it = r.classes.find(ClassName);
  return it == r.classes.end() ? nullptr : it->second;
}

TClass FindClass(std::string_view ClassName) {
  if (auto c = GetClass(ClassName))
    return c;
  throw EClassNotFound("Class " + std::string(ClassName) + " not found");
}

} // namespace vcl
