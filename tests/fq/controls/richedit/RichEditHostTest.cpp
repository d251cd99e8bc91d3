// The windowless rich edit host over the system's text services: the services call our host interface
// back (so the calling convention of both sides is right), text goes in and out, paint lands in a
// memory bitmap, and real key presses reach the text through the owner window.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "controls/richedit/CRichEditHost.h"
#include "controls/richedit/FqTextServices.h"
#include "runtime/FqComClass.h"
#include "runtime/FqRegistry.h"
#include "PumpMessages.h"

namespace {

constexpr RECT kOwnerRect = {10, 10, 250, 110};

// Owner and notify stand-in: a real window; the host's rectangle is kOwnerRect in it (or what a test
// sets); key and paint messages of the window go to the host.
class TestOwner : public IRichEditHostOwner, public IRichEditHostNotify {
public:
    TestOwner()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &TestOwner::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqRichEditHostTestOwner";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"rich edit host", WS_POPUP | WS_VISIBLE, 40, 40, 300, 160,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TestOwner() { DestroyWindow(window); }

    HWND OwnerWindow() override { return window; }
    RECT OwnerRect() override { return rect; }
    RECT OwnerPadding() override { return padding; }

    void OnViewInset(const RECT &) override { ++viewInsets; }
    void OnNotify(DWORD code, void *) override { notifications.push_back(code); }
    int SetScrollRange(int, int, int, int, BOOL) override { return TRUE; }
    int SetScrollPos(int, int pos, BOOL) override
    {
        lastScrollPos = pos;
        return TRUE;
    }
    BOOL IsAtBottom() override { return atBottom; }
    int PrepareScrollBar(int) override { return 0; }

    HWND window = nullptr;
    RECT rect = kOwnerRect;
    RECT padding = {};
    CRichEditHost *host = nullptr; // borrowed: the test holds it
    int viewInsets = 0;
    int lastScrollPos = -1;
    BOOL atBottom = FALSE;
    std::vector<DWORD> notifications;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        auto *self = reinterpret_cast<TestOwner *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        CRichEditHost *host = self ? self->host : nullptr;
        LRESULT result = 0;
        if (host) {
            switch (msg) {
            case WM_CHAR:
                host->OnChar(wp, lp, &result);
                return result;
            case WM_KEYDOWN:
                host->OnKeyDown(wp, lp, &result);
                return result;
            case WM_KEYUP:
                host->OnKeyUp(wp, lp, &result);
                return result;
            default:
                break;
            }
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
};

// A 32-bit top-down memory bitmap filled white, read back pixel by pixel (0x00RRGGBB).
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all = {0, 0, width, height};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    DWORD At(int x, int y)
    {
        GdiFlush();
        return m_bits[y * m_width + x] & 0x00FFFFFF;
    }
    // Pixels inside r (or outside it) that are not white, and those of exactly one colour inside r.
    int NonWhite(const RECT &r, bool inside)
    {
        int count = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                POINT p = {x, y};
                if ((PtInRect(&r, p) != FALSE) == inside && At(x, y) != 0x00FFFFFF)
                    ++count;
            }
        return count;
    }
    int OfColour(const RECT &r, DWORD rgb)
    {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) == rgb)
                    ++count;
        return count;
    }

private:
    int m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD *m_bits = nullptr;
};

bool SameRect(const RECT &a, const RECT &b)
{
    return EqualRect(&a, &b) != FALSE;
}

std::wstring TextOf(CRichEditHost *host)
{
    atl::CComBSTR text;
    if (FAILED(host->GetText(&text)) || !text)
        return L"";
    return std::wstring(text, SysStringLen(text));
}

class RichEditHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FqTextServices::Available()) << "riched20.dll with CreateTextServices";
        host = new CRichEditHost;
        owner.host = host;
        host->Bind(&owner, &owner);
        HDC dc = GetDC(owner.window);
        ASSERT_EQ(S_OK, host->Init(dc));
        ReleaseDC(owner.window, dc);
    }
    void TearDown() override { owner.host = nullptr; }

    TestOwner owner;
    atl::CComPtr<CRichEditHost> host;
};

