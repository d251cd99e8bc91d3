// The native window behind the list control: a superclass of the system's list view in report view,
// owner-drawn rows painted into canvases, double-buffered paint, its subclassed header, the in-place
// edit box, check boxes in cells and sorting through an element comparer. Rows keep their IFqListItem
// (one reference) as their item data; a row whose item data the list did not write (the host's own
// LVM_INSERTITEM or LVM_SETITEM) is a row without an item. What the map leaves goes to the forwarder,
// then to the list view.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <unordered_map>
#include <vector>

#include "atl/ComPtr.h"
#include "atl/WindowImpl.h"
#include "runtime/CFqChildWndMsgForwarder.h"
#include "CFqListEditWnd.h"
#include "CFqListHeaderWnd.h"
#include "FqFontString.h"
#include "jv/JvString.h"
#include "pentrix/Pentrix.h"
#include "fq/FqFrameMsg.h"
#include "FqLayout.h"
#include "FqList.h"

// The element behind the window.
class FqListWndSink {
public:
    virtual void FireListEvent(int eventId, IJvData *bag) = 0;
    // Whether a hook or handler of the list element took the record.
    virtual BOOL DispatchToSelf(tagBaseArg *record) = 0;
protected:
    ~FqListWndSink() = default;
};

class CFqListWnd : public atl::CWindowImpl<CFqListWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"FqListView", WC_LISTVIEWW)

    enum CheckTexture { kUncheckedNormal, kUncheckedHot, kUncheckedPushed, kCheckedNormal, kCheckedHot, kCheckedPushed };

    CFqListWnd();
    ~CFqListWnd() override;

    HWND CreateList(HWND parent);
    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    void SetSink(FqListWndSink *sink);
    CFqChildWndMsgForwarder &Forwarder() { return m_forwarder; }
    CFqListHeaderWnd &Header() { return m_header; }

    // Rows.
    HRESULT InsertItem(int index, IFqListItem *item);
    void DeleteAllItems();
    HRESULT DeleteItem(int index);
    IFqListItem *ItemAt(int index) const; // borrowed; null for a row of the host's own
    // The item whose address a row's item data holds, when the list gave a row that item; else null.
    IFqListItem *RowItem(LPARAM itemData) const; // borrowed
    int Count() const;

    // Settings.
    DWORD textColor = 0xFF00FF00u;
    int imgToMargin = 16;
    int textToImg = 5;
    int itemHeight = 20;
    atl::CComPtr<IFqDraw> itemBg, itemBgOdd, itemBgHighlight;
    HRESULT PutCheckTexture(CheckTexture which, BSTR file);
    void SetColumnImageSize(int column, int width, int height) { m_iconSizes[column] = SIZE{width, height}; }
    void SetCanClickColumn(BOOL can);
    void SetEditing(BOOL on);
    void SetItemHeight(int height);

    // Sorting.
    HRESULT SortItems(IFqElementSort *comparer, int column, int mode);
    void SetComparer(IFqElementSort *comparer) { m_comparer = comparer; }

    // The check-box rule: the texture and its rectangle in the cell's inner rectangle (empty without one).
    IFqTexture *CheckBox(int row, RECT inner, int state, RECT *box) const;
    bool CheckBoxHit(int row, int column, POINT client) const;
    void RedrawRow(int row);
    // The edit box ended an edit; Enter ended it when commit is set.
    void EditEnded(bool commit);

private:
    // The font the rows are painted with (the row text object's), or null.
    HFONT RowFont() const;
    LRESULT OnCreate(LPARAM lParam);
    void OnDestroy();
    LRESULT OnNotify(NMHDR *header, BOOL &handled);
    LRESULT OnHeaderNotify(NMHDR *header, BOOL &handled);
    void Fire(int eventId, IJvData *bag = nullptr);
    void FireKey(int eventId, DWORD key);
    void FirePoint(int eventId, int x, int y);
    void Paint();
    void PaintRow(const DRAWITEMSTRUCT *draw);
    int PaintCheckCell(HPCANVAS canvas, int row, RECT inner, int state, bool disabled);
    int PaintIconCell(HPCANVAS canvas, int column, RECT inner, IFqElement *element, const CJvBSTR &text,
                      DWORD colour, bool disabled);
    int PaintTextCell(HPCANVAS canvas, RECT cell, int format, const CJvBSTR &text, DWORD colour);
    void Sort();
    // Every change of the rows' item data passes here, the list's own and the host's: a row holds one
    // reference to the item it carries, taken when the item is written and let go with the row.
    LRESULT OnInsertItem(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSetItem(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteAllItems();
    void RowTakes(IFqListItem *item);
    void RowLets(IFqListItem *item);
    CJvStringW CellText(int row, int column) const;
    void BeginEdit();
    void EndEdit();
    LRESULT CommitEdit(const NMLVDISPINFOW *info);
    void HeaderArrow();

    FqListWndSink *m_sink; // borrowed: the element sets and clears it
    // The items rows carry, each with the rows' references (one per row).
    std::unordered_map<IFqListItem *, std::vector<atl::CComPtr<IFqListItem>>> m_rowItems;
    IFqListItem *m_inserting; // the item InsertItem hands the list now, its reference taken
    CFqChildWndMsgForwarder m_forwarder;
    CFqListHeaderWnd m_header;
    CFqListEditWnd m_edit;
    atl::CComPtr<IFqFontString> m_text;
    atl::CComPtr<IFqCalcSizeSupporter> m_measure;
    atl::CComPtr<IFqBrush> m_fill;
    atl::CComPtr<IFqShape> m_shape;
    atl::CComPtr<IFqTexture> m_checks[6];
    atl::CComPtr<IFqElementSort> m_comparer;
    int m_sortColumn;
    BOOL m_ascending;
    BOOL m_canClickColumn;
    BOOL m_editWanted;
    std::map<int, int> m_widths;
    std::map<int, SIZE> m_iconSizes;
    // Taken once per paint: no window-server call per row.
    struct PaintState {
        bool active = false;
        bool focus = false;
        int hotRow = -1;
        bool pressed = false;
        HDC dc = nullptr;
        HPCANVAS canvas = 0;
    } m_paint;
};
