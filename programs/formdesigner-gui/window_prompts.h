// Everything the window asks a person: message boxes, the unsaved-changes question and
// the file dialogs. One object, so a test answers them all without a modal loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;
namespace vcl {
class TOpenDialog;
}

namespace formdesigner::window {

enum class box_kind { information, warning, error };
enum class unsaved_answer { save, discard, cancel };
// For a recovery copy: open it, remove it, or keep it for the next start.
enum class recovery_answer { restore, discard, later };

// Which form file to write and how.
struct save_choice {
  std::string path;
  bool as_text = false;
};

struct window_prompts {
  std::function<void(box_kind, const std::string& title, const std::string& text)> show_box;
  std::function<unsaved_answer(const std::string& form_name)> ask_unsaved;
  std::function<bool(const std::string& question)> ask_yes_no;
  std::function<recovery_answer(const std::string& copy)> ask_recovery;
  std::function<std::optional<std::string>()> choose_form_to_open;
  std::function<std::optional<save_choice>(const std::string& suggested, bool as_text)> choose_form_to_save;
  // The TOpenDialog of a property editor.
  std::function<std::optional<std::string>(const vcl::TOpenDialog&)> choose_file;
};

// The Qt dialogs, parented to parent, opening where the person last chose a file.
window_prompts qt_prompts(QWidget* parent);

} // namespace formdesigner::window
