/*
 * Extends an owner-drawn list box with check marks, icons, per-line fonts and colours, and
 * tooltips. The native item-data slot holds a pointer to an AFX_CHECK_DATA record, created on
 * first need, whose itemData part carries the row's image, values and text attributes. WindowProc
 * hides this from callers: item-data messages see the record's user field, while Raw reaches the
 * real slot. Drawing and measuring arrive through OnChildNotify, where the check layer handles its
 * own column before passing the rest on. Mouse and keyboard handlers change the checks and notify
 * the parent with CLBN_CHKCHANGE.
 */
#include "CListBoxEx.h"

#include "mfc/CWinApp.h"

#include <commctrl.h>

#include <new>

namespace {

// Size of the bitmap arrays in SetCheckImages and the upper bound for the image index in
// PreDrawItem; the two uses have to stay in step.
const int kCheckStates = 3;
const int kAuto3StateModulo = 3;
const int kToggleModulo = 2;
const UINT kSingleLineFlags = DT_SINGLELINE | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS;
const UINT kLineFlags = DT_WORDBREAK | DT_EXPANDTABS;
// Keeps the three colour bytes of a COLORREF after an inversion, which also sets the unused top
// byte.
const COLORREF kColorMask = 0xFFFFFF;

// Derives a font from the base font with the given style bits. The caller owns the result and has
// to delete it, after selecting it out of any device context. Bold is only ever added, so a base
// font that is already bold stays bold, while the other three attributes are set or cleared to
// match the bits.
HFONT MakeStyleFont(HFONT base, int style)
{
    LOGFONTW lf = {};
    ::GetObjectW(base ? base : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (style & CELLSTYLE_BOLD)
        lf.lfWeight = FW_BOLD;
    lf.lfItalic = (style & CELLSTYLE_ITALIC) ? TRUE : FALSE;
    lf.lfUnderline = (style & CELLSTYLE_UNDERLINE) ? TRUE : FALSE;
    lf.lfStrikeOut = (style & CELLSTYLE_STRIKEOUT) ? TRUE : FALSE;
    return ::CreateFontIndirectW(&lf);
}

// The text split at line feeds, one trailing carriage return taken off each line.
std::vector<CString> SplitLines(const CString& text)
{
    std::vector<CString> lines;
    int start = 0;
    for (;;)
    {
        // The text after the last line feed is always a line too, even when empty: "a\r\nb" gives
        // "a" and "b", "a\n" gives "a" and an empty line, and an empty text gives one empty line.
        const int end = text.Find(L'\n', start);
        CString line = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
        if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r')
            line = line.Left(line.GetLength() - 1);
        lines.push_back(line);
        if (end < 0)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// The colour is read from the system at construction, so a later change of the system colours does
// not reach existing formats.
_STRUCT_CELLFORMAT::_STRUCT_CELLFORMAT() : textColor(::GetSysColor(COLOR_WINDOWTEXT)), fontStyle(0) {}

_STRUCT_ITEMTEXT::_STRUCT_ITEMTEXT() : textColor(::GetSysColor(COLOR_WINDOWTEXT)) {}

_STRUCT_ITEMDATA::_STRUCT_ITEMDATA() : dataValue(0), dataValue2(0), image(0), textFormat(0), stateFlags(0), text(nullptr)
{
}

AFX_CHECK_DATA::AFX_CHECK_DATA() : check(0), enabled(1), user(0), itemData(nullptr) {}

CListBoxEx::CListBoxEx()
    : m_checkShown(0), m_textHeight(0), m_checkStyle(0), m_checkImages(nullptr), m_checkWidth(0), m_checkHeight(0),
      m_readOnly(0), m_focusMode(FOCUS_WHOLE_ITEM), m_icons(nullptr), m_iconWidth(0), m_iconHeight(0),
      m_suspended(0), m_tip(nullptr), m_tipItem(-1)
{
}

CListBoxEx::~CListBoxEx()
{
    // Uses DeleteRecord rather than FreeRecord, because FreeRecord erases from m_records and would
    // break this loop. Only records that were not freed together with their row are still here.
    for (AFX_CHECK_DATA* record : m_records)
        DeleteRecord(record);
    m_records.clear();
    if (m_checkImages)
        ImageList_Destroy(m_checkImages);
}

// Sends a message past this class's WindowProc. Code that needs the record pointer itself has to
// use this, since a normal LB_GETITEMDATA answers with the record's user value.
LRESULT CListBoxEx::Raw(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CListBox::DefWindowProc(message, wParam, lParam);
}

AFX_CHECK_DATA* CListBoxEx::RawRecord(int index) const
{
    if (!m_hWnd || !ValidIndex(index))
        return nullptr;
    const LRESULT raw = const_cast<CListBoxEx*>(this)->Raw(LB_GETITEMDATA, WPARAM(index));
    // An empty slot means the row has no record yet. Readers treat that as the defaults:
    // unchecked, enabled and without extra data.
    if (raw == LB_ERR || raw == 0)
        return nullptr;
    return reinterpret_cast<AFX_CHECK_DATA*>(raw);
}

// Returns the row's record, creating and attaching it on first use. The result is null for an
// invalid index, when memory runs out or when the list refuses the pointer; in the last case the
// new record is deleted again, so nothing is left half attached.
AFX_CHECK_DATA* CListBoxEx::EnsureRecord(int index)
{
    if (!ValidIndex(index))
        return nullptr;
    if (AFX_CHECK_DATA* record = RawRecord(index))
        return record;
    AFX_CHECK_DATA* record = new (std::nothrow) AFX_CHECK_DATA;
    if (!record)
        return nullptr;
    if (Raw(LB_SETITEMDATA, WPARAM(index), LPARAM(record)) == LB_ERR)
    {
        delete record;
        return nullptr;
    }
    // m_records owns the record from here on, whichever row it is attached to. This lets the
    // destructor free records that no longer have a window to be found through.
    m_records.push_back(record);
    return record;
}

_STRUCT_ITEMDATA* CListBoxEx::ItemData(int index) const
{
    AFX_CHECK_DATA* record = RawRecord(index);
    return record ? record->itemData : nullptr;
}

_STRUCT_ITEMDATA* CListBoxEx::EnsureItemData(int index)
{
    AFX_CHECK_DATA* record = EnsureRecord(index);
    if (!record)
        return nullptr;
    if (!record->itemData)
    {
        record->itemData = new (std::nothrow) _STRUCT_ITEMDATA;
        // A caller who has set no item data of their own sees the address of this block as the
        // item data. A value already set is kept.
        if (record->itemData && !record->user)
            record->user = DWORD_PTR(record->itemData);
    }
    return record->itemData;
}

void CListBoxEx::ForgetRecord(AFX_CHECK_DATA* record)
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i] == record)
        {
            m_records.erase(m_records.begin() + i);
            return;
        }
}

// Takes the record off the ownership list before deleting it, so the destructor cannot delete it a
// second time. Null is accepted, for rows that never had a record.
void CListBoxEx::FreeRecord(AFX_CHECK_DATA* record)
{
    if (!record)
        return;
    ForgetRecord(record);
    DeleteRecord(record);
}

// Frees the record with everything below it: the text block, each line format and the item data.
// Entries of lineFormats may be null, which delete accepts. The record stays listed in m_records,
// so callers have to remove it there or drop the whole list.
void CListBoxEx::DeleteRecord(AFX_CHECK_DATA* record)
{
    if (record->itemData)
    {
        delete record->itemData->text;
        for (_STRUCT_CELLFORMAT* f : record->itemData->lineFormats)
            delete f;
        delete record->itemData;
    }
    delete record;
}

void CListBoxEx::FreeAllRecords()
{
    if (!m_hWnd)
        return;
    for (int i = GetCount() - 1; i >= 0; --i)
    {
        AFX_CHECK_DATA* record = RawRecord(i);
        // The slot is cleared before the record is freed, so a message arriving in between finds
        // no record instead of a dangling pointer.
        Raw(LB_SETITEMDATA, WPARAM(i), 0);
        FreeRecord(record);
    }
}

// Adds a row and attaches an existing record to it, if one is given. A negative index uses
// LB_ADDSTRING, which appends or, in a sorted list, finds the place; other indexes use
// LB_INSERTSTRING, which does not sort. The result is the real position or a negative list box
// error.
int CListBoxEx::InsertRaw(int index, LPCWSTR text, AFX_CHECK_DATA* record)
{
    // The list may ask for the row's height while it is being inserted. With the counter raised,
    // OnChildNotify calls MeasureItem and DrawItem directly and leaves out the check layer.
    ++m_suspended;
    const int at = int(index < 0 ? Raw(LB_ADDSTRING, 0, LPARAM(text)) : Raw(LB_INSERTSTRING, WPARAM(index), LPARAM(text)));
    --m_suspended;
    if (at >= 0 && record)
        Raw(LB_SETITEMDATA, WPARAM(at), LPARAM(record));
    return at;
}

int CListBoxEx::AddString(LPCWSTR text, int image)
{
    return InsertString(-1, text, image);
}

int CListBoxEx::InsertString(int index, LPCWSTR text, int image)
{
    const int at = InsertRaw(index, text, nullptr);
    if (at < 0)
        return at;
    // The position returned by the list is used, not the requested index, because the two differ
    // when appending or sorting.
    if (_STRUCT_ITEMDATA* data = EnsureItemData(at))
        data->image = image;
    return at;
}

int CListBoxEx::DeleteString(int index)
{
    // Sent as a message so that it passes through WindowProc, which frees the row's record. A Raw
    // call would leave the record behind.
    return int(SendMessage(LB_DELETESTRING, WPARAM(index)));
}

// The old record goes with the deleted row, so the check, values, tip and formats are lost and
// only the new text and image are set. Replacing the last row works because its index then equals
// the count, which inserts at the end.
int CListBoxEx::ReplaceString(int index, LPCWSTR text, int image)
{
    if (DeleteString(index) == LB_ERR)
        return LB_ERR;
    return InsertString(index, text, image);
}

void CListBoxEx::ResetContent()
{
    SendMessage(LB_RESETCONTENT);
}

// Moves a row with its text and record and returns the new index, or -1. The target is a position
// in the list after the row has been taken out: moving row 0 of A, B, C to 1 leaves B, C and then
// gives B, A, C. A target of -1 appends.
int CListBoxEx::MoveItem(int from, int to, BOOL select)
{
    if (!ValidIndex(from))
        return -1;
    CString text;
    GetText(from, text);
    // The record goes with the item: detach it so that the delete does not free it.
    AFX_CHECK_DATA* record = RawRecord(from);
    Raw(LB_SETITEMDATA, WPARAM(from), 0);
    Raw(LB_DELETESTRING, WPARAM(from));
    const int at = InsertRaw(to, text.GetString(), record);
    if (at < 0)
    {
        // The row is already gone at this point and no slot refers to its record, so it has to be
        // freed here.
        FreeRecord(record);
        return -1;
    }
    if (select)
        SetCurSel(at);
    return at;
}

int CListBoxEx::MoveUp(int index, BOOL select)
{
    if (!ValidIndex(index))
        return -1;
    // The first row stays where it is. This is also required, since index - 1 would be -1, which
    // MoveItem takes as "append".
    return index == 0 ? index : MoveItem(index, index - 1, select);
}

int CListBoxEx::MoveDown(int index, BOOL select)
{
    if (!ValidIndex(index))
        return -1;
    return index == GetCount() - 1 ? index : MoveItem(index, index + 1, select);
}

int CListBoxEx::MoveTop(int index, BOOL select)
{
    if (!ValidIndex(index))
        return -1;
    return index == 0 ? index : MoveItem(index, 0, select);
}

int CListBoxEx::MoveBottom(int index, BOOL select)
{
    if (!ValidIndex(index))
        return -1;
    return index == GetCount() - 1 ? index : MoveItem(index, -1, select);
}

BOOL CListBoxEx::SetItemDataValue(int index, int value)
{
    _STRUCT_ITEMDATA* data = EnsureItemData(index);
    if (!data)
        return FALSE;
    data->dataValue = value;
    return TRUE;
}

// The result -1 means that the row has no item data, and cannot be told apart from a stored -1.
int CListBoxEx::GetItemDataValue(int index) const
{
    const _STRUCT_ITEMDATA* data = ItemData(index);
    return data ? data->dataValue : -1;
}

BOOL CListBoxEx::SetItemDataValue2(int index, int value)
{
    _STRUCT_ITEMDATA* data = EnsureItemData(index);
    if (!data)
        return FALSE;
    data->dataValue2 = value;
    return TRUE;
}

int CListBoxEx::GetItemDataValue2(int index) const
{
    const _STRUCT_ITEMDATA* data = ItemData(index);
    return data ? data->dataValue2 : -1;
}

BOOL CListBoxEx::SetItemImage(int index, int image, BOOL redraw)
{
    _STRUCT_ITEMDATA* data = EnsureItemData(index);
    if (!data)
        return FALSE;
    data->image = image;
    if (redraw)
        Invalidate();
    return TRUE;
}

int CListBoxEx::GetItemImage(int index) const
{
    const _STRUCT_ITEMDATA* data = ItemData(index);
    return data ? data->image : -1;
}

// Sets or clears the greyed flag in the item data. This is separate from Enable, which sets the
// enabled field of the check record: this flag greys the text and stops double-clicks, the other
// one blocks check changes. A row without item data is not given any, and the call returns FALSE.
BOOL CListBoxEx::EnableItem(int index, BOOL enable, BOOL redraw)
{
    _STRUCT_ITEMDATA* data = ItemData(index);
    if (!data)
        return FALSE;
    if (enable)
        data->stateFlags &= ~ITEMSTATE_GREYED;
    else
        data->stateFlags |= ITEMSTATE_GREYED;
    if (redraw)
        InvalidateItem(index);
    return TRUE;
}

BOOL CListBoxEx::IsItemEnabled(int index) const
{
    const _STRUCT_ITEMDATA* data = ItemData(index);
    return !data || !(data->stateFlags & ITEMSTATE_GREYED);
}

_STRUCT_ITEMTEXT* CListBoxEx::EnsureItemText(int index)
{
    _STRUCT_ITEMDATA* data = EnsureItemData(index);
    if (data && !data->text)
        data->text = new (std::nothrow) _STRUCT_ITEMTEXT;
    return data ? data->text : nullptr;
}

BOOL CListBoxEx::SetItemTextColor(int index, COLORREF color)
{
    _STRUCT_ITEMTEXT* text = EnsureItemText(index);
    if (!text)
        return FALSE;
    text->textColor = color;
    return TRUE;
}

BOOL CListBoxEx::SetItemTipText(int index, LPCWSTR tip)
{
    _STRUCT_ITEMTEXT* text = EnsureItemText(index);
    if (!text)
        return FALSE;
    text->tipText = tip ? tip : L"";
    return TRUE;
}

CString CListBoxEx::GetItemTipText(int index) const
{
    const _STRUCT_ITEMDATA* data = ItemData(index);
    return data && data->text ? data->text->tipText : CString();
}

_STRUCT_CELLFORMAT* CListBoxEx::EnsureLineFormat(int index, int line)
{
    _STRUCT_ITEMDATA* data = EnsureItemData(index);
    if (!data || line < 0)
        return nullptr;
    if (size_t(line) >= data->lineFormats.size())
        data->lineFormats.resize(size_t(line) + 1, nullptr);
    if (!data->lineFormats[line])
        data->lineFormats[line] = new (std::nothrow) _STRUCT_CELLFORMAT;
    return data->lineFormats[line];
}

BOOL CListBoxEx::SetCellTextColor(int index, int line, COLORREF color)
{
    _STRUCT_CELLFORMAT* format = EnsureLineFormat(index, line);
    if (!format)
        return FALSE;
    format->textColor = color;
    return TRUE;
}

BOOL CListBoxEx::SetCellFontStyle(int index, int line, int style)
{
    _STRUCT_CELLFORMAT* format = EnsureLineFormat(index, line);
    if (!format)
        return FALSE;
    format->fontStyle = style;
    return TRUE;
}

// Check layer

void CListBoxEx::SetCheck(int index, int check)
{
    // The third state does not exist for two-state boxes, so the request is ignored and the old
    // check stays.
    if (check == 2 && (m_checkStyle == BS_CHECKBOX || m_checkStyle == BS_AUTOCHECKBOX))
        return;
    AFX_CHECK_DATA* record = EnsureRecord(index);
    if (!record)
        return;
    record->check = check;
    InvalidateCheck(index);
}

int CListBoxEx::GetCheck(int index) const
{
    const AFX_CHECK_DATA* record = RawRecord(index);
    return record ? record->check : 0;
}

void CListBoxEx::Enable(int index, BOOL enabled)
{
    AFX_CHECK_DATA* record = EnsureRecord(index);
    if (!record)
        return;
    record->enabled = enabled ? 1 : 0;
    InvalidateItem(index);
}

BOOL CListBoxEx::IsEnabled(int index) const
{
    const AFX_CHECK_DATA* record = RawRecord(index);
    return !record || record->enabled;
}

// Builds the check image list from three bitmap resources, with the given mask colour drawn as
// transparent. The cell size comes from the first bitmap that loads. When none loads, the previous
// list and sizes stay in use and the result is FALSE.
BOOL CListBoxEx::SetCheckImages(UINT unchecked, UINT checked, UINT third, COLORREF mask)
{
    const UINT ids[kCheckStates] = {unchecked, checked, third};
    HBITMAP bitmaps[kCheckStates] = {};
    for (int i = 0; i < kCheckStates; ++i)
        bitmaps[i] = HBITMAP(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(ids[i]), IMAGE_BITMAP, 0, 0,
                                          LR_DEFAULTCOLOR));
    int width = 0, height = 0;
    for (HBITMAP b : bitmaps)
        if (b)
        {
            BITMAP bm = {};
            ::GetObjectW(b, sizeof(bm), &bm);
            width = bm.bmWidth;
            height = bm.bmHeight;
            break;
        }
    BOOL ok = FALSE;
    if (width > 0 && height > 0)
    {
        if (m_checkImages)
            ImageList_Destroy(m_checkImages);
        m_checkImages = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, CHECK_IMAGE_INITIAL, CHECK_IMAGE_GROW);
        if (m_checkImages)
        {
            m_checkWidth = width;
            m_checkHeight = height;
            for (HBITMAP b : bitmaps)
                if (b)
                    ImageList_AddMasked(m_checkImages, b, mask);
            ok = TRUE;
        }
    }
    // The image list holds its own copies of the pixels, so the loaded bitmaps are freed on every
    // path.
    for (HBITMAP b : bitmaps)
        if (b)
            ::DeleteObject(b);
    return ok;
}

