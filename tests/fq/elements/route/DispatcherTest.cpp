// The message dispatcher: fed frame-message records for one input script, it gives every frame the
// same messages (ids, words, order) as a window's message route fed the same script; window-level
// records reach the frame itself; dead frames are forgotten in every field; the binding operations.
#include <gtest/gtest.h>

#include <sstream>

#include "RouteTestSupport.h"
#include "elements/controls/CFqCoControl.h"
#include "elements/dnd/FqOleDragData.h"
#include "FqMessageDispatcher.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "pentrix/Pentrix.h"

namespace {

const DWORD kStart = 200000;

enum class In { Move, LDown, LUp, RDown, RUp, Cursor, Wheel, Leave, Key, SysKey, Enter, Over, Drop, Deactivate };

// One input: what happens, on which frame, at which offset from its corner, after how many ms.
struct Step {
    In what;
    const char *frame;
    int dx, dy;
    DWORD later;
    UINT key; // virtual key for Key and SysKey
};

// Hover, capture and clicks, a double click, press tracking, the right button, the cursor query,
// the wheel, click-to-focus and keys (Tab, Enter, a shortcut), a drag over two frames and its drop,
// deactivation in the middle of a press, and the pointer leaving.
const Step kScript[] = {
    {In::Move, "a", 10, 10, 0, 0},      {In::Move, "a", 12, 10, 5, 0},     {In::Move, "b", 5, 5, 5, 0},
    {In::LDown, "b", 5, 5, 5, 0},       {In::Move, "b", 15, 15, 400, 0},   {In::Move, "b", 20, 15, 5, 0},
    {In::LUp, "b", 20, 15, 5, 0},       {In::LDown, "a", 20, 20, 50, 0},   {In::LUp, "a", 20, 20, 10, 0},
    {In::LDown, "a", 21, 20, 10, 0},    {In::LUp, "a", 21, 20, 10, 0},     {In::RDown, "a", 30, 30, 10, 0},
    {In::RUp, "a", 30, 30, 10, 0},      {In::Cursor, "a", 3, 3, 0, 0},     {In::Wheel, "b", 3, 3, 0, 0},
    {In::LDown, "c", 2, 2, 100, 0},     {In::LUp, "c", 2, 2, 10, 0},       {In::Key, "c", 0, 0, 0, VK_TAB},
    {In::Key, "c", 0, 0, 0, VK_RETURN}, {In::SysKey, "c", 0, 0, 0, 'Q'},   {In::Enter, "a", 10, 10, 0, 0},
    {In::Over, "a", 11, 10, 0, 0},      {In::Over, "root", 4, 4, 0, 0},    {In::Drop, "root", 4, 4, 0, 0},
    {In::LDown, "a", 10, 10, 10, 0},    {In::Deactivate, "a", 0, 0, 0, 0}, {In::Move, "a", 30, 30, 0, 0},
    {In::Leave, "a", 0, 0, 0, 0},
};

template <class T>
T Record(DWORD id)
{
    T arg;
    FqInitFrameMsg(&arg, id);
    return arg;
}

class DispatcherTest : public ::testing::Test, public RouteFixture {
protected:
    void Build()
    {
        MakeWindow();
        FqControlImpl(win)->EnsureFocusSupporter();
        AddFrame("a", {100, 50, 200, 150});
        Frame("a")->put_doubleClick(TRUE);
        AddFrame("b", {210, 50, 290, 150});
        Frame("b")->put_dragMove(TRUE);
        UINT order = 1;
        for (const char *name : {"c", "d"}) {
            IFqControl *control = AddControl(name, {10 + 40 * int(order), 160, 40 + 40 * int(order), 190});
            control->put_tabOrder(order++);
            control->put_tabStop(TRUE);
            control->put_acceptFocus(TRUE);
        }
        FakeClock::Install(kStart);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMessageDispatcher, IID_IFqMessageDispatcher,
                                               reinterpret_cast<void **>(&dispatcher)));
        ASSERT_EQ(S_OK, dispatcher->SetRootFrame(win));
        Clear();
    }
    void Unbuild()
    {
        if (dispatcher) {
            dispatcher->ResetFrames();
            dispatcher->Release();
            dispatcher = nullptr;
        }
        {
            atl::CComPtr<IFqWinFocus> focus; // let go before the teardown counts the elements
            if (win && SUCCEEDED(focus.QueryFrom(win)))
                focus->PutFocusFrame(nullptr);
        }
        Teardown();
    }
    void TearDown() override
    {
        if (win)
            Unbuild();
        if (data)
            data->Release();
    }

    // Plays the script through the route's operations or through dispatcher records; every message
    // any frame saw, as text.
    std::vector<std::string> Play(bool throughDispatcher)
    {
        Build();
        if (!data)
            CreateDragObjects(nullptr, &data, sizeof(kBytes), kBytes);
        for (const Step &step : kScript) {
            FakeClock::now += step.later;
            POINT p = Pt(step.frame, step.dx, step.dy);
            throughDispatcher ? ToDispatcher(step, p) : ToRoute(step, p);
        }
        std::vector<std::string> lines;
        for (const SeenMsg &msg : seen) {
            std::ostringstream line;
            line << msg.frame << " " << msg.id << " in=" << msg.handledIn << ":";
            for (size_t i = 0; i < msg.words.size(); ++i) {
                // The drop's payload is a fresh copy of the drag data each time.
                const bool fresh = msg.id == FQMSG_OLEDROP && i == 10;
                line << " " << (fresh ? 0u : msg.words[i]);
            }
            lines.push_back(line.str());
        }
        Unbuild();
        return lines;
    }

    void ToRoute(const Step &s, POINT p)
    {
        BOOL handled = FALSE;
        LRESULT result = 0;
        switch (s.what) {
        case In::Move: route->OnMouseMove(p.x, p.y, 0, &handled); break;
        case In::LDown: route->OnLButtonDown(FALSE, p.x, p.y, MK_LBUTTON, &handled); break;
        case In::LUp: route->OnLButtonUp(p.x, p.y, 0, &handled); break;
        case In::RDown: route->OnRButtonDown(FALSE, p.x, p.y, MK_RBUTTON, &handled); break;
        case In::RUp: route->OnRButtonUp(p.x, p.y, 0, &handled); break;
        case In::Cursor: route->OnSetCursor(p.x, p.y, HTCLIENT, &handled, &result); break;
        case In::Wheel: route->OnMouseWheel(p.x, p.y, WHEEL_DELTA, 0, &handled); break;
        case In::Leave: route->OnMouseLeave(&handled); break;
        case In::Key: route->OnKeyDown(s.key, TRUE, 1, 0, &handled); break;
        case In::SysKey: route->OnSysKeyDown(s.key, TRUE, 1, 0, &handled); break;
        case In::Enter: route->OnOleDragEnter(data, 0, p.x, p.y, &effect); break;
        case In::Over: route->OnOleDragOver(0, p.x, p.y, &effect); break;
        case In::Drop: route->OnOleDragDrop(data, 0, p.x, p.y, &effect); break;
        case In::Deactivate: route->OnActivate(WA_INACTIVE, nullptr, FALSE, &handled); break;
        }
    }

    void ToDispatcher(const Step &s, POINT p)
    {
        BOOL handled = FALSE;
        LRESULT result = 0;
        auto send = [&](auto record) { dispatcher->HandleMsg(nullptr, FqBaseArg(&record), &handled, &result); };
        auto mouse = [&](DWORD id, UINT keys) {
            auto arg = Record<tagMouseArg>(id);
            arg.x = p.x;
            arg.y = p.y;
            arg.dwKeyState = keys;
            send(arg);
        };
        auto press = [&](DWORD id, UINT keys) {
            auto arg = Record<tagMouseButtonDownArg>(id);
            arg.x = p.x;
            arg.y = p.y;
            arg.dwKeyState = keys;
            send(arg);
        };
        auto key = [&](DWORD id) {
            auto arg = Record<tagKeyArg>(id);
            arg.dwVirtualKey = s.key;
            arg.dwDown = 1;
            arg.nRepeat = 1;
            send(arg);
        };
        switch (s.what) {
        case In::Move: mouse(FQMSG_MOUSEMOVE, 0); break;
        case In::LDown: press(FQMSG_LBUTTONDOWN, MK_LBUTTON); break;
        case In::LUp: mouse(FQMSG_LBUTTONUP, 0); break;
        case In::RDown: press(FQMSG_RBUTTONDOWN, MK_RBUTTON); break;
        case In::RUp: mouse(FQMSG_RBUTTONUP, 0); break;
        case In::Cursor: {
            auto arg = Record<tagSetCursorArg>(FQMSG_SETCURSOR);
            arg.dwHitTest = HTCLIENT;
            arg.x = p.x;
            arg.y = p.y;
            send(arg);
            break;
        }
        case In::Wheel: {
            auto arg = Record<tagMouseWheelArg>(FQMSG_MOUSEWHEEL);
            arg.x = p.x;
            arg.y = p.y;
            arg.nDelta = WHEEL_DELTA;
            send(arg);
            break;
        }
        case In::Leave: send(Record<tagBaseArg>(FQMSG_MOUSELEAVE)); break;
        case In::Key: key(FQMSG_KEYDOWN); break;
        case In::SysKey: key(FQMSG_SYSKEYDOWN); break;
        case In::Enter: {
            auto arg = Record<tagOleDragEnterArg>(FQMSG_OLEDRAGENTER);
            arg.pDataObject = data;
            arg.x = p.x;
            arg.y = p.y;
            arg.pdwEffect = &effect;
            send(arg);
            break;
        }
        case In::Over: {
            auto arg = Record<tagOleDragOverArg>(FQMSG_OLEDRAGOVER);
            arg.x = p.x;
            arg.y = p.y;
            arg.pdwEffect = &effect;
            send(arg);
            break;
        }
        case In::Drop: {
            auto arg = Record<tagOleDropArg>(FQMSG_OLEDROP);
            arg.pDataObject = data;
            arg.x = p.x;
            arg.y = p.y;
            arg.pdwEffect = &effect;
            send(arg);
            break;
        }
        case In::Deactivate: {
            auto arg = Record<tagActivateArg>(FQMSG_ACTIVATE);
            arg.dwState = WA_INACTIVE;
            send(arg);
            break;
        }
        }
    }

    static constexpr char kBytes[16] = "dispatched";
    IFqMessageDispatcher *dispatcher = nullptr;
    IDataObject *data = nullptr;
    DWORD effect = DROPEFFECT_MOVE;
};

