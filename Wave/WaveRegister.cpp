// Register: how the unit Wave installs itself in a designer.
#include "Wave.h"
#include "WaveEditor.h"

#include <vcl/Palette.h>

namespace Wave {
void Register() {
  RegisterPropertyEditor(TypeInfo<std::string>(), &TWave::StaticClass, "WaveLoadFile",
                         PropertyEditorClass<TWaveEditor>());
  RegisterComponents("Marrowlake", {&TWave::StaticClass});
}
} // namespace Wave
