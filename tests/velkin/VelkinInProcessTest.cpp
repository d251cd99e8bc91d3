// Velkin's pieces in this process: the call table, the script-argument layout, the container's URL-action decisions
// and the page-window filter.
#include <gtest/gtest.h>

#include <windows.h>
#include <urlmon.h>

#include <string>
#include <vector>

#include "CIEWndMsg.h"
#include "COPHTMLDocument2.h"
#include "COPWActiveXContainer.h"
#include "COPWebBrowser2.h"
#include "CVelkinBrowserContainer.h"
#include "atl/ComPtr.h"
#include "velkin/VelkinProtocol.h"

namespace {

// Every call the table sends to Velkin has a receiver there, and nothing else (a sender's count and
// direction, and a receiver's direction, are checked when each side builds).
TEST(VelkinProtocol, VelkinServesEveryCallTheTableSendsToIt)
{
    const unsigned long long served =
        COPWActiveXContainer::kServedCalls | COPWebBrowser2::kServedCalls | COPHTMLDocument2::kServedCalls;
    for (const VelkinCallSpec& c : kVelkinCalls) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const bool toVelkin = c.receiver != VelkinSide::Fq;
        EXPECT_EQ(toVelkin, (served & VelkinCallBit(c.call)) != 0);
    }
    // Each object serves its own calls: only "Release" is served by more than one.
    EXPECT_EQ(VelkinCallBit(kCallRelease), COPWActiveXContainer::kServedCalls & COPWebBrowser2::kServedCalls);
    EXPECT_EQ(VelkinCallBit(kCallRelease), COPWebBrowser2::kServedCalls & COPHTMLDocument2::kServedCalls);
}

TEST(VelkinProtocol, EveryCallHasANameOfItsOwn)
{
    for (const VelkinCallSpec& a : kVelkinCalls)
        for (const VelkinCallSpec& b : kVelkinCalls)
            if (a.call != b.call) {
                EXPECT_STRNE(std::string(a.name, a.name + wcslen(a.name)).c_str(),
                             std::string(b.name, b.name + wcslen(b.name)).c_str());
            }
    EXPECT_EQ(std::wstring(L"Navigate2"), kVelkinCalls[kCallNavigate2].name);
    EXPECT_EQ(5, kVelkinCalls[kCallNavigate2].count);
}

TEST(VelkinScriptArgs, ArgumentsOfAnyTextSurviveTheTrip)
{
    const std::vector<std::vector<std::wstring>> cases = {
        {},
        {L""},
        {L"a", L"b", L"c"},
        {L"line\nfeed", L"\n", L"00000002"},
        {std::wstring(70000, L'x'), L"\x4E2D\x6587"},
    };
    for (const auto& args : cases) {
        std::wstring text = VelkinJoinScriptArgs(args);
        std::vector<std::wstring> back;
        ASSERT_TRUE(VelkinSplitScriptArgs(text.data(), text.size(), args.size(), &back));
        EXPECT_EQ(args, back);
    }
}

TEST(VelkinScriptArgs, TextsThatDoNotHoldTheCountAreRefused)
{
    struct Case {
        std::wstring text;
        size_t count;
    };
    const Case cases[] = {
        {L"", 1},
        {L"00000001a", 2},         // fewer than asked
        {L"00000001ab", 1},        // more than asked
        {L"00000005ab", 1},        // a length past the end
        {L"0000000Ga", 1},         // not a hexadecimal length
        {L"FFFFFFFFa", 1},
        {L"\na\nb", 2},            // the line-feed layout is not this one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count);
        std::vector<std::wstring> back{L"kept?"};
        EXPECT_FALSE(VelkinSplitScriptArgs(c.text.data(), c.text.size(), c.count, &back));
        EXPECT_TRUE(back.empty());
    }
}

// A host that answers the ActiveX question as told, or cannot answer.
class CFakeHost : public IVelkinContainerHost {
public:
    HRESULT answer = S_OK;
    BOOL allow = FALSE;
    int scriptErrors = 0;
    CLSID asked = GUID_NULL;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IVelkinContainerHost))) {
            *ppv = static_cast<IVelkinContainerHost*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnScriptError() override
    {
        ++scriptErrors;
        return S_OK;
    }
    STDMETHODIMP CheckPermitActiveX(REFCLSID clsid, BOOL* allowed) override
    {
        asked = clsid;
        *allowed = allow;
        return answer;
    }
};

