// The palette's page tabs for screen readers. Qt's own tab objects each say "focused"
// for the current tab even while focus is elsewhere, so that a reader hears two focused
// objects at once; these report focus only while their tab bar has it.
#pragma once

class QTabBar;

namespace formdesigner::window {

// Describes bar's tabs with the objects above from now on; once per bar.
void describe_page_tabs(QTabBar& bar);

} // namespace formdesigner::window