TEST_F(RichEditHost, TextGoesInAndOut)
{
    EXPECT_TRUE(host->HasTextServices());
    EXPECT_EQ(S_OK, host->SetText(L"Hello rich edit"));
    EXPECT_EQ(L"Hello rich edit", TextOf(host));

    // Through the message path as well, and the length the services report.
    LRESULT result = 0;
    EXPECT_EQ(S_OK, host->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"second"), &result));
    EXPECT_EQ(1, result);
    EXPECT_EQ(L"second", TextOf(host));
    EXPECT_EQ(S_OK, host->SendMessage(WM_GETTEXTLENGTH, 0, 0, &result));
    EXPECT_EQ(6, result);

    // The services' own IUnknown is handed out with a reference.
    atl::CComPtr<IUnknown> services;
    EXPECT_EQ(S_OK, host->GetTextServices(&services));
    EXPECT_TRUE(services != nullptr);
}

// The host is one object: IUnknown and its face (IRichEditHost, IDispatch, IProvideClassInfo) lead back to
// the same identity; the services' host interface is never handed out by a query.
TEST_F(RichEditHost, TheHostAnswersItsFaceAndNotTheServicesInterface)
{
    atl::CComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, unknown.QueryFrom(host));
    for (const IID *iid : {&IID_IRichEditHost, &IID_IDispatch, &IID_IProvideClassInfo}) {
        atl::CComPtr<IUnknown> face;
        ASSERT_EQ(S_OK, face.QueryFrom(host, *iid));
        atl::CComPtr<IUnknown> back;
        ASSERT_EQ(S_OK, back.QueryFrom(face));
        EXPECT_EQ(unknown.p, back.p) << "one identity";
    }
    void *other = reinterpret_cast<void *>(1);
    EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(FqTextServices::kIidTextHost, &other));
    EXPECT_EQ(nullptr, other);
    // The services keep no reference on the host (else the two would keep each other alive): the
    // fixture's and the one just taken are all.
    const ULONG refs = host->AddRef();
    host->Release();
    EXPECT_EQ(3u, refs);
}

// What the owner does through the face reaches the host and its services.
TEST_F(RichEditHost, TheFaceDrivesTheHost)
{
    atl::CComPtr<IRichEditHost> face;
    ASSERT_EQ(S_OK, face.QueryFrom(host));
    EXPECT_EQ(S_OK, face->SetText(atl::CComBSTR(L"through the face")));
    atl::CComBSTR text;
    EXPECT_EQ(S_OK, face->GetText(&text));
    EXPECT_STREQ(L"through the face", text);
    EXPECT_EQ(L"through the face", TextOf(host));

    LRESULT result = 0;
    EXPECT_EQ(S_FALSE, face->OnChar('\t', 0, &result)) << "a tab moves the focus";
    EXPECT_EQ(S_OK, face->SendMessage(WM_GETTEXTLENGTH, 0, 0, &result));
    EXPECT_EQ(16, result);

    EXPECT_EQ(S_OK, face->put_style(ES_MULTILINE | ES_READONLY));
    DWORD style = 0;
    EXPECT_EQ(S_OK, face->get_style(&style));
    EXPECT_EQ(static_cast<DWORD>(ES_MULTILINE | ES_READONLY), style);
    BOOL readOnly = FALSE;
    EXPECT_EQ(S_OK, face->IsReadOnly(&readOnly));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(S_OK, face->put_transBackground(FALSE));
    BOOL transparent = TRUE;
    EXPECT_EQ(S_OK, face->get_transBackground(&transparent));
    EXPECT_FALSE(transparent);
    EXPECT_EQ(S_OK, face->put_showCaret(FALSE));
    EXPECT_FALSE(host->get_showCaret());
    EXPECT_EQ(E_POINTER, face->get_style(nullptr));

    atl::CComPtr<IUnknown> services;
    EXPECT_EQ(S_OK, face->GetTextServices(&services));
    EXPECT_TRUE(services != nullptr);

    MemoryCanvas canvas(300, 160);
    RECT bounds = kOwnerRect;
    EXPECT_EQ(E_POINTER, face->Draw(canvas.dc(), nullptr, nullptr, &result));
    EXPECT_EQ(S_OK, face->Draw(canvas.dc(), &bounds, nullptr, &result));
    EXPECT_GT(canvas.NonWhite(kOwnerRect, true), 0) << "the text was drawn";
}

