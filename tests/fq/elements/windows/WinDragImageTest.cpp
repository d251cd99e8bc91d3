// A real OLE drag out of a framework window: the route starts it from real mouse messages, and the
// drag image is a real popup window, "JvDragWindow", shown while the drag runs and gone after it.
#include <gtest/gtest.h>

#include "elements/route/CFqCoMessageRoute.h"
#include "fq/FqFrameMsg.h"
#include "runtime/FqComClass.h"
#include "TestDispatchObject.h"
#include "WinTestSupport.h"

namespace {

HRESULT MakeRealRoute(void **out)
{
    return FqCreateComInstance(FqClass_CFqCoMessageRoute, nullptr, IID_IFqMessageRoute, out);
}

DWORD g_now = 0;
DWORD ReadClock()
{
    return g_now;
}

HWND FindDragWindow()
{
    return FindWindowW(L"JvFqbase", L"JvDragWindow");
}

// Looks for the drag image window (a framework window: class "JvFqbase") when the control is asked to allow the drag: the image is up by then.
class DragWatcher : public TestStackDispatch<IFqMsgHook, &IID_IFqMsgHook> {
public:
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        if (record && record->dwMsgId == FQMSG_OLEDRAGBEGIN) {
            dragWindow = FindDragWindow();
            shown = dragWindow && IsWindowVisible(dragWindow);
        }
        if (record && record->dwMsgId == FQMSG_OLEDRAGEND)
            ended = true;
        return S_OK;
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }
    HWND dragWindow = nullptr;
    bool shown = false;
    bool ended = false;
};

TEST(WinDragImage, ARealOleDragShowsTheDragWindowWhileItRuns)
{
    if (!FqHasComCreator(FqClass_CFqCoMessageRoute))
        GTEST_SKIP() << "no message route in this build";
    Util::Fq::RegisterObjectCreator(IID_IFqMessageRoute, &MakeRealRoute);
    g_now = 1000;
    CFqCoMessageRoute::SetTickSource(&ReadClock);
    ASSERT_EQ(nullptr, FindDragWindow());

    IFqWin *win = NewWin();
    ASSERT_TRUE(win);
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"drag", 100, 50, 200, 150, nullptr, nullptr));
    HWND hwnd = HwndOf(win);
    IFqControl *control = NewControl({20, 30, 80, 60});
    ASSERT_EQ(S_OK, win->InsertChild(control, nullptr));
    control->put_oleDrag(TRUE);
    DragWatcher watcher;
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    hooks.QueryFrom(control);
    ASSERT_TRUE(hooks);
    hooks->AddMsgHook(&watcher);
    SetCursorPos(900, 900);
    PumpMessages();

    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    g_now += 500; // past the drag delay
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, 40));
    PumpMessages();

    EXPECT_TRUE(watcher.dragWindow) << "the drag image window exists during the drag";
    EXPECT_TRUE(watcher.shown);
    EXPECT_TRUE(watcher.ended) << "the drag ran and ended";
    EXPECT_EQ(nullptr, FindDragWindow()) << "and the image went with it";

    hooks->DelMsgHook(&watcher);
    DestroyWindow(hwnd);
    PumpMessages();
    control->Release();
    win->Release();
    CFqCoMessageRoute::SetTickSource(nullptr);
    RouteFactory::Install();
}

} // namespace
