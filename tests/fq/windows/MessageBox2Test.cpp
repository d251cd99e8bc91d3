// The second message box with real windows run modally, built as it comes (no ncArea): the type word's
// buttons, icons, default button and results in a table, each button answered by a click; real input
// (a click, Enter and Space on the default button, which holds the focus); the close button's result;
// the size from the text's rows; the check box and the link text in the option row; event 576 from a
// link; the owner disabled while the box runs and enabled after; the box destroyed inside each of
// its events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/frames/CFqCoFrame.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "windows/CFqMessageBox2.h"
#include "FqMessageBox2.h"
#include "FqWin.h"
#include "HangWatchdog.h"
#include "MessageBoxTestSupport.h"
#include "ModalLoopSteps.h"
#include "PumpMessages.h"
#include "RealInput.h"
#include "TestDeadline.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

RECT ScreenRectOf(IUnknown *object)
{
    CComPtr<IFqFrame> frame;
    frame.QueryFrom(object);
    RECT r = {0, 0, 0, 0};
    if (frame)
        frame->GetScreenRect(&r);
    return r;
}

bool Shown(IUnknown *object)
{
    CComPtr<IFqFrame> frame;
    frame.QueryFrom(object);
    BOOL hidden = TRUE;
    return frame && SUCCEEDED(frame->get_hidden(&hidden)) && !hidden;
}

std::wstring ConfigOf(IUnknown *object)
{
    CComPtr<IFqElement> element;
    element.QueryFrom(object);
    BSTR config = nullptr;
    element->get_config(&config);
    std::wstring value = config ? config : L"";
    SysFreeString(config);
    return value;
}

// A click as the window gets it, with the queue settled before and after.
void RealClick(IUnknown *object)
{
    PumpMessages();
    ClickFrame(object);
    PumpMessages();
}

// Real input from a thread of its own: the pointer dx into the frame, at its middle height, pressed and
// released.
void PlayedClick(IUnknown *object, int dx)
{
    PumpMessages();
    const RECT r = ScreenRectOf(object);
    const int x = r.left + dx, y = (r.top + r.bottom) / 2;
    PlayRealInput({{RealInputStep::kMoveTo, x, y, 0, 40},
                   {RealInputStep::kLeftDown, 0, 0, 0, 40},
                   {RealInputStep::kLeftUp, 0, 0, 0, 60}});
}

class LinkEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        if (id != FQEVT_MSGBOX2_LINK)
            return S_OK;
        BSTR link = nullptr;
        if (args)
            args->GetString(L"strLink", &link);
        links.push_back(link ? link : L"(none)");
        SysFreeString(link);
        return S_OK;
    }
    std::vector<std::wstring> links;
};

class MessageBox2Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        DestroyBoxes(m_boxes);
    }
    IFqMessageBox2 *NewBox()
    {
        CComPtr<IFqMessageBox2> box;
        EXPECT_EQ(S_OK,
                  Util::Fq::CreateObject(IID_IFqMessageBox2, box));
        EXPECT_EQ(S_OK, box->AttachTo(nullptr, nullptr));
        // Built as a host builds it: no ncArea, the standard window's own non-client area.
        const struct {
            HRESULT (STDMETHODCALLTYPE IFqMessageBox2::*put)(BSTR);
            const wchar_t *text;
        } texts[] = {{&IFqMessageBox2::put_okString, L"OK"},         {&IFqMessageBox2::put_cancelString, L"Cancel"},
                     {&IFqMessageBox2::put_retryString, L"Retry"},   {&IFqMessageBox2::put_yesString, L"Yes"},
                     {&IFqMessageBox2::put_noString, L"No"},         {&IFqMessageBox2::put_abortString, L"Abort"},
                     {&IFqMessageBox2::put_ignoreString, L"Ignore"}, {&IFqMessageBox2::put_continueString, L"Continue"}};
        for (const auto &t : texts)
            EXPECT_EQ(S_OK, (box->*t.put)(CJvBSTR(t.text)));
        m_boxes.push_back(box);
        return box;
    }
    static CFqMessageBox2 *Impl(IFqMessageBox2 *box) { return dynamic_cast<CFqMessageBox2 *>(FqFrameImpl(box)); }
    // Runs the box modally over the owner; the step runs inside the loop; a box left open is caught.
    void Run(IFqMessageBox2 *box, HWND owner, std::function<void(HWND)> step)
    {
        ModalLoopSteps steps;
        HWND hwnd = WindowOf(box);
        steps.Then([&, hwnd] {
            step(hwnd);
            steps.Then([hwnd] {
                if (IsWindow(hwnd) && IsWindowVisible(hwnd)) {
                    ADD_FAILURE() << "the box did not close";
                    PostMessageW(hwnd, WM_CLOSE, 0, 0);
                }
            });
        });
        CComPtr<IFqPopupWin> popup;
        popup.QueryFrom(box);
        EXPECT_EQ(S_OK, popup->DoModal(owner, TRUE));
        PumpMessages();
    }
    int Result(IFqMessageBox2 *box)
    {
        int value = -1;
        box->get_returnValue(&value);
        return value;
    }

    std::vector<CComPtr<IFqMessageBox2>> m_boxes;
};

