// Run-time type information: the published-property tables behind streaming, the
// inspector and by-name access.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <WaveExport.h>

namespace vcl {

class TObject;
class TComponent;

enum class TTypeKind : std::uint8_t { tkInteger, tkEnumeration, tkLString };
enum class TOrdType : std::uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };

struct WAVE_EXPORT TTypeInfo {
  TTypeKind Kind;
  std::string_view Name;
  TOrdType OrdType;
};

// Compared by address, so each has one definition, in the runtime library, that a
// design package's properties share.
WAVE_EXPORT extern const TTypeInfo TypeInfoInteger;
WAVE_EXPORT extern const TTypeInfo TypeInfoWord;
WAVE_EXPORT extern const TTypeInfo TypeInfoBoolean;
WAVE_EXPORT extern const TTypeInfo TypeInfoString;

template <class T> constexpr const TTypeInfo* TypeInfo() noexcept {
  if constexpr (std::is_same_v<T, bool>)
    return &TypeInfoBoolean;
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return &TypeInfoInteger;
  else if constexpr (std::is_same_v<T, std::uint16_t>)
    return &TypeInfoWord;
  else if constexpr (std::is_same_v<T, std::string>)
    return &TypeInfoString;
  else
    static_assert(!sizeof(T), "no type information for this type");
}

// One published property. Ordinal properties use GetOrd/SetOrd, strings GetStr/SetStr.
struct WAVE_EXPORT TPropInfo {
  std::string_view Name;
  const TTypeInfo* PropType;
  std::int64_t (*GetOrd)(const TObject&) = nullptr;
  void (*SetOrd)(TObject&, std::int64_t) = nullptr;
  std::string (*GetStr)(const TObject&) = nullptr;
  void (*SetStr)(TObject&, const std::string&) = nullptr;
  bool Stored = true;
  bool HasDefault = false;
  std::int64_t Default = 0;

  constexpr TPropInfo WithDefault(std::int64_t Value) const noexcept {
    TPropInfo p = *this;
    p.HasDefault = true;
    p.Default = Value;
    return p;
  }
};

// A class's metaclass: its name, its parent, its own published properties and its
// virtual constructor (null for abstract classes).
struct WAVE_EXPORT TClassInfo {
  std::string_view ClassName;
  const TClassInfo* Parent;
  std::span<const TPropInfo> Properties;
  TComponent* (*Create)(TComponent* AOwner) = nullptr;

  bool InheritsFrom(const TClassInfo* Ancestor) const noexcept {
    for (auto c = this; c; c = c->Parent)
      if (c == Ancestor)
        return true;
    return false;
  }
};
using TClass = const TClassInfo*;

namespace detail {
template <class> struct member_traits;
template <class C, class R> struct member_traits<R (C::*)() const> { using cls = C; using type = std::decay_t<R>; };
template <class C, class R> struct member_traits<R (C::*)() const noexcept> { using cls = C; using type = std::decay_t<R>; };
template <class C, class A> struct member_traits<void (C::*)(A)> { using cls = C; };
template <class C, class A> struct member_traits<void (C::*)(A) noexcept> { using cls = C; };
} // namespace detail

// Builds a TPropInfo from a getter and a setter member function.
template <auto Getter, auto Setter>
constexpr TPropInfo PublishedProperty(std::string_view Name, bool Stored = true) {
  using traits = vcl::detail::member_traits<decltype(Getter)>;
  using C = typename traits::cls;
  using T = typename traits::type;
  TPropInfo p{Name, TypeInfo<T>()};
  p.Stored = Stored;
  if constexpr (std::is_same_v<T, std::string>) {
    p.GetStr = [](const TObject& o) -> std::string { return (static_cast<const C&>(o).*Getter)(); };
    p.SetStr = [](TObject& o, const std::string& v) { (static_cast<C&>(o).*Setter)(v); };
  } else {
    p.GetOrd = [](const TObject& o) -> std::int64_t { return static_cast<std::int64_t>((static_cast<const C&>(o).*Getter)()); };
    p.SetOrd = [](TObject& o, std::int64_t v) { (static_cast<C&>(o).*Setter)(static_cast<T>(v)); };
  }
  return p;
}

// Every published property of an object, base classes' first.
WAVE_EXPORT std::vector<const TPropInfo*> GetPropList(const TObject& Obj);
// Null when the object has no published property of that name.
WAVE_EXPORT const TPropInfo* GetPropInfo(const TObject& Obj, std::string_view PropName) noexcept;
WAVE_EXPORT const TPropInfo* GetPropInfo(TClass Class, std::string_view PropName) noexcept;
// By-name access; an unknown property, or one of the other kind, raises EPropertyError.
WAVE_EXPORT std::int64_t GetOrdProp(const TObject& Obj, std::string_view PropName);
WAVE_EXPORT void SetOrdProp(TObject& Obj, std::string_view PropName, std::int64_t Value);
WAVE_EXPORT std::string GetStrProp(const TObject& Obj, std::string_view PropName);
WAVE_EXPORT void SetStrProp(TObject& Obj, std::string_view PropName, const std::string& Value);
// A property's value as text: integers in decimal, Booleans as True/False, strings as they are.
WAVE_EXPORT std::string GetPropText(const TObject& Obj, const TPropInfo& Prop);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TTypeKind;
using vcl::TOrdType;
using vcl::TTypeInfo;
using vcl::TypeInfoInteger;
using vcl::TypeInfoWord;
using vcl::TypeInfoBoolean;
using vcl::TypeInfoString;
using vcl::TypeInfo;
using vcl::TPropInfo;
using vcl::TClassInfo;
using vcl::TClass;
using vcl::PublishedProperty;
using vcl::GetPropList;
using vcl::GetPropInfo;
using vcl::GetOrdProp;
using vcl::SetOrdProp;
using vcl::GetStrProp;
using vcl::SetStrProp;
using vcl::GetPropText;
#endif