// A host made by the module's creators, by COM under its class id and by the object registry under
// IRichEditHost: its owner element binds it before it starts, so until then it starts nothing and every
// operation that needs the services answers E_NOINTERFACE.
TEST(RichEditHostCreation, TheModuleMakesHostsByClassIdAndByItsKey)
{
    atl::CComPtr<IRichEditHost> byClass;
    ASSERT_EQ(S_OK, FqCreateComInstance(FqClass_CRichEditHost, byClass));
    atl::CComPtr<IRichEditHost> byKey;
    ASSERT_EQ(S_OK, Util::Fq::CreateRegisteredObject(IID_IRichEditHost, IID_IRichEditHost,
                                                     reinterpret_cast<void **>(&byKey)));
    ASSERT_TRUE(byClass && byKey);
    EXPECT_NE(byClass.p, byKey.p) << "one host per creation";
    for (IRichEditHost *host : {byClass.p, byKey.p}) { // borrowed from the two above
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(E_NOINTERFACE, host->Init(screen)) << "no owner bound";
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(E_NOINTERFACE, host->SetText(atl::CComBSTR(L"made")));
        atl::CComBSTR text;
        EXPECT_EQ(E_NOINTERFACE, host->GetText(&text));
        LRESULT result = 0;
        EXPECT_EQ(E_NOINTERFACE, host->OnKeyDown(VK_LEFT, 0, &result));
        EXPECT_EQ(S_OK, host->put_style(ES_READONLY));
        BOOL readOnly = FALSE;
        EXPECT_EQ(S_OK, host->IsReadOnly(&readOnly));
        EXPECT_TRUE(readOnly);
    }
    atl::CComPtr<IUnknown> aggregated;
    EXPECT_EQ(CLASS_E_NOAGGREGATION, FqCreateComInstance(FqClass_CRichEditHost, byClass.p, IID_IUnknown,
                                                         reinterpret_cast<void **>(&aggregated)));
}

TEST_F(RichEditHost, PaintsTextIntoAMemoryBitmapWithinItsBounds)
{
    host->SetText(L"WWWW MMMM");
    MemoryCanvas canvas(300, 160);
    LRESULT result = -1;
    EXPECT_EQ(S_OK, host->Draw(canvas.dc(), kOwnerRect, &result));
    EXPECT_EQ(0, result);
    EXPECT_GT(canvas.NonWhite(kOwnerRect, true), 20) << "the glyphs";
    EXPECT_EQ(0, canvas.NonWhite(kOwnerRect, false)) << "nothing outside the bounds";

    // Hidden (WM_SHOWWINDOW 0), the host paints nothing.
    MemoryCanvas hidden(300, 160);
    host->SendMessage(WM_SHOWWINDOW, FALSE, 0, nullptr);
    host->Draw(hidden.dc(), kOwnerRect, nullptr);
    EXPECT_EQ(0, hidden.NonWhite(kOwnerRect, true));
}

TEST_F(RichEditHost, SelectionChangesThePaintedText)
{
    host->SetText(L"WWWW MMMM");
    LRESULT result = 0;
    host->OnFocus(TRUE, &result);
    MemoryCanvas plain(300, 160);
    host->Draw(plain.dc(), kOwnerRect, nullptr);
    host->SendMessage(EM_SETSEL, 0, 4, &result);
    MemoryCanvas selected(300, 160);
    host->Draw(selected.dc(), kOwnerRect, nullptr);
    const DWORD highlight = GetSysColor(COLOR_HIGHLIGHT);
    const DWORD highlightRgb = ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF);
    EXPECT_EQ(0, plain.OfColour(kOwnerRect, highlightRgb));
    EXPECT_GT(selected.OfColour(kOwnerRect, highlightRgb), 40) << "the selected words on the highlight colour";
}

// Wine's text services read the back style and the window colour once, when they are created, so what
// the host answers is checked here, not the painted background.
TEST_F(RichEditHost, BackgroundAnswers)
{
    TXTBACKSTYLE style = TXTBACK_OPAQUE;
    host->TxGetBackStyle(&style);
    EXPECT_EQ(TXTBACK_TRANSPARENT, style);
    host->put_transBackground(FALSE);
    host->TxGetBackStyle(&style);
    EXPECT_EQ(TXTBACK_OPAQUE, style);

    LRESULT previous = 0;
    host->SendMessage(EM_SETBKGNDCOLOR, 0, RGB(0, 0, 255), &previous);
    EXPECT_EQ(0x00FFFFFFu, static_cast<DWORD>(previous));
    EXPECT_EQ(RGB(0, 0, 255), host->TxGetSysColor(COLOR_WINDOW));
    host->SendMessage(EM_SETBKGNDCOLOR, 1, 0, &previous);
    EXPECT_EQ(RGB(0, 0, 255), static_cast<COLORREF>(previous));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), host->TxGetSysColor(COLOR_WINDOW));
    EXPECT_EQ(0x00FF0000u, host->TxGetSysColor(COLOR_HOTLIGHT)) << "links in pure blue";
}

