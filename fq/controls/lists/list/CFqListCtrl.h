// The list control element: the native list window (CFqListWnd) inside the host's window, kept in step
// with the element, its markup attributes and the operations the host calls. Markup columns and rows
// (ListColumn, ListItem children) add themselves as they are built. Rows may also come from a data
// provider: "dataSource" names an array of nodes (source.path), "dataFields" the field of each column
// ("name|size|kind"); those rows come first and follow the provider's changes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "controls/lists/CFqItemSource.h"
#include "controls/lists/FqNativeListKit.h"
#include "elements/controls/CFqControl.h"
#include "CFqListWnd.h"
#include "FqList.h"

class CFqListCtrl : public CFqControl, private FqListWndSink, private FqItemSourceOwner {
public:
    CFqListCtrl();
    ~CFqListCtrl();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    HRESULT Invalidate(RECT *rect);

    HWND NativeWindow() const { return m_wnd.m_hWnd; }

    // IFqListCtrl.
    HRESULT InsertColumn(int index, IFqListColumn *column);
    HRESULT UpdateHeader();
    HRESULT InsertItem(int index, IFqListItem *item);
    HRESULT DeleteAllItems();
    HRESULT DeleteItem(int index);
    HRESULT SetItemState(int index, UINT state, UINT mask);
    HRESULT UpdateItem(int index);
    HRESULT GetSelectedItem(int *index);
    HRESULT GetSelectedCount(int *count);
    HRESULT GetItemCount(int *count);
    HRESULT SelectItem(int index);
    HRESULT GetItem(int index, IFqListItem **item);
    HRESULT ClearSelection();
    HRESULT DeselectItem(int index);
    HRESULT ModifyStyle(DWORD remove, DWORD add);
    HRESULT GetNextItemBelow(int index, int *next);
    HRESULT GetNextSelectedItem(int index, int *next);
    HRESULT SetSortObject(IFqElementSort *comparer);
    HRESULT SortItems(IFqElementSort *comparer, int column, int mode);
    HRESULT HitTest(int x, int y, UINT *flags, int *index);
    HRESULT put_itemHeight(int height);
    HRESULT SetNoHeader(BOOL noHeader);
    HRESULT SetRedraw(BOOL redraw);
    HRESULT SetColumnWidth(int column, int width);
    HRESULT GetColumnWidth(int column, int *width);
    HRESULT GetCheckState(int index, int column, int *state);
    HRESULT SetCheckState(int index, int column, int state);
    HRESULT EnsureVisible(int index);
    HRESULT SetColumnImageSize(int column, int width, int height);
    HRESULT GetStyle(DWORD *style);
    HRESULT AddStyle(DWORD bits);
    HRESULT put_clrText(DWORD value);
    HRESULT put_hClrText(DWORD value);
    HRESULT put_imgToMargin(int value);
    HRESULT put_textToImg(int value);
    HRESULT SetHeaderTextColor(DWORD value) { return put_hClrText(value); }
    HRESULT put_hArrowToText(int value);
    HRESULT put_titleBg(IFqDraw *draw);
    HRESULT put_titleHightLightBg(IFqDraw *draw);
    HRESULT put_titleDownBg(IFqDraw *draw);
    HRESULT put_titleLine(IFqDraw *draw);
    HRESULT put_itemBg(IFqDraw *draw);
    HRESULT put_itemBgOdd(IFqDraw *draw);
    HRESULT put_itemBgHighlight(IFqDraw *draw);
    HRESULT put_arrowUp(IFqDraw *draw);
    HRESULT get_arrowUp(IFqDraw **draw);
    HRESULT put_arrowDown(IFqDraw *draw);
    HRESULT get_arrowDown(IFqDraw **draw);
    HRESULT put_itemHeight2(int height) { return put_itemHeight(height); }
    HRESULT put_showHeader(BOOL show) { return SetNoHeader(!show); }
    HRESULT put_canClickColumn(BOOL can);
    HRESULT put_canEditItem(BOOL can);
    HRESULT put_uncheckedNormalTexture(BSTR file);
    HRESULT put_uncheckedHighlightTexture(BSTR file);
    HRESULT put_uncheckedPushedTexture(BSTR file);
    HRESULT put_checkedNormalTexture(BSTR file);
    HRESULT put_checkedHighlightTexture(BSTR file);
    HRESULT put_checkedPushedTexture(BSTR file);

    // The rows of a data provider (markup only): fields first, then the reference, which binds and
    // fills. An empty reference takes the provider's rows away.
    HRESULT put_dataFields(BSTR fields);
    HRESULT put_dataSource(BSTR reference);

private:
    void ItemSourceChanged() override;
    // The provider's rows in place of those it gave before, ahead of the other rows.
    void FillFromSource();
    void FireListEvent(int eventId, IJvData *bag) override;
    BOOL DispatchToSelf(tagBaseArg *record) override;
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void Place();

    CFqListWnd m_wnd;
    HWND m_nativeParent;
    FqRedrawLock m_redraw;
    CFqItemSource m_source;
    std::vector<std::wstring> m_fields;
    std::vector<atl::CComPtr<IFqListItem>> m_sourceRows; // the rows the provider gave
};
