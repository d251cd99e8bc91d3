// The third combo box's drop-down: a floating popup whose rows are drawn straight into a content frame
// inside a vertically scrolling view (no element per row): the items are texts with a data value, the
// row under the pointer is hot, a click selects, and every selection is told to the owner box. Before a
// row is painted the owner is offered it (FQMSG_CUSTOMDRAWITEM); a row it marks handled it painted itself.
#pragma once

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqMsgHookFuncSink.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "FqComboBox2.h"
#include "FqFontString.h"
#include "FqLayout.h"

class CFqComboBoxList2 : public CFqFloatingWnd {
public:
    // What its getters answer for a null out pointer.
    static const HRESULT kNullOutAnswer = E_INVALIDARG;

    static const int kDefaultItemHeight = 20;
    static const DWORD kNormalTextColor = 0xFF000000;
    static const DWORD kHighlightTextColor = 0xFFFFFFFF;

    CFqComboBoxList2();
    ~CFqComboBoxList2();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;
    HRESULT PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                            BOOL *continueRoute);

    HRESULT put_itemNormalBkg(IFqDraw *draw);
    HRESULT put_itemHighlightBkg(IFqDraw *draw);
    HRESULT put_itemHeight(int height);
    HRESULT put_itemNormalTextColor(DWORD argb);
    HRESULT put_itemHighlightTextColor(DWORD argb);
    HRESULT put_itemBorder(int left, int top, int right, int bottom);
    HRESULT put_listBorderSize(int left, int top, int right, int bottom);
    HRESULT put_scrollviewConfig(BSTR config);
    using CFqFloatingWnd::SetOwner; // the element's owner link
    HRESULT SetOwner(IFqComboBox2 *box);
    HRESULT AddString(BSTR text);
    HRESULT InsertString(int index, BSTR text);
    HRESULT DeleteString(int index);
    HRESULT FindString(int start, BSTR text, int *index);
    HRESULT GetLBText(int index, BSTR *text);
    HRESULT GetCount(int *count);
    HRESULT SetCurSel(int index);
    HRESULT GetCurSel(int *index);
    HRESULT SelectString(BSTR text);
    HRESULT SetItemData(int index, int value);
    HRESULT GetItemData(int index, int *value);
    HRESULT ScrollLines(int n);
    HRESULT GetHotItem(int *index);

    IFqFrame *ContentFrame() const { return m_content; } // borrowed
    // The row under a point of the content frame among the shown rows; -1 for none.
    int HitTest(POINT content);

private:
    struct Item {
        std::wstring text;
        int data;
    };
    HRESULT OnContentMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute,
                         BOOL *callNext);
    RECT VisibleRect();
    void LayoutContent();
    void PaintRows(UINT_PTR canvas);
    void BringIntoView(int index);
    void Notify(int oldIndex, int newIndex, BOOL byKeyboard);
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }

    atl::CComPtr<IFqScrollView> m_view;
    atl::CComPtr<IFqFrame> m_content;
    CComSinkPtr<CFqMsgHookFuncSink<CFqComboBoxList2>> m_hook;
    IFqComboBox2 *m_owner; // borrowed: the box holds the list and detaches it before it goes
    std::vector<Item> m_items;
    int m_itemHeight;
    RECT m_itemBorder;
    RECT m_listBorder;
    atl::CComPtr<IFqDraw> m_normalDraw, m_highlightDraw;
    DWORD m_normalTextColor, m_highlightTextColor;
    int m_hot;
    int m_selected;
};
