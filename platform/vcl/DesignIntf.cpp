// Property editors, their registry and the inspector's lookup.
#include "DesignIntf.h"

#include "Component.h"
#include "Exceptions.h"
#include "FormLimits.h"
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <mutex>
#include <set>

namespace vcl {

namespace {

// Builds property editors for a selection of components and lets each editor read and write one
// property across all of them. GetComponentProperties walks the first component's properties, gets
// an editor class from GetEditorClass, keeps the properties the whole selection shares, and has
// CreatePropertyEditor bind an editor to them. Typed text goes through an editor's SetValue to
// SetOrdValue or SetStrValue, which hand the value to each component and then notify the designer.
// The editor registry is one object for the process, guarded by its own lock. Editors hold plain
// pointers to components and designer, so those must outlive them.
struct ord_range {
  std::int64_t min;
  std::int64_t max;
};

// Both bounds are inclusive and held in 64 bits, so the unsigned 32-bit range fits beside the
// signed ones. For otUByte the result is 0 to 255.
ord_range range_of(TOrdType t) noexcept {
  switch (t) {
  case TOrdType::otSByte:
    return {std::numeric_limits<std::int8_t>::min(), std::numeric_limits<std::int8_t>::max()};
  case TOrdType::otUByte:
    return {0, std::numeric_limits<std::uint8_t>::max()};
  case TOrdType::otSWord:
    return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
  case TOrdType::otUWord:
    return {0, std::numeric_limits<std::uint16_t>::max()};
  case TOrdType::otSLong:
    return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  case TOrdType::otULong:
    return {0, std::numeric_limits<std::uint32_t>::max()};
  }
  return {0, 0};
}

// The only enumeration our type information describes is Boolean.
std::vector<std::string> enum_names(const TTypeInfo* t) {
  // Type information is compared by address, not by content. A name's position is its ordinal,
  // False 0 and True 1, and TEnumProperty relies on that in both directions.
  if (t == &TypeInfoBoolean)
    return {"False", "True"};
  return {};
}

// One rule of the registry. A null component_class or an empty name matches anything, and better()
// ranks such a rule below a more specific one.
struct editor_registration {
  const TTypeInfo* type;
  TClass component_class;
  std::string name;
  TPropertyEditorClass editor;
};

// The lock covers every use of entries. Their order is the order of registration, which
// GetEditorClass needs to let the later of two equal rules win.
struct editor_registry {
  std::mutex lock;
  std::vector<editor_registration> entries{
      {&TypeInfoString, &TComponent::StaticClass, "Name", PropertyEditorClass<TComponentNameProperty>()}};
};

// Built on the first call, so a registration made during static initialization finds it ready.
editor_registry& the_registry() {
  static editor_registry r;
  return r;
}

// True when candidate is the better match of the two (both already match).
bool better(const editor_registration& candidate, const editor_registration& best) noexcept {
  // The name decides before the class does: the built-in rule for "Name" on TComponent beats an
  // unnamed string rule for a descendant class, even one registered later.
  if (candidate.name.empty() != best.name.empty())
    return !candidate.name.empty();
  if (candidate.component_class != best.component_class) {
    if (!best.component_class)
      return true;
    if (!candidate.component_class)
      return false;
    // The current best is for a descendant of the candidate's class, so the candidate is the more
    // general rule and loses.
    if (best.component_class->InheritsFrom(candidate.component_class))
      return false;
  }
  return true; // equal or more specific, or registered later
}

// The fallback when no registration matches. A kind without a case gets the base editor, which
// shows "(unknown)" and ignores typed text.
TPropertyEditorClass ordinary_editor(const TTypeInfo* t) noexcept {
  switch (t->Kind) {
  case TTypeKind::tkInteger:
    return PropertyEditorClass<TIntegerProperty>();
  case TTypeKind::tkEnumeration:
    return PropertyEditorClass<TEnumProperty>();
  case TTypeKind::tkLString:
    return PropertyEditorClass<TStringProperty>();
  }
  return PropertyEditorClass<TPropertyEditor>();
}

} // namespace

TPropertyEditor::~TPropertyEditor() = default;

void TPropertyEditor::Activate() {}

// The base class has no value to compare, so it vouches for a single component only; none or
// several give false.
bool TPropertyEditor::AllEqual() { return PropCount() == 1; }

// Steps to the value after the current one and wraps at the end: for a Boolean, "True" is last in
// the list and leads back to "False". A current value that is not listed leads to the first.
// GetValue reads the first component but SetValue writes to all, so a mixed selection ends up with
// one value.
void TPropertyEditor::Edit() {
  std::vector<std::string> values;
  GetValues([&](const std::string& v) { values.push_back(v); });
  if (values.empty())
    return;
  if (GetAttributes().Contains(paSortList))
    std::sort(values.begin(), values.end());
  auto current = std::find(values.begin(), values.end(), GetValue());
  auto next = (current == values.end() || current + 1 == values.end()) ? values.begin() : current + 1;
  SetValue(*next);
}

TPropertyAttributes TPropertyEditor::GetAttributes() { return {paMultiSelect, paRevertable}; }

int TPropertyEditor::GetEditLimit() { return 255; }

std::string TPropertyEditor::GetName() { return std::string(GetPropInfo().Name); }

void TPropertyEditor::GetProperties(const TGetPropEditProc&) {}

std::string TPropertyEditor::GetValue() { return "(unknown)"; }

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::Initialize() {}

void TPropertyEditor::SetValue(const std::string&) {}

// The bounds check behind every indexed read. Index 0 fails too while the editor has no
// components, so GetStrValue and GetOrdValue raise EPropertyError then.
const TPropertyEditor::entry& TPropertyEditor::at(int Index) const {
  if (Index < 0 || Index >= PropCount())
    throw EPropertyError("Property editor index out of bounds (" + std::to_string(Index) + ")");
  return FPropList[static_cast<std::size_t>(Index)];
}

TPersistent* TPropertyEditor::GetComponent(int Index) const { return at(Index).Instance; }

// Answers for the first component. The others may have a different TPropInfo for the same
// property, which is why each entry keeps its own.
const TPropInfo& TPropertyEditor::GetPropInfo() const {
  if (FPropList.empty())
    throw EPropertyError("The property editor has no property to edit");
  return *FPropList.front().Prop;
}

std::string TPropertyEditor::GetStrValue() const { return GetStrValueAt(0); }

std::string TPropertyEditor::GetStrValueAt(int Index) const {
  const auto& e = at(Index);
  return e.Prop->GetStr(*e.Instance);
}

template <class Assign> void TPropertyEditor::assign_all(Assign assign) {
  // Every component is given the value even when one refuses it: a setter that fails may
  // already have changed its component (a failed load clears it), so stopping there would
  // leave the selection half changed. The first failure is the one raised.
  std::exception_ptr first_failure;
  for (const auto& e : FPropList) {
    try {
      assign(e);
    } catch (...) {
      if (!first_failure)
        first_failure = std::current_exception();
    }
  }
  // Runs after a failure as well, because other components may have taken the value, and has to
  // precede the rethrow, which would skip it.
  Modified();
  if (first_failure)
    std::rethrow_exception(first_failure);
}

void TPropertyEditor::SetStrValue(const std::string& Value) {
  assign_all([&](const entry& e) {
    // An empty setter marks a read-only property. The test is made per entry, since components of
    // different classes bring their own TPropInfo.
    if (!e.Prop->SetStr)
      throw EPropertyError("Property " + std::string(e.Prop->Name) + " is read-only");
    e.Prop->SetStr(*e.Instance, Value);
  });
}

std::int64_t TPropertyEditor::GetOrdValue() const { return GetOrdValueAt(0); }

std::int64_t TPropertyEditor::GetOrdValueAt(int Index) const {
  const auto& e = at(Index);
  return e.Prop->GetOrd(*e.Instance);
}

void TPropertyEditor::SetOrdValue(std::int64_t Value) {
  assign_all([&](const entry& e) {
    if (!e.Prop->SetOrd)
      throw EPropertyError("Property " + std::string(e.Prop->Name) + " is read-only");
    e.Prop->SetOrd(*e.Instance, Value);
  });
}

void TPropertyEditor::Modified() {
  if (FDesigner)
    FDesigner->Modified();
}

// Compares each later component with the first, so a single component is equal without any read.
bool TOrdinalProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetOrdValueAt(i) != GetOrdValue())
      return false;
  return true;
}

