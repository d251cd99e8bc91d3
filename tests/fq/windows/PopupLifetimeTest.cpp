// Popups declared as children in markup belong to the tree that made them: the tree's end (its detach,
// or its window's Destroy) ends them too, their elements and their native windows, however often a host
// builds and drops such a tree.
#include <gtest/gtest.h>

#include <string>

#include "atl/ComPtr.h"
#include "elements/frames/CFqFrame.h"
#include "fq/FqObjectApi.h"
#include "FqWin.h"
#include "MarkupTree.h"
#include "PumpMessages.h"
#include "ShippedTypedefs.h"

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int *>(count);
    return TRUE;
}

// The top-level windows of this thread, shown or hidden.
int ThreadWindowCount()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

class PopupLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_com = SUCCEEDED(CoInitialize(nullptr));
        m_typedefs = LoadShippedTypedefs();
        ASSERT_TRUE(m_typedefs);
        Util::Fq::ProvideService(IID_IFqTypedefMgr, m_typedefs);
    }
    void TearDown() override
    {
        PumpMessages();
        Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
        m_typedefs.Release();
        if (m_com)
            CoUninitialize();
    }
    atl::CComPtr<IFqWin> Load(const std::string &markup)
    {
        atl::CComPtr<IFqElement> element = BuildMarkupTree(m_typedefs, markup.c_str(), DWORD(markup.size()));
        atl::CComPtr<IFqWin> win;
        if (element)
            win.QueryFrom(element);
        return win;
    }

    atl::CComPtr<IFqTypedefMgr> m_typedefs;
    bool m_com = false;
};

// A window holding a frame and the popup, the popup holding a frame of its own.
std::string WindowWithPopup(const char *tag)
{
    return std::string("<Win name='main' rect='0,0,240,160'><children>"
                       "<Frame name='plain' rect='0,0,50,50'/><") +
           tag + " name='popup' rect='0,0,160,120'><children><Frame name='inner' rect='0,0,20,20'/></children></" +
           tag + "></children></Win>";
}

} // namespace

TEST_F(PopupLifetimeTest, APopupChildEndsWithItsTree)
{
    const char *const tags[] = {"PopupWin", "StandardWin", "MessageBox", "SysMessageBox", "FqBubbleTip"};
    const int kLoads = 200;
    for (const char *tag : tags) {
        const std::string markup = WindowWithPopup(tag);
        // Even loads end by the tree's detach, odd ones by the window's creation and Destroy.
        auto once = [&](int load) {
            const float before = FqFrameLiveCount();
            atl::CComPtr<IFqWin> win = Load(markup);
            // The window, its frame, the popup and the popup's frame at least.
            if (!win || FqFrameLiveCount() < before + 4)
                return false;
            if (load % 2 == 0) {
                win->Detach();
            } else {
                if (FAILED(win->CreateWin(nullptr, WS_POPUP, 0, L"lifetime", 0, 0, 240, 160, nullptr, nullptr)))
                    return false;
                win->Destroy();
            }
            PumpMessages();
            return true;
        };
        // The first loads may make what lives as long as the program (caches, shared windows).
        ASSERT_TRUE(once(0) && once(1)) << tag;
        const float frames = FqFrameLiveCount();
        const int windows = ThreadWindowCount();
        for (int i = 0; i < kLoads; ++i)
            ASSERT_TRUE(once(i)) << tag << ", load " << i;
        EXPECT_EQ(frames, FqFrameLiveCount()) << tag << ": frames left after " << kLoads << " loads";
        EXPECT_EQ(windows, ThreadWindowCount()) << tag << ": windows left after " << kLoads << " loads";
    }
}
