// The designer session at a terminal: boxes that wait for Enter, and unsaved changes.
#include <designer_session.h>

#include <vcl/Dialogs.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using formdesigner::designer_session;

TEST(DesignerSession, AtATerminalAMessageBoxWaitsForEnter) {
  std::istringstream in("\ninspect\n");
  std::ostringstream out;
  designer_session session(in, out, /*interactive=*/true, {});
  ShowMessage("Hello");
  EXPECT_EQ(out.str(), "+- Message -+\n| Hello     |\n+-----------+\n[Enter] ");
  // The Enter was taken by the box; the next line is a command.
  EXPECT_EQ(session.run(), 0);
  EXPECT_NE(out.str().find("formdesigner> Selected: Form1"), std::string::npos) << out.str();
}

TEST(DesignerSession, AScriptNeitherPromptsNorWaits) {
  std::istringstream in("inspect\n");
  std::ostringstream out;
  designer_session session(in, out, /*interactive=*/false, {});
  ShowMessage("Hello");
  EXPECT_EQ(session.run(), 0);
  EXPECT_EQ(out.str(), "+- Message -+\n| Hello     |\n+-----------+\n"
                       "formdesigner> inspect\nSelected: Form1 (TForm)\nName = Form1\nTag = 0\n");
}

TEST(DesignerSession, QuitAsksBeforeDroppingUnsavedChanges) {
  std::istringstream in("set Tag 5\nquit\nn\ninspect\nquit\ny\ninspect\n");
  std::ostringstream out;
  designer_session session(in, out, /*interactive=*/true, {});
  EXPECT_EQ(session.run(), 0);
  const auto text = out.str();
  auto first = text.find("Form1 has unsaved changes. Discard them? [y/N] ");
  ASSERT_NE(first, std::string::npos) << text;
  auto second = text.find("Form1 has unsaved changes.", first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_NE(text.substr(first, second - first).find("Tag = 5"), std::string::npos) << "went on after 'n'";
  // After 'y' the session ended: the last inspect never ran.
  EXPECT_EQ(text.find("Selected", second), std::string::npos) << text;
}

TEST(DesignerSession, SelectionAndNames) {
  std::istringstream in("select form1\nset Name Main\nselect Main Main\ninspect\nselect Nobody\ndelete Main\n"
                        "set Name 1bad\nset Nope 1\nfrobnicate\ninspect\n");
  std::ostringstream out;
  designer_session session(in, out, /*interactive=*/false, {});
  EXPECT_EQ(session.run(), 5);
  const auto text = out.str();
  EXPECT_NE(text.find("Selected: Main (TForm)\nName = Main\n"), std::string::npos) << text;
  EXPECT_NE(text.find("| No component named Nobody on Main |"), std::string::npos) << text;
  EXPECT_NE(text.find("| The form itself cannot be deleted"), std::string::npos) << text;
  EXPECT_NE(text.find("| Component name \"1bad\" is not a valid identifier |"), std::string::npos) << text;
  EXPECT_NE(text.find("| No property Nope on the selection |"), std::string::npos) << text;
  EXPECT_NE(text.find("| Unknown command 'frobnicate'"), std::string::npos) << text;
}

} // namespace