constexpr char DispatcherTest::kBytes[16];

TEST_F(DispatcherTest, GivesTheFramesTheSameMessagesAsTheRouteForTheSameInput)
{
    const std::vector<std::string> routed = Play(false);
    const std::vector<std::string> dispatched = Play(true);
    // The script reaches every rule it is meant to: not an empty comparison.
    auto saw = [&](const char *frame, DWORD id) {
        const std::string head = std::string(frame) + " " + std::to_string(id) + " ";
        for (const std::string &line : routed)
            if (line.compare(0, head.size(), head) == 0)
                return true;
        return false;
    };
    const struct {
        const char *frame;
        DWORD id;
    } expected[] = {
        {"a", FQMSG_MOUSEENTER},   {"a", FQMSG_MOUSELEAVE},  {"b", FQMSG_TRACKBEGIN}, {"b", FQMSG_TRACKEND},
        {"a", FQMSG_LDBLCLICK},    {"a", FQMSG_RCLICK},      {"a", FQMSG_SETCURSOR},  {"b", FQMSG_MOUSEWHEEL},
        {"c", FQMSG_KEYDOWN},      {"d", FQMSG_KEYDOWN},     {"d", FQMSG_SYSKEYDOWN}, {"a", FQMSG_OLEDRAGENTER},
        {"a", FQMSG_OLEDRAGLEAVE}, {"root", FQMSG_OLEDROP},  {"root", FQMSG_ACTIVATE},
    };
    for (const auto &e : expected)
        EXPECT_TRUE(saw(e.frame, e.id)) << e.frame << " " << e.id;
    ASSERT_EQ(routed.size(), dispatched.size());
    for (size_t i = 0; i < routed.size(); ++i)
        EXPECT_EQ(routed[i], dispatched[i]) << "message " << i;
}

