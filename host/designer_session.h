// One designer session: a form, its selection and the commands a person gives.
#pragma once

#include "package_loader.h"

#include <vcl/DesignIntf.h>
#include <vcl/Dialogs.h>
#include <vcl/OpenDialog.h>

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TComponent;
class TPersistent;

namespace formdesigner {

class designer_session : public IDesigner {
public:
  // interactive: a person at a terminal (prompts, boxes wait for Enter); otherwise a
  // script, whose lines are echoed so the output reads like a typed session.
  designer_session(std::istream& in, std::ostream& out, bool interactive,
                   std::span<const std::unique_ptr<loaded_package>> packages);
  ~designer_session() override;
  designer_session(const designer_session&) = delete;
  designer_session& operator=(const designer_session&) = delete;

  // Reads and runs commands until quit or the end of input. Returns how many failed.
  int run();
  // Runs one command line; false when it asks to quit. A failing command shows an
  // error box and counts as failed; the session goes on.
  bool execute(const std::string& line);

  // Replaces the form with the one in the file; raises what reading it raises.
  void open(const std::string& path);

  void Modified() override { m_modified = true; }
  int failures() const noexcept { return m_failures; }

private:
  using words = std::vector<std::string_view>;

  void cmd_packages();
  void cmd_palette();
  void cmd_new();
  void cmd_open(const std::string& path);
  void cmd_save(std::string path, bool as_text);
  void cmd_drop(std::string_view class_name);
  void cmd_select(const words& names);
  void cmd_delete(std::string_view name);
  void cmd_inspect();
  void cmd_set(std::string_view prop, const std::string& value);
  void cmd_edit(std::string_view prop);
  void cmd_help();

  void replace_form(std::unique_ptr<TComponent> form);
  TComponent& find_component(std::string_view name) const;
  std::vector<TPersistent*> selection() const;
  std::unique_ptr<TPropertyEditor> editor_for(std::string_view prop);
  // At a terminal, asks before unsaved changes are dropped; a script always goes on.
  bool may_discard_changes();
  void show_error(std::string_view text);

  std::istream& m_in;
  std::ostream& m_out;
  bool m_interactive;
  std::span<const std::unique_ptr<loaded_package>> m_packages;
  std::unique_ptr<TComponent> m_form;
  std::string m_file_name; // where the form was opened from or last saved to
  std::vector<TComponent*> m_selection;
  bool m_modified = false;
  int m_failures = 0;
  TShowMessageHandler m_previous_message_handler;
  TOpenDialogHandler m_previous_dialog_handler;
};

} // namespace formdesigner
