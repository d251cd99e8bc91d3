/*
 * Drives keyboard focus through real control trees and checks where Tab, Shift+Tab and the arrow
 * keys leave it. A fixture test builds its tree by name, puts the focus on one control, asks that
 * control's own focus supporter to move it, and reads the window's focus back as a name. Stops
 * register with a scope above them, so the window gets its supporter before the first control is
 * added. One test uses bare supporters instead of a tree to reach the limit of the order numbers,
 * and the last one lets a navigator's list replace the numbers inside a group.
 */
#include <gtest/gtest.h>

#include <map>

#include "ControlTestSupport.h"
#include "elements/controls/CFqFocusSupporter.h"
#include "fq/FqObjectApi.h"
#include "TestDispatchObject.h"

namespace {

// A window with a root scope and named controls below it; releases the tree at the end.
class FocusTree : public ::testing::Test {
protected:
    // The root needs its supporter before Add runs, because a stop with no scope above it
    // registers nowhere and keeps order 0.
    void SetUp() override
    {
        window = NewTestWindow();
        ASSERT_NE(nullptr, window);
        ControlImpl(window)->EnsureFocusSupporter();
    }
    void TearDown() override
    {
        // The map runs in name order, not tree order, so a container may be torn down before or
        // after its children. The pointers stay in the map and dangle afterwards, so a test that
        // calls this itself must clear the map before it builds again.
        for (auto &entry : controls) {
            entry.second->Uninit();
            entry.second->Release();
        }
        window->Uninit();
        window->Release();
    }

    // A control under the parent (the window for null), registered with the given tab order and stop.
    IFqControl *Add(const std::string &name, IFqControl *parent, UINT order, BOOL stop)
    {
        // The control enters the tree before its tab properties are set, so that a scope above it
        // can be found. Order 0 is not passed on, which leaves the number to the scope.
        IFqControl *control = NewControl();
        (parent ? parent : static_cast<IFqControl *>(window))->InsertChild(control, nullptr);
        if (order)
            control->put_tabOrder(order);
        if (stop)
            control->put_tabStop(TRUE);
        // Names must be unique within a tree: a second control of the same name takes over the
        // entry, and TearDown no longer reaches the first.
        controls[name] = control;
        return control;
    }

    // Returns a borrowed pointer, valid only while the control keeps its supporter, and null if it
    // has none. Tab and Arrow call straight through it, so their control must be a stop or a
    // scope.
    IFqFocusSupporter *Scope(IFqControl *control)
    {
        IFqFocusSupporter *supporter = nullptr;
        control->GetTabHelper(&supporter);
        if (supporter)
            supporter->Release(); // the control keeps it
        return supporter;
    }

    UINT Order(const std::string &name)
    {
        // The name must have been added before, since operator[] would create a null entry for an
        // unknown one.
        UINT order = 0;
        controls[name]->get_tabOrder(&order);
        return order;
    }

    // Name of the window's focus frame ("" for none).
    std::string Focus()
    {
        IFqControl *focus = FocusOf(window);
        std::string name;
        for (auto &entry : controls)
            if (entry.second == focus)
                name = entry.first;
        // The window is not in the map and needs its own test. Both sides reach IUnknown by way of
        // IFqControl, so the same base is compared even though the window is held as an IFqWin.
        if (focus && static_cast<IUnknown *>(focus) == static_cast<IUnknown *>(static_cast<IFqControl *>(window)))
            name = "window";
        if (focus)
            focus->Release();
        return name;
    }

    // Presses Tab (or Shift+Tab) on the focus control as the route does.
    HRESULT Tab(const std::string &from, bool forward = true)
    {
        // The focus is set first, so every move starts from a known control whatever the previous
        // step left behind.
        controls[from]->SetFocus();
        return Scope(controls[from])->MoveFocus(forward);
    }
    HRESULT Arrow(const std::string &from, int vk)
    {
        controls[from]->SetFocus();
        return Scope(controls[from])->MoveFocusByArrow(vk);
    }

