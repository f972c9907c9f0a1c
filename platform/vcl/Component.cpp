// The object model: ownership tree, names, design state.
#include "Component.h"

#include "Exceptions.h"
#include "Reader.h"
#include "SysUtils.h"
#include "Writer.h"

#include <algorithm>
#include <cassert>

namespace vcl {

namespace {
// Implements the ownership tree and the rules that keep it consistent. Inserting and removing
// change two links together, the owner's list and the child's owner pointer, and both report
// through Notification. Renaming a component and inserting a named one both ask the owner's
// ValidateRename, which refuses a name that a sibling has. The design position is one packed
// integer, streamed as two separate properties.
const TPropInfo component_props[] = {
    // The name lives in the component header of a form, never among its properties.
    PublishedProperty<&TComponent::Name, &TComponent::SetName>("Name", /*Stored=*/false),
    PublishedProperty<&TComponent::Tag, &TComponent::SetTag>("Tag").WithDefault(0),
};
} // namespace

const TClassInfo TObject::StaticClass{"TObject", nullptr, {}};
const TClassInfo TPersistent::StaticClass{"TPersistent", &TObject::StaticClass, {}};
const TClassInfo TComponent::StaticClass{"TComponent", &TPersistent::StaticClass, component_props,
                                         &CreateComponent<TComponent>};

// The source does the copying, so a class supports a new target by overriding AssignTo; the base
// version ends in EConvertError.
void TPersistent::Assign(const TPersistent& Source) { Source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& Dest) const {
  throw EConvertError("Cannot assign a " + std::string(ClassName()) + " to a " + std::string(Dest.ClassName()));
}

void TPersistent::DefineProperties(TFiler&) {}

// The new component has no name yet, so insertion skips the name check. The owner's Notification
// runs before any derived part is constructed.
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner)
    AOwner->InsertComponent(*this);
}

TComponent::~TComponent() {
  FComponentState.Include(csDestroying);
  // Children go last-first, each unhooking itself through RemoveComponent.
  while (!FComponents.empty())
    delete FComponents.back();
  // The derived parts are already destroyed here, so the owner's Notification may use only what
  // TComponent itself holds.
  if (FOwner)
    FOwner->RemoveComponent(*this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EComponentError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[static_cast<std::size_t>(Index)];
}

TComponent* TComponent::FindComponent(std::string_view AName) const noexcept {
  // Several components may be unnamed, so an empty name must not match the first of them.
  if (AName.empty())
    return nullptr;
  // Names are unique without case in an owner, so this finds at most one.
  for (auto* c : FComponents)
    if (SameText(c->FName, AName))
      return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent& AComponent) {
  if (AComponent.FOwner == this)
    return;
  // Checked before either link changes, so a clash leaves the component with its former owner. The
  // empty current name stops ValidateRename from taking this for an unchanged name.
  if (!AComponent.FName.empty())
    ValidateRename(&AComponent, {}, AComponent.FName);
  if (AComponent.FOwner)
    AComponent.FOwner->RemoveComponent(AComponent);
  FComponents.push_back(&AComponent);
  AComponent.FOwner = this;
  if (FComponentState.Contains(csDesigning))
    AComponent.SetDesigning(true);
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent& AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), &AComponent);
  if (it == FComponents.end())
    return;
  // Sent while the component is still listed and still has its owner, so a handler sees the tree
  // as it was.
  Notification(AComponent, TOperation::opRemove);
  FComponents.erase(it);
  AComponent.FOwner = nullptr;
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName)
    return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("Component name \"" + NewName + "\" is not a valid identifier");
  // A component without an owner has no siblings: it asks itself with a null component, which the
  // base check accepts, though an override still sees the call.
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
  if (!AComponent || NewName.empty())
    return;
  auto lower = [](std::string_view s) {
    std::string r(s);
    for (auto& c : r)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return r;
  };
  // A change of case alone, such as wave1 to Wave1, needs no search.
  if (lower(CurName) == lower(NewName))
    return;
  for (auto* c : FComponents)
    if (c != AComponent && lower(c->FName) == lower(NewName))
      throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetComponentStateItem(csDesigning, Value);
  if (SetChildren)
    for (auto* c : FComponents)
      c->SetDesigning(Value, true);
}

void TComponent::SetComponentStateItem(TComponentStateItem Item, bool On) noexcept {
  if (On)
    FComponentState.Include(Item);
  else
    FComponentState.Exclude(Item);
}

void TComponent::Loaded() { SetComponentStateItem(csLoading, false); }

void TComponent::Notification(TComponent&, TOperation) {}

namespace {
// The unsigned cast makes the shift bring in zeros, and the narrowing drops the other half:
// 0x00400010 gives 16 for shift 0 and 64 for shift 16.
std::uint16_t design_half(std::int32_t DesignInfo, unsigned Shift) noexcept {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(DesignInfo) >> Shift);
}
} // namespace

std::uint16_t TComponent::DesignLeft() const noexcept { return design_half(FDesignInfo, 0); }
std::uint16_t TComponent::DesignTop() const noexcept { return design_half(FDesignInfo, 16); }

void TComponent::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  struct half {
    std::string_view name;
    unsigned shift;
  };
  for (const half h : {half{"Left", 0}, half{"Top", 16}}) {
    const auto value = design_half(FDesignInfo, h.shift);
    Filer.DefineProperty(
        h.name,
        [this, h](TReader& Reader) {
          // Only the low 16 bits count, whatever integer type the form used.
          const auto read = static_cast<std::uint32_t>(Reader.ReadInteger()) & 0xFFFFu;
          // Clears only this half, so Left and Top can arrive in either order: with 0x00400010 and
          // a Left of 32, kept is 0x00400000 and the result 0x00400020.
          const auto kept = static_cast<std::uint32_t>(FDesignInfo) & ~(0xFFFFu << h.shift);
          FDesignInfo = static_cast<std::int32_t>(kept | (read << h.shift));
        },
        [value](TWriter& Writer) { Writer.WriteInteger(value); }, value != 0);
  }
}

bool IsValidIdent(std::string_view Ident) noexcept {
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (Ident.empty() || !alpha(Ident[0]))
    return false;
  // The empty case has returned above, so begin() + 1 is valid; a single letter leaves an empty
  // range, which passes.
  return std::all_of(Ident.begin() + 1, Ident.end(), [&](char c) { return alpha(c) || digit(c); });
}

} // namespace vcl
