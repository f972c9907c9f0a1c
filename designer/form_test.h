// "Test form": the form's saved bytes read back as an application reads them, through
// TStream::ReadComponent into a fresh root, so that the designer shows what the
// application will get, and what it will not.
//
// A front end plays one of the components as read through designer_core::play, as any
// other, and keeps the form_test while it may play.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {
class TComponent;
} // namespace vcl

namespace designer {

class designer_core;

// A component as the reader made it: its published properties and what its component
// editor tells about it (a TWave: Encoding, Duration), as the inspector shows them.
struct tested_component {
  vcl::TComponent* component;
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<std::pair<std::string, std::string>> facts;
};

class form_test {
public:
  // The file on disk, binary or text ("-" is the file called "-").
  static form_test of_file(const std::string& name);
  // The bytes a save of the core's form would write now, in its format.
  static form_test of_form(designer_core& core);
  // Bytes as a file holds them: binary (TPF0) or the text form, which an application
  // converts with ObjectTextToBinary first. source names them in messages.
  form_test(const std::string& bytes, std::string source);
  ~form_test();
  form_test(form_test&&) noexcept;
  form_test& operator=(form_test&&) noexcept;

  const std::string& source() const noexcept { return m_source; }
  // The root as read: null when the form as a whole was refused (see refused()).
  vcl::TComponent* root() const noexcept { return m_root.get(); }
  // The components the root owns, in the form's order.
  std::vector<tested_component> components() const;
  // The component of that name (case ignored); EComponentError when there is none.
  vcl::TComponent& find(std::string_view name) const;
  // What the reader refused: an application's ReadComponent raises the first of these.
  // "Wave2: Not a valid Wave File" for a value, or the form's own error.
  const std::vector<std::string>& refused() const noexcept { return m_refused; }

private:
  std::string m_source;
  std::unique_ptr<vcl::TComponent> m_root;
  std::vector<std::string> m_refused;
};

} // namespace designer
