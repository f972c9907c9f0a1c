// The design-time interface: property editors, their registration, and the lookup
// a property inspector uses to get the editors of a selection.
#pragma once

#include "Sets.h"
#include "TypInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <WaveExport.h>

namespace vcl {

class TPersistent;

enum class TPropertyAttribute : std::uint8_t {
  paValueList,
  paSubProperties,
  paDialog,
  paMultiSelect,
  paAutoUpdate,
  paSortList,
  paReadOnly,
  paRevertable
};
using TPropertyAttributes = TSet<TPropertyAttribute, std::uint8_t>;
inline constexpr TPropertyAttribute paValueList = TPropertyAttribute::paValueList;
inline constexpr TPropertyAttribute paSubProperties = TPropertyAttribute::paSubProperties;
inline constexpr TPropertyAttribute paDialog = TPropertyAttribute::paDialog;
inline constexpr TPropertyAttribute paMultiSelect = TPropertyAttribute::paMultiSelect;
inline constexpr TPropertyAttribute paAutoUpdate = TPropertyAttribute::paAutoUpdate;
inline constexpr TPropertyAttribute paSortList = TPropertyAttribute::paSortList;
inline constexpr TPropertyAttribute paReadOnly = TPropertyAttribute::paReadOnly;
inline constexpr TPropertyAttribute paRevertable = TPropertyAttribute::paRevertable;

// What an editor tells the designer that owns the form it edits.
class WAVE_EXPORT IDesigner {
public:
  virtual ~IDesigner() = default;
  virtual void Modified() = 0;
};

class TPropertyEditor;
// An editor class is the function that makes an editor of that class.
using TPropertyEditorClass = std::unique_ptr<TPropertyEditor> (*)();
using TGetStrProc = std::function<void(const std::string& Value)>;
using TGetPropEditProc = std::function<void(std::unique_ptr<TPropertyEditor> Editor)>;

// Edits one published property on every selected component at once. The inspector
// makes one editor per property and selection, through CreatePropertyEditor.
class WAVE_EXPORT TPropertyEditor {
public:
  TPropertyEditor() = default;
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;
  virtual ~TPropertyEditor();

  // Called when the inspector moves onto the property.
  virtual void Activate();
  // True when the property reads the same on every selected component.
  virtual bool AllEqual();
  // The ellipsis or double click; the default steps to the next value of a value list.
  virtual void Edit();
  virtual TPropertyAttributes GetAttributes();
  // The most characters the inspector lets one type.
  virtual int GetEditLimit();
  virtual std::string GetName();
  virtual void GetProperties(const TGetPropEditProc& Proc);
  // The value shown: that of the first selected component.
  virtual std::string GetValue();
  virtual void GetValues(const TGetStrProc& Proc);
  // Called once the editor knows its components and property.
  virtual void Initialize();
  // Typed text, applied to every selected component.
  virtual void SetValue(const std::string& Value);

  int PropCount() const noexcept { return static_cast<int>(FPropList.size()); }
  TPersistent* GetComponent(int Index) const;
  // The property edited; EPropertyError for an editor not yet given one.
  const TPropInfo& GetPropInfo() const;
  const TTypeInfo* GetPropType() const { return GetPropInfo().PropType; }
  IDesigner* Designer() const noexcept { return FDesigner; }

protected:
  std::string GetStrValue() const;
  std::string GetStrValueAt(int Index) const;
  void SetStrValue(const std::string& Value);
  std::int64_t GetOrdValue() const;
  std::int64_t GetOrdValueAt(int Index) const;
  void SetOrdValue(std::int64_t Value);
  // Tells the designer that the form changed.
  void Modified();

private:
  struct entry {
    TPersistent* Instance;
    const TPropInfo* Prop;
  };
  const entry& at(int Index) const;
  template <class Assign> void assign_all(Assign assign);

  IDesigner* FDesigner = nullptr;
  std::vector<entry> FPropList;

  friend std::unique_ptr<TPropertyEditor> CreatePropertyEditor(TPropertyEditorClass, IDesigner*,
                                                               std::span<TPersistent* const>, std::string_view);
};

// The ordinary editors of the property kinds.
class WAVE_EXPORT TOrdinalProperty : public TPropertyEditor {
public:
  bool AllEqual() override;
  int GetEditLimit() override;
};

class WAVE_EXPORT TIntegerProperty : public TOrdinalProperty {
public:
  std::string GetValue() override;
  // Decimal text within the range of the property's type; EConvertError or EPropertyError otherwise.
  void SetValue(const std::string& Value) override;
};

class WAVE_EXPORT TEnumProperty : public TOrdinalProperty {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  // One of the names GetValues gives, in any case; EPropertyError otherwise.
  void SetValue(const std::string& Value) override;
};

class WAVE_EXPORT TStringProperty : public TPropertyEditor {
public:
  bool AllEqual() override;
  int GetEditLimit() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// A component's Name: never shared by a multiple selection; as long as a form stores.
class WAVE_EXPORT TComponentNameProperty : public TStringProperty {
public:
  TPropertyAttributes GetAttributes() override;
  int GetEditLimit() override;
};

template <class E> WAVE_EXPORT std::unique_ptr<TPropertyEditor> NewPropertyEditor() { return std::make_unique<E>(); }
template <class E> constexpr TPropertyEditorClass PropertyEditorClass() noexcept { return &NewPropertyEditor<E>; }

// Ties EditorClass to properties of PropertyType on ComponentClass and its descendants
// (any class when null) named PropertyName (any name when empty; compared ignoring
// case). When several registrations match, a named one beats an unnamed one, then a
// more derived class beats its ancestor, then the later registration wins.
WAVE_EXPORT void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass,
                                        std::string_view PropertyName, TPropertyEditorClass EditorClass);

// The editor class for Prop on a component of ComponentClass: the best registration
// that matches, else the ordinary editor of the property's kind.
WAVE_EXPORT TPropertyEditorClass GetEditorClass(const TPropInfo& Prop, TClass ComponentClass);

// An editor of EditorClass for the property PropName on every component of Selection,
// initialized. Raises EPropertyError when a component has no such property.
WAVE_EXPORT std::unique_ptr<TPropertyEditor> CreatePropertyEditor(TPropertyEditorClass EditorClass, IDesigner* Designer,
                                                                  std::span<TPersistent* const> Selection,
                                                                  std::string_view PropName);

// The editors the inspector shows for a selection, in the first component's property
// order. With several components, only properties that every one of them has with the
// same type and editor class, and whose editor allows a multiple selection.
WAVE_EXPORT std::vector<std::unique_ptr<TPropertyEditor>>
GetComponentProperties(std::span<TPersistent* const> Selection, IDesigner* Designer);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TPropertyAttribute;
using vcl::TPropertyAttributes;
using vcl::paValueList;
using vcl::paSubProperties;
using vcl::paDialog;
using vcl::paMultiSelect;
using vcl::paAutoUpdate;
using vcl::paSortList;
using vcl::paReadOnly;
using vcl::paRevertable;
using vcl::IDesigner;
using vcl::TPropertyEditorClass;
using vcl::TGetStrProc;
using vcl::TGetPropEditProc;
using vcl::TPropertyEditor;
using vcl::TOrdinalProperty;
using vcl::TIntegerProperty;
using vcl::TEnumProperty;
using vcl::TStringProperty;
using vcl::TComponentNameProperty;
using vcl::NewPropertyEditor;
using vcl::PropertyEditorClass;
using vcl::RegisterPropertyEditor;
using vcl::GetEditorClass;
using vcl::CreatePropertyEditor;
using vcl::GetComponentProperties;
#endif
