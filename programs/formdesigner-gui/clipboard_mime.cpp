// Components on the system clipboard.
#include "clipboard_mime.h"

#include <clipboard.h>

namespace formdesigner::window {

// Carries components to the clipboard and back as UTF-8 text, stored under two types from the same
// bytes so that both hold the same content.
std::unique_ptr<QMimeData> mime_of_components(const std::vector<vcl::TComponent*>& components) {
  const auto text = designer::components_as_text(components);
  auto mime = std::make_unique<QMimeData>();
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  mime->setData(QString::fromLatin1(designer::clipboard_mime_type), bytes);
  mime->setText(QString::fromUtf8(bytes));
  return mime;
}

std::optional<std::string> pasted_text(const QMimeData& mime) {
  const auto ours = QString::fromLatin1(designer::clipboard_mime_type);
  if (mime.hasFormat(ours)) {
    // The bytes are copied as they are, by size, without passing through QString, whose decoding
    // would replace invalid UTF-8.
    const auto bytes = mime.data(ours);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  if (mime.hasText())
    return mime.text().toStdString();
  return std::nullopt;
}

} // namespace formdesigner::window