// The icon list is borrowed: it is not destroyed here and has to outlive its use by this control.
// Passing null also clears the icon sizes.
void CListBoxEx::SetImageList(HIMAGELIST icons)
{
    m_icons = icons;
    if (!icons)
    {
        m_iconWidth = m_iconHeight = 0;
    }
    else
    {
        int cx = 0, cy = 0;
        if (ImageList_GetIconSize(icons, &cx, &cy))
        {
            m_iconWidth = cx;
            m_iconHeight = cy;
        }
    }
    if (m_hWnd)
        Invalidate();
}

void CListBoxEx::SetFocusRectMode(int mode, BOOL redraw)
{
    if (mode < FOCUS_WHOLE_ITEM || mode > FOCUS_TEXT)
        return;
    m_focusMode = BYTE(mode);
    if (redraw && m_hWnd)
        Invalidate();
}

void CListBoxEx::InvalidateCheck(int index)
{
    RECT rc;
    if (!m_hWnd || GetItemRect(index, &rc) == LB_ERR)
        return;
    // Only the check column is invalidated, so the text does not flicker. The width has to match
    // the column computed in PreDrawItem and ItemFromPoint.
    rc.right = rc.left + m_checkWidth + CHECK_COLUMN_EXTRA;
    InvalidateRect(&rc, FALSE);
}

