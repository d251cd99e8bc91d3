// The tree control element: the native tree window (CFqTreeViewWnd) inside the host's window, kept in
// step with the element (place, visibility, enabling, focus), its markup attributes, the tree's
// operations and the item host that the item objects call. Markup items (TreeItem children) insert
// themselves under the tree or under their parent item as they attach. Items may also come from a
// data provider: "dataSource" names an array of nodes (source.path), each with its "text" and its
// "children" (an array of such nodes); they come first and follow the provider's changes.
#pragma once

#include <windows.h>

#include <vector>

#include "controls/lists/CFqItemSource.h"
#include "controls/lists/FqNativeListKit.h"
#include "elements/controls/CFqControl.h"
#include "CFqTreeViewWnd.h"
#include "FqTree.h"

class CFqTreeCtrl : public CFqControl, private FqTreeWndOwner, private FqItemSourceOwner {
public:
    CFqTreeCtrl();
    ~CFqTreeCtrl();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    // The two element slots the tree answers itself.
    HRESULT Invalidate(RECT *rect);
    HRESULT SetFocus();

    HWND NativeWindow() const { return m_wnd.m_hWnd; }
    CFqTreeViewWnd &Window() { return m_wnd; }

    // IFqTreeCtrl.
    HRESULT GetItem(DWORD item, IFqTreeItem **result);
    HRESULT GetTreeWindow(HWND *hwnd);
    HRESULT get_enableImage(BOOL *value);
    HRESULT put_enableImage(BOOL value);
    HRESULT get_imageSize(SIZE *size);
    HRESULT put_imageSize(int cx, int cy);
    HRESULT put_itemSelBk(IFqDraw *draw);
    HRESULT InsertItem(DWORD parent, DWORD insertAfter, DWORD *item);
    HRESULT InsertItemEx(BSTR text, IFqDraw *image, IFqDraw *imageSel, DWORD parent, DWORD insertAfter, DWORD *item);
    HRESULT DeleteItem(DWORD item);
    HRESULT DeleteAllItems();
    HRESULT ItemHasChildren(DWORD item, int *children);
    HRESULT Expand(DWORD item, UINT code);
    HRESULT GetNextItem(DWORD item, DWORD *next, UINT code);
    HRESULT GetChildItem(DWORD item, DWORD *child);
    HRESULT GetNextSiblingItem(DWORD item, DWORD *next);
    HRESULT GetPrevSiblingItem(DWORD item, DWORD *previous);
    HRESULT GetParentItem(DWORD item, DWORD *parent);
    HRESULT GetFirstVisibleItem(DWORD *item);
    HRESULT GetNextVisibleItem(DWORD item, DWORD *next);
    HRESULT GetPrevVisibleItem(DWORD item, DWORD *previous);
    HRESULT GetRootItem(DWORD *item);
    HRESULT SelectItem(DWORD item, UINT code);
    HRESULT SelectItemMulti(DWORD item);
    HRESULT ClearSelection();
    HRESULT DeselectItem(DWORD item);
    HRESULT GetPrevSelectedItem(DWORD item, DWORD *previous);
    HRESULT GetNextSelectedItem(DWORD item, DWORD *next);
    HRESULT GetFirstSelectedItem(DWORD *item);
    HRESULT EditLabel(DWORD item);
    HRESULT HitTest(int x, int y, UINT *flags, DWORD *item);
    HRESULT SetRedraw(BOOL redraw);
    HRESULT SetItemData(DWORD item, IJvData *data);
    HRESULT GetItemData(DWORD item, IJvData **data);
    HRESULT SetItemImage(DWORD item, IFqDraw *draw);
    HRESULT GetItemImage(DWORD item, IFqDraw **draw);
    HRESULT SetItemSelImage(DWORD item, IFqDraw *draw);
    HRESULT GetItemSelImage(DWORD item, IFqDraw **draw);
    HRESULT SetPaintBackground(IFqDraw *draw);
    HRESULT put_multiSelect(BOOL value);
    HRESULT get_multiSelect(BOOL *value);
    HRESULT get_itemHeight(UINT *value);
    HRESULT put_itemHeight(UINT value);
    HRESULT put_style(DWORD value);
    HRESULT get_style(DWORD *value);
    HRESULT get_bkColor(DWORD *value);
    HRESULT put_bkColor(DWORD value);
    HRESULT get_indent(UINT *value);
    HRESULT put_indent(UINT value);
    HRESULT GetCount(UINT *count);
    HRESULT GetVisibleCount(UINT *count);
    HRESULT get_textColor(DWORD *value);
    HRESULT put_textColor(DWORD value);
    HRESULT get_lineColor(DWORD *value);
    HRESULT put_lineColor(DWORD value);

    // IFqTreeItemHost (the data and image methods are the tree's own).
    HRESULT GetCheck(DWORD item, int *check);
    HRESULT SetCheck(DWORD item, BOOL check);
    HRESULT GetItemState(DWORD item, UINT *state, UINT mask);
    HRESULT SetItemState(DWORD item, UINT state, UINT mask);
    HRESULT GetItemText(DWORD item, BSTR *text);
    HRESULT SetItemText(DWORD item, BSTR text);
    HRESULT SortChildren(DWORD item, BOOL recurse, IFqElementSort *comparer);
    HRESULT GetItemGray(DWORD item, BOOL *gray);
    HRESULT SetItemGray(DWORD item, BOOL gray);
    HRESULT GetItemTextColor(DWORD item, DWORD *color);
    HRESULT SetItemTextColor(DWORD item, DWORD color);

    // The items of a data provider (markup only): binds and fills; an empty reference takes them away.
    HRESULT put_dataSource(BSTR reference);

private:
    // A handle the control does not hold: the stores' puts refuse it (E_INVALIDARG).
    bool Foreign(DWORD item) const;
    void ItemSourceChanged() override;
    // The provider's items in place of those it gave before, ahead of the other top items.
    void FillFromSource();
    void InsertNodes(IJvArray *nodes, DWORD parent);
    void FireTreeEvent(int eventId, IJvData *bag) override;
    IUnknown *ElementObject() override { return GetSelfControl(); }
    IFqTreeCtrl *TreeObject(); // borrowed
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    HRESULT Walk(DWORD item, UINT code, DWORD *out) const;
    HRESULT PutColor(UINT message, DWORD argb);
    HRESULT GetColor(UINT message, DWORD *argb) const;
    void Place();

    CFqTreeViewWnd m_wnd;
    HWND m_nativeParent;
    FqRedrawLock m_redraw;
    CFqItemSource m_source;
    std::vector<DWORD> m_sourceItems; // the top items the provider gave
};
