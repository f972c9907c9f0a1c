// TForm: the root that a form file holds; it streams the components it owns.
#pragma once

#include "Component.h"

#include <WaveExport.h>

namespace vcl {

class WAVE_EXPORT TForm : public TComponent {
public:
  using TComponent::TComponent;

  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }
};

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TForm;
#endif
