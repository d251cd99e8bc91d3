// An owner-drawn list box with a check (or radio) column: items carry a check state, an optional icon,
// a text that may run over several lines with a colour and font style per line, a greyed flag, a text
// colour and a tooltip. A click or key that changes a check tells the parent with CLBN_CHKCHANGE.
//
// Everything an item carries lives in one record per item, which the control holds as its item data,
// so inserting, deleting or moving items keeps each item's check, colours, formats and tooltip with it.
// LB_GETITEMDATA and LB_SETITEMDATA sent to the window read and write the record's user data (the
// item's _STRUCT_ITEMDATA pointer for items added through AddString and InsertString).
#pragma once

#include "mfc/CControls.h"

#include <vector>

// WM_COMMAND notification code sent to the parent when a check changed.
const UINT CLBN_CHKCHANGE = 40;

// Font style bits of a line format.
enum
{
    CELLSTYLE_BOLD = 0x20,
    CELLSTYLE_ITALIC = 0x40,
    CELLSTYLE_UNDERLINE = 0x80,
    CELLSTYLE_STRIKEOUT = 0x100,
};

// The greyed bit of an item's state flags.
const int ITEMSTATE_GREYED = 0x1;

struct _STRUCT_CELLFORMAT
{
    _STRUCT_CELLFORMAT();
    COLORREF textColor;
    int fontStyle;
};

struct _STRUCT_ITEMTEXT
{
    _STRUCT_ITEMTEXT();
    COLORREF textColor;
    CString tipText;
};

struct _STRUCT_ITEMDATA
{
    _STRUCT_ITEMDATA();
    int dataValue;
    int dataValue2;
    int image;      // index into the icon list; -1 none
    UINT textFormat; // DrawText flags added to the drawing flags
    int stateFlags; // ITEMSTATE_GREYED
    // The text colour and tooltip; null until one is set.
    _STRUCT_ITEMTEXT* text;
    // Line formats by line index; null entries have none.
    std::vector<_STRUCT_CELLFORMAT*> lineFormats;
};

// The record the control stores as an item's data.
struct AFX_CHECK_DATA
{
    AFX_CHECK_DATA();
    int check;      // 0 unchecked, 1 checked, 2 third state
    int enabled;
    DWORD_PTR user; // what LB_GETITEMDATA answers; an item's _STRUCT_ITEMDATA when added through AddString
    _STRUCT_ITEMDATA* itemData; // owned
};

class CListBoxEx : public CListBox
{
public:
    // Check styles (the button style numbers).
    enum
    {
        STYLE_CHECKBOX = BS_CHECKBOX,         // never toggles by itself
        STYLE_AUTOCHECKBOX = BS_AUTOCHECKBOX, // toggles 0 <-> 1
        STYLE_RADIO = BS_RADIOBUTTON,         // one checked item
        STYLE_3STATE = BS_3STATE,             // never toggles by itself
        STYLE_AUTO3STATE = BS_AUTO3STATE,     // cycles 0 -> 1 -> 2 -> 0
    };
    // Where selection and focus are drawn.
    enum
    {
        FOCUS_WHOLE_ITEM = 0,
        FOCUS_RIGHT_OF_ICON = 1,
        FOCUS_TEXT = 2,
    };
    enum
    {
        CHECK_COLUMN_EXTRA = 2,
        CHECK_IMAGE_X = 1,
        CHECK_IMAGE_Y = 2,
        ICON_COLUMN_EXTRA = 6,
        ICON_HEIGHT_EXTRA = 4,
        ICON_X = 3,
        ICON_Y = 2,
        MEASURE_EXTRA = 4,
        TIP_BUFFER_CHARS = 80,
        CHECK_IMAGE_INITIAL = 15,
        CHECK_IMAGE_GROW = 1,
    };

    CListBoxEx();
    ~CListBoxEx() override;

    // Items
    int AddString(LPCWSTR text, int image = -1);
    int InsertString(int index, LPCWSTR text, int image = -1);
    int DeleteString(int index);
    int ReplaceString(int index, LPCWSTR text, int image = -1);
    void ResetContent();
    int MoveItem(int from, int to, BOOL select = TRUE);
    int MoveUp(int index, BOOL select = TRUE);
    int MoveDown(int index, BOOL select = TRUE);
    int MoveTop(int index, BOOL select = TRUE);
    int MoveBottom(int index, BOOL select = TRUE);
    BOOL SetItemDataValue(int index, int value);
    int GetItemDataValue(int index) const;
    BOOL SetItemDataValue2(int index, int value);
    int GetItemDataValue2(int index) const;
    BOOL SetItemImage(int index, int image, BOOL redraw = TRUE);
    int GetItemImage(int index) const;
    BOOL EnableItem(int index, BOOL enable, BOOL redraw = TRUE);
    BOOL IsItemEnabled(int index) const;
    BOOL SetItemTextColor(int index, COLORREF color);
    BOOL SetItemTipText(int index, LPCWSTR text);
    CString GetItemTipText(int index) const;
    BOOL SetCellTextColor(int index, int line, COLORREF color);
    BOOL SetCellFontStyle(int index, int line, int style);

