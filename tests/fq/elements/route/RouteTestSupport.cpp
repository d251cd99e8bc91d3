/*
 * Builds the window, frames and route that the tests drive, and records what reaches each frame.
 * MakeWindow has to run first, because Adopt attaches later frames to a parent already in the map.
 * Adopt gives each frame a RecordingHook, which writes into the fixture's seen and passing lists,
 * and Ids, Of and Everything read them back. Teardown takes it all down and compares the element
 * count with the one at the start. The rest supplies a control with a native child window, a
 * window that counts wheel messages and a guard for the keyboard state.
 */
#include "RouteTestSupport.h"

#include <gtest/gtest.h>

#include "elements/controls/CFqCoControl.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"

DWORD FakeClock::now = 0;
// One record for all catcher windows. NewWheelCatcher resets it, so a second catcher wipes the
// count of the first.
WheelCatch g_wheelCatch = {0, 0, 0};

STDMETHODIMP RecordingHook::HandleHookedMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                            BOOL *, BOOL *)
{
    // Messages for other frames are noted by hook name and id only, and react does not run for
    // them.
    if (target != m_frame) {
        m_owner->passing.push_back(m_name + ":" + std::to_string(record->dwMsgId));
        return S_OK;
    }
    // -1 marks a null flag pointer and keeps it apart from FALSE and TRUE.
    BOOL handledIn = handled ? *handled : -1;
    // The words as they came in; the react function may answer in them afterwards.
    SeenMsg msg;
    msg.frame = m_name;
    msg.id = record->dwMsgId;
    const DWORD *words = reinterpret_cast<const DWORD *>(record);
    // dwSize counts bytes, so a record of 32 bytes gives 8 words. They are copied because the
    // record belongs to the sender.
    msg.words.assign(words, words + record->dwSize / 4);
    msg.handledIn = handledIn;
    if (m_owner->react)
        m_owner->react(m_name, record, handled, result);
    // Stored after react has run, so messages that react itself sets off come earlier in the list
    // than this one.
    m_owner->seen.push_back(msg);
    return S_OK;
}

STDMETHODIMP RecordingHook::PreviewHookedMsg(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *)
{
    // The frame's own messages are left to HandleHookedMsg, which would otherwise record them
    // twice. A message for another frame can be noted in both methods, so passing shows that it
    // went by, not how often.
    if (target != m_frame)
        m_owner->passing.push_back(m_name + ":" + std::to_string(record->dwMsgId));
    return S_OK;
}

void RouteFixture::MakeWindow()
{
    OleInitialize(nullptr);
    // Taken before the window exists, so the comparison in Teardown covers the window as well.
    m_startElements = GetFqElementCount();
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&win)));
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"route", kLeft, kTop, 300, 200, nullptr,
                                   nullptr));
    win->GetHwnd(&hwnd);
    ASSERT_TRUE(hwnd);
    // The window is held twice, by the frame map and by win, and Teardown releases each on its
    // own.
    win->AddRef();
    Adopt("root", win, "");
    // The real pointer is left alone (other suites on the display use it); nothing here pumps
    // messages after the set-up, so it cannot get in the way.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);

    // The window must answer the hit test before the tests aim at it.
    POINT centre = {kLeft + 150, kTop + 100};
    IFqElement *found = nullptr;
    // Waits up to 50 times 20 ms, about one second, and pumps messages in between so that the
    // window can get ready.
    for (int tries = 0; tries < 50 && FAILED(FrameFromPoint(win, &centre, &found)); ++tries) {
        Sleep(20);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    ASSERT_TRUE(found) << "the window does not answer the hit test";
    found->Release();

    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMessageRoute, IID_IFqMessageRoute, reinterpret_cast<void **>(&route)));
    // The concrete object behind route, without a reference of its own, so it is good only while
    // route is held.
    impl = FqMessageRouteImpl(route);
    ASSERT_EQ(S_OK, route->SetRootFrame(win));
    Clear();
}