    IFqWin *window = nullptr;
    std::map<std::string, IFqControl *> controls;
};

} // namespace

TEST_F(FocusTree, TabFollowsTabOrderAndWrapsAround)
{
    // Added as 5, 3, 4 so that child order and tab order disagree: the walk 3, 4, 5, 3 can only
    // come from the numbers.
    Add("five", nullptr, 5, TRUE);
    Add("three", nullptr, 3, TRUE);
    Add("four", nullptr, 4, TRUE);

    EXPECT_EQ(S_OK, Tab("three"));
    EXPECT_EQ("four", Focus());
    Tab("four");
    EXPECT_EQ("five", Focus());
    Tab("five");
    EXPECT_EQ("three", Focus()) << "after the last stop the walk passes the root and starts again";

    Tab("three", false);
    EXPECT_EQ("five", Focus()) << "Shift+Tab from the first stop wraps to the last";
    Tab("five", false);
    EXPECT_EQ("four", Focus());
}

TEST_F(FocusTree, SkipsStopsThatCannotTakeTheFocus)
{
    // Each case spoils the middle one of three stops after it was added, then passes it both ways:
    // forward from "one" must give "three", backward from "three" must give "one".
    struct Case {
        const char *why;
        void (*spoil)(IFqControl *);
    } cases[] = {
        {"hidden", [](IFqControl *c) { c->put_hidden(TRUE); }},
        {"disabled", [](IFqControl *c) { c->put_enable(FALSE); }},
        {"alpha 0", [](IFqControl *c) { c->put_alpha(0); }},
        {"zero width", [](IFqControl *c) { c->put_size({0, 10}); }},
        {"zero height", [](IFqControl *c) { c->put_size({10, 0}); }},
        {"not a stop", [](IFqControl *c) { c->put_tabStop(FALSE); }},
    };
    for (const Case &c : cases) {
        Add("one", nullptr, 1, TRUE);
        IFqControl *two = Add("two", nullptr, 2, TRUE);
        Add("three", nullptr, 3, TRUE);
        c.spoil(two);
        Tab("one");
        EXPECT_EQ("three", Focus()) << c.why;
        Tab("three", false);
        EXPECT_EQ("one", Focus()) << c.why;
        // Every case needs a fresh tree. The map is cleared between the two calls because TearDown
        // leaves released pointers in it; the framework's own TearDown then handles the empty tree
        // built last.
        TearDown();
        controls.clear();
        SetUp();
    }
}

TEST_F(FocusTree, WalkDescendsIntoContainersThatAreNoStops)
{
    // An order of its own is enough to make the box a scope although it is no stop. With order 0
    // it would have none, as in AScopeTakesOverTheScopesBelowIt, and "inner" would register with
    // the window.
    IFqControl *box = Add("box", nullptr, 2, FALSE);
    Add("inner", box, 0, TRUE);
    Add("three", nullptr, 3, TRUE);
    EXPECT_EQ(1001u, Order("inner")) << "registered with the box, not the window";

    // Forward from order 3 the walk wraps to the box at order 2, which cannot hold the focus, so
    // it goes on down to "inner".
    Tab("three");
    EXPECT_EQ("inner", Focus());
    Tab("inner");
    EXPECT_EQ("three", Focus()) << "out of the box to the next stop of the window";
    Tab("three", false);
    EXPECT_EQ("inner", Focus()) << "back into the box to its last stop";
    Tab("inner", false);
    EXPECT_EQ("three", Focus()) << "a box that is no stop is passed on the way back";
}

TEST_F(FocusTree, ShiftTabFromAContainersFirstItemReachesTheContainer)
{
    IFqControl *box = Add("box", nullptr, 1, TRUE);
    Add("a", box, 1, TRUE);
    Add("b", box, 2, TRUE);
    // A container comes before its own items, so forward is box, a, b and backward is the exact
    // reverse.
    Tab("b", false);
    EXPECT_EQ("a", Focus());
    Tab("a", false);
    EXPECT_EQ("box", Focus());
    Tab("box");
    EXPECT_EQ("a", Focus()) << "forward from a container enters it";
}