    // Check layer
    void SetCheckStyle(UINT style) { m_checkStyle = style; }
    UINT GetCheckStyle() const { return m_checkStyle; }
    void SetCheck(int index, int check);
    int GetCheck(int index) const;
    void Enable(int index, BOOL enabled = TRUE);
    BOOL IsEnabled(int index) const;
    BOOL SetCheckImages(UINT unchecked, UINT checked, UINT third, COLORREF mask);
    void ShowCheckImages(BOOL show) { m_checkShown = show ? 1 : 0; }
    BOOL IsShowingCheckImages() const { return m_checkShown; }
    // The caller keeps the list; null removes the icon column.
    void SetImageList(HIMAGELIST icons);
    void SetFocusRectMode(int mode, BOOL redraw = TRUE);
    int GetFocusRectMode() const { return m_focusMode; }
    void SetReadOnly(BOOL readOnly) { m_readOnly = readOnly ? 1 : 0; }
    int GetCheckWidth() const { return m_checkWidth; }

    // The item under or nearest to the point (client coordinates) and its rectangle; -1 when none.
    int OnToolHitTest(CPoint point, RECT* toolRect) const;

    // Drawing steps a subclass may replace.
    virtual int DrawItemBackground(int index, HDC dc, const RECT& itemRect, const RECT& fillRect, BOOL disabled,
                                   BOOL selected, COLORREF color);
    virtual int DrawIconBackground(int index, HDC dc, const RECT& itemRect, const RECT& iconRect, BOOL disabled,
                                   BOOL selected, COLORREF color);
    virtual int DrawItemIcon(int index, HDC dc, const RECT& itemRect, const RECT& iconRect, int image, BOOL disabled,
                             BOOL selected);
    virtual RECT OnGetCheckPosition(const RECT& itemRect, const RECT& checkRect);
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);

    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    AFX_CHECK_DATA* RawRecord(int index) const;
    AFX_CHECK_DATA* EnsureRecord(int index);
    _STRUCT_ITEMDATA* ItemData(int index) const;
    _STRUCT_ITEMDATA* EnsureItemData(int index);
    void ForgetRecord(AFX_CHECK_DATA* record);
    void FreeRecord(AFX_CHECK_DATA* record);
    static void DeleteRecord(AFX_CHECK_DATA* record);
    _STRUCT_ITEMTEXT* EnsureItemText(int index);
    _STRUCT_CELLFORMAT* EnsureLineFormat(int index, int line);
    void FreeAllRecords();
    int ValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    void InvalidateCheck(int index);
    void InvalidateItem(int index);
    int CalcMinimumItemHeight();
    int NextCheck(int current) const;
    void SetSelectedChecks(int index, int check);
    void AdvanceCheck(int index);
    int ItemFromPoint(CPoint pt, BOOL* inCheck) const;
    void NotifyCheckChange();
    void PreDrawItem(LPDRAWITEMSTRUCT dis);
    void PreMeasureItem(LPMEASUREITEMSTRUCT mis);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnLButtonDblClk(UINT flags, CPoint pt);
    void OnKeyDown(UINT key, LPARAM lParam);
    LRESULT OnTipNeedText(NMHDR* hdr);
    void UpdateTip(CPoint pt);
    LRESULT Raw(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    int InsertRaw(int index, LPCWSTR text, AFX_CHECK_DATA* record);

    int m_checkShown;
    _STRUCT_ITEMTEXT m_defaultItem;
    std::vector<AFX_CHECK_DATA*> m_records;
    int m_textHeight;
    UINT m_checkStyle;
    HIMAGELIST m_checkImages;
    int m_checkWidth;
    int m_checkHeight;
    int m_readOnly;
    BYTE m_focusMode;
    HIMAGELIST m_icons; // the caller's
    int m_iconWidth;
    int m_iconHeight;
    int m_suspended;
    HWND m_tip;
    int m_tipItem;
};
