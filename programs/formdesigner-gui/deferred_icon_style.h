// The application's style, with the pictures of the menu bar's and tool bars' overflow
// buttons read when such a button is first drawn. Those buttons are made hidden with
// every menu bar and tool bar; reading their pictures at start reads image files and
// looks through the image plugins, which the first window never shows.
#pragma once

#include <QProxyStyle>

namespace formdesigner::window {

class deferred_icon_style : public QProxyStyle {
public:
  // Takes over base, as QProxyStyle does.
  explicit deferred_icon_style(QStyle* base);

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

} // namespace formdesigner::window