// Each button set of the type word: which of b1..b3 show with which text, the default, and the result a
// real click on each shown button gives.
TEST_F(MessageBox2Test, TypeWordButtonsDefaultsAndResults)
{
    OwnerWindow owner;
    struct Case {
        DWORD type;
        std::vector<std::wstring> texts; // b1, b2, b3; "" hidden
        std::vector<int> results;        // per slot; 0 hidden
        int defaultSlot;                 // -1 none
    };
    const Case cases[] = {
        {FQMB_OK, {L"", L"", L"OK"}, {0, 0, FQMBR_OK}, 2},
        {FQMB_OK | FQMB_DEFBUTTON2, {L"", L"", L"OK"}, {0, 0, FQMBR_OK}, -1},
        {FQMB_OKCANCEL, {L"", L"OK", L"Cancel"}, {0, FQMBR_OK, FQMBR_CANCEL}, 1},
        {FQMB_RETRYCANCEL | FQMB_DEFBUTTON2, {L"", L"Retry", L"Cancel"}, {0, FQMBR_RETRY, FQMBR_CANCEL}, 2},
        {FQMB_YESNO | FQMB_ICONQUESTION, {L"", L"Yes", L"No"}, {0, FQMBR_YES, FQMBR_NO}, 1},
        {FQMB_YESNOCANCEL | FQMB_DEFBUTTON3, {L"Yes", L"No", L"Cancel"}, {FQMBR_YES, FQMBR_NO, FQMBR_CANCEL}, 2},
        {FQMB_ABORTRETRYIGNORE, {L"Abort", L"Retry", L"Ignore"}, {FQMBR_ABORT, FQMBR_RETRY, FQMBR_IGNORE}, 0},
        {FQMB_CANCELTRYCONTINUE | FQMB_DEFBUTTON1,
         {L"Cancel", L"Retry", L"Continue"},
         {FQMBR_CANCEL, FQMBR_RETRY, FQMBR_CONTINUE},
         0},
    };
    for (const Case &c : cases) {
        for (int clicked = 0; clicked < 3; ++clicked) {
            if (!c.results[clicked])
                continue;
            SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << std::dec << ", slot " << clicked);
            IFqMessageBox2 *box = NewBox();
            box->put_type(c.type);
            box->put_text(CJvBSTR(L"Go on?"));
            bool disabled = false;
            Run(box, owner.hwnd, [&](HWND) {
                disabled = !IsWindowEnabled(owner.hwnd);
                for (int i = 0; i < 3; ++i) {
                    IFqButton *button = Impl(box)->Button(i);
                    EXPECT_EQ(!c.texts[i].empty(), Shown(button)) << "b" << i + 1;
                    if (!c.texts[i].empty()) {
                        EXPECT_EQ(c.texts[i], TextOf(button)) << "b" << i + 1;
                    }
                    EXPECT_EQ(i == c.defaultSlot, ConfigOf(button) == L"defaultbutton") << "b" << i + 1;
                }
                RealClick(Impl(box)->Button(clicked));
            });
            EXPECT_TRUE(disabled) << "the owner is disabled while the box runs";
            EXPECT_TRUE(IsWindowEnabled(owner.hwnd)) << "and enabled after";
            EXPECT_EQ(c.results[clicked], Result(box));
        }
    }
}

