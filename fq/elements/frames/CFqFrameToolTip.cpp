// Tool tips: one native tip window for the whole process, owned by the frame the mouse last entered;
// each frame's text lives in a process-wide table. Also the frame's cursor.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>

#include "CFqFrame.h"
#include "FqDraw.h"
#include "FqFont.h"
#include "FqFrameIids.h"
#include "fq/FqFrameApi.h"
#include "fq/FqObjectApi.h"

namespace {

// Keyed by the bare frame pointer, so a frame has to call DropToolTipText before it goes away; a
// later frame at the same address would otherwise inherit its text.
std::map<CFqFrame *, CJvStringW> &ToolTipTable()
{
    static std::map<CFqFrame *, CJvStringW> table;
    return table;
}
HWND g_tipWindow = nullptr;
HWND g_tipHost = nullptr; // the window the owner's tool was added for
CFqFrame *g_tipOwner = nullptr;
// The font object whose handle the tip window uses; kept while the window lives so that the font
// cache cannot drop the handle under it.
// The tip window's font; never destroyed, so that nothing is released while the module unloads.
atl::CComPtr<IFqFont> &TipFont()
{
    static atl::CComPtr<IFqFont> &font = *new atl::CComPtr<IFqFont>;
    return font;
}

const UINT_PTR kToolId = 100000;

HINSTANCE ModuleInstance()
{
    HMODULE module = nullptr;
    // Looks the module up by an address inside it, which gives the right handle in a DLL too. The
    // reference count is left unchanged, so there is nothing to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ToolTipTable), &module);
    return module;
}

// The one tool of the tip window, on the given host window.
TOOLINFOW ToolInfo(HWND host)
{
    TOOLINFOW info = {};
    info.cbSize = 44;
    info.hwnd = host;
    info.uId = kToolId;
    return info;
}

void DestroyTipWindow()
{
    if (!g_tipWindow)
        return;
    // The window may already be gone, for instance along with its host. If destroying it fails,
    // handle and font are both kept, because the window could still be drawing with that font.
    if (!::IsWindow(g_tipWindow) || ::DestroyWindow(g_tipWindow)) {
        g_tipWindow = nullptr;
        TipFont() = nullptr;
    }
}

// A fresh font object of the configured default font; its handle goes to the tip window.
void SetTipFont(HWND tip)
{
    atl::CComPtr<IFqFont> font;
    if (FAILED(Util::Fq::CreateObject(IID_IFqFont, font)) || !font)
        return;
    HFONT handle = nullptr;
    // WM_SETFONT does not hand over ownership, so the font object is stored below for as long as
    // the window needs it. If no font can be made, the window keeps its default one.
    if (SUCCEEDED(font->GetHFont(&handle)) && handle)
        ::SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    TipFont() = std::move(font);
}

// May return null, so callers test the result before using it.
atl::CComPtr<IFqCursorMgr> CursorMgr()
{
    atl::CComPtr<IFqCursorMgr> mgr;
    Util::Fq::GetService(nullptr, mgr);
    return mgr;
}

} // namespace

void FqDestroyToolTipWindow() { DestroyTipWindow(); }
bool FqToolTipWindowExists() { return g_tipWindow != nullptr; }
HWND FqToolTipWindow() { return g_tipWindow; }
CFqFrame *FqToolTipOwner() { return g_tipOwner; }