void CListBoxEx::InvalidateItem(int index)
{
    RECT rc;
    if (m_hWnd && GetItemRect(index, &rc) != LB_ERR)
        InvalidateRect(&rc, FALSE);
}

int CListBoxEx::NextCheck(int current) const
{
    const int modulo = m_checkStyle == BS_AUTO3STATE ? kAuto3StateModulo : kToggleModulo;
    // With BS_AUTO3STATE the cycle is 0, 1, 2, 0. Otherwise it is 0, 1, 0, and the test against
    // modulo covers a check of 2 left over from another style: it becomes 0, whereas (2 + 1) % 2
    // would give 1.
    return current == modulo ? 0 : (current + 1) % modulo;
}

// Copies the check of a clicked row to the other selected rows. It acts only in a
// multiple-selection list and only when the row itself is selected. The rows all receive the same
// value instead of each being toggled, and disabled ones are skipped.
void CListBoxEx::SetSelectedChecks(int index, int check)
{
    const DWORD style = GetStyle();
    if ((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) && SendMessage(LB_GETSEL, WPARAM(index)) > 0)
    {
        for (int i = 0; i < GetCount(); ++i)
            if (i != index && SendMessage(LB_GETSEL, WPARAM(i)) > 0 && IsEnabled(i))
                SetCheck(i, check);
    }
}