// No button flag: no button; the close request leaves the result at Cancel. The check box ticked by a
// real click is read back; with both a check text and a link text only the check box shows.
TEST_F(MessageBox2Test, CloseWithoutButtonsAndTheCheckBox)
{
    OwnerWindow owner;
    IFqMessageBox2 *box = NewBox();
    box->put_checkText(CJvBSTR(L"Do not ask again"));
    box->put_linkText(CJvBSTR(L"<link config='x' label='more'>more</link>"));
    Run(box, owner.hwnd, [&](HWND hwnd) {
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(Shown(Impl(box)->Button(i)));
        EXPECT_TRUE(Shown(Impl(box)->CheckBox()));
        EXPECT_FALSE(Shown(Impl(box)->LinkText())) << "the check box wins";
        Impl(box)->CheckBox()->put_text(CJvBSTR(L"Do not ask again"));
        RealClick(Impl(box)->CheckBox());
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(FQMBR_CANCEL, Result(box));
    int checked = -1;
    box->get_checkState(&checked);
    EXPECT_EQ(TRUE, checked);
    EXPECT_EQ(E_INVALIDARG, box->get_checkState(nullptr));
    EXPECT_EQ(E_INVALIDARG, box->get_returnValue(nullptr));
    EXPECT_EQ(E_INVALIDARG, box->put_text(nullptr));
}

// The box's size from its text's rows; the icon and the text's place with and without an icon flag.
TEST_F(MessageBox2Test, SizeFollowsTheRowsAndTheIconMovesTheText)
{
    OwnerWindow owner;
    struct Case {
        int rows;
        DWORD type;
        SIZE size;
        POINT textAt;
        int textWidth;
    };
    const Case cases[] = {
        {1, FQMB_OK, {340, 150}, {16, 14}, 301},
        {3, FQMB_OK | FQMB_ICONWARNING, {340, 150}, {72, 21}, 245},
        {5, FQMB_OK | FQMB_ICONINFORMATION, {340, 182}, {72, 21}, 245},
        {7, FQMB_OK, {340, 214}, {16, 14}, 301},
        {9, FQMB_OK | FQMB_ICONERROR, {340, 230}, {72, 21}, 245},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows");
        IFqMessageBox2 *box = NewBox();
        box->put_type(c.type);
        // Lines made by line feeds in one text item.
        std::wstring lines = L"row";
        for (int i = 1; i < c.rows; ++i)
            lines += L"\nrow";
        box->put_text(CJvBSTR(lines.c_str()));
        Run(box, owner.hwnd, [&](HWND hwnd) {
            int rows = 0;
            Impl(box)->MessageText()->get_rowCount(&rows);
            EXPECT_EQ(c.rows, rows);
            RECT r = {0, 0, 0, 0};
            GetWindowRect(hwnd, &r);
            EXPECT_EQ(c.size.cx, r.right - r.left);
            EXPECT_EQ(c.size.cy, r.bottom - r.top);
            RECT view = {0, 0, 0, 0};
            Impl(box)->TextView()->get_rect(&view);
            EXPECT_EQ(c.textAt.x, view.left);
            EXPECT_EQ(c.textAt.y, view.top);
            EXPECT_EQ(c.textWidth, view.right - view.left);
            EXPECT_EQ(c.size.cy - 107, view.bottom - view.top);
            EXPECT_EQ((c.type & 0xFF) != 0, Shown(Impl(box)->Icon()));
            if (c.type & 0xFF) {
                RECT icon = {0, 0, 0, 0};
                Impl(box)->Icon()->get_rect(&icon);
                EXPECT_EQ(16, icon.left);
                EXPECT_EQ(14, icon.top);
            }
            RealClick(Impl(box)->Button(2));
        });
        EXPECT_EQ(FQMBR_OK, Result(box));
    }
}

// A link in the link text fires 576 with its label and leaves the box open.
TEST_F(MessageBox2Test, ALinkFires576AndKeepsTheBoxOpen)
{
    OwnerWindow owner;
    IFqMessageBox2 *box = NewBox();
    LinkEvents heard;
    CComPtr<IFqEventSupporter> events;
    events.QueryFrom(box);
    events->AddEventListener(FQEVT_MSGBOX2_LINK, &heard);
    box->put_type(FQMB_OK);
    box->put_linkText(CJvBSTR(L"<link config='link' label='details'>details</link>"));
    Run(box, owner.hwnd, [&](HWND hwnd) {
        ASSERT_TRUE(Shown(Impl(box)->LinkText()));
        PlayedClick(Impl(box)->LinkText(), 8); // on the link's first letters
        EXPECT_TRUE(IsWindowVisible(hwnd)) << "a link leaves the box open";
        RealClick(Impl(box)->Button(2));
    });
    events->DelEventListener(FQEVT_MSGBOX2_LINK, &heard);
    EXPECT_EQ(std::vector<std::wstring>{L"details"}, heard.links);
    EXPECT_EQ(FQMBR_OK, Result(box));
}

// A text of 20,000 characters builds the box in its largest size, its text scrolled in the view, and
// the box answers its button.
TEST_F(MessageBox2Test, ALongTextBuildsTheBox)
{
    TestDeadline deadline(120000, "a box with a text of 20,000 characters");
    OwnerWindow owner;
    IFqMessageBox2 *box = NewBox();
    box->put_type(FQMB_OK);
    std::wstring text;
    for (int i = 0; text.size() < 20000; ++i)
        text += L"word" + std::to_wstring(i % 100) + L" ";
    text.resize(20000);
    box->put_text(CJvBSTR(text.c_str()));
    Run(box, owner.hwnd, [&](HWND hwnd) {
        int rows = 0;
        Impl(box)->MessageText()->get_rowCount(&rows);
        EXPECT_GT(rows, 300);
        RECT r = {0, 0, 0, 0};
        GetWindowRect(hwnd, &r);
        EXPECT_EQ(340, r.right - r.left);
        EXPECT_EQ(230, r.bottom - r.top) << "the largest size";
        RealClick(Impl(box)->Button(2));
    });
    EXPECT_EQ(FQMBR_OK, Result(box));
}

// Answered by real input, built as it comes (no ncArea keeps the client area off the button row): a
// click on a button, and Enter or Space on the default button, which holds the focus.
TEST_F(MessageBox2Test, RealInputAnswersTheBoxAndTheDefaultButtonHoldsTheFocus)
{
    OwnerWindow owner;
    struct Case {
        DWORD type;
        int focusSlot; // the default button
        WORD key;      // 0: a real click on clickSlot
        int clickSlot;
        int result;
    };
    const Case cases[] = {
        {FQMB_YESNO | FQMB_ICONQUESTION, 1, 0, 2, FQMBR_NO},
        {FQMB_YESNO, 1, VK_RETURN, -1, FQMBR_YES},
        {FQMB_YESNO | FQMB_DEFBUTTON2, 2, VK_RETURN, -1, FQMBR_NO},
        {FQMB_YESNOCANCEL | FQMB_DEFBUTTON2, 1, VK_SPACE, -1, FQMBR_NO},
        {FQMB_ABORTRETRYIGNORE | FQMB_DEFBUTTON3, 2, 0, 0, FQMBR_ABORT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << std::dec << ", key " << c.key);
        IFqMessageBox2 *box = NewBox();
        box->put_type(c.type);
        box->put_text(CJvBSTR(L"Go on?"));
        Run(box, owner.hwnd, [&](HWND hwnd) {
            SetForegroundWindow(hwnd);
            PumpMessages();
            CComPtr<IFqWinFocus> focus;
            focus.QueryFrom(box);
            CComPtr<IFqControl> focused;
            ASSERT_TRUE(focus);
            focus->GetFocusFrame(&focused);
            EXPECT_TRUE(focused && atl::IsSameObject(focused, Impl(box)->Button(c.focusSlot)))
                << "the default button b" << c.focusSlot + 1 << " has the focus";
            if (c.key) {
                PlayRealInput({{RealInputStep::kKey, 0, 0, c.key, 80}});
            } else {
                const RECT r = ScreenRectOf(Impl(box)->Button(c.clickSlot));
                PlayedClick(Impl(box)->Button(c.clickSlot), (r.right - r.left) / 2);
            }
        });
        EXPECT_EQ(c.result, Result(box));
    }
}

// Records the box's events; destroys the box at the first event of the given id.
class DestroyAtEvent : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *) override
    {
        seen.push_back(id);
        if (id == at && box && !destroyed) {
            ++destroyed;
            CComPtr<IFqFrame> frame;
            frame.QueryFrom(box);
            frame->Destroy();
        }
        return S_OK;
    }
    int at = -1;
    IFqMessageBox2 *box = nullptr; // borrowed: the fixture holds it
    int destroyed = 0;
    std::vector<int> seen;
};