int TOrdinalProperty::GetEditLimit() { return 63; }

std::string TIntegerProperty::GetValue() { return std::to_string(GetOrdValue()); }

void TIntegerProperty::SetValue(const std::string& Value) {
  std::string_view text = Value;
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  // std::from_chars takes a minus sign but no plus, so the plus is dropped here: "  +42 " is
  // parsed as "42".
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end check rejects trailing characters, as in "12x", where parsing alone would succeed with
  // 12. A number too large for 64 bits comes back through ec.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
    throw EConvertError("'" + Value + "' is not a valid integer value");
  // Checked before SetOrdValue, so a value out of range changes no component: "300" for an otUByte
  // property raises with the bounds 0 and 255.
  auto r = range_of(GetPropType()->OrdType);
  if (v < r.min || v > r.max)
    throw EPropertyError("Value must be between " + std::to_string(r.min) + " and " + std::to_string(r.max));
  SetOrdValue(v);
}

TPropertyAttributes TEnumProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

std::string TEnumProperty::GetValue() {
  auto names = enum_names(GetPropType());
  auto v = GetOrdValue();
  // An ordinal without a name is shown as its number, so 2 in a Boolean reads "2".
  if (v >= 0 && static_cast<std::size_t>(v) < names.size())
    return names[static_cast<std::size_t>(v)];
  return std::to_string(v);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) {
  for (const auto& n : enum_names(GetPropType()))
    Proc(n);
}

