// The native window behind the tree control: a superclass of the system's tree view whose messages and
// reflected notifications become the tree's events, with the per-item stores, the image column and a
// multi-selection emulated over the control's single caret (the set of items whose TVIS_SELECTED bit
// is set). Painting is CFqTreePainter's. What the map leaves goes to the forwarder, then to the tree
// view itself.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <unordered_map>
#include <vector>

#include "atl/ComPtr.h"
#include "atl/WindowImpl.h"
#include "runtime/CFqChildWndMsgForwarder.h"
#include "CFqTreePainter.h"
#include "CFqTreeStores.h"
#include "jv/JvString.h"
#include "FqLayout.h"
#include "FqTree.h"

// The element behind the window: it fires the tree's events.
class FqTreeWndOwner {
public:
    virtual void FireTreeEvent(int eventId, IJvData *bag) = 0;
    virtual IUnknown *ElementObject() = 0; // borrowed: the element's COM object
protected:
    ~FqTreeWndOwner() = default;
};

class CFqTreeViewWnd : public atl::CWindowImpl<CFqTreeViewWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"FqTreeView", WC_TREEVIEWW)

    static const DWORD kRoot = 0xFFFF0000u; // TVI_ROOT

    CFqTreeViewWnd();
    ~CFqTreeViewWnd() override;

    // Style 0 gives WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    HWND CreateTree(HWND parent, DWORD style, DWORD exStyle);
    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;

    // Events fire only while an owner is set.
    void SetOwner(FqTreeWndOwner *owner) { m_owner = owner; }
    // The tree holds this window: it is kept through each of the window's messages, whose events may
    // make it go.
    IUnknown *HeldThroughMessages() override { return m_owner ? m_owner->ElementObject() : nullptr; }
    CFqChildWndMsgForwarder &Forwarder() { return m_forwarder; }
    CFqTreeStores &Stores() { return m_stores; }
    CFqTreePainter &Painter() { return m_painter; }

    // Item operations. While the control sorts (a comparer or a sort callback runs) the items and their
    // links are fixed: insertions, deletions, nested sorts and collapses that drop children are refused
    // (logged; 0, FALSE or false), whether they come through these operations or as messages.
    DWORD InsertItemEx(BSTR text, IFqDraw *image, IFqDraw *imageSel, DWORD parent, DWORD insertAfter);
    bool DeleteItem(DWORD item);
    bool DeleteAllItems();
    CJvStringW ItemText(DWORD item) const;
    UINT ItemState(DWORD item, UINT mask) const;
    BOOL SetItemState(DWORD item, UINT state, UINT mask);
    DWORD Next(DWORD item, UINT code) const;
    // The comparer is given the two items' data objects (see CompareItems).
    HRESULT SortChildren(DWORD parent, BOOL recurse, IFqElementSort *comparer);
    // Whether the handle names an item of the control now (the tree's own or the host's): nothing is
    // stored for another (an item deleted since), or the item given that handle next would start with it.
    bool Holds(DWORD item) const { return m_keys.count(item) || m_hostParams.count(item); }
    // The data store's put (E_INVALIDARG for a handle the control does not hold); an item the tree did not
    // insert gets a key with its data.
    HRESULT SetItemData(DWORD item, IJvData *data);
    // The data of the item that carries the key in its lParam, or null (also for every value the host
    // wrote itself: no key is ever a value that one of the host's items carries).
    IJvData *KeyedData(LPARAM key) const; // borrowed

    // The image column: an empty image list that makes the control leave room for the images.
    BOOL ImageEnabled() const { return m_imageOn; }
    void EnableImage(BOOL on);
    SIZE ImageSize() const { return SIZE{m_imageWidth, m_imageHeight}; }
    // E_INVALIDARG for a side below 1 (the size stays).
    HRESULT SetImageSize(int width, int height);

    // The selection.
    BOOL MultiSelect() const { return m_multi; }
    void SetMultiSelect(BOOL on) { m_multi = on; }
    DWORD FirstSelected();
    DWORD NextSelected(DWORD item);
    DWORD PrevSelected(DWORD item);
    void ClearSelection();
    void Deselect(DWORD item);
    // The click rule; key flags MK_CONTROL / MK_SHIFT.
    void ClickSelect(DWORD item, WPARAM keys, bool itemSelectedEvent);
    void RightClickSelect(DWORD item);
    bool IsSelected(DWORD item) const { return (ItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

    DWORD HitTestClient(POINT p, UINT *flags = nullptr) const;
    // The edit command: begins a label edit of the item whether or not it is selected.
    void EditLabel(DWORD item);

private:
    LRESULT OnNotify(NMHDR *header, BOOL &handled);
    void Fire(int eventId, IJvData *bag = nullptr);
    void FirePoint(int eventId, int x, int y);
    void FireCursorPoint(int eventId);
    void FireSelChanged(DWORD oldItem, DWORD newItem);
    void FireExpand(int eventId, const NMTREEVIEWW *record);
    void SetSelectedBit(DWORD item, bool selected);
    void MakeCaret(DWORD item);
    void SelectRange(DWORD anchor, DWORD target);
    // True (and logged) while the control sorts.
    bool RefusedInSort(LPCWSTR what, UINT message = 0);
    LRESULT OnInsertItem(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSetItem(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSort(UINT message, WPARAM wParam, LPARAM lParam);
    // The control deleted the item (its TVN_DELETEITEM, for it and for each of its descendants).
    void ItemDeleted(DWORD item);
    void ForgetAllItems();
    DWORD NewKey();
    void BindKey(DWORD key, DWORD item);
    void ForgetKey(DWORD item);
    bool WriteKey(DWORD item, DWORD key);
    void EnsureKey(DWORD item);
    void HostWroteParam(DWORD item, LPARAM value);
    void ForgetHostParam(DWORD item);
    void InstallImageList();
    void InvalidateSelectedStrips();

    FqTreeWndOwner *m_owner; // borrowed: the element sets and clears it
    CFqChildWndMsgForwarder m_forwarder;
    CFqTreeStores m_stores;
    CFqTreePainter m_painter;
    HIMAGELIST m_imageList;
    BOOL m_imageOn;
    int m_imageWidth, m_imageHeight;
    BOOL m_multi;
    DWORD m_anchor;
    DWORD m_pending;
    bool m_pendingOn;
    // Each item carries a key of its own in its lParam from its insertion on (1, 2, ...; a deleted
    // item's key is used again): the sort's callback finds an item's data by the key alone. Under Wine
    // every message that names an item looks its handle up in a list of all items, so a sort that
    // first walked the tree to write the lParams took time by the square of the items. The key's entry
    // holds the item's data too (as the data store does), read by the callback without a search.
    struct Keyed {
        DWORD item = 0; // 0 when the key is free
        atl::CComPtr<IJvData> data;
    };
    std::vector<Keyed> m_keyed;              // key - 1 -> its item
    std::unordered_map<DWORD, DWORD> m_keys; // item -> key
    std::vector<DWORD> m_freeKeys;
    // The lParams the host wrote itself (its own TVM_INSERTITEM or TVM_SETITEM): a key that one of them
    // equals is moved to a new value, and no such value is given as a key, so a key names one item.
    std::unordered_map<DWORD, LPARAM> m_hostParams; // the host's items -> their values (0 among them)
    std::unordered_map<LPARAM, int> m_hostValues;   // nonzero value -> the items that carry it
    bool m_writingKey; // the next lParam written is one of ours
    int m_sorting;     // sorts of the control running
    // The item that the last click made the caret: the control takes that click for one on a selected
    // item and would begin a label edit, which only a click on an already selected item may do.
    DWORD m_selectedByClick;
    bool m_editCommand;
};