// Carriage returns dropped; pieces of what fits in 290 pixels (at least one character), broken at the
// character where the width runs out; at most 51 pieces.
std::wstring FqWrapToolTipText(HDC dc, const std::wstring &source)
{
    std::wstring text;
    text.reserve(source.size());
    for (wchar_t c : source)
        if (c != L'\r')
            text.push_back(c);
    std::wstring out;
    size_t pos = 0;
    // Text left after the last allowed piece is dropped.
    for (int piece = 0; piece < 51 && pos < text.size(); ++piece) {
        int fit = 0;
        SIZE extent = {0, 0};
        GetTextExtentExPointW(dc, text.c_str() + pos, (int)(text.size() - pos), 290, &fit, nullptr, &extent);
        size_t lf = text.find(L'\n', pos);
        // A line feed that lies within the fitting part ends the piece and is copied with it:
        // "ab\ncd" gives "ab\n" and then "cd". Otherwise the text is cut at the width: 100
        // characters of which 40 fit at a time become 40, 40 and 20, with a line feed added after
        // the first two.
        if (lf == std::wstring::npos || (int)(lf - pos + 1) > fit) {
            // Taking at least one character keeps the loop moving even when nothing fits or
            // measuring fails.
            size_t take = (size_t)std::max(fit, 1);
            take = std::min(take, text.size() - pos);
            out.append(text, pos, take);
            pos += take;
            if (pos < text.size())
                out.push_back(L'\n');
        } else {
            size_t n = lf - pos + 1;
            out.append(text, pos, n);
            pos += n;
        }
    }
    return out;
}

// Removes both places that hold this frame's bare pointer, the table and the owner variable, so
// that neither outlives the frame.
void CFqFrame::DropToolTipText()
{
    ToolTipTable().erase(this);
    if (g_tipOwner == this)
        g_tipOwner = nullptr;
}

