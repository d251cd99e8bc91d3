// Deferred calls of the post-message helper, and the forwarder of a native child window's messages.
#include <gtest/gtest.h>

#include <vector>

#include "WinTestSupport.h"
#include "atl/ComPtr.h"
#include "elements/windows/CFqCoPostMessage.h"
#include "fq/FqObjectApi.h"
#include "runtime/CFqChildWndMsgForwarder.h"

namespace {

// A callback target that records the values it is called with.
class Recorder final : public IFqPostCallback {
public:
    // Only IID_IUnknown is answered. A query for the callback interface itself gets E_NOINTERFACE
    // and a nulled output, so a caller has to use the pointer it was handed.
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Reaching zero deletes nothing, because the recorder lives on the test's stack. The count
    // starts at 1 for the test itself, so a return to 1 means that every reference taken during
    // the call was given back.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(OnPostCall)(LONG value) override
    {
        values.push_back(value);
        if (onCall)
            onCall();
        return S_OK;
    }
    std::vector<LONG> values;
    ULONG refs = 1;
    std::function<void()> onCall;
};

atl::CComPtr<IFqPostMessage> NewPoster()
{
    atl::CComPtr<IFqPostMessage> poster;
    Util::Fq::CreateObject(IID_IFqPostMessage, poster);
    return poster;
}

// Runs everything queued for this thread, whichever window it belongs to. PM_REMOVE also takes a
// WM_QUIT out and drops it here, so the quit test below has a loop of its own.
void Drain()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

} // namespace

TEST(PostedCall, CallsTheTargetOnceTheLoopDeliversTheWakeUp)
{
    atl::CComPtr<IFqPostMessage> poster = NewPoster();
    ASSERT_TRUE(poster);
    Recorder target;
    // The result is a plain 0 or 1, not a status for SUCCEEDED: as an HRESULT both values would
    // count as success.
    EXPECT_EQ(0, poster->PostCall(nullptr, 5)) << "a null target posts nothing";
    ASSERT_EQ(1, poster->PostCall(&target, 42));
    EXPECT_TRUE(target.values.empty()) << "not yet: the wake-up waits in the queue";
    EXPECT_EQ(2u, target.refs) << "the pending pair holds the target";
    Drain();
    EXPECT_EQ(std::vector<LONG>{42}, target.values);
    // The pending pair gives its reference back once the call has run: 1 at the start, 2 while
    // waiting, 1 again.
    EXPECT_EQ(1u, target.refs);
}

TEST(PostedCall, TheObjectLivesUntilItsWakeUpRan)
{
    Recorder target;
    {
        atl::CComPtr<IFqPostMessage> poster = NewPoster();
        // The smart pointer goes out of scope with the wake-up still queued, so something besides
        // the test has to keep the poster alive until Drain has delivered the 7.
        poster->PostCall(&target, 7);
    } // the last outside reference goes
    Drain();
    EXPECT_EQ(std::vector<LONG>{7}, target.values);
    EXPECT_EQ(1u, target.refs);
}

TEST(PostedCall, EarlierMessagesAndWakeUpsRunInsideTheNextPost)
{
    atl::CComPtr<IFqPostMessage> poster = NewPoster();
    Recorder first, second;
    poster->PostCall(&first, 1);
    // A message already waiting is dispatched by the post's drain, before the pair is stored.
    HWND plain = NewPlainWindow();
    g_plainAnswered = 0;
    // The queue now holds the wake-up for the first target and then this message. The next post
    // runs both in that order before it stores its own pair, which is why the second target is
    // still empty afterwards.
    PostMessageW(plain, kMsgPlain, 0, 0);
    poster->PostCall(&second, 2);
    EXPECT_EQ(std::vector<LONG>{1}, first.values) << "the first wake-up ran during the second post";
    EXPECT_EQ(1, g_plainAnswered);
    EXPECT_TRUE(second.values.empty());
    Drain();
    EXPECT_EQ(std::vector<LONG>{2}, second.values);
    DestroyWindow(plain);
}

TEST(PostedCall, AQuitMetWhileDrainingStaysForTheThreadsLoop)
{
    atl::CComPtr<IFqPostMessage> poster = NewPoster();
    Recorder target;
    // The exit code 37 comes back as the wParam of WM_QUIT, and the loop below compares it.
    PostQuitMessage(37);
    poster->PostCall(&target, 3);
    MSG msg;
    bool quit = false;
    WPARAM code = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            code = msg.wParam;
            // The loop goes on after the quit instead of leaving, so a wake-up that comes out
            // behind it is still dispatched and the 3 arrives.
            continue;
        }
        DispatchMessageW(&msg);
    }
    EXPECT_TRUE(quit) << "the quit request was not swallowed";
    EXPECT_EQ(37u, code);
    EXPECT_EQ(std::vector<LONG>{3}, target.values);
}

class ChildForwarder : public RoutedWinTest {};

TEST_F(ChildForwarder, KeysTheChildDoesNotKeepReachTheWindow)
{
    OpenWin(L"forwarder");
    IFqControl *control = NewControl({10, 10, 60, 40});
    m_win->InsertChild(control, nullptr);
    {
        CFqChildWndMsgForwarder forwarder;
        // Starts as TRUE so that the FALSE expected below must have been written by the forwarder.
        BOOL handled = TRUE;
        EXPECT_TRUE(forwarder.ForwardMessage(WM_KEYDOWN, VK_TAB, 0, &handled));
        EXPECT_FALSE(handled);
        EXPECT_TRUE(m_route->CallsOf({"OnKeyDown"}).empty()) << "no owner: nothing forwarded";

        ASSERT_EQ(S_OK, forwarder.Attach(control));
        EXPECT_EQ(E_FAIL, forwarder.Attach(control)) << "one owner at a time";
        // The list names the keys the child keeps for itself. Adding VK_LEFT stops its forwarding
        // and removing it starts it again, so the route's key count goes 0, 1, 2.
        forwarder.AddKey(VK_LEFT);
        forwarder.ForwardMessage(WM_KEYDOWN, VK_LEFT, 0, &handled);
        EXPECT_TRUE(m_route->CallsOf({"OnKeyDown"}).empty()) << "a kept key stays in the child";
        forwarder.ForwardMessage(WM_KEYDOWN, VK_TAB, 0, &handled);
        EXPECT_EQ(1u, m_route->CallsOf({"OnKeyDown"}).size());
        forwarder.RemoveKey(VK_LEFT);
        forwarder.ForwardMessage(WM_KEYDOWN, VK_LEFT, 0, &handled);
        EXPECT_EQ(2u, m_route->CallsOf({"OnKeyDown"}).size());

        // The recorded calls are not cleared between steps, so the wheel checks compare against
        // this starting count.
        const size_t wheels = m_route->CallsOf({"OnMouseWheel"}).size();
        // The low word of a wheel's wParam carries the marker and the high word the distance, 120.
        // Without the marker check a wheel handed down to the child could travel back up again.
        forwarder.ForwardMessage(WM_MOUSEWHEEL, MAKEWPARAM(CFqChildWndMsgForwarder::kForwardedWheel, 120), 0,
                                 &handled);
        EXPECT_EQ(wheels, m_route->CallsOf({"OnMouseWheel"}).size()) << "a forwarded wheel is not sent back";
        forwarder.ForwardMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, &handled);
        EXPECT_EQ(wheels + 1, m_route->CallsOf({"OnMouseWheel"}).size());
        // The forwarder lets go of its owner, and its scope ends, before the control itself is
        // detached and released.
        EXPECT_EQ(S_OK, forwarder.Detach());
    }
    control->Detach();
    control->Release();
    CloseWin();
}