// A listener of each event the box fires while its link and then its button are clicked for real
// destroys the box: the modal loop ends within a bounded wait, without a fault, and the owner is
// enabled again.
TEST_F(MessageBox2Test, DestroyedInEachOfItsEventsTheBoxCloses)
{
    OwnerWindow owner;
    CHangWatchdog watchdog;
    auto open = [&](DestroyAtEvent &listener) {
        IFqMessageBox2 *box = NewBox();
        box->put_type(FQMB_OK);
        box->put_text(CJvBSTR(L"Go on?"));
        box->put_linkText(CJvBSTR(L"<link config='link' label='details'>details</link>"));
        CComPtr<IFqEventSupporter> events;
        events.QueryFrom(box);
        events->AddAllEventListener(&listener);
        listener.box = box;
        return box;
    };
    auto drive = [&](IFqMessageBox2 *box, HWND hwnd) {
        PlayedClick(Impl(box)->LinkText(), 8);
        if (IsWindow(hwnd) && IsWindowVisible(hwnd) && Impl(box)->Button(2))
            RealClick(Impl(box)->Button(2));
    };
    watchdog.Arm("a run without destroying", 20000);
    DestroyAtEvent heard;
    IFqMessageBox2 *first = open(heard);
    Run(first, owner.hwnd, [&](HWND hwnd) { drive(first, hwnd); });
    atl::CComQIPtr<IFqEventSupporter>(first)->DelEventListenerAnyId(&heard);
    std::vector<int> events;
    for (int id : heard.seen)
        if (std::find(events.begin(), events.end(), id) == events.end())
            events.push_back(id);
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), FQEVT_MSGBOX2_LINK));

    for (int id : events) {
        const std::string run = "destroyed in event " + std::to_string(id);
        watchdog.Arm(run, 20000);
        const LONG faults = watchdog.Faults();
        DestroyAtEvent destroyer;
        destroyer.at = id;
        IFqMessageBox2 *box = open(destroyer);
        const HWND hwnd = WindowOf(box);
        Run(box, owner.hwnd, [&](HWND shown) { drive(box, shown); });
        atl::CComQIPtr<IFqEventSupporter>(box)->DelEventListenerAnyId(&destroyer);
        EXPECT_EQ(1, destroyer.destroyed) << run;
        EXPECT_FALSE(IsWindow(hwnd) && IsWindowVisible(hwnd)) << run;
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd)) << run;
        EXPECT_EQ(faults, watchdog.Faults()) << run << ": a fault (" << watchdog.LastFault() << ")";
    }
    watchdog.Disarm();
}

} // namespace