// Window-level records go to the frame itself: with the route for the non-client family, without it
// for mouse activation; 118 goes nowhere; the background erase of an owner-drawn window is answered.
TEST_F(DispatcherTest, WindowLevelRecordsReachTheFrameItself)
{
    Build();
    const struct {
        DWORD id;
        bool reachesRoot;
    } cases[] = {
        {FQMSG_NCACTIVATE, true}, {FQMSG_MOUSEACTIVATE, true}, {FQMSG_ACTIVATEAPP, true},
        {FQMSG_SHOWWINDOW, true}, {118, false},                 {902, false},
    };
    for (const auto &c : cases) {
        Clear();
        tagBaseArg40 record;
        InitBaseArg40(&record);
        record.dwMsgId = c.id;
        BOOL handled = FALSE;
        LRESULT result = 0;
        EXPECT_EQ(S_OK, dispatcher->HandleMsg(nullptr, reinterpret_cast<tagBaseArg *>(&record), &handled, &result))
            << c.id;
        EXPECT_EQ(c.reachesRoot, !Of("root", c.id).empty()) << c.id;
    }
    win->put_ownerDraw(TRUE);
    tagBaseArg40 erase;
    InitBaseArg40(&erase);
    erase.dwMsgId = 902;
    BOOL handled = FALSE;
    LRESULT result = 0;
    dispatcher->HandleMsg(nullptr, reinterpret_cast<tagBaseArg *>(&erase), &handled, &result);
    EXPECT_TRUE(handled);
    EXPECT_EQ(1, result);
}

