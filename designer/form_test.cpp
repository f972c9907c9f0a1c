// The form as an application gets it.
#include "form_test.h"

#include "designer_core.h"
#include "file_names.h"

#include <vcl/Component.h>
#include <vcl/ComponentEditors.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>
#include <vcl/SysUtils.h>
#include <vcl/TypInfo.h>

#include <span>

namespace designer {
namespace {

std::span<const std::byte> as_bytes(std::string_view text) noexcept {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

std::string as_string(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

form_test form_test::of_file(const std::string& name) {
  TMemoryStream bytes;
  bytes.LoadFromStream(*OpenInputFile(file_path(name)));
  return form_test(as_string(bytes.Bytes()), name);
}

// The form is always written as binary first and the text is made from that. For a text form the
// constructor then converts back, so the test covers both conversions, as opening a text file
// would.
form_test form_test::of_form(designer_core& core) {
  TMemoryStream binary;
  binary.WriteComponent(&core.form());
  std::string bytes = as_string(binary.Bytes());
  if (core.as_text()) {
    TCustomMemoryStream in(binary.Bytes());
    TMemoryStream text;
    ObjectBinaryToText(in, text);
    bytes = as_string(text.Bytes());
  }
  return form_test(bytes, "the bytes a save of " + core.form().Name() + " would write");
}

// Reads in up to two passes. The first has no handler, so it stops at the first refused value as
// an application's read does; when it succeeds, m_refused stays empty. Only after a failure does a
// second pass collect the refusals and keep what can be read.
form_test::form_test(const std::string& bytes, std::string source) : m_source(std::move(source)) {
  // A big sound is held once more only when the text form has to be converted.
  std::string converted;
  std::string_view binary = bytes;
  // Anything that does not begin with the binary signature is taken as text. If the conversion
  // fails there is nothing to read: m_root stays null and the converter's message is the only
  // entry.
  if (!bytes.starts_with("TPF0")) {
    try {
      TCustomMemoryStream in(as_bytes(bytes));
      TMemoryStream out;
      ObjectTextToBinary(in, out);
      converted = as_string(out.Bytes());
      binary = converted;
    } catch (const std::exception& e) {
      m_refused.push_back(e.what());
      return;
    }
  }
  try {
    TCustomMemoryStream in(as_bytes(binary));
    m_root.reset(in.ReadComponent(nullptr));
    return;
  } catch (const std::exception& e) {
    m_refused.push_back(e.what());
  }
  // The application's read raised. Read again past each refused value, to tell which
  // components refused what, and to show the rest.
  std::vector<std::string> values;
  try {
    TCustomMemoryStream in(as_bytes(binary));
    // Returning true keeps the read going past the refused value, so one component can add several
    // entries.
    m_root.reset(in.ReadComponent(nullptr, [&](TComponent& c, const Exception& e) {
      values.push_back(c.Name() + ": " + e.Message());
      return true;
    }));
  } catch (const std::exception&) {
    return; // the form itself is malformed: the first message says how
  }
  // The list replaces the first pass's message, which would otherwise appear twice, once without
  // its component's name. If the second pass met no refused value, that first message stays.
  if (!values.empty())
    m_refused = std::move(values);
}

// Defaulted here and not in the header, where TComponent is only declared: the unique_ptr needs
// the complete type to delete the root.
form_test::~form_test() = default;
form_test::form_test(form_test&&) noexcept = default;
form_test& form_test::operator=(form_test&&) noexcept = default;

std::vector<tested_component> form_test::components() const {
  std::vector<tested_component> out;
  if (!m_root)
    return out;
  for (int i = 0; i < m_root->ComponentCount(); ++i) {
    auto* c = m_root->Components(i);
    tested_component t{c, {}, {}};
    // Name is left out of the properties; callers can take it from the component pointer, which
    // stays valid only as long as this form_test keeps its root.
    for (const auto* prop : GetPropList(*c))
      if (!SameText(prop->Name, "Name"))
        t.properties.emplace_back(prop->Name, GetPropText(*c, *prop));
    GetComponentEditor(*c, nullptr)->GetInformation(
        [&](const std::string& name, const std::string& value) { t.facts.emplace_back(name, value); });
    out.push_back(std::move(t));
  }
  return out;
}

// A form refused as a whole has no root, so any name ends in the same error as an unknown one.
TComponent& form_test::find(std::string_view name) const {
  if (m_root)
    for (int i = 0; i < m_root->ComponentCount(); ++i)
      if (SameText(m_root->Components(i)->Name(), name))
        return *m_root->Components(i);
  throw EComponentError("No component named " + std::string(name) + " in " + m_source + " as read");
}

} // namespace designer
