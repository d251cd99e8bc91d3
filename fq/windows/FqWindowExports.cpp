/*
 * Window-level helpers over the framework's interfaces: raising a window, tying it to an input
 * context, closing the thread's windows, opening a menu, running a message box and searching the
 * frame tree. Several fetch an HWND or another interface from the object given and pass it on to
 * Win32 or to the object itself. Closing works on a copy of the modal owner map, lists each
 * window's popups with owners first, and sends the closes in reverse.
 */
#include "fq/FqWindowApi.h"

#include <map>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqFrameApi.h"
#include "fq/FqObjectApi.h"

namespace {

const int kClassNameChars = 256;
// Tells a closing window that the framework asked, not the user.
const WPARAM kCloseFromFramework = 1;

HWND HwndOf(IFqFrame *frame)
{
    HWND hwnd = nullptr;
    if (frame)
        frame->GetHwnd(&hwnd);
    return hwnd;
}

// The modal popups the window owns, then theirs: each popup stands after its owner popup. The depth is
// bounded by the map's size, so a cycle in a damaged map cannot recurse for ever.
void CollectModalPopups(HWND window, const std::multimap<HWND, HWND> &modal, std::vector<HWND> &out, size_t depth)
{
    if (depth > modal.size())
        return;
    // The direct popups go in as one run, first to last, before any recursion, and are reached by
    // index because deeper calls can reallocate the vector. If A owns B and C, and B owns D, out
    // becomes B, C, D.
    size_t first = out.size();
    auto range = modal.equal_range(window);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    size_t last = out.size();
    for (size_t i = first; i < last; ++i)
        CollectModalPopups(out[i], modal, out, depth + 1);
}

BOOL CALLBACK ClosePopupWindow(HWND hwnd, LPARAM)
{
    wchar_t name[kClassNameChars] = {};
    ::GetClassNameW(hwnd, name, kClassNameChars - 1);
    if (::wcscmp(name, FQ_WINDOW_CLASS_NAME) == 0) {
        // A snapshot: closing a popup ends its modal loop and changes the map.
        std::multimap<HWND, HWND> modal = GetModalOwnerMap();
        std::vector<HWND> popups;
        CollectModalPopups(hwnd, modal, popups, 0);
        // Backwards, so a popup is closed before the one that owns it: a list of B, C, D is closed
        // as D, C, B, and the window itself comes last.
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            ::SendMessageW(*it, WM_CLOSE, kCloseFromFramework, 0);
        ::SendMessageW(hwnd, WM_CLOSE, kCloseFromFramework, 0);
    } else if (::IsWindowVisible(hwnd) && !(::GetClassLongW(hwnd, GCL_STYLE) & CS_IME)) {
        ::SendMessageW(hwnd, WM_CLOSE, kCloseFromFramework, 0);
    }
    return TRUE;
}

} // namespace

namespace Util {
namespace Fq {

void SetForegroundWindow(IFqWin *window)
{
    if (!window)
        return;
    // Topmost and back again lifts the window over ordinary windows without leaving it permanently
    // on top.
    HWND hwnd = HwndOf(window);
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::BringWindowToTop(hwnd);
    ::SetForegroundWindow(hwnd);
}

void ImmAssociateContext(IFqWin *window, HIMC context)
{
    if (!window)
        return;
    ::ImmAssociateContext(HwndOf(window), context);
}

void ClosePopupWindows()
{
    ::EnumThreadWindows(::GetCurrentThreadId(), &ClosePopupWindow, 0);
}

void PopupMenu(IFqMenuEx *menu, IFqFrame *anchor)
{
    if (!menu || !anchor)
        return;
    RECT rect = {0, 0, 0, 0};
    anchor->GetScreenRect(&rect);
    atl::CComPtr<IFqFrame> root;
    anchor->GetRootFrame(&root);
    // An anchor whose root is a menu window gets a submenu at its right top corner; elsewhere the
    // menu drops from the lower left.
    atl::CComQIPtr<IFqMenuWindow> menuWindow(root.p);
    if (menuWindow)
        menu->Popup(anchor, rect.right, rect.top);
    else
        menu->Popup(anchor, rect.left, rect.bottom);
}

HRESULT MessageBoxW(IFqFrame *owner, IFqSysMessageBox **box, CJvStringW text, CJvStringW caption, int type)
{
    atl::CComPtr<IFqSysMessageBox> created;
    if (FAILED(Util::Fq::CreateObject(IID_IFqSysMessageBox, created)) ||
        !created)
        return 0;
    created->AttachTo(nullptr, nullptr);
    CJvBSTR captionText(caption.GetString()), bodyText(text.GetString());
    created->put_caption(captionText);
    created->put_text(bodyText);
    created->put_type(static_cast<UINT>(type));
    // Handed out before the blocking DoModal, so the caller can reach the box while it is up.
    if (box)
        created.CopyTo(box);
    int result = 0;
    created->DoModal(owner, &result);
    return static_cast<HRESULT>(result);
}

HRESULT ClearMousePointer(IFqFrame *frame)
{
    if (!frame)
        return E_FAIL;
    atl::CComPtr<IFqFrame> current;
    // The search starts at the parent, so the frame itself is not tried.
    frame->GetParent(&current);
    // Bounded like every parent walk: a broken chain must not hang the host.
    for (int steps = 0; current && steps < 100000; ++steps) {
        atl::CComPtr<IFqWin> window;
        if (SUCCEEDED(window.QueryFrom(current)) && window) {
            window->ClearMouseFrame();
            return S_OK;
        }
        atl::CComPtr<IFqFrame> parent;
        current->GetParent(&parent);
        current = parent;
    }
    return E_FAIL;
}

HRESULT TopFrameFromPoint(IFqFrame *root, const POINT *point, IFqFrame **out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    atl::CComPtr<IFqElement> found;
    HRESULT hr = FrameFromPoint(root, point, &found);
    if (FAILED(hr))
        return hr;
    // When nothing is found *out stays null even if hr is a success, so hr alone does not prove a
    // hit.
    if (found)
        found.QueryInterface(out);
    return hr;
}

} // namespace Fq
} // namespace Util
