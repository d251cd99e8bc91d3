// Every control of the families, built from markup into a real window and driven by real input
// (SendInput from a thread of its own), destroyed by a listener of each event it fires on the way: the
// process goes on (no hang, watched with a bounded wait; no fault, even one the system's dispatch
// swallows), the control is gone, and the window paints and takes input again.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "FqElement.h"
#include "FqFrame.h"
#include "HangWatchdog.h"
#include "RealInput.h"
#include "runtime/CFqRefSink.h"
#include "basic/ControlsTestSupport.h"

namespace {

// One kind of event: its id and, for events that carry one (the rich edit's 672), the notification code.
struct EventKind {
    int id;
    int code;
    bool operator==(const EventKind &o) const { return id == o.id && code == o.code; }
};
constexpr int kNoCode = -1;

// Records the events of the control; destroys it at the first event of the given kind.
class DestroyingListener : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        int code = kNoCode;
        if (args && FAILED(args->GetInt(L"dwNotify", &code)))
            code = kNoCode;
        const EventKind kind = {eventId, code};
        seen.push_back(kind);
        if (kind == destroyAt && target) {
            atl::CComPtr<IFqFrame> frame;
            frame.Attach(target.Detach());
            ++destroyed;
            frame->Destroy();
        }
        return S_OK;
    }
    EventKind destroyAt = {-1, kNoCode};
    atl::CComPtr<IFqFrame> target;
    int destroyed = 0;
    std::vector<EventKind> seen;
};

struct ControlCase {
    const char *name;
    std::string markup; // the control, named "target", inside the window's children
    RECT rect;          // where it lies in the window
};

void PrintTo(const ControlCase &c, std::ostream *out) { *out << c.name; }

std::string Brush(const char *name, const char *colour)
{
    return std::string("<") + name + "><Brush clrFrom='" + colour + "' clrTo='" + colour + "'/></" + name + ">";
}

std::vector<ControlCase> Cases()
{
    const std::string items3 = "<ComboBoxItem text='alpha'/><ComboBoxItem text='beta'/><ComboBoxItem text='gamma'/>";
    const std::string pearlItems = "<ComboBoxPearlItem text='alpha'/><ComboBoxPearlItem text='beta'/>";
    const std::string combo = Brush("normalBkg", "#E0E0E0") + Brush("highlightBkg", "#D0D0F0") +
                              Brush("pushedBkg", "#A0A0C0");
    return {
        {"RichEdit", "<RichEdit name='target' rect='10,10,250,110' text='abc'/>", {10, 10, 250, 110}},
        {"Edit", "<Edit name='target' rect='10,10,210,40' text='abc'/>", {10, 10, 210, 40}},
        {"PwdEdit", "<PwdEdit name='target' rect='10,10,210,40'/>", {10, 10, 210, 40}},
        {"RichStatic",
         "<RichStatic name='target' rect='10,10,250,40' text='help help help help'><children>"
         "<RSLinkItem text='help' color='#FF0000FF' colorMouseOn='#FFFF0000'/></children></RichStatic>",
         {10, 10, 250, 40}},
        {"RichStaticEx",
         "<RichStaticEx name='target' rect='10,10,250,40' "
         "content='&lt;link label=\"L1\"&gt;world world world world&lt;/link&gt;'/>",
         {10, 10, 250, 40}},
        {"ComboBox drop list", "<ComboBox name='target' rect='10,10,170,34' style='1'>" + combo + "<children>" +
                                   items3 + "</children></ComboBox>",
         {10, 10, 170, 34}},
        {"ComboBox editable", "<ComboBox name='target' rect='10,10,170,34' style='2'>" + combo + "<children>" +
                                  items3 + "</children></ComboBox>",
         {10, 10, 170, 34}},
        {"ComboBoxPearl", "<ComboBoxPearl name='target' rect='10,10,170,34'>" + combo + "<children>" + pearlItems +
                              "</children></ComboBoxPearl>",
         {10, 10, 170, 34}},
        {"ComboBox2", "<ComboBox2 name='target' rect='10,10,170,34' style='1' strings='alpha;beta;gamma'>" + combo +
                          "</ComboBox2>",
         {10, 10, 170, 34}},
        {"ComboEdit", "<ComboEdit name='target' rect='10,10,170,34' defaultText='Name'/>", {10, 10, 170, 34}},
        {"TreeCtrl",
         "<TreeCtrl name='target' rect='10,10,250,150' style='39' itemHeight='20'><children>"
         "<TreeItem text='Friends'><children><TreeItem text='Ann'/><TreeItem text='Bob'/></children></TreeItem>"
         "<TreeItem text='Work'/></children></TreeCtrl>",
         {10, 10, 250, 150}},
        {"ListCtrl",
         "<ListCtrl name='target' rect='10,10,250,150' clrText='#000000'><children>"
         "<ListColumn text='Name' width='120'/><ListColumn text='Size' width='80'/>"
         "<ListItem texts='alpha|3'/><ListItem texts='beta|1'/><ListItem texts='gamma|2'/></children></ListCtrl>",
         {10, 10, 250, 150}},
        {"TabButton", "<TabButton name='target' rect='10,10,110,40' text='tab'/>", {10, 10, 110, 40}},
        {"TabCtrl",
         "<TabCtrl name='target' rect='10,10,250,40'><children>"
         "<TabButton name='one' rect='0,0,60,30' text='one'/><TabButton name='two' rect='0,0,60,30' text='two'/>"
         "</children></TabCtrl>",
         {10, 10, 250, 40}},
        {"Toolbar",
         "<Toolbar name='target' rect='10,10,250,40'><children>"
         "<Button name='b1' rect='0,0,60,30' text='b1'/><Button name='b2' rect='0,0,60,30' text='b2'/>"
         "</children></Toolbar>",
         {10, 10, 250, 40}},
    };
}