TEST_F(FocusTree, ALoneStopKeepsTheFocus)
{
    // The hidden control is passed over, so the walk comes back to where it started. That counts
    // as success: S_OK, not the S_FALSE an arrow key gives when nothing moves.
    Add("only", nullptr, 0, TRUE);
    Add("hidden", nullptr, 0, TRUE)->put_hidden(TRUE);
    EXPECT_EQ(S_OK, Tab("only"));
    EXPECT_EQ("only", Focus());
    EXPECT_EQ(S_OK, Tab("only", false));
    EXPECT_EQ("only", Focus());
}

TEST_F(FocusTree, AutomaticOrdersStartAt1001AndSkipTakenNumbers)
{
    IFqControl *box = Add("box", nullptr, 1, FALSE);
    Add("a", box, 0, TRUE);
    Add("b", box, 0, TRUE);
    EXPECT_EQ(1001u, Order("a"));
    EXPECT_EQ(1002u, Order("b"));
    // "c" asks for 1001, held by "a", moves on to 1002, held by "b", and settles on 1003. Had the
    // counter stayed behind at 1003, "d" would collide with "c"; it gets 1004.
    Add("c", box, 1001, TRUE);
    EXPECT_EQ(1003u, Order("c")) << "a taken number moves the newcomer to the next free one";
    Add("d", box, 0, TRUE);
    EXPECT_EQ(1004u, Order("d")) << "and raises the automatic counter past it";

    // A control with no scope above it registers nowhere and keeps 0.
    IFqControl *loose = NewControl();
    loose->put_tabStop(TRUE);
    // Starts at 99 to prove that the getter writes the 0 and does not just leave the variable
    // alone.
    UINT order = 99;
    EXPECT_EQ(S_OK, loose->get_tabOrder(&order));
    EXPECT_EQ(0u, order);
    BOOL stop = FALSE;
    loose->get_tabStop(&stop);
    EXPECT_TRUE(stop);
    loose->Uninit();
    loose->Release();
}

// Works on supporters alone, linked by AddTabStop without any control tree. They share one owner,
// because a child without an owner is refused.
TEST(FocusSupporter, GivesUpAfter1001TakenNumbers)
{
    IFqControl *owner = NewControl();
    auto make = [owner]() {
        IFqFocusSupporter *s = nullptr;
        Util::Fq::CreateObject(IID_IFqFocusSupporter, IID_IFqFocusSupporter, reinterpret_cast<void **>(&s));
        s->SetOwnerControl(owner);
        return s;
    };
    IFqFocusSupporter *parent = make();
    std::vector<IFqFocusSupporter *> children;
    // Fills 1 to 1001 without a gap; each child gets exactly the number it asks for.
    for (UINT n = 1; n <= 1001; ++n) {
        IFqFocusSupporter *child = make();
        UINT order = n;
        ASSERT_EQ(S_OK, parent->AddTabStop(child, &order));
        ASSERT_EQ(n, order);
        children.push_back(child);
    }
    IFqFocusSupporter *late = make();
    // The number goes in and out. Starting at 1, each taken number moves it on by one, so after
    // 1001 tries it stands at 1002. That number is free, but the call has given up by then, and
    // the caller's variable stays changed despite the failure.
    UINT order = 1;
    EXPECT_EQ(E_FAIL, parent->AddTabStop(late, &order));
    EXPECT_EQ(1002u, order) << "the number has been advanced by 1001";
    EXPECT_EQ(E_FAIL, parent->RemoveTabStop(late)) << "not registered";
    EXPECT_EQ(S_OK, parent->RemoveTabStop(children[0]));

    IFqFocusSupporter *bare = nullptr;
    Util::Fq::CreateObject(IID_IFqFocusSupporter, IID_IFqFocusSupporter, reinterpret_cast<void **>(&bare));
    order = 0;
    EXPECT_EQ(E_FAIL, parent->AddTabStop(bare, &order)) << "a child without an owner";
    EXPECT_EQ(E_FAIL, parent->AddTabStop(nullptr, &order));
    IFqFocusSupporter *up = reinterpret_cast<IFqFocusSupporter *>(1);
    EXPECT_EQ(E_FAIL, bare->GetParentSupporter(&up));

    // Children go before their parent, and the owner last, since the supporters were given a
    // pointer to it. The first child was already removed above, and "late" and "bare" were never
    // registered, so DetachFromParent has to cope with a supporter that has no parent.
    for (auto *child : children) {
        child->DetachFromParent();
        child->Release();
    }
    for (auto *s : {late, parent, bare}) {
        s->DetachFromParent();
        s->Release();
    }
    owner->Uninit();
    owner->Release();
}