void CListBoxEx::AdvanceCheck(int index)
{
    if (!IsEnabled(index))
    {
        // A disabled row cannot be checked and loses its selection too. LB_SETSEL works only in
        // multiple-selection lists, so a single-selection list is handled by the next statement.
        SendMessage(LB_SETSEL, FALSE, LPARAM(index));
        if (!(GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) && GetCurSel() == index)
            SetCurSel(-1);
        return;
    }
    if (m_checkStyle == BS_RADIOBUTTON)
    {
        // Radio style allows one checked row, so the others are cleared first. Checking an already
        // checked row leaves it checked.
        for (int i = 0; i < GetCount(); ++i)
            if (i != index && GetCheck(i))
                SetCheck(i, 0);
        SetCheck(index, 1);
    }
    else
    {
        const int check = NextCheck(GetCheck(index));
        SetCheck(index, check);
        if (GetStyle() & LBS_EXTENDEDSEL)
            SetSelectedChecks(index, check);
    }
    NotifyCheckChange();
}

// Tells the parent through WM_COMMAND, as the native list box notifications do. It is sent, not
// posted, so the parent's handler has finished before this returns.
void CListBoxEx::NotifyCheckChange()
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), LPARAM(m_hWnd));
}

// Returns the row under a client point, or -1, and can report whether the point lies in the check
// column.
int CListBoxEx::ItemFromPoint(CPoint pt, BOOL* inCheck) const
{
    if (inCheck)
        *inCheck = FALSE;
    const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    if (HIWORD(hit))
        return -1;
    const int index = int(LOWORD(hit));
    RECT rc;
    // LB_ITEMFROMPOINT answers with the nearest row, so a click in the blank space below the last
    // row would otherwise count as a hit on it.
    if (GetItemRect(index, &rc) == LB_ERR || !::PtInRect(&rc, pt))
        return -1;
    if (inCheck)
        *inCheck = m_checkShown && pt.x >= rc.left && pt.x < rc.left + m_checkWidth + CHECK_COLUMN_EXTRA;
    return index;
}

