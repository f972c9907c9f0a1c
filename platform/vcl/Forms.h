// TForm: the root that a form file holds; it streams the components it owns.
#pragma once

#include "Component.h"

class TForm : public TComponent {
public:
  using TComponent::TComponent;

  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }
};
