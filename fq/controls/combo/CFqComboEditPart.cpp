/*
 * Drives the native edit window behind the editable part: creates it, moves it under its real
 * parent, keeps it over the part's rectangle and hands it text, font, style, selection and limits.
 * The host window may not exist yet when Create runs, so Place, Paint, Show and SetParentElement
 * each try the move again through EnsureParentWindow. That works from stored state: m_parent for
 * the frame to ask, m_rect for the place, m_box for position and visibility. SetOwner must have
 * run before the window can be placed.
 */
#include "CFqComboEditPart.h"

#include "controls/native/FqNativeChild.h"
#include "elements/kit/FqControlAttributes.h"
#include "CFqComboBox.h"

namespace {

const UINT kPaintFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
const DWORD kTextColor = 0xFF000000;

} // namespace

CFqComboEditPart::CFqComboEditPart() : m_style(kInitialStyle), m_nativeParent(nullptr), m_rect{0, 0, 0, 0}
{
    // m_paintText stays null if this fails, so its users test it first.
    if (CreateFontStringElement(&m_paintText))
        m_paintText->put_format(kPaintFormat);
}

// Inside a destructor the virtual call resolves to this class's own Destroy.
CFqComboEditPart::~CFqComboEditPart() { Destroy(); }

HRESULT CFqComboEditPart::Create(IFqFrame *parent)
{
    if (m_window.m_hWnd)
        return S_OK;
    // Created under the thread's notification parent, then moved into the parent's window once it
    // exists: the window's notifications come back to it wherever it sits.
    HWND notifyParent = FqNotifyParentWindow();
    if (!notifyParent || !m_window.Create(notifyParent, RECT{0, 0, 0, 0}, m_style, 0))
        return E_FAIL;
    // Set before EnsureParentWindow, which passes this field on when it moves the window.
    m_nativeParent = notifyParent;
    m_window.SetLimit(1, 0);
    EnsureParentWindow(parent);
    return S_OK;
}

void CFqComboEditPart::EnsureParentWindow(IFqFrame *parent)
{
    // Null means "keep the frame already known"; Place, Paint and Show pass it just to retry the
    // move.
    if (parent)
        m_parent = parent;
    HWND host = nullptr;
    if (m_parent)
        m_parent->GetHwnd(&host);
    // The box is tested last on purpose: without one the window is still moved, and only placing
    // and showing are skipped.
    if (!m_window.m_hWnd || !FqAdoptNativeChild(m_window.m_hWnd, host, &m_nativeParent) || !m_box)
        return;
    // Moved into the window that now exists: placed again and shown as the box is.
    PlaceWindow();
    // Both start FALSE, so a query that sets nothing leaves the window hidden.
    BOOL visible = FALSE, enabled = FALSE;
    m_box->IsVisible(&visible);
    m_box->IsEnabled(&enabled);
    ::ShowWindow(m_window.m_hWnd, visible && enabled ? SW_SHOWNA : SW_HIDE);
}

void CFqComboEditPart::PlaceWindow()
{
    // Needs m_box, which callers check. With the box at (10, 20) and m_rect {2, 3, 82, 21}, the
    // window lands at (12, 23), 80 wide and 18 high.
    RECT box = {0, 0, 0, 0};
    m_box->GetWindowRect(&box);
    ::SetWindowPos(m_window.m_hWnd, nullptr, box.left + m_rect.left, box.top + m_rect.top, m_rect.right - m_rect.left,
                   m_rect.bottom - m_rect.top, SWP_NOACTIVATE | SWP_NOZORDER);
}

HRESULT CFqComboEditPart::Destroy()
{
    // Box and forwarder are unhooked first because DestroyWindow sends messages to the window
    // before it returns, and those must no longer reach the box.
    m_window.SetBox(nullptr);
    m_window.Forwarder().Detach();
    if (m_window.m_hWnd)
        m_window.DestroyWindow();
    m_parent = nullptr;
    m_box = nullptr;
    return S_OK;
}

HRESULT CFqComboEditPart::SetOwner(CFqComboBox *box)
{
    m_box = box;
    // The window needs the box too, to report its messages; a null box stops the reports.
    m_window.SetBox(box);
    return S_OK;
}

HRESULT CFqComboEditPart::Place(RECT rect)
{
    // Stored even without a box or window, so a later move can place the window without another
    // Place call.
    m_rect = rect;
    if (!m_box || !m_window.m_hWnd)
        return S_OK;
    // Comes before placing, since SetWindowPos takes a child's position relative to its current
    // parent.
    EnsureParentWindow(nullptr);
    PlaceWindow();
    return S_OK;
}

HRESULT CFqComboEditPart::Paint(UINT_PTR canvas, RECT rect)
{
    EnsureParentWindow(nullptr);
    if (!m_paintText || !canvas)
        return S_OK;
    // The window holds the text, so the font string gets a fresh copy at each paint.
    std::wstring text;
    m_window.GetText(&text);
    m_paintText->put_text(CJvBSTR(text.c_str()));
    return m_paintText->Draw(canvas, &rect);
}