TEST_F(FocusTree, ArrowKeysMoveOnlyInsideATabGroup)
{
    IFqControl *group = Add("group", nullptr, 1, FALSE);
    group->put_tabGroup(TRUE);
    Add("g1", group, 0, TRUE);
    Add("g2", group, 0, TRUE);
    Add("g3", group, 0, TRUE);
    Add("outside", nullptr, 2, TRUE);

    // Right and Down step forward, Left and Up backward. S_FALSE goes with a focus that stays
    // where it was.
    struct Move {
        const char *from;
        int vk;
        HRESULT hr;
        const char *focus;
    } moves[] = {
        {"g1", VK_RIGHT, S_OK, "g2"},
        {"g2", VK_DOWN, S_OK, "g3"},
        {"g3", VK_LEFT, S_OK, "g2"},
        {"g2", VK_UP, S_OK, "g1"},
        {"g3", VK_RIGHT, S_FALSE, "g3"},   // off the group's end: the parents differ
        {"g1", VK_LEFT, S_FALSE, "g1"},
        {"g1", VK_HOME, S_FALSE, "g1"},     // any other key is backward
        {"outside", VK_RIGHT, S_FALSE, "outside"}, // its parent scope is no group
    };
    // Arrow sets the focus on the row's own start control, so no row depends on the one before.
    for (const Move &m : moves) {
        EXPECT_EQ(m.hr, Arrow(m.from, m.vk)) << m.from << " " << m.vk;
        EXPECT_EQ(m.focus, Focus()) << m.from << " " << m.vk;
    }
    // Tab still walks through the group item by item.
    Tab("g3");
    EXPECT_EQ("outside", Focus());
}

TEST_F(FocusTree, AScopeTakesOverTheScopesBelowIt)
{
    IFqControl *box = Add("box", nullptr, 0, FALSE);
    IFqControl *inner = Add("inner", box, 7, TRUE);
    Add("after", nullptr, 8, TRUE);
    IFqFocusSupporter *target = nullptr;
    // GetFocusTarget hands out a reference, unlike Scope, so each answer is released after the
    // comparison.
    ASSERT_EQ(S_OK, inner->GetFocusTarget(&target));
    EXPECT_EQ(Scope(window), target) << "the box has no scope yet";
    target->Release();

    // Becoming a stop gives the box a scope between the window and "inner". "inner" moves into it
    // and keeps its 7, while the box itself takes the window's first automatic number, 1001.
    box->put_tabStop(TRUE);
    target = nullptr;
    ASSERT_EQ(S_OK, inner->GetFocusTarget(&target));
    EXPECT_EQ(Scope(box), target);
    target->Release();
    EXPECT_EQ(7u, Order("inner"));
    EXPECT_EQ(E_FAIL, Scope(window)->RemoveTabStop(Scope(inner))) << "moved out of the window's scope";
    EXPECT_EQ(1001u, Order("box"));

    // The window's order is now "after" at 8, then the box at 1001 with "inner" inside it.
    Tab("after");
    EXPECT_EQ("box", Focus());
    Tab("box");
    EXPECT_EQ("inner", Focus());

    // Detaching the inner control leaves the box's scope.
    inner->Detach();
    Tab("box");
    EXPECT_EQ("after", Focus());
}

