// The scrolling toolbar: its items (any frames) in one row or column; the items before
// "scrollBeginIndex" stay in place, the others scroll by whole items behind a forward and a backward
// button that appear at the far end when they do not all fit (held down, they repeat). An optional plus
// button follows the last shown item. Items keep an order by their "strSortKey" item data or by a
// caller's comparer. The tab control derives from it.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "elements/base/CFqEventSinkMap.h"
#include "elements/base/CFqSortSink.h"
#include "elements/controls/CFqControl.h"
#include "runtime/FqTimerSink.h"
#include "FqButton.h"
#include "FqToolbar.h"

enum FQ_TOOLBAR_ORIENTATION {
    FQTOOLBAR_VERTICAL = 0,
    FQTOOLBAR_HORIZONTAL = 1,
};

class CFqToolbar : public CFqControl {
public:
    CFqToolbar();
    ~CFqToolbar();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT LayoutChild(IFqFrame *child) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    // Focus moves through the items in their order.
    HRESULT NavigateFocus(IFqControl *current, IFqControl **previous) override;
    HRESULT GetNextChildControl(IFqControl *current, IFqControl **next) override;

    // IFqToolbar.
    virtual HRESULT AddItem(IFqFrame *item, IJvData *info);
    virtual HRESULT RemoveItem(IFqFrame *item);
    HRESULT RemoveItemByName(BSTR name);
    HRESULT RemoveAllItems();
    HRESULT GetItemCount(int *count);
    HRESULT GetItem(int index, IFqFrame **item);
    HRESULT Sort();
    HRESULT UpdateLayout();
    HRESULT Scroll(int delta);
    HRESULT ScrollToItem(BSTR name);
    HRESULT get_textHidden(BOOL *value);
    HRESULT put_textHidden(BOOL value);
    HRESULT get_textureHidden(BOOL *value);
    HRESULT put_textureHidden(BOOL value);
    HRESULT get_orientation(int *value);
    HRESULT put_orientation(int value);
    HRESULT get_plusButton(BOOL *value);
    HRESULT put_plusButton(BOOL value);
    HRESULT get_plusBtnFile(BSTR *file);
    HRESULT put_plusBtnFile(BSTR file);
    HRESULT get_forwardFile(BSTR *file);
    HRESULT put_forwardFile(BSTR file);
    HRESULT get_backwardFile(BSTR *file);
    HRESULT put_backwardFile(BSTR file);
    HRESULT get_autoSort(BOOL *value);
    HRESULT put_autoSort(BOOL value);
    HRESULT get_scrollStep(SIZE *step);
    HRESULT put_scrollStep(int cx, int cy);
    HRESULT get_forwardConfig(BSTR *name);
    HRESULT put_forwardConfig(BSTR name);
    HRESULT get_backwardConfig(BSTR *name);
    HRESULT put_backwardConfig(BSTR name);
    HRESULT get_scrollBeginIndex(int *index);
    HRESULT put_scrollBeginIndex(int index);
    HRESULT get_plusButtonConfig(BSTR *name);
    HRESULT put_plusButtonConfig(BSTR name);

    // IFqItemContainer (its Sort is the toolbar's).
    HRESULT SetSorter(IFqElementSort *sorter);

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    // The default order: items with a "strSortKey" first, in key order; items without one last.
    HRESULT CompareItems(IFqElement *a, IFqElement *b, BOOL *before);
    void OnTimer(UINT timerId);
    bool ContainsItem(IFqFrame *item) const;

    // Repeat timers of a held scroll button: the first step after the delay, then every interval.
    static constexpr UINT kRepeatDelayTimer = 791222;
    static constexpr UINT kRepeatTimer = 791221;
    static constexpr UINT kRepeatDelayMs = 400;
    static constexpr UINT kRepeatMs = 200;
    // Where an item scrolled out of the toolbar is parked, its size kept.
    static constexpr LONG kParked = -10000;

protected:
    // The toolbar's scrolling layout of the items and its three buttons; 1 while locked.
    HRESULT LayoutItems();
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    int Extent(int index);
    int FindLastFitting(int start, int availW, int availH, bool stopAtFirstOverflow);
    int FindFirstFitting(int lowest, int availW, int availH, int last, bool stopAtFirstOverflow);
    POINT PlaceItemRange(int first, int last, POINT at);
    void ParkItemRange(int first, int last);
    void PlaceScrollButtons(POINT end, bool shown);
    // Room the scroll buttons take along the orientation when shown.
    int ScrollButtonExtent() const;
    int PlusExtent();
    bool IsScrollButton(IFqFrame *frame) const;
    bool IsOwnButton(IFqFrame *frame) const;
    atl::CComPtr<IFqButton> CreateIconButton();
    HRESULT EnsureScrollButton(atl::CComPtr<IFqButton> &button);
    void StopRepeat();
    HRESULT OnItemDataChange(IJvData *args);
    // The item as a frame of the list at index, borrowed.
    IFqFrame *ItemAt(int index) const { return m_items[static_cast<size_t>(index)]; }
    void FireMouseEvent(int eventId, tagBaseArg *record);

    atl::CComPtr<IFqButton> m_plus;
    atl::CComPtr<IFqButton> m_forward;
    atl::CComPtr<IFqButton> m_backward;
    std::vector<atl::CComPtr<IFqFrame>> m_items;
    atl::CComPtr<IFqElementSort> m_sorter;
    CComSinkPtr<CFqSortSink<CFqToolbar>> m_defaultSorter;
    BYTE m_textHidden;
    BYTE m_textureHidden;
    CFqTimerSinkPtr<CFqToolbar> m_timer;
    CFqEventSinkMap<CFqToolbar> m_itemEvents;
    int m_scrollDirection;
    int m_scrollBeginIndex;
    int m_scrollOffset;
    BOOL m_autoSort;
    SIZE m_scrollStep;
    int m_orientation;
    BOOL m_sortPending;
    bool m_inLayout;
};
