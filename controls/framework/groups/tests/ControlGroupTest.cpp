/*
 * Checks the group against a small page that holds its group lists in a map and members that
 * record what reaches them. A test adds members as children of the page, enters them in a group
 * list by hand, then calls the group and looks at the members' stored values. Members throw for
 * properties they lack, and the page swallows just that exception, so the tests can tell a skipped
 * member from a refused property. The last test goes through the registry instead and needs no
 * page.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/groups/ControlGroup.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace {

// A member with a few properties; properties it lacks throw as real kinds do.
class CMember final : public CTestElement {
 public:
  CMember(CElement* owner, const char16_t* name, std::vector<int32_t> supported)
      : CTestElement(owner, name, 4), m_supported(std::move(supported)) {}
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t) override {
    // Throws before the map is touched, so a refused write leaves no entry behind; the forwarding
    // test relies on this when it counts entries for property 4.
    if (!Supports(property)) PropertyNotImplemented();
    m_values[property] = value;
  }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    if (!Supports(property)) PropertyNotImplemented();
    // Reading a supported property that was never set creates an empty value in the map, so a
    // later count of that key would be 1.
    result = m_values[property];
  }
  bool Supports(int32_t property) const {
    return std::find(m_supported.begin(), m_supported.end(), property) != m_supported.end();
  }
  int32_t SetStateWord(int32_t mode) override { return m_state = mode; }
  int32_t ResolveBinding(CXError*) override { return m_resolve; }
  int32_t IsVisibleSelf() override { return m_values[18].GetAsBoolean(1); }

  std::vector<int32_t> m_supported;
  std::map<int32_t, CValue> m_values;
  int32_t m_state = 0;
  int32_t m_resolve = 0;
};

// A page that keeps group lists and applies group operations tolerantly.
class CGroupPage final : public CTestElement, public IPageSite {
 public:
  CGroupPage() : CTestElement(nullptr, u"PAGE", 1) {}
  IPageSite* GetPage() override { return this; }
  uint32_t GetFlagsWord() override { return 0; }
  void SetFlagsBits(uint32_t) override {}
  int32_t GetRunMode() override { return 0; }
  void RecordPropertyChange(CElement*, const CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return 22; }
  CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  CElement* GetPageElement() override { return this; }

  // Looking up an unknown group adds an empty list, so its count is 0 rather than a failure.
  int32_t GetGroupMemberCount(const char16_t* group) override { return static_cast<int32_t>(groups[group].size()); }
  CElement* GetGroupMember(const char16_t* group, int32_t i) override {
    auto& members = groups[group];
    // Null past the last member is what ends the group's loops over its members.
    return i < static_cast<int32_t>(members.size()) ? members[i] : nullptr;
  }
  void SetGroupProperty(const char16_t* group, int32_t property, const CValue& value) override {
    for (CElement* member : groups[group]) {
      // The try sits inside the loop so that a member without the property does not keep the later
      // ones from being written; other exceptions still get out.
      try {
        member->SetPropertyByNumber(property, value, 0);
      } catch (const CXPropNomImplemente&) {
      }
    }
  }
  bool GetGroupProperty(const char16_t* group, int32_t property, CValue& value) override {
    for (CElement* member : groups[group]) {
      try {
        // The first member that does not throw ends the search. A member that throws has not
        // written to the value, so it comes back unchanged when none answers.
        member->GetPropertyByNumber(property, value);
        return true;
      } catch (const CXPropNomImplemente&) {
      }
    }
    return false;
  }
  void SetGroupVisible(const char16_t* group, bool visible) override {
    // Takes the same tolerant path as other writes, so members without property 18 are passed
    // over.
    SetGroupProperty(group, 18, CValue::CValueFromInt(visible ? 1 : 0));
  }

  CHostObjectHolder m_holder;
  // Holds plain pointers without references; the members live as long as the page keeps them as
  // children.
  std::map<std::u16string, std::vector<CElement*>> groups;
};

class ControlGroupTest : public ElementFixture {
 protected:
  // The page takes its own reference in AddChild, so the one from new is given back and the
  // returned pointer stays valid while the page holds the child. The member is in no group until
  // the test lists it in page.groups.
  CMember* Add(const char16_t* name, std::vector<int32_t> supported) {
    auto* member = new CMember(&page, name, std::move(supported));
    page.AddChild(member, true);
    member->Release();
    return member;
  }
  CGroupPage page;
};

// Uses two members that differ in property 4, so that one group call shows both a write that lands
// and one that is skipped.
TEST_F(ControlGroupTest, ForwardsWritesToMembersThatHaveTheProperty) {
  CMember* label = Add(u"STC", {1, 4, 18});
  CMember* edit = Add(u"EDT", {1, 18});
  page.groups[u"GRP"] = {label, edit};
  CControlGroup group(&page, u"GRP");

  group.SetPropertyByNumber(27, CValue::CValueFromInt(3), 0);  // 27 is forwarded as 4
  int32_t n = 0;
  ASSERT_EQ(label->m_values[4].GetInt(n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(edit->m_values.count(4));  // skipped: the member lacks the property
  CValue state;
  group.GetPropertyByNumber(27, state);  // read as property 4 of the first member having it
  ASSERT_EQ(state.GetInt(n), 0);
  EXPECT_EQ(n, 3);

  // Different texts in the two members make it visible which of them answered the read.
  RequireRefOk(label->m_values[1].SetText(u"static"));
  RequireRefOk(edit->m_values[1].SetText(u"edit"));
  CValue value;
  group.GetPropertyByNumber(1, value);
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"static");  // the first member answers

  CValue count;
  // The occurrence is counted by the page from its list, not asked of the members, neither of
  // which supports 14.
  group.GetPropertyByNumber(14, count);
  ASSERT_EQ(count.GetInt(n), 0);
  EXPECT_EQ(n, 2);

  // Hiding reaches every member; visibility is read from the first control only.
  group.SetPropertyByNumber(18, CValue::CValueFromInt(0), 0);
  EXPECT_EQ(label->m_values[18].GetAsBoolean(1), 0);
  EXPECT_EQ(edit->m_values[18].GetAsBoolean(1), 0);
  CValue visible;
  group.GetPropertyByNumber(18, visible);
  EXPECT_EQ(visible.GetAsBoolean(1), 0);  // no member is a control: false

  group.SetStateWord(2);
  EXPECT_EQ(label->m_state, 2);
  EXPECT_EQ(edit->m_state, 2);

  // Unsupported numbers throw; the name is the group's own.
  for (int32_t property : {14, 21, 57, 59, 60, 61, 124}) {
    // 14 can be read but not written and 124 is in the read-only range; the others lie in gaps of
    // the group's ranges. The throw comes from the group itself, since the page would have
    // swallowed one from a member.
    EXPECT_THROW(group.SetPropertyByNumber(property, CValue::CValueFromInt(1), 0), CXPropNomImplemente) << property;
  }
  // A gap is refused on reading too, unlike 14 and 124.
  EXPECT_THROW(group.GetPropertyByNumber(57, value), CXPropNomImplemente);
  LOGFONTW font{};
  // The null text arguments do no harm because the group throws before using any argument.
  EXPECT_THROW(group.GetFont(font, nullptr, nullptr), CXPropNomImplemente);
  CValue name;
  group.GetPropertyByNumber(0, name);
  EXPECT_EQ(std::u16string(name.GetTextPtr()), u"GRP");
}

// The group's name is in no list of the page, so each lookup finds zero members.
TEST_F(ControlGroupTest, EmptyGroupAnswersNothing) {
  CControlGroup group(&page, u"NONE");
  CValue count;
  group.GetPropertyByNumber(14, count);
  // Starts at -1 so that the 0 expected below must come from the count.
  int32_t n = -1;
  ASSERT_EQ(count.GetInt(n), 0);
  EXPECT_EQ(n, 0);
  CValue value;
  // A text set beforehand shows that a read nobody answers leaves the result alone.
  RequireRefOk(value.SetText(u"kept"));
  group.GetPropertyByNumber(1, value);
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"kept");
  // A null error is allowed; here the answer of 0 already skips the clearing step.
  EXPECT_EQ(group.ResolveBinding(nullptr), 0);
}

// The first member answers 0 and the second 2, so the result of 2 shows that the walk did not stop
// at the first.
TEST_F(ControlGroupTest, ResolveBindingOrsAndClearsTheError) {
  CMember* a = Add(u"A", {});
  CMember* b = Add(u"B", {});
  a->m_resolve = 0;
  b->m_resolve = 2;
  page.groups[u"G"] = {a, b};
  CControlGroup group(&page, u"G");
  CXError error;
  // Gives the error an id before the call, so that an id of 0 afterwards proves the group cleared
  // it.
  error.SetError(310075, u"x");
  EXPECT_EQ(group.ResolveBinding(&error), 2);
  EXPECT_EQ(error.GetId(), 0);
}

// Both codes must yield a group that reports type 58, even when it was asked for as 0.
TEST_F(ControlGroupTest, RegistryCreatesGroups) {
  for (int32_t code : {0, 58}) {
    CElement* created = nullptr;
    ASSERT_EQ(CreateControl(code, nullptr, false, created), 1);
    ASSERT_NE(created->AsGroup(), nullptr);
    EXPECT_EQ(created->GetTypeCode(), 58);
    // The test owns the one reference handed out and must give it back.
    created->Release();
  }
}

}  // namespace
}  // namespace qz::test
