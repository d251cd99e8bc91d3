// The message boxes with real windows run modally: buttons made from descriptions and from an MB_*
// type, their captions, default button, places and results; clicks, Escape and the close button;
// the owner disabled while a box is up; the box's size from its text; and Util::Fq::MessageBoxW end
// to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqCoButton.h"
#include "elements/frames/CFqCoFrame.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "fq/FqWindowApi.h"
#include "jv/JvData.h"
#include "mirrane/JvStringBundle.h"
#include "runtime/FqComClass.h"
#include "windows/CFqMessageBox.h"
#include "windows/CFqSysButton.h"
#include "windows/CFqSysMessageBox.h"
#include "FqWin.h"
#include "MessageBoxTestSupport.h"
#include "ModalLoopSteps.h"
#include "PumpMessages.h"
#include "RefusedButtons.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

// Runs each box in its real modal loop and answers it from inside. DoModal and MessageBoxW block,
// so a test queues a step with ModalLoopSteps first; the step clicks or sends a key, and the call
// then returns with the answer to check. The two fixtures make boxes attached to no parent, free
// the bottom strip for the buttons and look behind the interfaces through ImplOf, whose pointers
// are borrowed from the box. Checks that a box has closed, or stayed, go in a second step queued
// by the first, so that the loop has turned in between. The last tests let MessageBoxW make the
// box and reach it by its out pointer or by its window title.
void PressKey(HWND hwnd, UINT key)
{
    SendMessageW(hwnd, WM_KEYDOWN, key, 1);
    // The key-up carries what Windows sets for a real release: repeat count 1, bit 30 for a key
    // that was down before and bit 31 for the transition to up.
    SendMessageW(hwnd, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

// The object must be an element, as the query's result is used unchecked. A null name becomes an
// empty string, and SysFreeString takes null, so both cases share one way out.
std::wstring NameOf(IUnknown *object)
{
    CComPtr<IFqElement> element;
    element.QueryFrom(object);
    BSTR name = nullptr;
    element->get_name(&name);
    std::wstring text = name ? name : L"";
    SysFreeString(name);
    return text;
}

// The client area lies above the status bar; a box's configuration keeps the button row out of it
// with its non-client area, as this does.
void KeepButtonRowFree(IFqStandardWin *box)
{
    // Only the bottom is set. The buttons are 20 high and end 6 above the frame's bottom, so they
    // take up the lowest 26 pixels, and 32 covers them with 6 to spare.
    box->put_ncArea(RECT{0, 0, 0, 32});
}

// The downcast is unchecked, so T must be the class that really implements the object. The pointer
// adds no reference and is good only as long as somebody else holds the object.
template <class T>
T *ImplOf(IUnknown *object)
{
    CFqFrame *frame = FqFrameImpl(object);
    return static_cast<T *>(frame);
}

// Records the events of the box and their bags' button names.
class BoxEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        // Each event is recorded here, but a name is added only when the bag has one. The two
        // lists can therefore differ in length, and an index in one says nothing about the other.
        ids.push_back(id);
        wchar_t *name = nullptr;
        if (args && SUCCEEDED(Util::Metadata::Get(args, L"strBtName", &name)) && name)
            names.push_back(name);
        Util::Metadata::FreeData(name);
        return S_OK;
    }
    std::vector<int> ids;
    std::vector<std::wstring> names;
};

// ---- the markup message box

class MessageBoxTest : public ::testing::Test {
protected:
    // The rectangle is set before AttachTo, which makes the native window even without a parent.
    // The listener comes last, so events fired while attaching are not in the record.
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMessageBox, m_box));
        m_box->put_rect(RECT{100, 100, 500, 300});
        ASSERT_EQ(S_OK, m_box->AttachTo(nullptr, nullptr));
        m_impl = ImplOf<CFqMessageBox>(m_box);
        m_hwnd = WindowOf(m_box);
        ASSERT_TRUE(IsWindow(m_hwnd));
        KeepButtonRowFree(m_box);
        m_events.QueryFrom(m_box);
        m_events->AddAllEventListener(&m_heard);
    }
    // gtest runs this even when an ASSERT in SetUp failed, hence the null checks. The listener
    // goes first, so that detaching is not recorded. The window is destroyed only if Detach left
    // it, and the pump runs while m_box still holds the box, so that late messages find it alive.
    void TearDown() override
    {
        if (m_events)
            m_events->DelAllEventListener(&m_heard);
        if (m_box)
            m_box->Detach();
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        PumpMessages();
        m_box = nullptr;
    }
    void Add(LPCWSTR name, LPCWSTR text)
    {
        BSTR n = SysAllocString(name), t = SysAllocString(text);
        // AddButton answers S_OK even when the button could not be made, so this check holds under
        // RefusedButtons too. Whether a button came of it shows only in ButtonCount or Find.
        EXPECT_EQ(S_OK, m_box->AddButton(n, t, 0, 0, 69, 20));
        SysFreeString(n);
        SysFreeString(t);
    }
    // A name that is not there is no failure: FindButton still answers S_OK and the returned
    // pointer is null. Callers test the pointer.
    CComPtr<IFqButton> Find(LPCWSTR name)
    {
        BSTR n = SysAllocString(name);
        CComPtr<IFqButton> button;
        EXPECT_EQ(S_OK, m_box->FindButton(n, &button));
        SysFreeString(n);
        return button;
    }

    CComPtr<IFqMessageBox> m_box;
    // Borrowed from m_box, so it must not be used once m_box is let go.
    CFqMessageBox *m_impl = nullptr;
    HWND m_hwnd = nullptr;
    CComPtr<IFqEventSupporter> m_events;
    // Held by value and destroyed before m_events lets go of the box, as members end in reverse
    // order. TearDown must therefore have removed it as a listener by then.
    BoxEvents m_heard;
};

