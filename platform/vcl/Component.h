// TObject, TPersistent and TComponent: the object model that forms are made of.
//
// Ownership: a component is owned by its Owner, which deletes it in its own
// destructor; a component deleted earlier removes itself from its owner first.
// Every pointer inside the tree is therefore non-owning; only the root is held
// by whoever created it (a std::unique_ptr, typically).
#pragma once

#include "Sets.h"
#include "TypInfo.h"

#include <cstdint>
#include <string>
#include <vector>

#include <WaveExport.h>

namespace vcl {

class TFiler;
class TReader;
class TWriter;

class WAVE_EXPORT TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClassInfo StaticClass;
  virtual TClass ClassType() const noexcept { return &StaticClass; }
  std::string_view ClassName() const noexcept { return ClassType()->ClassName; }
  bool InheritsFrom(TClass Ancestor) const noexcept { return ClassType()->InheritsFrom(Ancestor); }
};

class WAVE_EXPORT TPersistent : public TObject {
public:
  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }

  // Copies Source into this object; the default asks Source to AssignTo this
  // and raises EConvertError when neither side knows how.
  virtual void Assign(const TPersistent& Source);

protected:
  virtual void AssignTo(TPersistent& Dest) const;
  // Adds the properties a class streams beyond its published ones.
  virtual void DefineProperties(TFiler& Filer);

  friend class TWriter;
  friend class TReader;
};

enum class TComponentStateItem : std::uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem, std::uint8_t>;
inline constexpr TComponentStateItem csLoading = TComponentStateItem::csLoading;
inline constexpr TComponentStateItem csReading = TComponentStateItem::csReading;
inline constexpr TComponentStateItem csWriting = TComponentStateItem::csWriting;
inline constexpr TComponentStateItem csDestroying = TComponentStateItem::csDestroying;
inline constexpr TComponentStateItem csDesigning = TComponentStateItem::csDesigning;

enum class TOperation : std::uint8_t { opInsert, opRemove };

class WAVE_EXPORT TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }

  TComponent* Owner() const noexcept { return FOwner; }
  int ComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  // The owned component named AName, case ignored as names compare; null for none.
  TComponent* FindComponent(std::string_view AName) const noexcept;
  void InsertComponent(TComponent& AComponent);
  void RemoveComponent(TComponent& AComponent);

  const std::string& Name() const noexcept { return FName; }
  // Raises EComponentError for a name that is not an identifier or is taken in the owner.
  virtual void SetName(const std::string& NewName);
  std::int32_t Tag() const noexcept { return FTag; }
  void SetTag(std::int32_t Value) noexcept { FTag = Value; }

  // Where a designer shows the component: left in the low 16 bits, top in the high 16.
  std::int32_t DesignInfo() const noexcept { return FDesignInfo; }
  void SetDesignInfo(std::int32_t Value) noexcept { FDesignInfo = Value; }
  std::uint16_t DesignLeft() const noexcept;
  std::uint16_t DesignTop() const noexcept;

  TComponentState ComponentState() const noexcept { return FComponentState; }
  // The designer marks its root; the mark reaches every owned component, now and later.
  void SetDesigning(bool Value, bool SetChildren = true);

  // Called once the whole form has been read.
  virtual void Loaded();

protected:
  // The design position, as the integers Left and Top; a class that adds properties of
  // its own calls this first, so the position comes before them.
  void DefineProperties(TFiler& Filer) override;
  virtual void Notification(TComponent& AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);
  void SetComponentStateItem(TComponentStateItem Item, bool On) noexcept;
  // How a component is streamed: its properties, then the components it owns.
  virtual void ReadState(TReader& Reader);
  virtual void WriteState(TWriter& Writer);

private:
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::string FName;
  std::int32_t FTag = 0;
  std::int32_t FDesignInfo = 0;
  TComponentState FComponentState;

  friend class TReader;
  friend class TWriter;
};

// Creates a component of class C for a metaclass's virtual constructor.
template <class C> WAVE_EXPORT TComponent* CreateComponent(TComponent* AOwner) { return new C(AOwner); }

WAVE_EXPORT bool IsValidIdent(std::string_view Ident) noexcept;

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TObject;
using vcl::TPersistent;
using vcl::TComponentStateItem;
using vcl::TComponentState;
using vcl::csLoading;
using vcl::csReading;
using vcl::csWriting;
using vcl::csDestroying;
using vcl::csDesigning;
using vcl::TOperation;
using vcl::TComponent;
using vcl::CreateComponent;
using vcl::IsValidIdent;
#endif
