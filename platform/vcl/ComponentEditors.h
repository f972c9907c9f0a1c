// Component editors: what a designer can do with a component beyond its properties.
// A design package registers one for its class; the designer offers its verbs (a
// context menu, a command) and shows its information beside the properties.
#pragma once

#include "TypInfo.h"

#include <functional>
#include <memory>
#include <string>

#include <WaveExport.h>

namespace vcl {

class TComponent;
class IDesigner;

using TGetInformationProc = std::function<void(const std::string& Name, const std::string& Value)>;

class WAVE_EXPORT TComponentEditor {
public:
  TComponentEditor(TComponent& AComponent, IDesigner* ADesigner) noexcept
      : FComponent(AComponent), FDesigner(ADesigner) {}
  TComponentEditor(const TComponentEditor&) = delete;
  TComponentEditor& operator=(const TComponentEditor&) = delete;
  virtual ~TComponentEditor();

  // Verbs, by index from 0: their captions ("Play"), and running one.
  virtual int GetVerbCount();
  virtual std::string GetVerb(int Index);
  virtual void ExecuteVerb(int Index);
  // Read-only facts about the component (name and value), never stored with it.
  virtual void GetInformation(const TGetInformationProc& Proc);

  TComponent& Component() const noexcept { return FComponent; }
  IDesigner* Designer() const noexcept { return FDesigner; }

private:
  TComponent& FComponent;
  IDesigner* FDesigner;
};

using TComponentEditorClass = std::unique_ptr<TComponentEditor> (*)(TComponent& AComponent, IDesigner* ADesigner);

template <class E> std::unique_ptr<TComponentEditor> NewComponentEditor(TComponent& AComponent, IDesigner* ADesigner) {
  return std::make_unique<E>(AComponent, ADesigner);
}

// Ties EditorClass to ComponentClass and its descendants; the most derived
// registration wins, then the later one.
WAVE_EXPORT void RegisterComponentEditor(TClass ComponentClass, TComponentEditorClass EditorClass);
// The editor for the component: its class's registration, else one with no verbs and
// no information.
WAVE_EXPORT std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent& Component, IDesigner* Designer);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TGetInformationProc;
using vcl::TComponentEditor;
using vcl::TComponentEditorClass;
using vcl::NewComponentEditor;
using vcl::RegisterComponentEditor;
using vcl::GetComponentEditor;
#endif