TEST_F(MessageBoxTest, AttachMakesTheTextStaticAndTheButtonRow)
{
    IFqStatic *text = m_impl->TextStatic();
    ASSERT_TRUE(text);
    EXPECT_EQ(L"RichStatic", NameOf(text));
    UINT format = 0;
    text->get_format(&format);
    // DT_NOPREFIX keeps an ampersand in the message as a plain character instead of an underline
    // mark. The cast gives both sides of the comparison the same signedness.
    EXPECT_EQ(static_cast<UINT>(DT_WORDBREAK | DT_NOPREFIX), format);
    SIZE size = {0, 0};
    text->get_size(&size);
    EXPECT_EQ(245, size.cx);
    // Both start at -1, so that an x the getter left untouched cannot pass for the expected 0.
    int x = -1, y = -1;
    m_box->get_statusBarOffset(&x, &y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(-6, y);
    RECT margin = {};
    m_box->get_statusBarInternalMargin(&margin);
    const RECT gap = {0, 0, 8, 0};
    EXPECT_TRUE(EqualRect(&margin, &gap));

    BSTR message = SysAllocString(L"Hello there");
    m_box->put_text(message);
    SysFreeString(message);
    BSTR back = nullptr;
    m_box->get_text(&back);
    EXPECT_STREQ(L"Hello there", back);
    SysFreeString(back);
    m_box->put_textLocation(12, 34);
    POINT at = {0, 0};
    // Read from the static itself and not from the box, which shows that put_textLocation moved
    // the text frame.
    text->get_location(&at);
    EXPECT_EQ(12, at.x);
    EXPECT_EQ(34, at.y);

    // Buttons go to the status bar, with the gap as their margin.
    Add(L"ok", L"OK");
    CComPtr<IFqButton> ok = Find(L"ok");
    ASSERT_TRUE(ok);
    CComPtr<IFqFrame> parent;
    ok->GetParent(&parent);
    EXPECT_TRUE(atl::IsSameObject(parent, m_impl->StatusBar()));
    EXPECT_EQ(L"OK", TextOf(ok));
    EXPECT_EQ(L"ok", NameOf(ok));
    ok->get_margin(&margin);
    EXPECT_EQ(8, margin.right);
}

TEST_F(MessageBoxTest, ClicksReportTheButtonNameAndTheLastOfTwoNamesIsFound)
{
    Add(L"same", L"first");
    Add(L"same", L"second");
    Add(L"other", L"third");
    EXPECT_EQ(3u, m_impl->ButtonCount());
    CComPtr<IFqButton> found = Find(L"same");
    ASSERT_TRUE(found);
    EXPECT_EQ(L"second", TextOf(found));
    EXPECT_FALSE(Find(L"SAME")); // exact names
    EXPECT_EQ(E_INVALIDARG, m_box->FindButton(nullptr, nullptr));

    // Clicked while the box runs; a plain box stays up after a click and goes on Escape.
    ModalLoopSteps steps;
    bool stayed = false;
    steps.Then([&] {
        // Three clicks and the one event fired by hand below make the four button events expected
        // at the end. The third button is used twice, so the names are same, same, other, other.
        for (size_t i = 0; i < m_impl->ButtonCount(); ++i)
            ClickFrame(m_impl->ButtonAt(i));
        // A command without any bag still reports the name.
        CComPtr<IFqEventSupporter> buttonEvents;
        buttonEvents.QueryFrom(m_impl->ButtonAt(2));
        buttonEvents->FireEvent(FQEVT_COMMAND, nullptr);
        // Looked at one step later, so that a box that closes in answer to the clicks would have
        // had its turn to do so. Escape then ends DoModal, which would otherwise keep waiting.
        steps.Then([&] {
            stayed = IsWindowVisible(m_hwnd) != FALSE;
            PressKey(m_hwnd, VK_ESCAPE);
        });
    });
    m_box->DoModal(nullptr, TRUE, nullptr);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(4, std::count(m_heard.ids.begin(), m_heard.ids.end(), static_cast<int>(FQEVT_MSGBOX_BUTTONCLICK)));
    EXPECT_EQ((std::vector<std::wstring>{L"same", L"same", L"other", L"other"}), m_heard.names);
}

TEST_F(MessageBoxTest, AButtonElementAttachedTwiceMakesTwoButtons)
{
    CComPtr<IFqMessageBoxBtElement> element;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMessageBoxBtElement, IID_IFqMessageBoxBtElement,
                                           reinterpret_cast<void **>(&element)));
    BSTR id = SysAllocString(L"go"), text = SysAllocString(L"Go");
    element->put_id(id);
    element->put_text(text);
    SysFreeString(id);
    SysFreeString(text);
    element->put_rect(1, 2, 71, 22);
    element->AttachTo(m_box, nullptr);
    element->AttachTo(m_box, nullptr);
    // An ASSERT, since the lines below index buttons 0 and 1, and ButtonAt gives null for an index
    // that has no button.
    ASSERT_EQ(2u, m_impl->ButtonCount());
    // The given element is never stored: the box made its own, each with its button.
    CComPtr<IFqButton> given;
    EXPECT_EQ(S_OK, element->get_button(&given));
    EXPECT_FALSE(given);
    EXPECT_EQ(L"Go", TextOf(m_impl->ButtonAt(0)));
    EXPECT_EQ(L"go", NameOf(m_impl->ButtonAt(1)));
    EXPECT_EQ(E_INVALIDARG, element->get_button(nullptr));
}

