/*
 * Exercises a control through its COM interface and its implementation object, mostly as the child
 * of a test window that supplies the focus frame and the shortcut table. The fixture builds this
 * pair for each of its tests and takes it down afterwards. Input and notices are sent as frame
 * messages, and their effects are read back as state bits, as events heard by a recorder or as
 * messages seen by a hook. Draw objects are fakes, compared by address and counted by reference.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"

namespace {

// Stands in for a draw object: state draws are only held and compared.
class FakeDraw : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only kept for the tests to read; reaching zero deletes nothing, because the
    // fakes are members of the fixture.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    // This cast only relabels the pointer: the object implements nothing beyond IUnknown, so the
    // result may be compared, referenced and released, but no method that IFqDraw adds may be
    // called on it.
    IFqDraw *AsDraw() { return reinterpret_cast<IFqDraw *>(static_cast<IUnknown *>(this)); }
    // Starts at one for the fixture itself, so a count of 2 means that the control holds one
    // reference, and 1 that it has let go.
    ULONG refs = 1;
};

// A window with one control in it.
class ControlInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = NewTestWindow();
        control = NewControl({10, 20, 60, 50});
        ASSERT_TRUE(window && control);
        window->InsertChild(control, nullptr);
        // TearDown does not release this pointer; it is good only as long as the control lives.
        impl = ControlImpl(control);
        ASSERT_NE(nullptr, impl);
    }
    // Each Uninit comes before the matching Release because it needs a live object, and the
    // control goes before the window that contains it. The recorder and the fakes are fixture
    // members, so they are still there while this runs.
    void TearDown() override
    {
        control->Uninit();
        control->Release();
        window->Uninit();
        window->Release();
    }
    int State()
    {
        // If get_state wrote nothing, -1 would remain, which cannot be mistaken for the plain
        // state 0.
        int state = -1;
        control->get_state(&state);
        return state;
    }
    // The control bound to the key in the window's table with the keys held, or null.
    IFqControl *Shortcut(WORD vk, std::initializer_list<int> held)
    {
        // FindShortcut receives only the key, so the modifiers reach it through the thread's
        // keyboard state. The real state is saved here and put back after the lookup, so that one
        // lookup does not influence the next.
        BYTE saved[256], state[256];
        GetKeyboardState(saved);
        memcpy(state, saved, sizeof(state));
        // All three modifiers are cleared first, so that a key really held down during the run
        // cannot change the outcome. Then the wanted ones get 0x80, the bit with which Windows
        // marks a key as down.
        for (int k : {VK_CONTROL, VK_MENU, VK_SHIFT})
            state[k] = 0;
        for (int k : held)
            state[k] = 0x80;
        SetKeyboardState(state);
        IFqControl *found = nullptr;
        window->FindShortcut(vk, &found);
        SetKeyboardState(saved);
        // The reference from the lookup is dropped at once, so the result serves for comparison;
        // the tests hold their own references to the controls they compare it with.
        if (found)
            found->Release();
        return found;
    }

    // Outlive the control, which releases its state draws when it goes.
    FakeDraw normal, highlight, pushed, other;
    EventRecorder events;
    IFqWin *window = nullptr;
    IFqControl *control = nullptr;
    CFqControl *impl = nullptr;
};

} // namespace

TEST_F(ControlInWindow, StateDrawsFollowTheVisualState)
{
    control->put_normalBackground(normal.AsDraw());
    EXPECT_EQ(normal.AsDraw(), impl->GetCurrentStateDraw()) << "bound to the current state: shown at once";
    control->put_highlightBackground(highlight.AsDraw());
    control->put_pushedBackground(pushed.AsDraw());
    EXPECT_EQ(normal.AsDraw(), impl->GetCurrentStateDraw());

    // ModifyState changes only the bits in the mask, so the steps build on each other. From 2,
    // setting 0x20 gives 0x22 and setting 0x200 gives 0x222; clearing under mask 15 leaves 0x220,
    // whose visual bits are 0, hence the normal draw. Mask -1 then clears everything.
    struct Step {
        int bits, mask;
        int state;
        FakeDraw *shown;
    } steps[] = {
        {1, 15, 1, &highlight},
        {2, 15, 2, &pushed},
        {0x20, 0x20, 0x22, &pushed},   // the default bit falls back to the visual state's draw
        {0x200, 0x200, 0x222, &pushed}, // so does the focus bit
        {0, 15, 0x220, &normal},
        {0, -1, 0, &normal},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(S_OK, control->ModifyState(s.bits, s.mask, FALSE));
        EXPECT_EQ(s.state, State());
        EXPECT_EQ(s.shown->AsDraw(), impl->GetCurrentStateDraw()) << s.state;
    }

    // A key bound to no draw shows nothing and does not fall back to shorter keys.
    control->SetStateDraw(0x21, nullptr, 0x100);
    // Without the null binding, 0x21 would be expected to show the highlight draw of visual state
    // 1, just as 0x22 showed the pushed one above.
    control->ModifyState(0x21, -1, FALSE);
    EXPECT_EQ(nullptr, impl->GetCurrentStateDraw());
    // Mask -1 replaces the whole state, so the 0x20 bit goes too and the key 0x21 no longer
    // applies.
    control->ModifyState(1, -1, FALSE);
    EXPECT_EQ(highlight.AsDraw(), impl->GetCurrentStateDraw());

    // Frozen: the state moves, the background waits for the thaw.
    impl->FreezeState();
    control->ModifyState(2, 15, FALSE);
    EXPECT_EQ(2, State());
    EXPECT_EQ(highlight.AsDraw(), impl->GetCurrentStateDraw());
    impl->UnfreezeState();
    EXPECT_EQ(pushed.AsDraw(), impl->GetCurrentStateDraw());

    // Replacing a bound draw releases the old one.
    EXPECT_EQ(2u, normal.refs);
    control->put_normalBackground(other.AsDraw());
    EXPECT_EQ(1u, normal.refs);
}

TEST_F(ControlInWindow, DefaultFocusAndEnableNoticesChangeTheStateBits)
{
    events.Listen(control);
    // The visual bits start at 3 so that the sums below show each notice touching its own bit
    // only: 3 with 0x20 is 0x23, and 3 with 0x200 is 0x203.
    control->ModifyState(3, 15, FALSE);

    SendValueMsg(control, FQMSG_DEFAULTCHANGE, 1);
    EXPECT_EQ(0x23, State());
    SendValueMsg(control, FQMSG_DEFAULTCHANGE, 0);
    EXPECT_EQ(0x03, State());

    // The window tells the control it has the focus.
    EXPECT_EQ(S_OK, control->SetFocus());
    EXPECT_EQ(0x203, State());
    // This has to be an assertion that ends the test, because the next line indexes into the list.
    ASSERT_EQ(std::vector<int>{FQEVT_FOCUS}, events.Ids());
    EXPECT_EQ(TRUE, events.heard[0].focus);

    // Disabling the focus control clears the window's focus frame and the visual bits; the focus bit
    // goes with the focus notice that follows.
    control->put_enable(FALSE); // sends FQMSG_ENABLECHANGE 0 to the control
    // FocusOf hands out a reference, so it must be given back even in the unexpected case that a
    // focus frame is still set.
    IFqControl *focus = FocusOf(window);
    EXPECT_EQ(nullptr, focus);
    if (focus)
        focus->Release();
    EXPECT_EQ(0, State() & 15);
    EXPECT_EQ(0, State() & 0x200) << "the window's focus change told the control";
    ASSERT_EQ(2u, events.heard.size());
    EXPECT_EQ(FALSE, events.heard[1].focus);

    // Enabling changes nothing.
    control->ModifyState(1, 15, FALSE);
    control->put_enable(TRUE);
    EXPECT_EQ(1, State());
}

TEST_F(ControlInWindow, ClickFiresLClickThenCommandWithOneBag)
{
    events.Listen(control);
    IFqControl *child = NewControl();
    control->InsertChild(child, nullptr);

    // Each message is listed with the full, ordered list of events it causes, so a surplus event
    // fails the case as well as a missing one. Only the left click causes two.
    struct Case {
        DWORD msg;
        std::vector<int> events;
    } cases[] = {
        {FQMSG_LBUTTONDOWN, {FQEVT_LBUTTONDOWN}},
        {FQMSG_LBUTTONUP, {FQEVT_LBUTTONUP}},
        {FQMSG_RBUTTONDOWN, {FQEVT_RBUTTONDOWN}},
        {FQMSG_LCLICK, {FQEVT_LCLICK, FQEVT_COMMAND}},
        {FQMSG_RCLICK, {FQEVT_RCLICK}},
    };
    for (const Case &c : cases) {
        events.heard.clear();
        // The negative coordinate checks that the sign survives the way from the mouse record into
        // the bag.
        SendMouseMsg(control, c.msg, 123, -45);
        EXPECT_EQ(c.events, events.Ids()) << c.msg;
        for (const auto &e : events.heard) {
            EXPECT_TRUE(e.hasPoint);
            EXPECT_EQ(123, e.x);
            EXPECT_EQ(-45, e.y);
            // The recorder keeps the bag's address without a reference, so it may be compared here
            // but not opened.
            EXPECT_EQ(events.heard[0].bag, e.bag) << "one bag for both events";
        }
    }

    // A click on a frame below the control is the child's business: the control fires nothing.
    events.heard.clear();
    SendMouseMsg(child, FQMSG_LCLICK, 1, 2);
    EXPECT_TRUE(events.heard.empty());
    // The fixture knows nothing of this child, so the test has to take it down itself.
    child->Uninit();
    child->Release();
}

TEST_F(ControlInWindow, KeysAndCharactersBecomeEvents)
{
    events.Listen(control);
    tagKeyArg key;
    FqInitFrameMsg(&key, FQMSG_KEYDOWN);
    key.dwVirtualKey = VK_F2;
    key.dwDown = 1;
    key.nRepeat = 3;
    key.dwFlags = 0x1D;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(control, FqBaseArg(&key), &handled, &result, FALSE);
    // The same record is sent again with only its message id changed; key, repeat count and flags
    // stay as they were.
    key.dwMsgId = FQMSG_KEYUP;
    Util::Fq::DispatchFrameMsg(control, FqBaseArg(&key), &handled, &result, FALSE);
    tagCharArg ch;
    FqInitFrameMsg(&ch, FQMSG_CHAR);
    ch.dwChar = L'q';
    ch.nRepeat = 1;
    Util::Fq::DispatchFrameMsg(control, FqBaseArg(&ch), &handled, &result, FALSE);
    EXPECT_EQ((std::vector<int>{FQEVT_KEYDOWN, FQEVT_KEYUP, FQEVT_CHAR}), events.Ids());
}

TEST_F(ControlInWindow, DefaultActionSendsItsValueToTheControl)
{
    MsgRecorder hook;
    CComPtr<IFqMsgHookSupporter> hooks;
    hooks.QueryFrom(control);
    ASSERT_TRUE(hooks);
    hooks->AddMsgHook(&hook);
    EXPECT_EQ(S_OK, control->DoDefaultAction(7));
    ASSERT_EQ(1u, hook.seen.size());
    EXPECT_EQ(static_cast<DWORD>(FQMSG_DEFAULTACTION), hook.seen[0].id);
    EXPECT_EQ(7u, hook.seen[0].value);
    EXPECT_EQ(static_cast<IFqFrame *>(control), hook.seen[0].target);
    // The hook is a local and is gone before TearDown runs, so the control must forget it here.
    hooks->ClearMsgHooks();
}

TEST_F(ControlInWindow, ShortcutsAndMnemonicsRegisterWithTheWindow)
{
    EXPECT_EQ(S_OK, control->put_shortcut(const_cast<BSTR>(L"Ctrl+S")));
    EXPECT_EQ(control, Shortcut('S', {VK_CONTROL}));
    EXPECT_EQ(S_OK, control->put_shortcut(const_cast<BSTR>(L"")));
    EXPECT_EQ(nullptr, Shortcut('S', {VK_CONTROL})) << "an empty text removes the shortcut";

    struct Case {
        const wchar_t *caption;
        WORD vk;
        bool bound;
    } cases[] = {
        {L"E&xit", 'X', true},
        {L"&Open", 'O', true},
        {L"Save&", 0, false},  // the ampersand ends the text
        {L"Plain", 0, false},
    };
    for (const Case &c : cases) {
        // The item must be in the window's tree before its mnemonic is set, because registration
        // goes to the window at the root; the loose control at the end shows what happens
        // otherwise.
        IFqControl *item = NewControl();
        window->InsertChild(item, nullptr);
        EXPECT_EQ(S_OK, item->SetMnemonicFromText(const_cast<BSTR>(c.caption)));
        if (c.bound) {
            EXPECT_EQ(item, Shortcut(c.vk, {VK_MENU}));
        }
        // SetMnemonicFromText answers S_OK with or without a mnemonic, so the removal is what
        // tells whether something was bound. "E&xit" is found as Alt+X and can be removed, while
        // "Plain" leaves nothing to remove. It also clears the entry before the item is released.
        EXPECT_EQ(c.bound ? S_OK : E_FAIL, window->RemoveShortcut(item)) << "bound only when the text has a mnemonic";
        item->Uninit();
        item->Release();
    }

    // Without a window at the root there is nowhere to register.
    IFqControl *loose = NewControl();
    EXPECT_EQ(E_FAIL, loose->put_shortcut(const_cast<BSTR>(L"F5")));
    EXPECT_EQ(E_FAIL, loose->SetFocus());
    loose->Release();
}

TEST_F(ControlInWindow, FocusQueriesAndTabSettings)
{
    BOOL accept = TRUE;
    control->get_acceptFocus(&accept);
    EXPECT_FALSE(accept);
    // Any value other than zero counts as true: 5 goes in and exactly TRUE comes back.
    control->put_acceptFocus(5);
    control->get_acceptFocus(&accept);
    EXPECT_EQ(TRUE, accept);
    control->put_enable(FALSE);
    control->get_acceptFocus(&accept);
    EXPECT_FALSE(accept) << "a disabled control accepts no focus";
    control->put_enable(TRUE);

    // FALSE flags create no tab scope.
    EXPECT_EQ(S_OK, control->put_tabStop(FALSE));
    EXPECT_EQ(S_OK, control->put_tabGroup(FALSE));
    EXPECT_EQ(S_OK, control->put_tabOrder(0));
    IFqFocusSupporter *scope = nullptr;
    EXPECT_EQ(S_OK, control->GetTabHelper(&scope));
    EXPECT_EQ(nullptr, scope);
    UINT order = 0;
    BOOL group = FALSE;
    // With no scope to hold them, the values put above cannot be read back, although the setters
    // answered S_OK.
    EXPECT_EQ(E_FAIL, control->get_tabOrder(&order));
    EXPECT_EQ(E_FAIL, control->get_tabGroup(&group));
    EXPECT_EQ(E_FAIL, control->GetFocusTarget(&scope)) << "no scope above";
    EXPECT_EQ(E_FAIL, control->ReservedControlOperation(0));
    EXPECT_EQ(E_FAIL, control->ReservedQuery(nullptr));

    IFqControl *parent = nullptr;
    ASSERT_EQ(S_OK, control->GetParentControl(&parent));
    EXPECT_EQ(static_cast<IFqControl *>(window), parent);
    parent->Release();

    // The focus: set through the window; the focus rectangle only while focused. No native window
    // here, so the window's activity does not count.
    EXPECT_FALSE(impl->HasFocus());
    // The request is made without focus and has no effect; the same call after SetFocus works.
    control->ShowFocusRect();
    EXPECT_FALSE(impl->GetShowFocusRect());
    control->SetFocus();
    EXPECT_TRUE(impl->HasFocus());
    control->ShowFocusRect();
    EXPECT_TRUE(impl->GetShowFocusRect());
    SendValueMsg(control, FQMSG_FOCUSCHANGE, 1);
    EXPECT_FALSE(impl->GetShowFocusRect()) << "each focus notice clears it";

    // Without a navigator and with no attached elements the next child is not known.
    IFqControl *next = nullptr;
    EXPECT_EQ(E_NOTIMPL, control->GetNextChildControl(nullptr, &next));
    EXPECT_EQ(E_NOTIMPL, control->NavigateFocus(nullptr, &next));
}

TEST(Control, AttachAndDetachFireTheirEvents)
{
    IFqControl *control = NewControl();
    EventRecorder events;
    events.Listen(control);
    // The event is due even though there is no parent to attach to, so listeners cannot take it as
    // proof of one.
    EXPECT_EQ(S_OK, control->AttachTo(nullptr, nullptr)) << "a null host still counts as attached";
    EXPECT_EQ(std::vector<int>{FQEVT_ATTACHED}, events.Ids());

    IFqWin *window = NewTestWindow();
    events.heard.clear();
    EXPECT_EQ(S_OK, control->AttachTo(window, nullptr));
    EXPECT_EQ(std::vector<int>{FQEVT_ATTACHED}, events.Ids());
    IFqFrame *parent = nullptr;
    control->GetParent(&parent);
    EXPECT_EQ(static_cast<IFqFrame *>(window), parent);
    if (parent)
        parent->Release();

    events.heard.clear();
    control->Detach();
    EXPECT_EQ(std::vector<int>{FQEVT_DETACHED}, events.Ids());

    // Uninit drops every listener.
    control->Uninit();
    // Clearing after Uninit leaves out whatever Uninit itself may have fired, so only the event
    // fired below counts.
    events.heard.clear();
    CComPtr<IFqEventSupporter> supporter;
    supporter.QueryFrom(control);
    supporter->FireEvent(FQEVT_COMMAND, nullptr);
    EXPECT_TRUE(events.heard.empty());
    control->Release();
    window->Uninit();
    window->Release();
}

TEST_F(ControlInWindow, MarkupAttributesSetTabAndShortcut)
{
    // Gives the window a focus supporter before the attributes are read. In
    // FocusQueriesAndTabSettings, where the window gets none and the flags are FALSE, get_tabOrder
    // answers E_FAIL.
    ControlImpl(window)->EnsureFocusSupporter();
    IJvData *node = nullptr;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&node));
    Util::Metadata::Put(node, L"tabOrder", 5u);
    Util::Metadata::PutBOOL(node, L"tabStop", TRUE);
    Util::Metadata::PutBOOL(node, L"animate", TRUE);
    // Lower case and blanks around the plus sign are accepted: the lookup below finds this text as
    // Ctrl+Q.
    Util::Metadata::Put(node, L"shortcut", L"ctrl + q");
    EXPECT_EQ(S_OK, control->ParseAttributes(node));
    // The node is released before the values are read back, so they have to come from the control.
    node->Release();
    EXPECT_EQ(S_FALSE, control->ParseAttributes(nullptr));

    UINT order = 0;
    BOOL stop = FALSE, animate = FALSE;
    EXPECT_EQ(S_OK, control->get_tabOrder(&order));
    EXPECT_EQ(5u, order);
    control->get_tabStop(&stop);
    EXPECT_TRUE(stop);
    control->get_animate(&animate);
    EXPECT_TRUE(animate);
    EXPECT_EQ(control, Shortcut('Q', {VK_CONTROL}));
}