TEST_F(FocusTree, MovingAControlRegistersItWithTheNewScope)
{
    IFqControl *left = Add("left", nullptr, 1, TRUE);
    IFqControl *right = Add("right", nullptr, 2, TRUE);
    IFqControl *item = Add("item", left, 0, TRUE);
    EXPECT_EQ(1001u, Order("item"));
    // No tab property is set again after the move, so inserting the item must by itself register
    // it with the new parent's scope.
    left->RemoveChild(item);
    right->InsertChild(item, nullptr);
    IFqFocusSupporter *target = nullptr;
    ASSERT_EQ(S_OK, item->GetFocusTarget(&target));
    EXPECT_EQ(Scope(right), target);
    target->Release();
    Tab("left");
    EXPECT_EQ("right", Focus()) << "the left box is empty now";
    Tab("right");
    EXPECT_EQ("item", Focus());
}

namespace {

// Orders a container's items by a list of its own.
class ListNavigator : public TestStackDispatch<IFqFocusNavigator, &IID_IFqFocusNavigator> {
public:
    // The backward step; GetNextChildControl is the forward one. Both ignore the container
    // argument.
    STDMETHOD(NavigateFocus)(IFqControl *, IFqControl *current, IFqControl **previous) override
    {
        return Step(current, -1, previous);
    }
    STDMETHOD(GetNextChildControl)(IFqControl *, IFqControl *current, IFqControl **next) override
    {
        return Step(current, +1, next);
    }

    // Borrowed pointers in walking order; the list takes no references of its own.
    std::vector<IFqControl *> items;

private:
    // A current control that is not in the list counts as standing before the first item going
    // forward, or after the last going backward, so the step enters at that end. With {c, a, b},
    // forward from a is index 1 to 2 and gives b; from b it would be 3, so the call fails and
    // leaves *out untouched. A returned item carries a reference for the caller.
    HRESULT Step(IFqControl *current, int direction, IFqControl **out)
    {
        int n = static_cast<int>(items.size());
        int at = direction > 0 ? -1 : n;
        for (int i = 0; i < n; ++i)
            if (items[i] == current)
                at = i;
        int to = at + direction;
        if (to < 0 || to >= n)
            return E_FAIL;
        *out = items[to];
        (*out)->AddRef();
        return S_OK;
    }
};

} // namespace

TEST_F(FocusTree, AGroupWithANavigatorWalksInItsOrder)
{
    IFqControl *group = Add("group", nullptr, 1, FALSE);
    group->put_tabGroup(TRUE);
    // The numbers say a, b, c and the navigator says c, a, b, so each result below shows which of
    // the two was followed.
    IFqControl *a = Add("a", group, 1, TRUE);
    IFqControl *b = Add("b", group, 2, TRUE);
    IFqControl *c = Add("c", group, 3, TRUE);
    Add("outside", nullptr, 2, TRUE);
    ListNavigator navigator;
    navigator.items = {c, a, b};
    group->SetFocusNavigator(&navigator);

    EXPECT_EQ(S_OK, Arrow("c", VK_RIGHT));
    EXPECT_EQ("a", Focus());
    EXPECT_EQ(S_OK, Arrow("a", VK_DOWN));
    EXPECT_EQ("b", Focus());
    EXPECT_EQ(S_OK, Arrow("b", VK_LEFT));
    EXPECT_EQ("a", Focus());
    EXPECT_EQ(S_FALSE, Arrow("b", VK_RIGHT)) << "the navigator's list ends: out of the group";
    EXPECT_EQ("b", Focus());
    // The walk wraps from order 2 to the group at order 1. The group is no stop, so its first item
    // is wanted: by number that would be "a".
    Tab("outside");
    EXPECT_EQ("c", Focus()) << "entering the group starts at the navigator's first item";
    // The navigator lives on this test's stack while the group lives until TearDown, so it must be
    // taken off here. A count of 1 shows that no reference stayed behind.
    group->SetFocusNavigator(nullptr);
    EXPECT_EQ(1u, navigator.refs);
}