TEST_F(MessageBoxTest, AButtonThatCannotBeMadeIsLeftOut)
{
    {
        // Buttons are refused only while this object lives. The block ends it before the second
        // Add, which shows that the failed one left nothing behind that blocks the same name
        // later.
        RefusedButtons refuse;
        Add(L"ok", L"OK");
    }
    EXPECT_EQ(0u, m_impl->ButtonCount());
    EXPECT_FALSE(Find(L"ok"));
    EXPECT_EQ(nullptr, m_impl->ButtonAt(0));
    Add(L"ok", L"OK");
    EXPECT_EQ(1u, m_impl->ButtonCount());
}

TEST_F(MessageBoxTest, ModalRunDisablesTheOwnerUntilEscapeClosesIt)
{
    OwnerWindow owner;
    Add(L"ok", L"OK");
    ModalLoopSteps steps;
    bool ownerDisabled = false;
    steps.Then([&] {
        // Read inside the loop, as the owner is enabled again by the time DoModal returns. The key
        // is sent after that, because it ends the run.
        ownerDisabled = !IsWindowEnabled(owner.hwnd);
        // The key reaches the focused button and bubbles up to the box.
        PressKey(m_hwnd, VK_ESCAPE);
    });
    // A value that is no button's answer, so that any write to it would show.
    int result = 12345;
    ASSERT_EQ(S_OK, m_box->DoModal(owner.win, TRUE, &result));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    EXPECT_EQ(12345, result); // a plain box reports by events only
    // Run with an owner frame, the box is a tool window.
    if (IsWindow(m_hwnd)) {
        EXPECT_TRUE(GetWindowLongW(m_hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    }
}

TEST_F(MessageBoxTest, WithoutOwnerTheExtendedStyleStays)
{
    const LONG before = GetWindowLongW(m_hwnd, GWL_EXSTYLE);
    ModalLoopSteps steps;
    steps.Then([&] { PressKey(m_hwnd, VK_ESCAPE); });
    ASSERT_EQ(S_OK, m_box->DoModal(nullptr, FALSE, nullptr));
    if (IsWindow(m_hwnd)) {
        // Only the tool window bit is compared, so other style bits may change during the run. If
        // the window is gone after the run there is nothing left to compare.
        EXPECT_EQ(before & WS_EX_TOOLWINDOW, GetWindowLongW(m_hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    }
}

TEST_F(MessageBoxTest, IconGoesToTheClientAreaAtItsRectangle)
{
    BSTR none = nullptr;
    // Without an icon this getter answers S_OK with a null string, unlike the system box's
    // get_warningFile, which hands out an empty one.
    EXPECT_EQ(S_OK, m_box->get_iconFile(&none));
    EXPECT_FALSE(none);
    m_box->put_iconRect(16, 14, 56, 54); // before the icon: only stored
    BSTR path = SysAllocString(L"icon.png");
    ASSERT_EQ(S_OK, m_box->put_iconFile(path));
    SysFreeString(path);
    IFqImageStatic *icon = m_impl->Icon();
    ASSERT_TRUE(icon);
    CComPtr<IFqFrame> parent;
    icon->GetParent(&parent);
    EXPECT_TRUE(atl::IsSameObject(parent, m_impl->ClientArea()));
    // Set again now that the icon exists. The location is then read from the icon's own frame, so
    // it shows that the rectangle reaches the icon and is not merely kept by the box.
    m_box->put_iconRect(16, 14, 56, 54);
    POINT at = {0, 0};
    icon->get_location(&at);
    EXPECT_EQ(16, at.x);
    EXPECT_EQ(14, at.y);
    BSTR back = nullptr;
    m_box->get_iconFile(&back);
    EXPECT_STREQ(L"icon.png", back);
    SysFreeString(back);
}

// ---- the system message box

class SysMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { JvI18N::SetConfigFile(L"platform", nullptr); }
    void TearDown() override
    {
        DestroyBoxes(m_boxes);
    }
    // A width of 0 leaves the box at its own size. A given size is set before the box is attached
    // and before the caller sets a type, since the button row is placed from the frame's size at
    // the moment it is made. The returned pointer is borrowed: m_boxes keeps the reference until
    // TearDown.
    IFqSysMessageBox *NewBox(SIZE size = {0, 0})
    {
        CComPtr<IFqSysMessageBox> box;
        EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqSysMessageBox, box));
        if (size.cx)
            box->put_size(size);
        EXPECT_EQ(S_OK, box->AttachTo(nullptr, nullptr));
        KeepButtonRowFree(box);
        m_boxes.push_back(box);
        return box;
    }
    static CFqSysMessageBox *Impl(IFqSysMessageBox *box) { return ImplOf<CFqSysMessageBox>(box); }
    static std::vector<std::wstring> Names(IFqSysMessageBox *box)
    {
        std::vector<std::wstring> names;
        CFqSysMessageBox *impl = Impl(box);
        for (size_t i = 0; i < impl->ButtonCount(); ++i)
            names.push_back(NameOf(impl->ButtonAt(i)));
        return names;
    }
    // Null when the box has no default button, which callers rely on to tell that case.
    static CComPtr<IFqControl> DefaultFrame(IFqSysMessageBox *box)
    {
        CComPtr<IFqWinFocus> focus;
        focus.QueryFrom(box);
        CComPtr<IFqControl> frame;
        focus->GetDefaultFrame(&frame);
        return frame;
    }
    // Runs the box modally; the step runs inside the loop. A step that leaves the box open is caught.
    int Run(IFqSysMessageBox *box, IFqFrame *owner, std::function<void(HWND)> step)
    {
        ModalLoopSteps steps;
        HWND hwnd = WindowOf(box);
        // The step acts first, and the check is queued from inside it to come a turn later,
        // because a close may be only posted, as the WM_CLOSE case does. The handle is captured by
        // value and tested with IsWindow, since the window may be gone by then. Destroying a box
        // that stayed up turns a wait for input into a reported failure.
        steps.Then([&, hwnd] {
            step(hwnd);
            steps.Then([hwnd] {
                if (IsWindow(hwnd) && IsWindowVisible(hwnd)) {
                    ADD_FAILURE() << "the box did not close";
                    DestroyWindow(hwnd);
                }
            });
        });
        // No button answers -1, so a run that never wrote its result fails the caller's
        // comparison.
        int result = -1;
        EXPECT_EQ(S_OK, box->DoModal(owner, &result));
        PumpMessages();
        return result;
    }
    static void SetType(IFqSysMessageBox *box, UINT type) { EXPECT_EQ(S_OK, box->put_type(type)); }

    // Holds the references behind the raw pointers NewBox returns. TearDown detaches the boxes and
    // empties the list.
    std::vector<CComPtr<IFqSysMessageBox>> m_boxes;
};

TEST_F(SysMessageBoxTest, EachButtonSetWithItsCaptionsDefaultAndResults)
{
    // The lists run in parallel: button i has names[i], captions[i] and answers results[i].
    // MB_DEFBUTTON constants count from 1 and defaultIndex from 0, so MB_DEFBUTTON2 expects 1, and
    // MB_DEFBUTTON3 on a box with one button points past the end.
    struct Case {
        UINT type;
        std::vector<std::wstring> names;
        std::vector<std::wstring> captions;
        std::vector<int> results;
        int defaultIndex; // 0-based; -1 none
    } cases[] = {
        {MB_OK, {L"ok"}, {L"OK"}, {IDOK}, 0},
        {MB_OKCANCEL | MB_DEFBUTTON2, {L"ok", L"cancel"}, {L"OK", L"Cancel"}, {IDOK, IDCANCEL}, 1},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         {L"abort", L"retry", L"ignore"},
         {L"Abort", L"Retry", L"Ignore"},
         {IDABORT, IDRETRY, IDIGNORE},
         2},
        {MB_YESNOCANCEL, {L"yes", L"no", L"cancel"}, {L"Yes", L"No", L"Cancel"}, {IDYES, IDNO, IDCANCEL}, 0},
        {MB_YESNO | MB_DEFBUTTON2, {L"yes", L"no"}, {L"Yes", L"No"}, {IDYES, IDNO}, 1},
        {MB_RETRYCANCEL, {L"retry", L"cancel"}, {L"Retry", L"Cancel"}, {IDRETRY, IDCANCEL}, 0},
        // The middle button is "retry" and answers IDRETRY, not IDTRYAGAIN.
        {MB_CANCELTRYCONTINUE,
         {L"cancel", L"retry", L"continue"},
         {L"Cancel", L"Retry", L"Continue"},
         {IDCANCEL, IDRETRY, IDCONTINUE},
         0},
        // A default beyond the buttons leaves the box without one.
        {MB_OK | MB_DEFBUTTON3, {L"ok"}, {L"OK"}, {IDOK}, -1},
        {MB_YESNO | MB_DEFBUTTON4, {L"yes", L"no"}, {L"Yes", L"No"}, {IDYES, IDNO}, -1},
        // Sets 7 to 15 have no buttons; their default index points at nothing.
        {7, {}, {}, {}, -1},
        {15 | MB_DEFBUTTON2, {}, {}, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // A run is over after one press, so each button gets a fresh box: MB_YESNOCANCEL builds
        // three and presses 0, 1 and 2 in turn. The maximum with 1 gives a set without buttons one
        // round too, in which Escape is tried.
        for (size_t press = 0; press < std::max<size_t>(c.names.size(), 1); ++press) {
            IFqSysMessageBox *box = NewBox();
            SetType(box, c.type);
            CFqSysMessageBox *impl = Impl(box);
            ASSERT_EQ(c.names, Names(box));
            for (size_t i = 0; i < c.names.size(); ++i) {
                EXPECT_EQ(c.captions[i], TextOf(impl->ButtonAt(i)));
                UINT order = 0;
                impl->ButtonAt(i)->get_tabOrder(&order);
                // Tab orders go up in tens from the left: 10, 20, 30.
                EXPECT_EQ(10u * (i + 1), order);
            }
            CComPtr<IFqControl> def = DefaultFrame(box);
            if (c.defaultIndex < 0)
                EXPECT_FALSE(def);
            else
                EXPECT_TRUE(atl::IsSameObject(def, impl->ButtonAt(static_cast<size_t>(c.defaultIndex))));
            if (c.names.empty()) {
                // Nothing to press: Escape answers IDCANCEL.
                EXPECT_EQ(IDCANCEL, Run(box, nullptr, [](HWND hwnd) { PressKey(hwnd, VK_ESCAPE); }));
                continue;
            }
            IFqButton *target = impl->ButtonAt(press);
            EXPECT_EQ(c.results[press], Run(box, nullptr, [target](HWND) { ClickFrame(target); }));
        }
    }
}

TEST_F(SysMessageBoxTest, ButtonPlacesAreCountedFromTheRight)
{
    IFqSysMessageBox *box = NewBox(SIZE{400, 200});
    SetType(box, MB_YESNOCANCEL);
    CFqSysMessageBox *impl = Impl(box);
    ASSERT_EQ(3u, impl->ButtonCount());
    // 69 x 20, 75 apart, the rightmost 8 from the right edge and 6 from the bottom of the frame as it
    // was when the row was made.
    SIZE frame = {0, 0};
    box->get_size(&frame);
    const LONG cx = frame.cx, cy = frame.cy;
    // With a frame of 400 x 200 the first button spans 400 - 225 - 2 = 173 to 400 - 225 + 67 =
    // 242, and 174 to 194 downwards. The others start at 248 and 323, and the last ends at 392,
    // which is 8 short of the edge. Steps of 75 and widths of 69 leave gaps of 6.
    const RECT expected[] = {{cx - 225 - 2, cy - 26, cx - 225 + 67, cy - 6},
                             {cx - 150 - 2, cy - 26, cx - 150 + 67, cy - 6},
                             {cx - 75 - 2, cy - 26, cx - 75 + 67, cy - 6}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // GetButtonRect counts from 1 at the right edge while ButtonAt counts from 0 at the left,
        // so button 0 of three is place 3.
        RECT place = impl->GetButtonRect(static_cast<int>(3 - i));
        EXPECT_TRUE(EqualRect(&place, &expected[i]));
        SIZE size = {0, 0};
        impl->ButtonAt(i)->get_size(&size);
        EXPECT_EQ(69, size.cx);
        EXPECT_EQ(20, size.cy);
    }
    EXPECT_EQ(cx - 8, expected[2].right);
    // A second type adds a second row; the default index counts over every button.
    SetType(box, MB_OK | MB_DEFBUTTON4);
    EXPECT_EQ((std::vector<std::wstring>{L"yes", L"no", L"cancel", L"ok"}), Names(box));
    EXPECT_TRUE(atl::IsSameObject(DefaultFrame(box), impl->ButtonAt(3)));
}

TEST_F(SysMessageBoxTest, SizeAndTextPlaceFollowTheTextAndTheIcon)
{
    BSTR question = SysAllocString(L"question.png");
    BSTR message = SysAllocString(L"Save the changes?");
    struct Case {
        UINT type;
        bool questionFile;
        int textX;
        bool iconShown;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, true, 72, true},
        // An icon type without a file shows no icon: the text keeps to the left, no empty band.
        {MB_YESNO | MB_ICONQUESTION, false, 18, false},
        {MB_ICONEXCLAMATION, false, 18, false},
        {MB_OK | MB_ICONINFORMATION, false, 18, false},
        {MB_OK, true, 18, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // A new box for each case, as a second type on the same box would add to its buttons.
        IFqSysMessageBox *box = NewBox();
        CFqSysMessageBox *impl = Impl(box);
        if (c.questionFile)
            box->put_questionFile(question);
        box->put_text(message);
        SetType(box, c.type);
        // Called directly, so that size and text place can be read without running the box.
        impl->FitToContent();
        SIZE text = {0, 0};
        impl->TextStatic()->get_size(&text);
        RECT nc = {};
        box->get_ncArea(&nc);
        const bool icon = c.textX == 72;
        // With an icon the content is at least 68 high. A text 16 high gives 16 + 43 = 59, which
        // becomes 68 beside an icon; with ncArea.left at 0 the box would need 24 + 26 + 68 + 10 =
        // 128 and is raised to the minimum of 150. Without an icon, the text decides the height
        // once it is more than 47 high.
        const int content = icon ? std::max<int>(text.cy + 43, 68) : text.cy + 43;
        SIZE size = {0, 0};
        box->get_size(&size);
        EXPECT_EQ(340, size.cx);
        EXPECT_EQ(std::max<int>(24 + nc.left + 26 + content + 10, 150), size.cy);
        POINT at = {0, 0};
        impl->TextStatic()->get_location(&at);
        EXPECT_EQ(c.textX, at.x);
        EXPECT_EQ(21, at.y);
        if (c.iconShown) {
            // Prepare shows the icon; Escape ends the run.
            EXPECT_EQ(IDCANCEL, Run(box, nullptr, [](HWND hwnd) { PressKey(hwnd, VK_ESCAPE); }));
            ASSERT_TRUE(impl->Icon());
            RECT place = {};
            impl->get_iconRect(&place);
            EXPECT_EQ(16, place.left);
            EXPECT_EQ(14, place.top);
        } else {
            EXPECT_FALSE(impl->Icon());
        }
    }
    SysFreeString(question);
    SysFreeString(message);
}

TEST_F(SysMessageBoxTest, TheBandBelowTheContentIsReckonedFromTheLeftNcArea)
{
    // Kept as boxes are laid out by it: ncArea.left, not ncArea.bottom, widens the lower band.
    IFqSysMessageBox *box = NewBox();
    CFqSysMessageBox *impl = Impl(box);
    // The text has to push the box past its minimum height. If the box needed only 140, it would
    // be raised to 150, and a left area of 30 would then give 170 instead of the 180 expected at
    // the end.
    BSTR message = SysAllocString(L"A long enough message to make the box taller than its minimum height "
                                  L"once it wraps over a few lines of text in the box.");
    box->put_text(message);
    SysFreeString(message);
    SetType(box, MB_OK);
    impl->FitToContent();
    SIZE plain = {0, 0};
    box->get_size(&plain);
    box->put_ncArea(RECT{0, 0, 0, 40});
    impl->FitToContent();
    SIZE bottom = {0, 0};
    box->get_size(&bottom);
    EXPECT_EQ(plain.cy, bottom.cy);
    box->put_ncArea(RECT{30, 0, 0, 40});
    impl->FitToContent();
    SIZE left = {0, 0};
    box->get_size(&left);
    // The left area is counted in full, so the height grows by exactly its 30, while the bottom
    // area going from 32 to 40 above changed nothing.
    EXPECT_EQ(std::max<LONG>(plain.cy + 30, 150), left.cy);
}

TEST_F(SysMessageBoxTest, EscapeAndTheCloseButtonAnswerCancelAndFreeTheOwner)
{
    OwnerWindow owner;
    struct Case {
        const char *how;
        // Called inside the modal loop with the box and its window. It only has to start the
        // closing; Run checks a step later that the box is gone.
        std::function<void(IFqSysMessageBox *, HWND)> close;
    } cases[] = {
        {"Escape", [](IFqSysMessageBox *, HWND hwnd) { PressKey(hwnd, VK_ESCAPE); }},
        {"close button",
         [](IFqSysMessageBox *box, HWND) {
             // The close button of the caption, given a size as its configuration would.
             CFqSysButton *group = ImplOf<CFqSysButton>(Impl(box)->SysButtons());
             IFqButton *close = group->CloseButton();
             BSTR x = SysAllocString(L"x");
             close->put_text(x);
             SysFreeString(x);
             close->put_autoWidth(TRUE);
             close->put_autoHeight(TRUE);
             Impl(box)->SysButtons()->put_style(FQSYSBTN_CLOSE);
             // ClickFrame aims at the middle of the frame's present rectangle, so the new text,
             // automatic size and style must be laid out before the click.
             Impl(box)->Layout();
             ClickFrame(close);
         }},
        {"WM_CLOSE", [](IFqSysMessageBox *, HWND hwnd) { PostMessageW(hwnd, WM_CLOSE, 0, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        IFqSysMessageBox *box = NewBox();
        SetType(box, MB_YESNO);
        bool disabled = false;
        const int result = Run(box, owner.win, [&](HWND hwnd) {
            // Taken before the box is closed, since closing gives the owner back. The same owner
            // serves all three cases, so a run that left it disabled would be noticed before the
            // next one starts.
            disabled = !IsWindowEnabled(owner.hwnd);
            c.close(box, hwnd);
        });
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_TRUE(disabled);
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    }
}

TEST_F(SysMessageBoxTest, ButtonTextAndWidthByIdAndUnknownIds)
{
    IFqSysMessageBox *box = NewBox();
    SetType(box, MB_YESNO);
    CFqSysMessageBox *impl = Impl(box);
    BSTR sure = SysAllocString(L"Sure");
    // These ids are the box's own and not the IDYES and IDNO it answers with: 101 reaches the
    // "yes" button and 102 the "no" button.
    EXPECT_EQ(S_OK, box->SetButtonText(101, sure));
    EXPECT_EQ(L"Sure", TextOf(impl->ButtonAt(0)));
    EXPECT_EQ(S_OK, box->SetButtonText(109, sure)); // unknown: nothing
    EXPECT_EQ(S_OK, box->SetButtonText(105, sure)); // known, but no "ok" button here
    EXPECT_EQ(L"No", TextOf(impl->ButtonAt(1)));
    EXPECT_EQ(S_OK, box->SetButtonWidth(102, 90));
    SIZE size = {0, 0};
    impl->ButtonAt(1)->get_size(&size);
    // Only the width changes; the height stays at the 20 the row was made with.
    EXPECT_EQ(90, size.cx);
    EXPECT_EQ(20, size.cy);
    EXPECT_EQ(S_OK, box->SetButtonWidth(103, 90));
    SysFreeString(sure);
}

TEST_F(SysMessageBoxTest, ButtonsThatCannotBeMadeLeaveARunnableBox)
{
    IFqSysMessageBox *box = NewBox();
    {
        RefusedButtons refuse;
        // Setting the type succeeds even though none of its buttons can be made. The box is left
        // without a default frame, and the calls by id below find nothing and still answer S_OK.
        SetType(box, MB_YESNO | MB_DEFBUTTON2);
    }
    EXPECT_EQ(0u, Impl(box)->ButtonCount());
    EXPECT_FALSE(DefaultFrame(box));
    BSTR text = SysAllocString(L"x");
    EXPECT_EQ(S_OK, box->SetButtonText(101, text));
    EXPECT_EQ(S_OK, box->SetButtonWidth(102, 80));
    SysFreeString(text);
    EXPECT_EQ(IDCANCEL, Run(box, nullptr, [](HWND hwnd) { PressKey(hwnd, VK_ESCAPE); }));
}

TEST_F(SysMessageBoxTest, AttributesAndPropertiesReadBack)
{
    IFqSysMessageBox *box = NewBox();
    BSTR empty = nullptr;
    EXPECT_EQ(S_OK, box->get_warningFile(&empty));
    EXPECT_STREQ(L"", empty);
    SysFreeString(empty);
    EXPECT_EQ(E_INVALIDARG, box->get_caption(nullptr));
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    Util::Metadata::Put(node, L"warningFile", L"warn.png");
    Util::Metadata::Put(node, L"text", L"Body");
    Util::Metadata::Put(node, L"caption", L"Title");
    Util::Metadata::Put(node, L"type", static_cast<unsigned int>(MB_OKCANCEL));
    ASSERT_EQ(S_OK, box->ParseAttributes(node));
    // A null bag answers S_FALSE. The values are read back after this call, so it must also have
    // left alone what the first bag set.
    EXPECT_EQ(S_FALSE, box->ParseAttributes(nullptr));
    BSTR value = nullptr;
    box->get_warningFile(&value);
    EXPECT_STREQ(L"warn.png", value);
    SysFreeString(value);
    box->get_caption(&value);
    EXPECT_STREQ(L"Title", value);
    SysFreeString(value);
    box->get_text(&value);
    EXPECT_STREQ(L"Body", value);
    SysFreeString(value);
    UINT type = 0;
    box->get_type(&type);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), type);
    // The type attribute alone made the buttons; put_type was not called here.
    EXPECT_EQ((std::vector<std::wstring>{L"ok", L"cancel"}), Names(box));
    // The caption becomes the title when the box runs.
    EXPECT_EQ(IDCANCEL, Run(box, nullptr, [box](HWND hwnd) {
                  BSTR title = nullptr;
                  box->get_titleText(&title);
                  EXPECT_STREQ(L"Title", title);
                  SysFreeString(title);
                  PressKey(hwnd, VK_ESCAPE);
              }));
}

// ---- Util::Fq::MessageBoxW

struct TitleSearch {
    LPCWSTR title;
    // Stays null unless MatchTitle finds a window.
    HWND found;
};

// Called by EnumThreadWindows for each top-level window of the thread, with the TitleSearch in its
// LPARAM. FALSE ends the search at the first match. The buffer holds 63 characters and the
// terminator, so a longer title is cut and cannot match. The class name keeps out other windows
// that happen to bear the same title.
BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM l)
{
    auto *s = reinterpret_cast<TitleSearch *>(l);
    wchar_t text[64] = {}, cls[64] = {};
    GetWindowTextW(hwnd, text, 64);
    GetClassNameW(hwnd, cls, 64);
    if (IsWindowVisible(hwnd) && wcscmp(cls, FQ_WINDOW_CLASS_NAME) == 0 && wcscmp(text, s->title) == 0) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The shown framework window of this thread with that title, or null.
HWND FindBoxTitled(LPCWSTR title)
{
    TitleSearch search = {title, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(MessageBoxWTest, RunsTheBoxOverItsOwnerAndAnswersTheClickedButton)
{
    JvI18N::SetConfigFile(L"platform", nullptr);
    OwnerWindow owner;
    ModalLoopSteps steps;
    CComPtr<IFqSysMessageBox> box;
    bool disabled = false;
    std::wstring caption;
    steps.Then([&] {
        disabled = !IsWindowEnabled(owner.hwnd);
        // MessageBoxW has to fill the out pointer before it enters the modal loop, since this step
        // runs inside that loop and works on the box through it.
        ASSERT_TRUE(box);
        BSTR title = nullptr;
        box->get_titleText(&title);
        caption = title ? title : L"";
        SysFreeString(title);
        CFqSysMessageBox *impl = ImplOf<CFqSysMessageBox>(box);
        ASSERT_EQ(2u, impl->ButtonCount());
        // Done here and not before the run, because MessageBoxW makes the box itself. It must come
        // before the click, which has to reach the button row.
        KeepButtonRowFree(box);
        ClickFrame(impl->ButtonAt(1)); // "no"
        steps.Then([hwnd = WindowOf(box)] {
            if (IsWindow(hwnd) && IsWindowVisible(hwnd)) {
                ADD_FAILURE() << "the box did not close";
                DestroyWindow(hwnd);
            }
        });
    });
    HRESULT result = Util::Fq::MessageBoxW(owner.win, &box, CJvStringW(L"Really?"), CJvStringW(L"Question"),
                                           MB_YESNO | MB_ICONQUESTION);
    // The return type is HRESULT, but the value is the answer of the clicked button, so it must
    // not be tested with SUCCEEDED or FAILED.
    EXPECT_EQ(IDNO, result);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    EXPECT_EQ(L"Question", caption);
    ASSERT_TRUE(box); // the handed-out reference outlives the run
    BSTR text = nullptr;
    box->get_text(&text);
    EXPECT_STREQ(L"Really?", text);
    SysFreeString(text);
    // The handle is fetched while the box is still attached, so that a window Detach leaves behind
    // can still be destroyed.
    HWND hwnd = WindowOf(box);
    box->Detach();
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    PumpMessages();
}

TEST(MessageBoxWTest, WithoutAnOutPointerTheBoxStillRuns)
{
    JvI18N::SetConfigFile(L"platform", nullptr);
    ModalLoopSteps steps;
    bool found = false;
    steps.Then([&] {
        // With no out pointer the title is the only handle on the box, so it must differ from that
        // of any other framework window shown on this thread.
        HWND hwnd = FindBoxTitled(L"Notice");
        found = hwnd != nullptr;
        if (hwnd)
            PressKey(hwnd, VK_RETURN); // the default button, "ok"
        steps.Then([hwnd] {
            if (hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd)) {
                ADD_FAILURE() << "the box did not close";
                DestroyWindow(hwnd);
            }
        });
    });
    EXPECT_EQ(IDOK, Util::Fq::MessageBoxW(nullptr, nullptr, CJvStringW(L"Done."), CJvStringW(L"Notice"), MB_OK));
    EXPECT_TRUE(found);
    PumpMessages();
    // Looks at shown windows only, after the pump has dealt with what was still queued: no box
    // with this title is left on screen.
    EXPECT_FALSE(FindBoxTitled(L"Notice"));
}

} // namespace
