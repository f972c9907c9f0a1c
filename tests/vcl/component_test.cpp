// The object model: ownership tree, names, design state and by-name property access.
#include <vcl/Component.h>
#include <vcl/Exceptions.h>
#include <vcl/TypInfo.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the tree's invariant after each change: every child points back at its owner.
void check_tree(const TComponent& c) {
  // A failed ASSERT only leaves the current call, so the callers up the tree go on with their
  // remaining children.
  for (int i = 0; i < c.ComponentCount(); ++i) {
    ASSERT_EQ(c.Components(i)->Owner(), &c);
    check_tree(*c.Components(i));
  }
}

TEST(ComponentTree, OwnerKeepsOrderAndChildrenLeaveCleanly) {
  auto root = std::make_unique<TComponent>(nullptr);
  // Children are held by plain pointers because the owner destroys them; only root needs a
  // unique_ptr.
  auto* a = new TComponent(root.get());
  auto* b = new TComponent(root.get());
  auto* c = new TComponent(a);
  check_tree(*root);
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(root->Components(1), b);
  // Two children take indices 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(root->Components(2), EComponentError);

  delete a; // takes c with it and unhooks itself
  check_tree(*root);
  ASSERT_EQ(root->ComponentCount(), 1);
  // Removal closes the gap: b moves from index 1 to 0.
  EXPECT_EQ(root->Components(0), b);
  (void)c;

  auto* moved = new TComponent(nullptr);
  root->InsertComponent(*moved);
  // Inserting a component that already has an owner moves it: root drops from two children back to
  // one.
  b->InsertComponent(*moved);
  check_tree(*root);
  EXPECT_EQ(root->ComponentCount(), 1);
  EXPECT_EQ(b->ComponentCount(), 1);
}

TEST(ComponentNames, MustBeIdentifiersAndUniqueInTheOwner) {
  TComponent root(nullptr);
  auto* a = new TComponent(&root);
  auto* b = new TComponent(&root);
  a->SetName("Wave1");
  EXPECT_THROW(b->SetName("wave1"), EComponentError) << "names compare without case";
  EXPECT_THROW(b->SetName("1Wave"), EComponentError);
  EXPECT_THROW(b->SetName("Wa ve"), EComponentError);
  b->SetName("Wave2");
  // A change of case alone must not count as a clash with the component's own old name.
  a->SetName("WAVE1");
  EXPECT_EQ(root.FindComponent("WAVE1"), a);
  EXPECT_EQ(root.FindComponent("Wave2"), b);
  EXPECT_EQ(root.FindComponent("wave1"), a) << "found as names compare, without case";
  EXPECT_EQ(root.FindComponent("WAVE2"), b);
  EXPECT_EQ(root.FindComponent("Wave3"), nullptr);
  EXPECT_EQ(root.FindComponent(""), nullptr);

  // Without an owner the name has nothing to clash with, so the duplicate only shows at insertion.
  auto* stray = new TComponent(nullptr);
  stray->SetName("Wave2");
  EXPECT_THROW(root.InsertComponent(*stray), EComponentError);
  // The refused insertion did not take ownership, so the test has to delete the component itself.
  delete stray;
}

TEST(ComponentState, DesigningReachesOwnedComponentsNowAndLater) {
  TComponent root(nullptr);
  auto* early = new TComponent(&root);
  root.SetDesigning(true);
  // Created after the flag was set, this one takes it from its owner during construction.
  auto* late = new TComponent(&root);
  EXPECT_TRUE(early->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(late->ComponentState().Contains(csDesigning));
  TComponent other(nullptr);
  EXPECT_FALSE(other.ComponentState().Contains(csDesigning));
}

TEST(ComponentDesignInfo, HalvesAreUnsignedSixteenBitLeftLowTopHigh) {
  struct Case {
    std::int32_t info;
    std::uint16_t left, top;
  };
  // Left is the low half and top the high half: (24 << 16) | 16 gives 16 and 24. The rows with the
  // high bit of a half set catch sign extension: 0x80000001 must give a top of 32768, not -32768.
  const Case cases[] = {
      {0, 0, 0},
      {(24 << 16) | 16, 16, 24},
      {0x0000FFFF, 65535, 0},
      {static_cast<std::int32_t>(0xFFFF0000u), 0, 65535},
      {-1, 65535, 65535},
      {static_cast<std::int32_t>(0x80000001u), 1, 0x8000},
  };
  for (const auto& k : cases) {
    TComponent c(nullptr);
    c.SetDesignInfo(k.info);
    EXPECT_EQ(c.DesignInfo(), k.info);
    EXPECT_EQ(c.DesignLeft(), k.left) << k.info;
    EXPECT_EQ(c.DesignTop(), k.top) << k.info;
  }
  EXPECT_EQ(TComponent(nullptr).DesignInfo(), 0) << "a new component has no position";
}

TEST(PropertyAccess, ByNameRefusesUnknownNamesAndWrongKinds) {
  TComponent c(nullptr);
  // Written by name and read back through the typed getter, which shows that both reach the same
  // value.
  SetOrdProp(c, "Tag", -5);
  EXPECT_EQ(c.Tag(), -5);
  SetStrProp(c, "Name", "Form1");
  EXPECT_EQ(GetStrProp(c, "Name"), "Form1");
  EXPECT_EQ(GetPropInfo(c, "Nope"), nullptr);
  EXPECT_THROW(GetOrdProp(c, "Nope"), EPropertyError);
  EXPECT_THROW(GetOrdProp(c, "Name"), EPropertyError);
  // The text "1" is not parsed for an integer property; the kinds have to match.
  EXPECT_THROW(SetStrProp(c, "Tag", "1"), EPropertyError);
  EXPECT_EQ(GetPropText(c, *GetPropInfo(c, "Tag")), "-5");
  EXPECT_TRUE(GetPropInfo(c, "Tag")->HasDefault);
}

TEST(Persistent, AssignWithoutASharedFormatRaises) {
  TComponent a(nullptr), b(nullptr);
  // The exception is caught by hand so that its message can be compared too. Both objects have the
  // same class, so the order of the two names is not tested.
  try {
    a.Assign(b);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TComponent to a TComponent");
  }
}

} // namespace