void RouteFixture::Teardown()
{
    FakeClock::Remove();
    // The function may refer to locals of a finished test, and ReleaseFrames below can still send
    // a mouse leave.
    react = nullptr;
    if (route) {
        route->ReleaseFrames();
        route->Release();
        route = nullptr;
    }
    if (GetCapture())
        ReleaseCapture();
    // Hooks come off before the window and frames go, so messages sent during destruction are not
    // recorded.
    for (auto &hook : m_hooks) {
        atl::CComPtr<IFqMsgHookSupporter> supporter;
        IFqFrame *frame = m_frames[hook.first];
        if (frame && SUCCEEDED(supporter.QueryFrom(frame))) {
            supporter->DelMsgHook(hook.second);
        }
    }
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    // Parents are adopted before their children, so going backwards takes children first and the
    // root last.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        IFqFrame *frame = m_frames[*it];
        if (frame) {
            frame->Uninit();
            frame->Release();
        }
    }
    // The hooks are plain heap objects that only the fixture deletes, and this waits until the
    // frames that knew them are released.
    for (auto &hook : m_hooks)
        delete hook.second;
    m_hooks.clear();
    m_frames.clear();
    m_order.clear();
    if (win)
        win->Release();
    win = nullptr;
    hwnd = nullptr;
    // The route let go of every frame it remembered.
    EXPECT_EQ(m_startElements, GetFqElementCount());
}

void RouteFixture::Adopt(const std::string &name, IFqFrame *frame, const std::string &parent)
{
    ASSERT_TRUE(frame);
    if (!parent.empty()) {
        // The parent must have been adopted already, since an unknown name yields a null pointer
        // here.
        ASSERT_EQ(S_OK, m_frames[parent]->InsertChild(frame, nullptr));
    }
    // Takes over the caller's reference. Names must be unique within a test, because a second use
    // would replace the entry and its reference would not be given back.
    m_frames[name] = frame;
    m_order.push_back(name);
    RecordingHook *hook = new RecordingHook(this, name, frame);
    atl::CComPtr<IFqMsgHookSupporter> supporter;
    ASSERT_EQ(S_OK, supporter.QueryFrom(frame));
    supporter->AddMsgHook(hook);
    supporter.Release();
    m_hooks[name] = hook;
}

IFqFrame *RouteFixture::AddFrame(const std::string &name, RECT rect, const std::string &parent)
{
    IFqFrame *frame = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&frame)));
    // ASSERT macros cannot be used in a function that returns a value, so a failed creation is
    // reported above and ends here with null.
    if (!frame)
        return nullptr;
    frame->put_rect(rect);
    Adopt(name, frame, parent);
    return frame;
}

IFqControl *RouteFixture::AddControl(const std::string &name, RECT rect, const std::string &parent)
{
    IFqControl *control = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqControl, IID_IFqControl, reinterpret_cast<void **>(&control)));
    if (!control)
        return nullptr;
    control->put_rect(rect);
    Adopt(name, control, parent);
    return control;
}

IFqControl *RouteFixture::Control(const std::string &name)
{
    atl::CComQIPtr<IFqControl> control(m_frames[name]);
    return control; // borrowed: the fixture keeps the frame
}

IFqElement *RouteFixture::Element(const std::string &name)
{
    return m_frames[name];
}

POINT RouteFixture::Pt(const std::string &name, int dx, int dy)
{
    RECT screen = {0, 0, 0, 0};
    m_frames[name]->GetScreenRect(&screen);
    // For a frame whose screen rectangle starts at (1040, 670), offsets of 5 and 5 give (1045,
    // 675).
    return {screen.left + dx, screen.top + dy};
}

std::vector<DWORD> RouteFixture::Ids(const std::string &name, std::initializer_list<DWORD> only) const
{
    std::vector<DWORD> ids;
    for (const auto &msg : seen) {
        if (msg.frame != name)
            continue;
        // The hit test's own caption query is not the route's business.
        bool keep = only.size() == 0 && msg.id != FQMSG_NCHITTEST;
        // With ids given, keep starts as false and only a listed id sets it, so a hit test can be
        // asked for by name.
        for (DWORD id : only)
            keep = keep || id == msg.id;
        if (keep)
            ids.push_back(msg.id);
    }
    return ids;
}

