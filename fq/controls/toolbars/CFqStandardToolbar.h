// The standard toolbar: a row of child controls (buttons, combo buttons) that keeps as many as fit in
// its width and moves the rest into an overflow popup menu, opened by a drop button after the last
// item that fits. Items have two orders, both sorted (by "strSortKey" unless comparers are set): the
// display order, left to right, and the priority order, in which they get room.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "elements/base/CFqSortSink.h"
#include "elements/controls/CFqControl.h"
#include "fq/FqEventIds.h"
#include "FqButton.h"
#include "FqLayout.h"
#include "FqMenuEx.h"
#include "FqToolbar.h"

class CFqStandardToolbar : public CFqControl {
public:
    CFqStandardToolbar();
    ~CFqStandardToolbar();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT FindElementByName(BSTR name, IFqElement **element) override;
    HRESULT LayoutChild(IFqFrame *child) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT NavigateFocus(IFqControl *current, IFqControl **previous) override;
    HRESULT GetNextChildControl(IFqControl *current, IFqControl **next) override;

    // IFqStandardToolbar.
    HRESULT ReservedItemOperation(IUnknown *) { return E_NOTIMPL; }
    HRESULT RemoveAll();
    HRESULT GetItemCount(int *count);
    HRESULT GetItem(int index, IFqControl **item);
    HRESULT Sort();
    using CFqFrame::Relayout;
    HRESULT Relayout();
    HRESULT get_textHidden(BOOL *value);
    HRESULT put_textHidden(BOOL value);
    HRESULT get_textureHidden(BOOL *) { return S_OK; }
    HRESULT put_textureHidden(BOOL) { return S_OK; }
    HRESULT get_autoSort(BOOL *value);
    HRESULT put_autoSort(BOOL value);
    HRESULT get_dropButtonConfig(BSTR *name);
    HRESULT put_dropButtonConfig(BSTR name);

    // IFqItemContainer and IFqToolbarPriority.
    HRESULT SetSorter(IFqElementSort *sorter);
    HRESULT SetPriorityComparer(IFqElementSort *sorter);
    HRESULT SortPriority();

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    HRESULT CompareBySortKey(IFqElement *a, IFqElement *b, BOOL *before);

    // The drop button's width, right after the last item that fits.
    static constexpr LONG kDropButtonWidth = 15;

private:
    bool IsDropButton(IFqFrame *frame) const;
    bool IsChildOfToolbar(IFqFrame *frame);
    void ApplyTextHiding(IFqControl *item, bool forceShow);
    void TakeOut(IFqControl *item);
    HRESULT LayoutRow();
    HRESULT OnDropButtonPushed(IJvData *args);
    HRESULT OnMenuGone(IJvData *args);
    HRESULT OnMenuCommand(IJvData *args);
    HRESULT OnItemDetached(int eventId, IFqEventSupporter *sender, IJvData *args);

    CComSinkPtr<CFqSortSink<CFqStandardToolbar>> m_defaultSorter;
    std::vector<atl::CComPtr<IFqControl>> m_display;
    std::vector<atl::CComPtr<IFqControl>> m_priority;
    atl::CComPtr<IFqButton> m_dropButton;
    int m_visibleCount;
    atl::CComPtr<IFqElementSort> m_displaySorter;
    atl::CComPtr<IFqElementSort> m_prioritySorter;
    BOOL m_autoSort;
    atl::CComPtr<IFqStackPanel> m_overflowPanel;
    atl::CComPtr<IFqMenuEx> m_overflowMenu;
    atl::CComPtr<IFqMenuItemEx> m_overflowItem;
    CFqEventSinkMap<CFqStandardToolbar> m_events;
    BOOL m_textHidden;
    BOOL m_sortPending;
    bool m_inLayout;
};
