// Components on the system clipboard: their text form as text/plain, so any editor takes
// it, and the same text under the designers' private type, so a paste knows it for ours.
#pragma once

#include <QMimeData>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {
class TComponent;
} // namespace vcl

namespace formdesigner::window {

std::unique_ptr<QMimeData> mime_of_components(const std::vector<vcl::TComponent*>& components);
// The text to paste: the private type's, else plain text (out of an editor); nothing
// when the clipboard holds neither.
std::optional<std::string> pasted_text(const QMimeData& mime);

} // namespace formdesigner::window