TEST_F(RichEditHost, TabIsRefusedOtherCharactersGoIn)
{
    LRESULT result = 0;
    EXPECT_EQ(S_FALSE, host->OnChar(L'\t', 0, &result));
    EXPECT_EQ(S_OK, host->OnChar(L'a', 0, &result));
    EXPECT_EQ(S_OK, host->OnChar(L'b', 0, &result));
    EXPECT_EQ(L"ab", TextOf(host));
}

TEST_F(RichEditHost, RealKeyPressesReachTheText)
{
    SetForegroundWindow(owner.window);
    SetFocus(owner.window);
    LRESULT result = 0;
    host->OnFocus(TRUE, &result);
    PumpMessagesFor(50);
    for (wchar_t ch : std::wstring(L"hi fq")) {
        INPUT input[2] = {};
        for (INPUT &i : input) {
            i.type = INPUT_KEYBOARD;
            i.ki.wScan = ch;
            i.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
        PumpMessagesFor(30);
    }
    // Backspace removes the last one.
    INPUT back[2] = {};
    for (INPUT &i : back) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = VK_BACK;
    }
    back[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, back, sizeof(INPUT));
    PumpMessagesFor(60);
    EXPECT_EQ(L"hi f", TextOf(host));
}

// The host keeps the limit it answers the services; Wine's services do not read it again when told it
// changed, so the typed-past-the-limit case is not checked here.
TEST_F(RichEditHost, LengthLimits)
{
    LRESULT result = 0;
    DWORD answered = 0;
    host->SendMessage(EM_EXLIMITTEXT, 0, 0, &result);
    host->TxGetMaxLength(&answered);
    EXPECT_EQ(65536u, answered);
    host->SendMessage(EM_EXLIMITTEXT, 0, 4, &result);
    EXPECT_EQ(4u, host->MaxLength());
    // A longer text set whole raises the limit to its length and is kept whole.
    host->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abcdefgh"), &result);
    EXPECT_EQ(8u, host->MaxLength());
    EXPECT_EQ(L"abcdefgh", TextOf(host));
    // A shorter one never lowers it.
    host->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"), &result);
    EXPECT_EQ(8u, host->MaxLength());
    EXPECT_EQ(L"abc", TextOf(host));
}

TEST_F(RichEditHost, CaretIsDrawnByTheHost)
{
    host->SetText(L"");
    // Bitmap value 1 (a grey caret): no bitmap, a black caret of the given size.
    EXPECT_TRUE(host->TxCreateCaret(reinterpret_cast<HBITMAP>(1), 2, 14));
    EXPECT_FALSE(host->CaretVisible());
    host->TxSetCaretPos(kOwnerRect.left + 30, kOwnerRect.top + 5);
    EXPECT_TRUE(SameRect(RECT{30, 5, 32, 19}, host->CaretRect()));
    EXPECT_TRUE(host->TxShowCaret(TRUE));
    EXPECT_TRUE(host->CaretVisible());

    MemoryCanvas canvas(300, 160);
    host->Draw(canvas.dc(), kOwnerRect, nullptr);
    const RECT caret = {kOwnerRect.left + 30, kOwnerRect.top + 5, kOwnerRect.left + 32, kOwnerRect.top + 19};
    EXPECT_EQ(2 * 14, canvas.OfColour(caret, 0));

    // Not drawn when the owner turns it off.
    host->put_showCaret(FALSE);
    MemoryCanvas off(300, 160);
    host->Draw(off.dc(), kOwnerRect, nullptr);
    EXPECT_EQ(0, off.OfColour(caret, 0));
    host->put_showCaret(TRUE);

    // A non-empty selection hides the caret.
    host->SetText(L"select me");
    host->SendMessage(EM_SETSEL, 0, 3, nullptr);
    host->TxShowCaret(TRUE);
    EXPECT_FALSE(host->CaretVisible());

    // Without a created caret there is nothing to show.
    LRESULT result = 0;
    host->OnFocus(TRUE, &result);
    host->OnFocus(FALSE, &result);
    EXPECT_FALSE(host->TxShowCaret(TRUE));
}

TEST_F(RichEditHost, ClientRectKeepsTheLastNonEmptyArea)
{
    owner.padding = RECT{5, 4, 5, 4};
    RECT r = {};
    host->TxGetClientRect(&r);
    EXPECT_TRUE(SameRect(r, RECT{15, 14, 245, 106}));
    owner.rect = RECT{10, 10, 12, 12}; // the padding eats it all
    RECT kept = {};
    host->TxGetClientRect(&kept);
    EXPECT_TRUE(SameRect(r, kept));
    EXPECT_EQ(0, host->OnSize()) << "an empty area is not sized";
}