// Unlike ItemFromPoint, this accepts the nearest row without testing whether the point is inside
// it. Only an empty list or a failed rectangle query gives -1.
int CListBoxEx::OnToolHitTest(CPoint point, RECT* toolRect) const
{
    if (!m_hWnd || GetCount() <= 0)
        return -1;
    const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    const int index = int(LOWORD(hit));
    RECT rc;
    if (GetItemRect(index, &rc) == LB_ERR)
        return -1;
    if (toolRect)
        *toolRect = rc;
    return index;
}

void CListBoxEx::UpdateTip(CPoint pt)
{
    if (!m_tip)
        return;
    RECT rc = {};
    const int index = OnToolHitTest(pt, &rc);
    // The tooltip is touched only when the row changes, which keeps ordinary mouse moves within a
    // row cheap.
    if (index == m_tipItem)
        return;
    m_tipItem = index;
    TOOLINFOW ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = m_hWnd;
    // Has to equal the id and window given in PreSubclassWindow, or the tooltip does not find its
    // tool.
    ti.uId = 1;
    ti.rect = rc;
    ::SendMessageW(m_tip, TTM_NEWTOOLRECTW, 0, LPARAM(&ti));
    ::SendMessageW(m_tip, TTM_UPDATE, 0, 0);
}

LRESULT CListBoxEx::OnTipNeedText(NMHDR* hdr)
{
    // The notification carries no mouse position, so the row is looked up again from the cursor.
    POINT pt = {};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    const int index = OnToolHitTest(CPoint(pt.x, pt.y), nullptr);
    const CString text = index >= 0 ? GetItemTipText(index) : CString();
    if (hdr->code == TTN_NEEDTEXTW)
    {
        NMTTDISPINFOW* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
        // Copies at most TIP_BUFFER_CHARS - 1 characters and always terminates, so a long tip is
        // cut off.
        lstrcpynW(info->szText, text.GetString(), TIP_BUFFER_CHARS);
        info->lpszText = info->szText;
    }
    else
    {
        NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(hdr);
        info->szText[0] = 0;
        ::WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, info->szText, TIP_BUFFER_CHARS, nullptr, nullptr);
        // WideCharToMultiByte writes no terminator when the text does not fit, so the last byte is
        // forced to zero.
        info->szText[TIP_BUFFER_CHARS - 1] = 0;
        info->lpszText = info->szText;
    }
    return 0;
}

void CListBoxEx::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    ModifyStyle(0, LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT);
    m_tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    if (m_tip)
    {
        TOOLINFOW ti = {};
        ti.cbSize = sizeof(ti);
        // Lets the tooltip watch the list's mouse messages by itself. The tool's rectangle starts
        // empty and is set to a row by UpdateTip.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = m_hWnd;
        ti.uId = 1;
        // The text is not stored in the tooltip but requested each time, which OnTipNeedText
        // answers with the current row's tip.
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, LPARAM(&ti));
    }
}

// Drawing and measuring

int CListBoxEx::CalcMinimumItemHeight()
{
    int height = m_checkHeight + 1;
    const DWORD style = GetStyle();
    if ((style & LBS_HASSTRINGS) && (style & LBS_OWNERDRAWFIXED))
    {
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, HFONT(SendMessage(WM_GETFONT)));
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc, &tm);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        m_textHeight = tm.tmHeight;
        height = tm.tmHeight;
    }
    // The check image always fits, with one pixel to spare: a 13 pixel image gives at least 14,
    // while a 16 pixel text height wins over it.
    return height < m_checkHeight + 1 ? m_checkHeight + 1 : height;
}

// Measures through a copy whose item data is the record's user value, so MeasureItem sees what the
// application stored and not the internal pointer. Only the height is written back, and never less
// than the minimum the check image needs.
void CListBoxEx::PreMeasureItem(LPMEASUREITEMSTRUCT mis)
{
    const int minimum = CalcMinimumItemHeight();
    MEASUREITEMSTRUCT own = *mis;
    own.itemHeight = UINT(minimum);
    own.itemWidth = UINT(-1);
    if (GetStyle() & LBS_OWNERDRAWVARIABLE)
        if (AFX_CHECK_DATA* record = RawRecord(int(mis->itemID)))
            own.itemData = record->user;
    MeasureItem(&own);
    mis->itemHeight = own.itemHeight > UINT(minimum) ? own.itemHeight : UINT(minimum);
}