void TEnumProperty::SetValue(const std::string& Value) {
  auto names = enum_names(GetPropType());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The index found becomes the ordinal: "true" matches the second name and stores 1. Sorting in
    // Edit does no harm, as this looks the text up in the unsorted list.
    if (SameText(names[i], Value)) {
      SetOrdValue(static_cast<std::int64_t>(i));
      return;
    }
  }
  throw EPropertyError("Invalid property value '" + Value + "'");
}

bool TStringProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetStrValueAt(i) != GetStrValue())
      return false;
  return true;
}

int TStringProperty::GetEditLimit() { return 255; }

std::string TStringProperty::GetValue() { return GetStrValue(); }

void TStringProperty::SetValue(const std::string& Value) { SetStrValue(Value); }

// Without paMultiSelect, GetComponentProperties leaves this editor out when several components are
// selected.
TPropertyAttributes TComponentNameProperty::GetAttributes() { return {}; }

// The one rule for names (ComponentNames.h): as long as a form file stores.
int TComponentNameProperty::GetEditLimit() { return static_cast<int>(max_component_name_length); }

void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass, std::string_view PropertyName,
                            TPropertyEditorClass EditorClass) {
  if (!PropertyType || !EditorClass)
    throw EPropertyError("RegisterPropertyEditor needs a property type and an editor class");
  auto& r = the_registry();
  std::lock_guard g(r.lock);
  r.entries.push_back({PropertyType, ComponentClass, std::string(PropertyName), EditorClass});
}

TPropertyEditorClass GetEditorClass(const TPropInfo& Prop, TClass ComponentClass) {
  auto& r = the_registry();
  // Held until the return, because best points into entries and a registration made meanwhile
  // could move them. The editor class itself is not called under the lock.
  std::lock_guard g(r.lock);
  const editor_registration* best = nullptr;
  for (const auto& e : r.entries) {
    bool matches = e.type == Prop.PropType &&
                   (!e.component_class || (ComponentClass && ComponentClass->InheritsFrom(e.component_class))) &&
                   (e.name.empty() || SameText(e.name, Prop.Name));
    if (matches && (!best || better(e, *best)))
      best = &e;
  }
  return best ? best->editor : ordinary_editor(Prop.PropType);
}

std::unique_ptr<TPropertyEditor> CreatePropertyEditor(TPropertyEditorClass EditorClass, IDesigner* Designer,
                                                      std::span<TPersistent* const> Selection,
                                                      std::string_view PropName) {
  if (Selection.empty())
    throw EPropertyError("No component to edit " + std::string(PropName) + " on");
  auto editor = EditorClass();
  editor->FDesigner = Designer;
  for (auto* c : Selection) {
    // Looked up on each component, as the classes in a selection may differ. If one lacks the
    // property, the exception frees the half-filled editor.
    auto* p = GetPropInfo(*c, PropName);
    if (!p)
      throw EPropertyError("Unknown property: \"" + std::string(PropName) + "\" in " + std::string(c->ClassName()));
    editor->FPropList.push_back({c, p});
  }
  // Comes after the list is filled, so that an override can already use the components and the
  // property.
  editor->Initialize();
  return editor;
}

std::vector<std::unique_ptr<TPropertyEditor>> GetComponentProperties(std::span<TPersistent* const> Selection,
                                                                     IDesigner* Designer) {
  std::vector<std::unique_ptr<TPropertyEditor>> out;
  if (Selection.empty())
    return out;
  const TPersistent& first = *Selection.front();
  std::set<std::string_view> seen;
  for (const auto* listed : GetPropList(first)) {
    // A descendant's property hides an ancestor's of the same name.
    if (!seen.insert(listed->Name).second)
      continue;
    const auto* prop = GetPropInfo(first, listed->Name);
    auto editor_class = GetEditorClass(*prop, first.ClassType());
    // Types and editor classes are compared by address. With one component selected the range is
    // empty and the result is true.
    bool shared = std::all_of(Selection.begin() + 1, Selection.end(), [&](const TPersistent* c) {
      const auto* p = GetPropInfo(*c, prop->Name);
      return p && p->PropType == prop->PropType && GetEditorClass(*p, c->ClassType()) == editor_class;
    });
    if (!shared)
      continue;
    auto editor = CreatePropertyEditor(editor_class, Designer, Selection, prop->Name);
    // Attributes are a virtual call on an instance, so the editor has to be made before it can be
    // turned down; leaving the loop body destroys it.
    if (Selection.size() > 1 && !editor->GetAttributes().Contains(paMultiSelect))
      continue;
    out.push_back(std::move(editor));
  }
  return out;
}

} // namespace vcl