// The container only ever forbids: what the host's lists let through is the zone's to decide.
TEST(VelkinContainer, TheSecurityManagerRefusesWhatTheHostRefusesAndGrantsNothing)
{
    const CLSID control = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const DWORD untouched = 0xABABABAB;
    struct Case {
        const char* what;
        bool withHost;
        HRESULT answer;
        BOOL allow;
        DWORD action;
        bool named;
        DWORD policySize;
        HRESULT expected;
        DWORD policy;
    };
    const Case cases[] = {
        {"host lets it through", true, S_OK, TRUE, URLACTION_ACTIVEX_RUN, true, 4, INET_E_DEFAULT_ACTION, untouched},
        {"host refuses", true, S_OK, FALSE, URLACTION_ACTIVEX_RUN, true, 4, S_FALSE, URLPOLICY_DISALLOW},
        {"host cannot say", true, E_FAIL, TRUE, URLACTION_ACTIVEX_RUN, true, 4, S_FALSE, URLPOLICY_DISALLOW},
        {"no host", false, S_OK, TRUE, URLACTION_ACTIVEX_RUN, true, 4, S_FALSE, URLPOLICY_DISALLOW},
        {"refused, policy buffer too small", true, S_OK, FALSE, URLACTION_ACTIVEX_RUN, true, 2, S_FALSE, untouched},
        {"no control named, host lets it through", true, S_OK, TRUE, URLACTION_ACTIVEX_RUN, false, 4,
         INET_E_DEFAULT_ACTION, untouched},
        {"no control named, host refuses", true, S_OK, FALSE, URLACTION_ACTIVEX_RUN, false, 4, S_FALSE,
         URLPOLICY_DISALLOW},
        {"another action", true, S_OK, FALSE, URLACTION_SCRIPT_RUN, true, 4, INET_E_DEFAULT_ACTION, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        atl::CComPtr<IVelkinContainer> container;
        ASSERT_EQ(S_OK, CVelkinBrowserContainer::Create(&container));
        atl::CComQIPtr<IInternetSecurityManager> security(container);
        ASSERT_TRUE(security);
        CFakeHost host;
        host.answer = c.answer;
        host.allow = c.allow;
        host.asked = IID_IUnknown;
        if (c.withHost) container->SetHost(&host);
        DWORD policy = untouched;
        CLSID context = control;
        EXPECT_EQ(c.expected, security->ProcessUrlAction(L"http://example.test/", c.action,
                                                         reinterpret_cast<BYTE*>(&policy), c.policySize,
                                                         c.named ? reinterpret_cast<BYTE*>(&context) : nullptr,
                                                         c.named ? sizeof(context) : 0, 0, 0));
        EXPECT_EQ(c.policy, policy);
        // The host is asked about the control named, or about GUID_NULL for a request naming none.
        if (c.withHost && c.action == URLACTION_ACTIVEX_RUN) {
            EXPECT_TRUE(IsEqualCLSID(c.named ? control : GUID_NULL, host.asked));
        }
        if (c.action != URLACTION_ACTIVEX_RUN) { EXPECT_TRUE(IsEqualCLSID(IID_IUnknown, host.asked)); }
        container->SetHost(nullptr);
    }
}

TEST(VelkinContainer, ScriptErrorsGoToTheHostAndAreNotShown)
{
    atl::CComPtr<IVelkinContainer> container;
    ASSERT_EQ(S_OK, CVelkinBrowserContainer::Create(&container));
    CFakeHost host;
    container->SetHost(&host);
    atl::CComQIPtr<IOleCommandTarget> target(container);
    const GUID docHost = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(S_OK, target->Exec(&docHost, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out));
    EXPECT_EQ(1, host.scriptErrors);
    EXPECT_EQ(VT_BOOL, out.vt);
    EXPECT_EQ(VARIANT_TRUE, out.boolVal);  // the page's scripts go on
    container->SetHost(nullptr);
}

// The page window's own procedure counts what reaches it.
int g_reached[0x400];
LRESULT CALLBACK PageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg < 0x400) ++g_reached[msg];
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK LaterSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PageWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakePage()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PageWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelkinTestPage";
    RegisterClassW(&wc);
    memset(g_reached, 0, sizeof(g_reached));
    return CreateWindowExW(0, L"VelkinTestPage", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(VelkinPageWindow, TheBackgroundIsNeverErasedAndInputStillReachesThePage)
{
    HWND page = MakePage();
    // Not bound to Fq: its sends fail, and the page must not notice.
    atl::CComPtr<CIEWndMsg> filter(new CIEWndMsg());
    ASSERT_TRUE(filter->Subclass(page));
    EXPECT_FALSE(filter->Subclass(page));  // once
    EXPECT_EQ(1, SendMessageW(page, WM_ERASEBKGND, 0, 0));
    EXPECT_EQ(0, g_reached[WM_ERASEBKGND]);
    const UINT forwarded[] = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN};
    for (UINT msg : forwarded) {
        SendMessageW(page, msg, 'T', 0);
        EXPECT_EQ(1, g_reached[msg]) << msg;
    }
    // A subclass installed after ours is passed over when ours is taken away.
    SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LaterSubclassProc));
    filter->Unsubclass();
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(PageWindowProc), GetWindowLongPtrW(page, GWLP_WNDPROC));
    EXPECT_FALSE(filter->IsSubclassed());
    // A second subclass after the first was taken away, then the window's end puts its procedure back.
    ASSERT_TRUE(filter->Subclass(page));
    DestroyWindow(page);
    EXPECT_FALSE(filter->IsSubclassed());
}

} // namespace