// Computes the height from the text wrapped at the client width, then raises it to fit an icon.
// The width is the one at the time of the call, so a later resize does not change the result.
void CListBoxEx::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    CString text;
    if (ValidIndex(int(mis->itemID)))
    {
        const int n = int(Raw(LB_GETTEXTLEN, mis->itemID));
        if (n > 0)
        {
            Raw(LB_GETTEXT, mis->itemID, LPARAM(text.GetBufferSetLength(n)));
            text.ReleaseBuffer(n);
        }
    }
    RECT client = {};
    GetClientRect(&client);
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, HFONT(SendMessage(WM_GETFONT)));
    RECT rc = {0, 0, client.right, 0};
    // A blank stands in for empty text, so that an empty row is still one line high.
    int height = ::DrawTextW(dc, text.IsEmpty() ? L" " : text.GetString(), -1, &rc, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    if (m_icons && height < m_iconHeight + ICON_HEIGHT_EXTRA)
        height = m_iconHeight + ICON_HEIGHT_EXTRA;
    mis->itemHeight = UINT(height + MEASURE_EXTRA);
}

// Draws the check column and then lets DrawItem paint the rest. DrawItem receives a copy with the
// left edge moved past the column and the application's item data in place of the record pointer.
void CListBoxEx::PreDrawItem(LPDRAWITEMSTRUCT dis)
{
    const int index = int(dis->itemID);
    if (!ValidIndex(index))
        return;
    DRAWITEMSTRUCT own = *dis;
    const RECT column = {dis->rcItem.left, dis->rcItem.top, dis->rcItem.left + m_checkWidth + CHECK_COLUMN_EXTRA,
                         dis->rcItem.bottom};
    // A pure focus change leaves the check column as it is.
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
    {
        const BOOL highlight = (dis->itemState & ODS_SELECTED) && IsWindowEnabled() && IsEnabled(index);
        const COLORREF background = ::GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        ::SetBkColor(dis->hDC, background);
        ::ExtTextOutW(dis->hDC, 0, 0, ETO_OPAQUE, &column, nullptr, 0, nullptr);
        int check = GetCheck(index);
        // SetCheck stores other values unchecked, so anything outside 0 to 2 is shown as unchecked
        // instead of indexing past the image list.
        if (check < 0 || check >= kCheckStates)
            check = 0;
        const RECT checkRect = {column.left + CHECK_IMAGE_X, column.top + CHECK_IMAGE_Y,
                                column.left + CHECK_IMAGE_X + m_checkWidth,
                                column.top + CHECK_IMAGE_Y + m_checkHeight};
        const RECT at = OnGetCheckPosition(column, checkRect);
        if (m_checkImages)
            ImageList_DrawEx(m_checkImages, check, dis->hDC, at.left, at.top, m_checkWidth, m_checkHeight, CLR_NONE,
                             CLR_NONE, ILD_NORMAL);
    }
    AFX_CHECK_DATA* record = RawRecord(index);
    own.itemData = record ? record->user : 0;
    own.rcItem.left = column.right;
    DrawItem(&own);
}

// Hook for placing the check image within its column; by default it stays where PreDrawItem
// computed it.
RECT CListBoxEx::OnGetCheckPosition(const RECT&, const RECT& checkRect)
{
    return checkRect;
}

int CListBoxEx::DrawItemBackground(int, HDC dc, const RECT&, const RECT& fillRect, BOOL, BOOL, COLORREF color)
{
    ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &fillRect, nullptr, 0, nullptr);
    return 0;
}

int CListBoxEx::DrawIconBackground(int, HDC dc, const RECT& itemRect, const RECT& iconRect, BOOL, BOOL, COLORREF color)
{
    ::SetBkColor(dc, color);
    // Takes its width from the icon column and its height from the row, so no unpainted strip
    // remains below the icon in a tall row.
    const RECT fill = {iconRect.left, itemRect.top, iconRect.right, itemRect.bottom};
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr);
    return 0;
}