class DestroyInEvent : public MarkupWindowFixture, public ::testing::WithParamInterface<ControlCase> {
protected:
    static const int kWidth = 300, kHeight = 200;

    // Builds the window with the control, listens to all its events; false when it cannot.
    bool OpenCase(const ControlCase &c)
    {
        const std::string markup = "<Win name='main' rect='0,0,300,200' tabGroup='true'>" +
                                   Brush("background", "#FFFFFF") + "<children>" + c.markup +
                                   "<Edit name='other' rect='10,160,150,190'/></children></Win>";
        Open(markup.c_str(), kWidth, kHeight);
        if (HasFatalFailure())
            return false;
        atl::CComPtr<IFqElement> found;
        m_win->FindElementByName(CJvBSTR(L"target"), &found);
        m_target.QueryFrom(found);
        EXPECT_TRUE(m_target) << c.name;
        if (!m_target)
            return false;
        m_listener.Attach(new DestroyingListener());
        atl::CComQIPtr<IFqEventSupporter> events(m_target);
        EXPECT_TRUE(events) << c.name;
        if (!events)
            return false;
        events->AddAllEventListener(m_listener);
        return true;
    }
    void CloseCase()
    {
        m_listener = nullptr;
        m_target = nullptr;
        TearDown();
    }

    // Real input over the control: a click into it and one near its left edge, keys, a right click and
    // the wheel, then a click and keys elsewhere.
    void Drive(const RECT &r)
    {
        const int cx = kLeft + (r.left + r.right) / 2, cy = kTop + (r.top + r.bottom) / 2;
        const int lx = kLeft + r.left + 12, ly = kTop + r.top + 12;
        const int rx = kLeft + r.right - 8;
        Play({Move(cx, cy), kDown, kUp, Key('X'), Key(VK_DOWN), Key(VK_RETURN), Move(lx, ly), kDown, kUp,
              Key(VK_ESCAPE), Move(rx, cy), kDown, kUp, Key(VK_ESCAPE), Move(lx, cy), kRightDown, kRightUp,
              Key(VK_ESCAPE)});
        Wheel(cx, cy);
        Play({Move(kLeft + 30, kTop + 175), kDown, kUp, Key('Y'), Key(VK_TAB)});
    }
    // Input where the control was, once it is gone.
    void DriveAfter(const RECT &r)
    {
        const int cx = kLeft + (r.left + r.right) / 2, cy = kTop + (r.top + r.bottom) / 2;
        Play({Move(cx, cy), kDown, kUp, Key('Z'), Key(VK_ESCAPE)});
        Wheel(cx, cy);
    }
    void Play(const std::vector<RealInputStep> &steps)
    {
        SetForegroundWindow(m_hwnd);
        PumpMessages();
        PlayRealInput(steps, 40);
    }
    void Wheel(int x, int y)
    {
        SetCursorPos(x, y);
        PumpMessagesFor(20);
        INPUT wheel = {};
        wheel.type = INPUT_MOUSE;
        wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
        wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
        SendInput(1, &wheel, sizeof(wheel));
        PumpMessagesFor(40);
        SetCursorPos(900, 900);
        PumpMessagesFor(20);
    }
    static RealInputStep Move(int x, int y) { return {RealInputStep::kMoveTo, x, y, 0, 20}; }
    static RealInputStep Key(WORD vk) { return {RealInputStep::kKey, 0, 0, vk, 25}; }
    static constexpr RealInputStep kDown = {RealInputStep::kLeftDown, 0, 0, 0, 30};
    static constexpr RealInputStep kUp = {RealInputStep::kLeftUp, 0, 0, 0, 40};
    static constexpr RealInputStep kRightDown = {RealInputStep::kRightDown, 0, 0, 0, 30};
    static constexpr RealInputStep kRightUp = {RealInputStep::kRightUp, 0, 0, 0, 40};

