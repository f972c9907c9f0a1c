// By-name access to published properties.
#include "TypInfo.h"

#include "Component.h"
#include "Exceptions.h"

#include <algorithm>

namespace vcl {

// Finds an object's published properties by name and reads or writes them through the accessors in
// its class tables. A lookup climbs from the object's own class towards the root, while the full
// list is gathered from the root down. By-name access first checks that the property exists and is
// of the wanted kind, then calls the stored getter or setter.
const TTypeInfo TypeInfoInteger{TTypeKind::tkInteger, "Integer", TOrdType::otSLong};
const TTypeInfo TypeInfoWord{TTypeKind::tkInteger, "Word", TOrdType::otUWord};
const TTypeInfo TypeInfoBoolean{TTypeKind::tkEnumeration, "Boolean", TOrdType::otUByte};
const TTypeInfo TypeInfoString{TTypeKind::tkLString, "string", TOrdType::otSLong};

namespace {
// Recursing before adding puts ancestors first. The entries point into the class tables, and a
// hidden ancestor property is listed along with the one that hides it.
void collect(TClass c, std::vector<const TPropInfo*>& out) {
  if (!c)
    return;
  collect(c->Parent, out);
  for (const auto& p : c->Properties)
    out.push_back(&p);
}

// The kind check must come before any accessor call: PublishedProperty leaves the pair for the
// other kind null.
const TPropInfo& require(const TObject& obj, std::string_view name, bool want_string) {
  auto* p = GetPropInfo(obj, name);
  if (!p)
    throw EPropertyError("Unknown property: \"" + std::string(name) + "\" in " + std::string(obj.ClassName()));
  bool is_string = p->PropType->Kind == TTypeKind::tkLString;
  if (is_string != want_string)
    throw EPropertyError("Property \"" + std::string(name) + "\" is not " +
                         (want_string ? "a string property" : "an ordinal property"));
  return *p;
}
} // namespace

std::vector<const TPropInfo*> GetPropList(const TObject& Obj) {
  std::vector<const TPropInfo*> out;
  collect(Obj.ClassType(), out);
  return out;
}

const TPropInfo* GetPropInfo(TClass Class, std::string_view PropName) noexcept {
  // A descendant's property hides an ancestor's of the same name.
  for (auto c = Class; c; c = c->Parent) {
    // Names match exactly, including case.
    auto it = std::find_if(c->Properties.begin(), c->Properties.end(),
                           [&](const TPropInfo& p) { return p.Name == PropName; });
    if (it != c->Properties.end())
      return &*it;
  }
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject& Obj, std::string_view PropName) noexcept {
  return GetPropInfo(Obj.ClassType(), PropName);
}

std::int64_t GetOrdProp(const TObject& Obj, std::string_view PropName) {
  return require(Obj, PropName, false).GetOrd(Obj);
}

// With a PublishedProperty entry the value is cast to the property's type before its setter runs,
// so 65536 reaches a Word property as 0.
void SetOrdProp(TObject& Obj, std::string_view PropName, std::int64_t Value) {
  require(Obj, PropName, false).SetOrd(Obj, Value);
}

std::string GetStrProp(const TObject& Obj, std::string_view PropName) {
  return require(Obj, PropName, true).GetStr(Obj);
}

void SetStrProp(TObject& Obj, std::string_view PropName, const std::string& Value) {
  require(Obj, PropName, true).SetStr(Obj, Value);
}

std::string GetPropText(const TObject& Obj, const TPropInfo& Prop) {
  switch (Prop.PropType->Kind) {
  case TTypeKind::tkLString:
    return Prop.GetStr(Obj);
  case TTypeKind::tkEnumeration:
    // Recognised by the descriptor's address; any other enumeration comes out as its ordinal
    // number.
    if (Prop.PropType == &TypeInfoBoolean)
      return Prop.GetOrd(Obj) ? "True" : "False";
    return std::to_string(Prop.GetOrd(Obj));
  case TTypeKind::tkInteger:
    return std::to_string(Prop.GetOrd(Obj));
  }
  return {};
}

} // namespace vcl