HRESULT CFqComboEditPart::SetParentElement(IFqFrame *parent)
{
    if (!m_window.m_hWnd)
        return S_OK;
    EnsureParentWindow(parent);
    // Stays FALSE without a box, which hides the window.
    BOOL visible = FALSE;
    if (m_box)
        m_box->IsVisible(&visible);
    ::ShowWindow(m_window.m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
    return S_OK;
}

HRESULT CFqComboEditPart::CalcSize(SIZE *size)
{
    if (!size)
        return E_POINTER;
    *size = {100, 18};
    return S_OK;
}

HRESULT CFqComboEditPart::SetFocus()
{
    if (m_window.m_hWnd)
        ::SetFocus(m_window.m_hWnd);
    return S_OK;
}

HRESULT CFqComboEditPart::Show(int command)
{
    if (m_window.m_hWnd) {
        // A move may show or hide the window by the box's state; the caller's command runs after
        // it and wins.
        EnsureParentWindow(nullptr);
        ::ShowWindow(m_window.m_hWnd, command);
    }
    return S_OK;
}

HRESULT CFqComboEditPart::Enable(BOOL enable)
{
    if (m_window.m_hWnd)
        ::EnableWindow(m_window.m_hWnd, enable);
    return S_OK;
}

HRESULT CFqComboEditPart::SetText(BSTR text)
{
    if (!m_window.m_hWnd)
        return E_FAIL;
    ::SetWindowTextW(m_window.m_hWnd, text ? text : L"");
    return S_OK;
}

HRESULT CFqComboEditPart::GetText(BSTR *text)
{
    if (!text)
        return E_POINTER;
    // On success the caller owns the new string and frees it with SysFreeString.
    std::wstring value;
    if (!m_window.m_hWnd || !m_window.GetText(&value))
        return E_FAIL;
    *text = ::SysAllocString(value.c_str());
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqComboEditPart::SetDefaultText(BSTR text)
{
    m_window.SetDefaultText(text);
    return S_OK;
}

HRESULT CFqComboEditPart::SetNumberOnly(BOOL on)
{
    // m_style serves a window created later. A live window is patched from its own current style
    // instead, so bits changed since creation, such as WS_VISIBLE, survive.
    m_style = on ? (m_style | ES_NUMBER) : (m_style & ~ES_NUMBER);
    if (m_window.m_hWnd) {
        const LONG style = ::GetWindowLongW(m_window.m_hWnd, GWL_STYLE);
        ::SetWindowLongW(m_window.m_hWnd, GWL_STYLE, on ? (style | ES_NUMBER) : (style & ~ES_NUMBER));
    }
    return S_OK;
}

HRESULT CFqComboEditPart::SetStyle(DWORD style)
{
    // Only recorded, for Create to use. Passing 0 leaves just kBaseStyle, without WS_VISIBLE, so
    // the window is then created hidden.
    m_style = style | kBaseStyle;
    return S_OK;
}

HRESULT CFqComboEditPart::GetStyle(DWORD *style)
{
    if (!style)
        return E_POINTER;
    *style = m_style;
    return S_OK;
}

HRESULT CFqComboEditPart::SetFont(IFqFont *font)
{
    if (IFqFontString *hint = m_window.GetHintFontString())
        hint->put_font(font);
    if (m_paintText)
        m_paintText->put_font(font);
    // The edit window uses the handle without owning it. With a null font this step is skipped and
    // the window keeps its font, but the text colour below is still reset.
    HFONT handle = nullptr;
    if (font && m_window.m_hWnd && SUCCEEDED(font->GetHFont(&handle)) && handle)
        ::SendMessageW(m_window.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    m_window.SetEditTextColor(kTextColor);
    return S_OK;
}

HRESULT CFqComboEditPart::GetFont(IFqFont **font)
{
    // SetFont gives the hint string the same font, so it can answer for the part.
    IFqFontString *hint = m_window.GetHintFontString(); // borrowed
    if (!hint)
        return E_FAIL;
    return hint->get_font(font);
}

HRESULT CFqComboEditPart::GetHwnd(HWND *hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = m_window.m_hWnd;
    return S_OK;
}

HRESULT CFqComboEditPart::GetSel(int *start, int *end)
{
    if (!start || !end || !m_window.m_hWnd)
        return E_FAIL;
    // Read through pointers because the message's return value has only 16 bits for each position.
    DWORD s = 0, e = 0;
    ::SendMessageW(m_window.m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    *start = static_cast<int>(s);
    *end = static_cast<int>(e);
    return S_OK;
}

HRESULT CFqComboEditPart::SetSel(int start, int end, BOOL noScroll)
{
    if (!m_window.m_hWnd)
        return E_FAIL;
    ::SendMessageW(m_window.m_hWnd, EM_SETSEL, start, end);
    // EM_SETSEL does not scroll by itself; a selection outside the visible text needs this second
    // message.
    if (!noScroll)
        ::SendMessageW(m_window.m_hWnd, EM_SCROLLCARET, 0, 0);
    return S_OK;
}

HRESULT CFqComboEditPart::SetLimit(int type, int length)
{
    m_window.SetLimit(type, length);
    return S_OK;
}

HRESULT CFqComboEditPart::SetLimitLength(int length)
{
    m_window.SetLimitLength(length);
    return S_OK;
}

HRESULT CFqComboEditPart::SetLimitType(int type)
{
    m_window.SetLimitType(type);
    return S_OK;
}