int CListBoxEx::DrawItemIcon(int, HDC dc, const RECT&, const RECT& iconRect, int image, BOOL disabled, BOOL)
{
    if (!m_icons || image < 0)
        return 0;
    // This call creates a new icon, which has to be destroyed after drawing.
    HICON icon = ImageList_GetIcon(m_icons, image, ILD_NORMAL);
    if (!icon)
        return 0;
    ::DrawStateW(dc, nullptr, nullptr, LPARAM(icon), 0, iconRect.left + ICON_X, iconRect.top + ICON_Y, m_iconWidth,
                 m_iconHeight, DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
    ::DestroyIcon(icon);
    return 0;
}

// Paints a row in order: icon background, text background, icon, text, focus rectangle. A row
// without item data is not drawn at all. The text colour, background mode and font changed in the
// device context are put back before the return.
void CListBoxEx::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int index = int(dis->itemID);
    _STRUCT_ITEMDATA* data = ItemData(index);
    if (!data)
        return;
    HDC dc = dis->hDC;
    HFONT baseFont = HFONT(::GetCurrentObject(dc, OBJ_FONT));
    LOGFONTW baseLf = {};
    ::GetObjectW(baseFont, sizeof(baseLf), &baseLf);
    const BOOL disabled = (dis->itemState & ODS_DISABLED) || (data->stateFlags & ITEMSTATE_GREYED);
    const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
    const BOOL focused = (dis->itemState & ODS_FOCUS) != 0;
    const RECT& item = dis->rcItem;

    // Without an icon list this rectangle stays empty, so the text area begins at the row's left
    // edge.
    RECT iconRect = {item.left, item.top, item.left, item.top};
    if (m_icons)
    {
        iconRect.right = item.left + m_iconWidth + ICON_COLUMN_EXTRA;
        iconRect.bottom = item.top + m_iconHeight + ICON_HEIGHT_EXTRA;
    }
    RECT textArea = {iconRect.right, item.top, item.right, item.bottom};
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    if (m_icons)
        DrawIconBackground(index, dc, item, iconRect, disabled, selected,
                           selected && !disabled && m_focusMode == FOCUS_WHOLE_ITEM ? highlight : window);
    DrawItemBackground(index, dc, item, textArea, disabled, selected, selected && !disabled ? highlight : window);
    if (m_icons)
        DrawItemIcon(index, dc, item, iconRect, data->image, disabled, selected);

    const COLORREF itemColor = data->text ? data->text->textColor : m_defaultItem.textColor;
    COLORREF color = itemColor;
    if (disabled)
        color = ::GetSysColor(COLOR_GRAYTEXT);
    else if (selected)
        color = ~::GetSysColor(COLOR_WINDOWTEXT) & kColorMask;
    const COLORREF oldColor = ::SetTextColor(dc, color);

    CString text;
    const int n = int(Raw(LB_GETTEXTLEN, WPARAM(index)));
    if (n > 0)
    {
        Raw(LB_GETTEXT, WPARAM(index), LPARAM(text.GetBufferSetLength(n)));
        text.ReleaseBuffer(n);
    }
    bool formatted = false;
    for (const _STRUCT_CELLFORMAT* f : data->lineFormats)
        formatted |= f != nullptr;
    RECT textRect = textArea;
    // A negative lfHeight is a character height and a positive one a cell height; only its size
    // matters here.
    const int fontHeight = baseLf.lfHeight < 0 ? -baseLf.lfHeight : baseLf.lfHeight;
    const int iconHeight = iconRect.bottom - iconRect.top;
    // Moves the text down towards the middle of a taller icon: icon height 20 and font height 12
    // give 4 pixels. Rows drawn with their own line colours start at the top instead.
    if (!(formatted && !disabled && !selected) && iconHeight > fontHeight)
        ::OffsetRect(&textRect, 0, (iconHeight - fontHeight) / 2);
    if (formatted)
    {
        // Line colours apply only in the normal state; disabled and selected rows keep the one
        // colour chosen above for all lines.
        const bool lineColors = !disabled && !selected;
        const std::vector<CString> lines = SplitLines(text);
        int top = textRect.top;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const _STRUCT_CELLFORMAT* f = i < data->lineFormats.size() ? data->lineFormats[i] : nullptr;
            HFONT styleFont = f && f->fontStyle ? MakeStyleFont(baseFont, f->fontStyle) : nullptr;
            HGDIOBJ old = styleFont ? ::SelectObject(dc, styleFont) : nullptr;
            if (lineColors)
                ::SetTextColor(dc, f ? f->textColor : itemColor);
            // An empty line is measured as a blank, so it still takes up one line's height.
            const CString& line = lines[i].IsEmpty() ? CString(L" ") : lines[i];
            RECT measure = {textRect.left, top, textRect.right, top};
            const int h = ::DrawTextW(dc, line.GetString(), -1, &measure, kLineFlags | DT_CALCRECT | data->textFormat);
            // In the normal state a line may wrap and gets the space down to the row's bottom.
            // Otherwise it is drawn as a single line within its measured height. In both cases the
            // next line starts at top + h.
            RECT rc = {textRect.left, top, textRect.right, lineColors ? textRect.bottom : top + h};
            ::DrawTextW(dc, line.GetString(), -1, &rc, (lineColors ? kLineFlags : kSingleLineFlags) | data->textFormat);
            top += h;
            // The style font has to be out of the device context before it is deleted.
            if (old)
                ::SelectObject(dc, old);
            if (styleFont)
                ::DeleteObject(styleFont);
        }
    }
    else
    {
        ::DrawTextW(dc, text.GetString(), -1, &textRect, kSingleLineFlags | data->textFormat);
    }
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);

    if (dis->itemAction == ODA_FOCUS)
        ::DrawFocusRect(dc, &item);
    else if (focused && !disabled)
        ::DrawFocusRect(dc, m_focusMode == FOCUS_WHOLE_ITEM ? &item
                            : m_focusMode == FOCUS_RIGHT_OF_ICON ? &textArea : &textRect);
    if (!m_textHeight)
        m_textHeight = fontHeight;
}

// Handles the messages the parent reflects back to the list. A result of TRUE means the message is
// finished and the parent does not process it further.
BOOL CListBoxEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_DRAWITEM:
        // The check layer runs only when checks are shown and no insertion through InsertRaw is
        // under way.
        if (m_checkShown && !m_suspended)
            PreDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        else
            DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        if (m_checkShown && !m_suspended)
            PreMeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        else
            MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    case WM_DELETEITEM:
        // Records are freed where the item goes (LB_DELETESTRING, LB_RESETCONTENT, WM_DESTROY).
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == LBN_DBLCLK)
        {
            POINT pt = {};
            ::GetCursorPos(&pt);
            ::ScreenToClient(m_hWnd, &pt);
            const int index = ItemFromPoint(CPoint(pt.x, pt.y), nullptr);
            // A double-click on a greyed row ends here, so the parent is not told of it.
            if (index >= 0 && !IsItemEnabled(index))
                return TRUE;
        }
        break;
    default:
        break;
    }
    return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}

// Mouse and keyboard

void CListBoxEx::OnLButtonDown(UINT, CPoint pt)
{
    if (m_readOnly)
    {
        SetCurSel(-1);
        return;
    }
    if (ItemFromPoint(pt, nullptr) >= 0 || m_checkStyle == BS_RADIOBUTTON)
        Default();
    else
        SetCurSel(-1);
}

