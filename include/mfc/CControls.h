// Thin wrappers of the standard and common controls (buttons, statics, edits, list boxes, progress bars,
// tree views): Create for the class and the usual messages as members. SubclassDlgItem binds one to a
// control of a dialog template.
#pragma once

#include "mfc/CWnd.h"

#include <commctrl.h>

// Turns member calls into window messages for the standard and common controls. The classes add no
// fields to CWnd, so a control's state lives in its window, and that window must exist, through
// Create or by binding to a dialog control, before the other members are used. Create hands the
// window class name to CWnd::Create; the others send messages and convert the answers. Failures
// come back as the control's own codes, such as LB_ERR from a list box or a null tree item.
class CButton : public CWnd
{
public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id)
    {
        return CWnd::Create(L"BUTTON", text, style, rc, parent, id);
    }
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight)); }
    // Returns the previous bitmap. The button does not take ownership, so the caller keeps h alive
    // while it is shown and deletes it afterwards.
    HBITMAP SetBitmap(HBITMAP h)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, LPARAM(h)));
    }
    HICON SetIcon(HICON h)
    {
        return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, LPARAM(h)));
    }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
};

class CStatic : public CWnd
{
public:
    // The default id is the customary one for statics that no code looks up; a static that must be
    // found by id needs its own.
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id = 0xFFFF)
    {
        return CWnd::Create(L"STATIC", text, style, rc, parent, id);
    }
    HICON SetIcon(HICON h) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, WPARAM(h))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    HBITMAP SetBitmap(HBITMAP h)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(h)));
    }
};

class CEdit : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id)
    {
        return CWnd::Create(L"EDIT", L"", style, rc, parent, id);
    }
    // Limits what the user types or pastes; text set by the program may be longer.
    void SetLimitText(UINT n) { SendMessage(EM_SETLIMITTEXT, n); }
    UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
    void SetSel(int start, int end, BOOL bNoScroll = FALSE)
    {
        // EM_SETSEL does not scroll by itself, hence the second message. 0 and -1 select the whole
        // text, and a start of -1 removes the selection.
        SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
        if (!bNoScroll)
            SendMessage(EM_SCROLLCARET);
    }
    void GetSel(int& start, int& end) const
    {
        // The positions are fetched through pointers because the message's return value has only
        // 16 bits for each of them.
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
        start = int(s);
        end = int(e);
    }
    void ReplaceSel(LPCWSTR text, BOOL bCanUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, bCanUndo, LPARAM(text));
    }
    void SetPasswordChar(wchar_t ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
    BOOL SetReadOnly(BOOL b = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, b)); }
};

class CListBox : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id)
    {
        return CWnd::Create(L"LISTBOX", L"", style, rc, parent, id);
    }
    int AddString(LPCWSTR s) { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(s))); }
    // Unlike AddString, this does not sort, even in an LBS_SORT list; index -1 appends.
    int InsertString(int i, LPCWSTR s) { return int(SendMessage(LB_INSERTSTRING, WPARAM(i), LPARAM(s))); }
    int DeleteString(UINT i) { return int(SendMessage(LB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    // -1 clears the selection, and the answer is then LB_ERR although nothing failed.
    int SetCurSel(int i) { return int(SendMessage(LB_SETCURSEL, WPARAM(i))); }
    int GetText(int i, CString& s) const
    {
        // The length is needed to size the buffer. A bad index gives LB_ERR (-1), which must not
        // be used as a length.
        int n = int(SendMessage(LB_GETTEXTLEN, WPARAM(i)));
        if (n < 0)
        {
            s.Empty();
            return n;
        }
        int r = int(SendMessage(LB_GETTEXT, WPARAM(i), LPARAM(s.GetBufferSetLength(n))));
        // A failed read ends as an empty string, not as whatever the buffer held.
        s.ReleaseBuffer(r >= 0 ? r : 0);
        return r;
    }
    // A stored value of -1 cannot be told from LB_ERR.
    DWORD_PTR GetItemData(int i) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(i))); }
    int SetItemData(int i, DWORD_PTR d) { return int(SendMessage(LB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
    // The index counts only in an LBS_OWNERDRAWVARIABLE list; in others it must be 0 and the
    // height applies to all items.
    int SetItemHeight(int i, UINT h)
    {
        return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(i), MAKELPARAM(h, 0)));
    }
    int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
    int GetItemRect(int i, LPRECT prc) const
    {
        return int(SendMessage(LB_GETITEMRECT, WPARAM(i), LPARAM(prc)));
    }
};

class CProgressCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id)
    {
        return CWnd::Create(PROGRESS_CLASSW, L"", style, rc, parent, id);
    }
    // Takes full 32-bit limits, where PBM_SETRANGE has 16 bits for each.
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, WPARAM(lower), LPARAM(upper)); }
    int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos))); }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
};

class CTreeCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_TREEVIEWW, L"", style, rc, parent, id);
    }
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        TVINSERTSTRUCTW tvi = {};
        tvi.hParent = parent;
        tvi.hInsertAfter = after;
        tvi.item.mask = TVIF_TEXT;
        // The cast only satisfies the struct's non-const field; inserting reads the text and does
        // not write to it.
        tvi.item.pszText = const_cast<LPWSTR>(text);
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, LPARAM(&tvi)));
    }
    BOOL DeleteItem(HTREEITEM h) { return BOOL(SendMessage(TVM_DELETEITEM, 0, LPARAM(h))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT))); }
    // Basis of the tree walk: h is the starting item and is ignored for TVGN_ROOT and TVGN_CARET.
    // Null means there is no such item, which ends a loop over siblings.
    HTREEITEM GetNextItem(HTREEITEM h, UINT code) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, LPARAM(h)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM h) const { return GetNextItem(h, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM h) const { return GetNextItem(h, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    // A null item clears the selection.
    BOOL SelectItem(HTREEITEM h) { return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(h))); }
    BOOL Expand(HTREEITEM h, UINT code) { return BOOL(SendMessage(TVM_EXPAND, code, LPARAM(h))); }
    CString GetItemText(HTREEITEM h) const
    {
        // Text beyond 1023 characters is cut, as the last place holds the terminator. Zeroing the
        // buffer makes a failed query return an empty string.
        wchar_t buf[1024] = {};
        TVITEMW it = {};
        it.mask = TVIF_TEXT;
        it.hItem = h;
        it.pszText = buf;
        it.cchTextMax = 1024;
        SendMessage(TVM_GETITEMW, 0, LPARAM(&it));
        return CString(buf);
    }
    BOOL SetItemText(HTREEITEM h, LPCWSTR text)
    {
        TVITEMW it = {};
        it.mask = TVIF_TEXT;
        it.hItem = h;
        it.pszText = const_cast<LPWSTR>(text);
        return BOOL(SendMessage(TVM_SETITEMW, 0, LPARAM(&it)));
    }
    DWORD_PTR GetItemData(HTREEITEM h) const
    {
        // The zeroed struct makes a failed query return 0, which is also the data of an item from
        // InsertItem until SetItemData is called.
        TVITEMW it = {};
        it.mask = TVIF_PARAM;
        it.hItem = h;
        SendMessage(TVM_GETITEMW, 0, LPARAM(&it));
        return DWORD_PTR(it.lParam);
    }
    BOOL SetItemData(HTREEITEM h, DWORD_PTR data)
    {
        TVITEMW it = {};
        it.mask = TVIF_PARAM;
        it.hItem = h;
        it.lParam = LPARAM(data);
        return BOOL(SendMessage(TVM_SETITEMW, 0, LPARAM(&it)));
    }
    // Check boxes (TVS_CHECKBOXES): state image 2 is checked, 1 unchecked.
    BOOL GetCheck(HTREEITEM h) const
    {
        TVITEMW it = {};
        it.mask = TVIF_STATE;
        it.hItem = h;
        it.stateMask = TVIS_STATEIMAGEMASK;
        SendMessage(TVM_GETITEMW, 0, LPARAM(&it));
        // The image index sits in bits 12 to 15: a state of 0x2000 gives 2, checked, and 0x1000
        // gives 1. An item without a state image gives 0, so it counts as unchecked.
        return ((it.state & TVIS_STATEIMAGEMASK) >> 12) == 2;
    }
    BOOL SetCheck(HTREEITEM h, BOOL bCheck = TRUE)
    {
        TVITEMW it = {};
        it.mask = TVIF_STATE;
        it.hItem = h;
        // The mask confines the change to the image bits, so the selected and expanded states
        // stay. Checked is 2 << 12, or 0x2000.
        it.stateMask = TVIS_STATEIMAGEMASK;
        it.state = INDEXTOSTATEIMAGEMASK(bCheck ? 2 : 1);
        return BOOL(SendMessage(TVM_SETITEMW, 0, LPARAM(&it)));
    }
    UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const
    {
        TVHITTESTINFO hi = {};
        // The point is in client coordinates of the tree. The flags tell which part was hit, for
        // instance TVHT_ONITEMSTATEICON for a click on the check box.
        hi.pt = pt;
        HTREEITEM h = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, LPARAM(&hi)));
        if (pFlags)
            *pFlags = hi.flags;
        return h;
    }
};