    atl::CComPtr<IFqFrame> m_target;
    atl::CComPtr<DestroyingListener> m_listener;
};

TEST_P(DestroyInEvent, SurvivesBeingDestroyedInEachOfItsEvents)
{
    const ControlCase &c = GetParam();
    CHangWatchdog watchdog;
    // Which events the input makes it fire, in the order first fired.
    watchdog.Arm(std::string(c.name) + ", a run without destroying", 30000);
    ASSERT_TRUE(OpenCase(c));
    Drive(c.rect);
    std::vector<EventKind> events;
    for (const EventKind &kind : m_listener->seen)
        if (std::find(events.begin(), events.end(), kind) == events.end())
            events.push_back(kind);
    CloseCase();
    EXPECT_FALSE(events.empty()) << c.name << ": the input makes it fire events";

    for (const EventKind &kind : events) {
        const std::string run = std::string(c.name) + " destroyed in event " + std::to_string(kind.id) +
                                (kind.code == kNoCode ? "" : " (code " + std::to_string(kind.code) + ")");
        watchdog.Arm(run, 30000);
        const LONG faultsBefore = watchdog.Faults();
        ASSERT_TRUE(OpenCase(c));
        m_listener->destroyAt = kind;
        m_listener->target = m_target; // from here on the listener holds the only reference but the tree's
        m_target = nullptr;
        Drive(c.rect);
        EXPECT_EQ(1, m_listener->destroyed) << run;
        atl::CComPtr<IFqElement> found;
        m_win->FindElementByName(CJvBSTR(L"target"), &found);
        EXPECT_FALSE(found) << run << ": the control is gone";
        // The window paints and takes input where the control was.
        Repaint();
        DriveAfter(c.rect);
        Repaint();
        EXPECT_EQ(faultsBefore, watchdog.Faults()) << run << ": a fault (" << watchdog.LastFault() << ")";
        CloseCase();
    }
    watchdog.Disarm();
}

INSTANTIATE_TEST_SUITE_P(Families, DestroyInEvent, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ControlCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 if (isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
