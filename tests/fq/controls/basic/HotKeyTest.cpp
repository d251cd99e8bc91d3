// The hot-key control from markup in a real window: the combination round trip, real key presses
// reported as event 1024 and taken by the native control, and the native window following the
// element's visibility.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "FqHotKey.h"
#include "ControlsTestSupport.h"
#include "../text/TextTestSupport.h"

using atl::CComPtr;

namespace {

// Each test starts from a 200 by 80 window with one hot-key element, found by name, and the native
// child window behind it. The tests then work from both sides: they set and read the combination
// through the element's interface, and press keys or ask for visibility on the native window.
class HotKeyFixture : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        Open("<Win name='main' rect='0,0,200,80'><children>"
             "<HotKey name='key' rect='10,10,150,34'/></children></Win>",
             200, 80);
        m_key = Find<IFqHotKey>(L"key");
        ASSERT_TRUE(m_key);
        m_native = GetWindow(m_hwnd, GW_CHILD); // the window's only native child
        ASSERT_TRUE(m_native);
    }

    CComPtr<IFqHotKey> m_key;
    HWND m_native = nullptr;
};

TEST_F(HotKeyFixture, SetCombinationComesBackUnchanged)
{
    struct Case {
        WORD key, modifiers;
    } cases[] = {{'K', HOTKEYF_CONTROL | HOTKEYF_ALT}, {VK_F5, HOTKEYF_SHIFT}, {'Q', 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(S_OK, m_key->SetHotKey(c.key, c.modifiers));
        WORD key = 0, modifiers = 0;
        EXPECT_EQ(S_OK, m_key->GetHotKey(&key, &modifiers));
        EXPECT_EQ(c.key, key);
        EXPECT_EQ(c.modifiers, modifiers);
    }
}

TEST_F(HotKeyFixture, RealKeyPressesFireTheInputEventAndSetTheCombination)
{
    CComPtr<EventLog> log = ListenAll(m_key);
    Focus(m_key);
    ::SetFocus(m_native);
    SettleInput();
    PressChord(VK_CONTROL, 'J');
    // The chord is two key presses, Control and then J, and the test leaves open how many of them
    // report, so it asks for one event or more.
    EXPECT_GE(log->Count(FQEVT_HOTKEYINPUT), 1) << "keys that went down in the control";
    WORD key = 0, modifiers = 0;
    m_key->GetHotKey(&key, &modifiers);
    EXPECT_EQ('J', key);
    EXPECT_EQ(HOTKEYF_CONTROL, modifiers);
}

TEST_F(HotKeyFixture, NativeWindowFollowsTheElementsVisibilityWithoutActivating)
{
    EXPECT_TRUE(IsWindowVisible(m_native));
    static_cast<IFqFrame *>(m_key.p)->put_hidden(TRUE);
    EXPECT_FALSE(IsWindowVisible(m_native));
    ::SetFocus(m_hwnd);
    // The focus went to the parent just before, so the check below can tell a window that takes
    // the focus from one that already had it.
    static_cast<IFqFrame *>(m_key.p)->put_hidden(FALSE);
    EXPECT_TRUE(IsWindowVisible(m_native));
    EXPECT_NE(m_native, GetFocus()) << "shown without taking the focus";
    RECT r;
    GetWindowRect(m_native, &r);
    // The two corners become client coordinates, where the markup's rect 10,10,150,34 has to come
    // back.
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&r), 2);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(34, r.bottom);
}

} // namespace