// Unchanged text does nothing, and empty or null text removes the entry and takes down a tip this
// frame owns. New text is stored first; the window is touched only when the mouse is over this
// frame and the frame is visible.
HRESULT CFqFrame::put_toolTip(BSTR text)
{
    std::map<CFqFrame *, CJvStringW> &table = ToolTipTable();
    auto it = table.find(this);
    LPCWSTR value = text ? text : L"";
    if (it != table.end() && lstrcmpW(it->second, value) == 0)
        return S_OK;
    if (!*value) {
        if (g_tipOwner == this)
            UpdateToolTip(FALSE);
        table.erase(this);
        return S_OK;
    }
    table[this] = CJvStringW(value);

    IFqFrame *self = GetSelfFrame();
    if (!self)
        return S_OK;
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    RECT screen = {0, 0, 0, 0};
    self->GetScreenRect(&screen);
    BOOL visible = FALSE;
    self->IsVisible(&visible);
    if (!PtInRect(&screen, cursor) || !visible)
        return S_OK;
    bool mine = false;
    {
        // Being inside the rectangle is not enough, as another frame may lie on top. Only a hit
        // test from the root shows which frame the mouse is really on.
        atl::CComPtr<IFqFrame> root;
        self->GetRootFrame(&root);
        atl::CComPtr<IFqElement> hit;
        if (root)
            FrameFromPoint(root, &cursor, &hit);
        mine = hit == static_cast<IFqElement *>(self);
    }
    if (!mine)
        return S_OK;
    // A tip already on screen for this frame has its text replaced in place, without rebuilding
    // the window and waiting for the delay again.
    if (g_tipOwner == this && g_tipWindow && g_tipHost && ::IsWindowVisible(g_tipWindow)) {
        TOOLINFOW info = ToolInfo(g_tipHost);
        info.hinst = ModuleInstance();
        info.lpszText = const_cast<LPWSTR>(value);
        ::SendMessageW(g_tipWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
        return S_OK;
    }
    UpdateToolTip(FALSE);
    UpdateToolTip(TRUE);
    return S_OK;
}

// A frame without a tip returns S_OK and leaves *text untouched, so the caller should set it to
// null beforehand. A returned string belongs to the caller.
HRESULT CFqFrame::get_toolTip(BSTR *text)
{
    if (!text)
        return E_INVALIDARG;
    auto it = ToolTipTable().find(this);
    if (it != ToolTipTable().end())
        *text = SysAllocString(it->second);
    return S_OK;
}

// Showing builds a new tip window on the frame's current host; hiding removes it. The delay
// messages carry the time in the low 16 bits, so the two times are cut to that: 70000 would act as
// 4464.
void CFqFrame::UpdateToolTip(BOOL show)
{
    if (!show) {
        // Only the owner may take the tip down, so a late leave message of one frame does not
        // remove the tip that another has since put up.
        if (!g_tipWindow || g_tipOwner != this)
            return;
        if (g_tipHost && ::IsWindow(g_tipWindow)) {
            // The control finds a tool by its host window and id, so the host noted when the tool
            // was added is needed here.
            TOOLINFOW info = ToolInfo(g_tipHost);
            ::SendMessageW(g_tipWindow, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
        DestroyTipWindow();
        g_tipOwner = nullptr;
        return;
    }

    auto it = ToolTipTable().find(this);
    // A frame without text leaves the current tip window alone.
    if (it == ToolTipTable().end())
        return;
    std::wstring text = static_cast<LPCWSTR>(it->second);
    DestroyTipWindow();

    HWND host = nullptr;
    IFqFrame *self = GetSelfFrame();
    if (self && SUCCEEDED(self->GetHwnd(&host)) && host)
        g_tipWindow = ::CreateWindowExW(0, L"tooltips_class32", nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, host, nullptr,
                                        ModuleInstance(), nullptr);
    if (!g_tipWindow)
        return;

    SetTipFont(g_tipWindow);
    HDC dc = ::GetDC(g_tipWindow);
    std::wstring wrapped = FqWrapToolTipText(dc, text);
    ::ReleaseDC(g_tipWindow, dc);

    g_tipHost = host;
    TOOLINFOW info = ToolInfo(host);
    // Covers the host broadly instead of matching this frame; which frame shows a tip is decided
    // by the enter and leave messages.
    info.rect = {0, 0, 9999, 9999};
    info.hinst = ModuleInstance();
    info.lpszText = const_cast<LPWSTR>(wrapped.c_str());
    ::SendMessageW(g_tipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageW(g_tipWindow, TTM_SETMAXTIPWIDTH, 0, 300);
    ::SendMessageW(g_tipWindow, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(m_toolTipInitialTime & 0xFFFF, 0));
    ::SendMessageW(g_tipWindow, TTM_SETDELAYTIME, TTDT_RESHOW, 0);
    ::SendMessageW(g_tipWindow, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(m_toolTipAutoPopTime & 0xFFFF, 0));
    ::SendMessageW(g_tipWindow, TTM_ACTIVATE, TRUE, 0);
    // Reports the current mouse position at once, so that the delay starts without waiting for the
    // next move.
    RelayToolTipMouse();
    g_tipOwner = this;
}

// The tool is added without flags, so the control does not watch the host's mouse messages itself.
// A mouse move is therefore built from the current cursor position and passed on, which keeps the
// tip's timing going.
void CFqFrame::RelayToolTipMouse()
{
    auto it = ToolTipTable().find(this);
    if (it == ToolTipTable().end())
        return;
    if (it->second.IsEmpty()) {
        ToolTipTable().erase(it);
        return;
    }
    HWND hwnd = nullptr;
    IFqFrame *self = GetSelfFrame();
    if (self)
        self->GetHwnd(&hwnd);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    MSG msg = {};
    msg.hwnd = hwnd;
    msg.message = WM_MOUSEMOVE;
    msg.wParam = 0;
    msg.lParam = MAKELPARAM(cursor.x, cursor.y);
    msg.time = GetTickCount();
    msg.pt = cursor;
    if (g_tipWindow && ::IsWindow(g_tipWindow))
        ::SendMessageW(g_tipWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// Without a cursor manager the previous cursor stays, and the result then reports whether there is
// one. With a manager, a name that yields no cursor clears the old one and returns E_FAIL.
HRESULT CFqFrame::put_cursor(BSTR name)
{
    // The manager keeps the cursors; the frame never destroys them.
    if (atl::CComPtr<IFqCursorMgr> mgr = CursorMgr()) {
        HCURSOR cursor = nullptr;
        mgr->GetCursor(name ? name : L"", &cursor);
        m_cursor = cursor;
    }
    return m_cursor ? S_OK : E_FAIL;
}

// Null means no manager or no such cursor; OnSetCursor then falls back to the system cursors.
HCURSOR FqNamedCursor(LPCWSTR name)
{
    HCURSOR cursor = nullptr;
    if (atl::CComPtr<IFqCursorMgr> mgr = CursorMgr())
        mgr->GetCursor(name, &cursor);
    return cursor;
}