void CListBoxEx::OnLButtonUp(UINT, CPoint pt)
{
    if (m_readOnly)
    {
        SetCurSel(-1);
        return;
    }
    SetFocus();
    BOOL inCheck = FALSE;
    int index = ItemFromPoint(pt, &inCheck);
    if (index < 0)
    {
        if (m_checkStyle != BS_RADIOBUTTON)
        {
            SetCurSel(-1);
            Default();
            return;
        }
        // In radio style a click beside the rows is applied to the currently selected row.
        index = GetCurSel();
    }
    if (index >= 0 && !IsEnabled(index))
        return;
    if (m_checkStyle == BS_RADIOBUTTON)
    {
        // All checks are cleared first, including the clicked row's own, so NextCheck below turns
        // 0 into 1 and the row ends up checked. Setting inCheck makes a click anywhere on the row
        // count, not just one on the check image.
        for (int i = 0; i < GetCount(); ++i)
            if (GetCheck(i))
                SetCheck(i, 0);
        inCheck = TRUE;
    }
    // The non-automatic styles do not change the check by themselves, and clicks outside the check
    // column only select.
    if (m_checkStyle == BS_CHECKBOX || m_checkStyle == BS_3STATE || !inCheck)
    {
        Default();
        return;
    }
    if (index >= 0)
    {
        const int check = NextCheck(GetCheck(index));
        SetCheck(index, check);
        InvalidateCheck(index);
        const DWORD style = GetStyle();
        if ((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) && SendMessage(LB_GETSEL, WPARAM(index)) > 0)
            SetSelectedChecks(index, check);
        else
            Default();
    }
    else
    {
        Default();
    }
    NotifyCheckChange();
}

void CListBoxEx::OnLButtonDblClk(UINT flags, CPoint pt)
{
    BOOL inCheck = FALSE;
    // Two quick clicks on the check column arrive as a down and a double-click. Treating the
    // second as another button press lets each button release toggle the check.
    if (ItemFromPoint(pt, &inCheck) >= 0 && inCheck)
        OnLButtonDown(flags, pt);
    else
        Default();
}

void CListBoxEx::OnKeyDown(UINT key, LPARAM)
{
    if (m_readOnly || key == VK_LEFT || key == VK_RIGHT)
        return;
    if (key != VK_SPACE && key != VK_UP && key != VK_DOWN)
    {
        Default();
        return;
    }
    int caret = int(SendMessage(LB_GETCARETINDEX));
    if (caret < 0 || caret >= GetCount() || m_checkStyle == BS_CHECKBOX || m_checkStyle == BS_3STATE)
    {
        Default();
        return;
    }
    if (GetStyle() & LBS_MULTIPLESEL)
    {
        if (IsEnabled(caret))
        {
            const BOOL selected = SendMessage(LB_GETSEL, WPARAM(caret)) > 0;
            if (selected)
                AdvanceCheck(caret);
            SendMessage(LB_SETSEL, !selected, LPARAM(caret));
        }
        else
        {
            SendMessage(LB_SETSEL, FALSE, LPARAM(caret));
        }
        return;
    }
    AdvanceCheck(caret);
    if (key == VK_UP && caret > 0)
        --caret;
    else if (key == VK_DOWN && caret + 1 < GetCount())
        ++caret;
    AdvanceCheck(caret);
    if (key != VK_SPACE)
        Default();
}

LRESULT CListBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // Callers get the user value, never the record pointer. A slot without a record answers 0, as
    // a plain list box would.
    case LB_GETITEMDATA:
    {
        const LRESULT raw = Raw(message, wParam, lParam);
        if (raw == 0 || raw == LB_ERR)
            return raw;
        return LRESULT(reinterpret_cast<AFX_CHECK_DATA*>(raw)->user);
    }
    case LB_SETITEMDATA:
    {
        // The value goes into the record and the native slot keeps pointing to it. An invalid
        // index or lack of memory gives LB_ERR.
        AFX_CHECK_DATA* record = EnsureRecord(int(wParam));
        if (!record)
            return LB_ERR;
        record->user = DWORD_PTR(lParam);
        return 0;
    }
    case LB_DELETESTRING:
    {
        // Read before the deletion, since afterwards the same index names the following row. The
        // record is freed only when the row is really gone.
        AFX_CHECK_DATA* record = RawRecord(int(wParam));
        const LRESULT r = Raw(message, wParam, lParam);
        if (r != LB_ERR)
            FreeRecord(record);
        return r;
    }
    case LB_RESETCONTENT:
        FreeAllRecords();
        return Raw(message, wParam, lParam);
    case WM_DESTROY:
        // The rows can still be queried at this point, so the records are freed here and no longer
        // depend on the destructor.
        FreeAllRecords();
        if (m_tip)
        {
            ::DestroyWindow(m_tip);
            m_tip = nullptr;
        }
        break;
    case WM_LBUTTONDOWN:
        // The mouse button and key cases do not reach the base class by themselves; their handlers
        // call Default where the native behaviour is wanted.
        OnLButtonDown(UINT(wParam), CPoint(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(UINT(wParam), CPoint(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(UINT(wParam), CPoint(lParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(UINT(wParam), lParam);
        return 0;
    case WM_MOUSEMOVE:
        UpdateTip(CPoint(lParam));
        break;
    case WM_NOTIFY:
    {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->hwndFrom == m_tip && (hdr->code == TTN_NEEDTEXTW || hdr->code == TTN_NEEDTEXTA))
            return OnTipNeedText(hdr);
        break;
    }
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
