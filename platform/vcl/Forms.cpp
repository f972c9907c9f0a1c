// TForm and its registration, so every form reader finds it.
#include "Forms.h"

#include "ClassRegistry.h"

namespace vcl {

const TClassInfo TForm::StaticClass{"TForm", &TComponent::StaticClass, {}, &CreateComponent<TForm>};

namespace {
const bool registered = (RegisterClass(&TForm::StaticClass), true);
} // namespace

} // namespace vcl