TEST_F(RichEditHost, OptionsAndReadOnly)
{
    struct Case {
        WPARAM operation;
        LPARAM options;
        DWORD readOnlyAfter;
        bool autoWordAfter;
    } cases[] = {
        {ECOOP_SET, ECO_READONLY | ECO_AUTOWORDSELECTION, ES_READONLY, true},
        {ECOOP_AND, ECO_READONLY, ES_READONLY, false},
        {ECOOP_XOR, ECO_READONLY | ECO_AUTOWORDSELECTION, 0, true},
        {ECOOP_OR, ECO_READONLY, ES_READONLY, true},
        {ECOOP_SET, 0, 0, false},
    };
    for (const Case &c : cases) {
        LRESULT after = 0;
        host->SendMessage(EM_SETOPTIONS, c.operation, c.options, &after);
        LRESULT got = 0;
        host->SendMessage(EM_GETOPTIONS, 0, 0, &got);
        EXPECT_EQ(after, got);
        EXPECT_EQ(c.readOnlyAfter, host->get_style() & ES_READONLY) << c.operation << " " << c.options;
        EXPECT_EQ(c.autoWordAfter, (got & ECO_AUTOWORDSELECTION) != 0) << c.operation << " " << c.options;
    }
    // Read-only through its message: the services refuse typed characters.
    host->SetText(L"fixed");
    LRESULT result = 0;
    host->SendMessage(EM_SETREADONLY, TRUE, 0, &result);
    EXPECT_EQ(1, result);
    EXPECT_TRUE(host->IsReadOnly());
    host->OnChar(L'z', 0, &result);
    EXPECT_EQ(L"fixed", TextOf(host));
    host->SendMessage(EM_SETREADONLY, FALSE, 0, &result);
    EXPECT_FALSE(host->IsReadOnly());
}

// A format handed in with a size larger than the kept one is copied only as far as the kept one holds.
TEST_F(RichEditHost, FormatChangesAreBoundedByTheKeptFormat)
{
    struct Oversized {
        CHARFORMAT2W format;
        BYTE tail[64];
    } given = {};
    given.format.cbSize = sizeof(given);
    given.format.dwMask = CFM_FACE;
    lstrcpynW(given.format.szFaceName, L"Courier New", LF_FACESIZE);
    memset(given.tail, 0xCC, sizeof(given.tail));
    EXPECT_EQ(S_OK, host->OnTxCharFormatChange(reinterpret_cast<const CHARFORMATW *>(&given)));
    const CHARFORMATW *kept = nullptr;
    host->TxGetCharFormat(&kept);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(sizeof(CHARFORMAT2W), kept->cbSize);
    EXPECT_STREQ(L"Courier New", kept->szFaceName);
}

TEST_F(RichEditHost, EventMaskIsKeptByTheHost)
{
    LRESULT result = 0;
    host->SendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_LINK, &result);
    host->SendMessage(EM_GETEVENTMASK, 0, 0, &result);
    EXPECT_EQ(ENM_CHANGE | ENM_LINK, static_cast<DWORD>(result));
}

TEST(RichEditHostWithoutServices, OperationsAnswerWithoutEffect)
{
    TestOwner owner;
    atl::CComPtr<CRichEditHost> host(new CRichEditHost);
    LRESULT result = 7;
    // No owner: Init refuses.
    EXPECT_EQ(E_NOINTERFACE, host->Init(nullptr));
    host->Bind(&owner, &owner);
    EXPECT_EQ(E_NOINTERFACE, host->SendMessage(WM_GETTEXTLENGTH, 0, 0, &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(E_NOINTERFACE, host->SetText(L"x"));
    atl::CComBSTR text;
    EXPECT_EQ(E_NOINTERFACE, host->GetText(&text));
    MemoryCanvas canvas(300, 160);
    EXPECT_EQ(S_OK, host->Draw(canvas.dc(), kOwnerRect, &result));
    EXPECT_EQ(0, canvas.NonWhite(kOwnerRect, true));
    EXPECT_EQ(0, host->OnSize());
}

} // namespace

// The pointer capture is the thread's: the services let go only of the one they took.
TEST_F(RichEditHost, CaptureReleaseLeavesAnotherWindowsCapture)
{
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetCapture(other);
    host->TxSetCapture(FALSE);
    EXPECT_EQ(other, GetCapture()) << "never taken by the services: left alone";
    host->TxSetCapture(TRUE);
    EXPECT_EQ(owner.window, GetCapture());
    host->TxSetCapture(FALSE);
    EXPECT_EQ(nullptr, GetCapture());
    DestroyWindow(other);
}
