// The pearl combo box's drop-down: a floating popup holding the items in a vertically scrolling view
// ("ComboBoxPearlListView" over a plain content frame). The hot item is "multiple" times the item height
// and its neighbours three quarters of that; when the highlight moves the items slide to their new rows,
// each edge 3 pixels per 20 ms tick inside one lock of the popup, and the timer stops one tick after the
// last edge arrived.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "runtime/FqTimerSink.h"
#include "FqComboBoxPearl.h"
#include "FqLayout.h"

class CFqComboBoxPearlList : public CFqFloatingWnd {
public:
    static const int kDefaultItemHeight = 24;
    static constexpr UINT kSlideTimer = 1;
    static constexpr UINT kSlideMs = 20;
    static constexpr int kSlideStep = 3;

    CFqComboBoxPearlList();
    ~CFqComboBoxPearlList();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_size(SIZE size) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;
    HRESULT PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                            BOOL *continueRoute);

    HRESULT put_borderSize(int left, int top, int right, int bottom);
    HRESULT put_itemHeight(int height);
    HRESULT put_multiple(double multiple);
    HRESULT get_multiple(double *multiple);
    HRESULT put_scrollviewConfig(BSTR config);
    using CFqFloatingWnd::SetOwner; // the element's owner link
    HRESULT SetOwner(IFqComboBoxPearl *box);
    HRESULT get_scrollView(IFqScrollView **view);
    HRESULT Scroll(int dx, int dy);
    HRESULT EnsureVisible(IFqComboBoxPearlItem *item);
    HRESULT LayoutItems();
    HRESULT LayoutItemsAnimated();
    HRESULT AddItem(IFqComboBoxPearlItem *item);
    HRESULT RemoveItem(IFqComboBoxPearlItem *item);
    HRESULT RemoveAllItems();
    HRESULT GetItem(int index, IFqComboBoxPearlItem **item);
    HRESULT GetItemIndex(IFqComboBoxPearlItem *item, int *index);
    HRESULT GetItemCount(int *count);

    // The height of the item column (item margins not counted).
    int ContentHeight() const;
    bool Sliding() const { return !m_slides.empty(); }

private:
    struct Slide {
        atl::CComPtr<IFqComboBoxPearlItem> item;
        RECT current, target;
    };
    // The items' rows within the content rectangle; animated, rows that change slide there.
    void PlaceItems(RECT content, bool animate);
    void OnSlideTick(UINT timerId);
    void StopSlides();
    bool Locked();

    RECT m_border;
    atl::CComPtr<IFqComboBoxPearl> m_owner;
    atl::CComPtr<IFqScrollView> m_view;
    atl::CComPtr<IFqFrame> m_content;
    int m_itemHeight;
    double m_multiple;
    bool m_layoutPending;
    std::vector<atl::CComPtr<IFqComboBoxPearlItem>> m_items;
    std::vector<Slide> m_slides;
    CFqTimerSinkPtr<CFqComboBoxPearlList> m_timer;
};