std::vector<SeenMsg> RouteFixture::Of(const std::string &name, DWORD id) const
{
    std::vector<SeenMsg> out;
    for (const auto &msg : seen)
        if (msg.frame == name && msg.id == id)
            out.push_back(msg);
    return out;
}

std::vector<std::string> RouteFixture::Everything() const
{
    // Passing messages come first and addressed ones after, so the order is not the order in time.
    // Hit-test queries are kept here, unlike in Ids.
    std::vector<std::string> all = passing;
    for (const auto &msg : seen)
        all.push_back(msg.frame + ":" + std::to_string(msg.id));
    return all;
}

// ---- a control hosting a native child window

namespace {

class CHostedControlImpl : public CFqControl {
public:
    HRESULT GetHwnd2(HWND *hwnd) override
    {
        if (!hwnd)
            return E_FAIL;
        *hwnd = m_hosted;
        return S_OK;
    }
    // Not owned: nothing here destroys the window.
    HWND m_hosted = nullptr;
};

class CTestHostedControl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CTestHostedControl>,
                           public IFqControlImpl<CTestHostedControl, IFqControl, &IID_IFqControl>,
                           public IFqMsgHookSupporterImpl<CTestHostedControl>,
                           public IFqFrameMsgHandlerImpl<CTestHostedControl>,
                           public IFqEventSupporterImpl<CTestHostedControl> {
public:
    BEGIN_COM_MAP(CTestHostedControl)
        COM_INTERFACE_ENTRY(IFqControl)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqControl)
        COM_INTERFACE_ENTRY2(IFqElement, IFqControl)
        COM_INTERFACE_ENTRY2(IDispatch, IFqControl)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CTestHostedControl::QueryImplementation)
    END_COM_MAP()

    CTestHostedControl() { m_impl.SetOwner(static_cast<IFqControl *>(this)); }
    CFqControl &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }
    // Hands out a plain pointer to the implementation without adding a reference, so the caller
    // must not release it.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CTestHostedControl *>(self)->m_impl);
        return S_OK;
    }
    CHostedControlImpl m_impl;
};

LRESULT CALLBACK WheelCatcherProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL) {
        ++g_wheelCatch.count;
        g_wheelCatch.wParam = wParam;
        g_wheelCatch.lParam = lParam;
        // Ends the message here. DefWindowProcW would pass a wheel message on to the parent
        // window.
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

IFqControl *NewHostedControl(HWND hosted)
{
    IFqControl *control = nullptr;
    if (FAILED(CTestHostedControl::_CreatorClass::CreateInstance(nullptr, IID_IFqControl,
                                                                  reinterpret_cast<void **>(&control))))
        return nullptr;
    // Valid because the line above created exactly this class. The caller gets one reference,
    // which Adopt can take over.
    static_cast<CTestHostedControl *>(control)->m_impl.m_hosted = hosted;
    return control;
}

HWND NewWheelCatcher(HWND parent)
{
    // The class name can be registered only once per process, so the atom is kept between calls.
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WheelCatcherProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqRouteWheelCatcher";
        atom = RegisterClassW(&wc);
    }
    g_wheelCatch = {0, 0, 0};
    // Created without WS_VISIBLE, so the window stays hidden and does not cover the frames of its
    // parent.
    return CreateWindowExW(0, L"FqRouteWheelCatcher", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

HeldKey::HeldKey(int vk)
{
    GetKeyboardState(m_saved);
    BYTE state[256];
    memcpy(state, m_saved, sizeof(state));
    // The high bit, 0x80, means that the key is down. Only this thread's key table changes, and vk
    // must be below 256.
    state[vk] = 0x80;
    SetKeyboardState(state);
}

HeldKey::~HeldKey()
{
    // Puts back the whole table, so other key changes made during the object's lifetime are undone
    // too.
    SetKeyboardState(m_saved);
}