// A frame that died while it was hover, pressed and last click is sent nothing more and leaves every
// field at the next message that would reach it.
TEST_F(DispatcherTest, ADeadFrameIsForgottenInEveryField)
{
    Build();
    IFqMessageDispatcher *d = dispatcher;
    POINT p = Pt("a", 10, 10);
    auto mouse = [&](DWORD id, POINT at) {
        auto arg = Record<tagMouseButtonDownArg>(id);
        arg.x = at.x;
        arg.y = at.y;
        BOOL handled = FALSE;
        LRESULT result = 0;
        return d->HandleMsg(nullptr, FqBaseArg(&arg), &handled, &result);
    };
    mouse(FQMSG_MOUSEMOVE, p);
    mouse(FQMSG_LBUTTONDOWN, p);
    mouse(FQMSG_LBUTTONUP, p);
    mouse(FQMSG_LBUTTONDOWN, p);
    // The frame is destroyed while the dispatcher still holds it.
    Frame("a")->Destroy();
    Clear();
    EXPECT_EQ(E_FAIL, mouse(FQMSG_MOUSEMOVE, p)) << "the capture frame is dead";
    EXPECT_TRUE(Ids("a").empty());
    Clear();
    mouse(FQMSG_MOUSEMOVE, p); // nothing captured any more: the window under the point
    EXPECT_TRUE(Ids("a").empty());
    EXPECT_FALSE(Ids("root").empty());
}

TEST_F(DispatcherTest, BindingResettingAndRefusals)
{
    IFqMessageDispatcher *d = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMessageDispatcher, IID_IFqMessageDispatcher,
                                           reinterpret_cast<void **>(&d)));
    tagMouseArg move = Record<tagMouseArg>(FQMSG_MOUSEMOVE);
    BOOL handled = FALSE;
    LRESULT result = 0;
    EXPECT_EQ(E_FAIL, d->HandleMsg(nullptr, FqBaseArg(&move), &handled, &result)) << "no root, no frame";
    EXPECT_EQ(E_FAIL, d->SetRootFrame(nullptr));
    EXPECT_EQ(E_FAIL, d->GetRootFrame(nullptr));
    IFqFrame *root = nullptr;
    EXPECT_EQ(S_OK, d->GetRootFrame(&root));
    EXPECT_EQ(nullptr, root);
    d->Release();

    Build();
    EXPECT_EQ(S_OK, dispatcher->GetRootFrame(&root));
    EXPECT_EQ(static_cast<IUnknown *>(win), static_cast<IUnknown *>(root));
    root->Release();
    root = nullptr;
    POINT p = Pt("a", 10, 10);
    move.x = p.x;
    move.y = p.y;
    dispatcher->HandleMsg(nullptr, FqBaseArg(&move), &handled, &result);
    Clear();
    // Resetting tells the hover frame it is left and lets go of everything, the root included.
    EXPECT_EQ(S_OK, dispatcher->ResetFrames());
    EXPECT_EQ(std::vector<DWORD>{FQMSG_MOUSELEAVE}, Ids("a"));
    EXPECT_EQ(S_OK, dispatcher->GetRootFrame(&root));
    EXPECT_EQ(nullptr, root);
    EXPECT_EQ(E_FAIL, dispatcher->HandleMsg(nullptr, FqBaseArg(&move), &handled, &result));
}

// PaintFrames paints the tree into the given canvas over the given rectangle, as the window painting
// does: the window's background colour under its frames, and nothing outside the rectangle.
TEST_F(DispatcherTest, PaintFramesPaintsTheTreeIntoTheCanvas)
{
    Build();
    win->put_backgroundColor(0xFF00FF00u);
    HPCANVAS canvas = CreateCanvas(300, 200, 0);
    ASSERT_TRUE(canvas);
    SetCanvasWindow(canvas, hwnd);
    HDC dc = GetCanvasHandle(canvas);
    RECT all = {0, 0, 300, 200};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);

    tagPaintArg record = Record<tagPaintArg>(FQMSG_PAINT);
    record.hCanvas = reinterpret_cast<HANDLE>(canvas);
    record.rcPaint = {0, 0, 150, 200}; // the left half only
    BOOL handled = FALSE;
    LRESULT result = 0;
    EXPECT_EQ(S_OK, dispatcher->PaintFrames(win, FqBaseArg(&record), &handled, &result));
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(dc, 120, 100)) << "inside the rectangle";
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 200, 100)) << "outside it";
    EXPECT_FALSE(Ids("a").empty()) << "the frames in the rectangle were painted";
    EXPECT_EQ(E_FAIL, dispatcher->PaintFrames(nullptr, FqBaseArg(&record), &handled, &result));
    DeleteCanvas(canvas);
}

} // namespace
