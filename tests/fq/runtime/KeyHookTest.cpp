/*
 * Exercises the list of listeners that are offered key messages: hooking, unhooking, clearing and
 * the order of the calls. A case hooks TestListener objects and passes a message to
 * NotifyHookKeyMsg, mostly through Send; each callback adds a Call to g_calls, which the case then
 * inspects. Both the hook list and g_calls outlive a single case, so the fixture empties the
 * records before each one and the hooks after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/FqKeyHook.h"

namespace {

// One recorded callback. OnChar receives neither one nor flags, so both are stored as 0 for it.
struct Call {
    std::string who;
    std::string what;
    HWND window;
    WPARAM key;
    int one;
    short repeat;
    WORD flags;
    // Kept only to compare addresses. It points to a local of the sender and must not be followed
    // once that has returned.
    BOOL *handled;
};

std::vector<Call> g_calls;

// Counts references but never deletes itself, since it lives on the stack. The count starts at 1
// for the test's own hold, so anything above that belongs to the hook list.
class TestListener : public IFqHookKeyMsgListener {
public:
    explicit TestListener(const char *name) : m_name(name) {}
    // Listeners live on a test's stack: the hook list lets them go before they do.
    virtual ~TestListener() { Util::Fq::ClearHookKeyMsg(); }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    // Refuses every interface, so the list has to work with the very pointer it was given.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE OnKeyDown(HWND window, WPARAM key, int one, short repeat, WORD flags,
                                        BOOL *handled) override
    {
        // Recorded before Act runs, so a listener that unhooks itself still leaves its trace.
        g_calls.push_back({m_name, "down", window, key, one, repeat, flags, handled});
        Act(handled);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnKeyUp(HWND window, WPARAM key, int one, short repeat, WORD flags,
                                      BOOL *handled) override
    {
        g_calls.push_back({m_name, "up", window, key, one, repeat, flags, handled});
        Act(handled);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnChar(HWND window, WPARAM ch, short repeat, BOOL *handled) override
    {
        g_calls.push_back({m_name, "char", window, ch, 0, repeat, 0, handled});
        Act(handled);
        return S_OK;
    }

    ULONG refs() const { return m_refs; }
    bool setsHandled = false;
    bool unhooksItself = false;

private:
    // Plays the part the case has chosen. Unhooking from here changes the list while
    // NotifyHookKeyMsg is still walking it.
    void Act(BOOL *handled)
    {
        if (setsHandled && handled)
            *handled = TRUE;
        if (unhooksItself)
            Util::Fq::UnhookFqKeyMsg(this);
    }

    std::string m_name;
    ULONG m_refs = 1;
};

class KeyHook : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override { Util::Fq::ClearHookKeyMsg(); }

    // Joins the listeners' names in the order of their calls: "BA" means B was called before A.
    static std::string Order()
    {
        std::string order;
        for (const Call &call : g_calls)
            order += call.who;
        return order;
    }

    // The default lParam of 1 is a repeat count of 1 with a high word of zero. The result must be
    // 0 for every message sent this way, including those that are not offered.
    void Send(UINT message, LPARAM lParam = 1)
    {
        BOOL handled = FALSE;
        EXPECT_EQ(0, Util::Fq::NotifyHookKeyMsg(message, window, 'K', lParam, &handled));
    }

    // Not a real window; the value is only passed through and compared.
    HWND window = reinterpret_cast<HWND>(0x1234);
};

} // namespace

TEST_F(KeyHook, NullListenerIsRefused)
{
    EXPECT_EQ(E_FAIL, Util::Fq::HookFqKeyMsg(nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::UnhookFqKeyMsg(nullptr));
}

TEST_F(KeyHook, LatestListenerFirstAndEveryoneIsCalled)
{
    TestListener a("A"), b("B");
    // A is hooked first and so called last. Its TRUE still has to reach the caller's flag.
    a.setsHandled = true;
    ASSERT_EQ(S_OK, Util::Fq::HookFqKeyMsg(&a));
    ASSERT_EQ(S_OK, Util::Fq::HookFqKeyMsg(&b));
    BOOL handled = FALSE;
    Util::Fq::NotifyHookKeyMsg(WM_KEYDOWN, window, VK_F5, 1, &handled);
    EXPECT_EQ("BA", Order());
    EXPECT_TRUE(handled);

    // A handled flag set by a later listener does not stop the walk; the flag is passed on as it is.
    g_calls.clear();
    TestListener c("C");
    c.setsHandled = true;
    Util::Fq::HookFqKeyMsg(&c);
    handled = FALSE;
    Util::Fq::NotifyHookKeyMsg(WM_KEYUP, window, VK_F5, 1, &handled);
    EXPECT_EQ("CBA", Order());
    // Every listener gets the caller's own pointer, not one to a copy.
    for (const Call &call : g_calls)
        EXPECT_EQ(&handled, call.handled);
}

TEST_F(KeyHook, ArgumentsAreCrackedFromLParam)
{
    TestListener a("A");
    Util::Fq::HookFqKeyMsg(&a);
    // Repeat count 0xFFFF reads as -1; the high word carries scan code and flags.
    Send(WM_KEYDOWN, (LPARAM)0xC01EFFFF);
    // The low word, 2, is the repeat count and the high word, 0x001E, becomes the flags.
    Send(WM_KEYUP, (LPARAM)0x001E0002);
    Send(WM_CHAR, (LPARAM)0x00000003);
    ASSERT_EQ(3u, g_calls.size());
    EXPECT_EQ("down", g_calls[0].what);
    EXPECT_EQ(window, g_calls[0].window);
    EXPECT_EQ((WPARAM)'K', g_calls[0].key);
    EXPECT_EQ(1, g_calls[0].one);
    EXPECT_EQ(-1, g_calls[0].repeat);
    EXPECT_EQ(0xC01E, g_calls[0].flags);
    EXPECT_EQ("up", g_calls[1].what);
    // The argument is 1 for key up just as for key down.
    EXPECT_EQ(1, g_calls[1].one);
    EXPECT_EQ(2, g_calls[1].repeat);
    EXPECT_EQ(0x001E, g_calls[1].flags);
    EXPECT_EQ("char", g_calls[2].what);
    EXPECT_EQ(3, g_calls[2].repeat);
}

TEST_F(KeyHook, OnlyKeyDownKeyUpAndCharAreOffered)
{
    TestListener a("A");
    Util::Fq::HookFqKeyMsg(&a);
    for (UINT message : {(UINT)WM_SYSKEYDOWN, (UINT)WM_SYSKEYUP, (UINT)WM_SYSCHAR, (UINT)WM_DEADCHAR,
                         (UINT)WM_MOUSEWHEEL, (UINT)WM_LBUTTONDOWN})
        Send(message);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(KeyHook, HookedTwiceIsCalledTwiceAndOneUnhookRemovesBoth)
{
    TestListener a("A"), b("B");
    Util::Fq::HookFqKeyMsg(&a);
    Util::Fq::HookFqKeyMsg(&b);
    Util::Fq::HookFqKeyMsg(&a);
    // One reference of its own and one for each of the two entries.
    EXPECT_EQ(3u, a.refs());
    Send(WM_CHAR);
    EXPECT_EQ("ABA", Order());

    // A single call drops both of A's entries and their references, so the count goes from 3 to 1.
    EXPECT_EQ(S_OK, Util::Fq::UnhookFqKeyMsg(&a));
    EXPECT_EQ(1u, a.refs());
    g_calls.clear();
    Send(WM_CHAR);
    EXPECT_EQ("B", Order());

    // Not in the list: S_OK and nothing changes.
    EXPECT_EQ(S_OK, Util::Fq::UnhookFqKeyMsg(&a));
    g_calls.clear();
    Send(WM_CHAR);
    EXPECT_EQ("B", Order());
}

TEST_F(KeyHook, ListenerUnhookingItselfIsCalledForTheCurrentMessageOnly)
{
    TestListener a("A"), b("B");
    b.unhooksItself = true;
    Util::Fq::HookFqKeyMsg(&a);
    Util::Fq::HookFqKeyMsg(&b);
    // B is called first and leaves the list in its callback. A must still get the same message, so
    // the walk has to survive the removal.
    Send(WM_KEYDOWN);
    EXPECT_EQ("BA", Order());
    // The list's reference is gone as soon as the message has been handled.
    EXPECT_EQ(1u, b.refs());
    g_calls.clear();
    Send(WM_KEYDOWN);
    EXPECT_EQ("A", Order());
}

TEST_F(KeyHook, ClearReleasesEveryEntry)
{
    TestListener a("A");
    Util::Fq::HookFqKeyMsg(&a);
    Util::Fq::HookFqKeyMsg(&a);
    Util::Fq::ClearHookKeyMsg();
    // Both entries gave back their reference, 3 down to 1, and the message below reaches nobody.
    EXPECT_EQ(1u, a.refs());
    Send(WM_KEYDOWN);
    EXPECT_TRUE(g_calls.empty());
}
