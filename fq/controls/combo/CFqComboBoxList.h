// The combo box's drop-down list: a floating popup holding the items in a vertically scrolling view
// ("ComboBoxListView" over a plain content frame), laid out at one item height or with a magnified hot
// item, sorted on insertion when asked, filtered by a text prefix, and the tip shown beside an item.
// Opening, hiding and the outside click come from the floating window; where it goes is the box's choice.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "FqComboBox.h"
#include "FqLayout.h"

class CFqComboBoxList : public CFqFloatingWnd {
public:
    // What its getters answer for a null out pointer (the item backgrounds answer E_FAIL).
    static const HRESULT kNullOutAnswer = E_INVALIDARG;

    static const int kDefaultItemHeight = 20;

    CFqComboBoxList();
    ~CFqComboBoxList();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;
    HRESULT PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                            BOOL *continueRoute);

    HRESULT get_itemNormalBkg(IFqDraw **draw);
    HRESULT put_itemNormalBkg(IFqDraw *draw);
    HRESULT get_itemHighlightBkg(IFqDraw **draw);
    HRESULT put_itemHighlightBkg(IFqDraw *draw);
    HRESULT get_itemHeight(int *value);
    HRESULT put_itemHeight(int value);
    HRESULT get_multiple(double *value);
    HRESULT put_multiple(double value);
    HRESULT get_listMargin(RECT *value);
    HRESULT put_listMargin(RECT value);
    HRESULT ListReserved1() { return E_NOTIMPL; }
    HRESULT put_eraseButton(BOOL value);
    HRESULT ListReserved2() { return E_NOTIMPL; }
    HRESULT put_eraseButtonConfig(BSTR name);
    HRESULT ListReserved3() { return E_NOTIMPL; }
    HRESULT put_eraseButtonTip(BSTR text);
    HRESULT AddItem(IFqComboBoxItem *item);
    HRESULT RemoveItem(IFqComboBoxItem *item);
    HRESULT ListReserved4() { return E_NOTIMPL; }
    HRESULT RemoveAllItems();
    HRESULT GetItemCount(int *count);
    HRESULT GetItem(int index, IFqComboBoxItem **item);
    HRESULT GetItemIndex(IFqComboBoxItem *item, int *index);
    HRESULT UpdateLayout(int ignored);
    HRESULT put_owner(IFqComboBox *box);
    HRESULT GetListView(IFqScrollView **view);
    HRESULT ScrollBy(int dx, int dy);
    HRESULT EnsureItemVisible(IFqComboBoxItem *item);
    HRESULT put_autoSort(BOOL value);
    HRESULT FilterItems(BSTR prefix);
    HRESULT GetNextVisibleItem(IFqComboBoxItem *from, IFqComboBoxItem **item);
    HRESULT GetPrevVisibleItem(IFqComboBoxItem *from, IFqComboBoxItem **item);
    HRESULT ShowTip(BSTR text, int x, int y);
    HRESULT HideTip();
    HRESULT GetVisibleItemCount(int *count);

    // The item area's height over the items (hidden ones counted only when magnified), or over all.
    int ItemAreaHeight(bool allItems);
    IFqFrame *ContentFrame() const { return m_content; } // borrowed
    IFqComboBoxTip *Tip() const { return m_tip; }         // borrowed

private:
    // Places the framework's tool tip about to show (TTN_SHOW) under the item of this list it is about;
    // false when the notification is not that.
    bool PlaceToolTip(const NMHDR *header);
    bool Magnified() const;
    static bool IsHidden(IFqComboBoxItem *item);
    HRESULT FindVisible(IFqComboBoxItem *from, int step, IFqComboBoxItem **item);
    void ForEachItem(HRESULT (STDMETHODCALLTYPE IFqComboBoxItem::*setter)(BSTR), BSTR value);

    atl::CComPtr<IFqComboBox> m_owner;
    RECT m_listMargin;
    atl::CComPtr<IFqFrame> m_content;
    atl::CComPtr<IFqScrollView> m_view;
    atl::CComPtr<IFqDraw> m_itemNormalBkg, m_itemHighlightBkg;
    std::vector<atl::CComPtr<IFqComboBoxItem>> m_items;
    int m_itemHeight;
    double m_multiple;
    BOOL m_autoSort;
    BOOL m_locked;
    atl::CComPtr<IFqComboBoxTip> m_tip;
    BOOL m_layoutPending;
};
