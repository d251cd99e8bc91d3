// The third combo box: a text part at the left (style 0 an editable native edit, style 1 a drawn
// read-only text) and a drop button part at the right, over a list that keeps the items. Its visual
// state (0 normal, 1 highlight, 2 pushed) is a state machine and doubles as the list's: entering 2 opens
// the list, leaving it closes the list. In style 1 the whole box is the button; in style 0 only the
// button part lights and opens.
#pragma once

#include <memory>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSink.h"
#include "elements/controls/CFqControl.h"
#include "runtime/CComSinkPtr.h"
#include "FqComboBox2.h"
#include "../CFqComboButtonPart.h"
#include "CFqCombo2TextPart.h"

enum FQ_COMBOBOX2_STYLE {
    FQCOMBOBOX2_EDIT = 0,
    FQCOMBOBOX2_DROPLIST = 1,
};

class CFqComboBox2 : public CFqControl {
public:
    static const int kDefaultListHeight = 100;

    CFqComboBox2();
    ~CFqComboBox2();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    // The Windows focus to the edit (style 0), then the control's focus.
    HRESULT SetFocus();

    HRESULT put_normalBkg(IFqDraw *draw);
    HRESULT put_highlightBkg(IFqDraw *draw);
    HRESULT put_pushedBkg(IFqDraw *draw);
    HRESULT put_buttonNormal(IFqDraw *draw);
    HRESULT put_buttonHighlight(IFqDraw *draw);
    HRESULT put_buttonPushed(IFqDraw *draw);
    HRESULT put_listBkg(IFqDraw *draw);
    HRESULT put_listBorderSize(int left, int top, int right, int bottom);
    HRESULT put_scrollviewConfig(BSTR config);
    HRESULT put_itemNormalBkg(IFqDraw *draw);
    HRESULT put_itemHighlightBkg(IFqDraw *draw);
    HRESULT put_itemNormalTextColor(DWORD argb);
    HRESULT put_itemHighlightTextColor(DWORD argb);
    HRESULT put_itemBorder(int left, int top, int right, int bottom);
    HRESULT put_itemHeight(int height);
    HRESULT put_style(int style);
    HRESULT get_style(int *style);
    HRESULT put_listHeight(int height);
    HRESULT put_strings(BSTR strings);
    HRESULT put_text(BSTR text);
    HRESULT get_text(BSTR *text);
    HRESULT SetNumberOnly(BOOL numberOnly);
    HRESULT SetLimitText(int limit);
    HRESULT AddString(BSTR text);
    HRESULT InsertString(int index, BSTR text);
    HRESULT DeleteString(int index);
    HRESULT ResetContent();
    HRESULT FindString(int start, BSTR text, int *index);
    HRESULT GetLBText(int index, BSTR *text);
    HRESULT GetCount(int *count);
    HRESULT SetCurSel(int index);
    HRESULT GetCurSel(int *index);
    HRESULT SelectString(BSTR text);
    HRESULT ShowDropDown(BOOL show);
    HRESULT SetItemData(int index, int value);
    HRESULT GetItemData(int index, int *value);
    HRESULT OnSelChange(int oldIndex, int newIndex, BOOL byKeyboard);

    int State();
    RECT TextRect() const { return m_textRect; }
    RECT ButtonRect() const { return m_buttonRect; }
    HWND EditWindow() const { return m_textPart ? m_textPart->GetPartWindow() : nullptr; }
    IFqComboBoxList2 *List() const { return m_list; } // borrowed

private:
    IFqComboBox2 *Self();
    HRESULT BuildTextPart(IFqFrame *host);
    void LayoutParts();
    void SetVisualState(int state);
    void ShowList(bool show);
    bool ListShown();
    void SyncTextPart();
    POINT ToLocal(int screenX, int screenY);
    bool InBoxOnScreen(int x, int y);
    HRESULT OnListEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    void OnKeyDown(UINT key, BOOL *handled);
    void OnWheel(int delta);
    HRESULT PutStateBackground(int state, IFqDraw *draw);

    atl::CComPtr<IFqDraw> m_stateBkg[3];
    int m_style;
    int m_listHeight;
    std::unique_ptr<CFqCombo2TextPart> m_textPart;
    CFqComboButtonPart m_button;
    RECT m_textRect, m_buttonRect;
    atl::CComPtr<IFqComboBoxList2> m_list;
    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    CComSinkPtr<CFqEventSink<CFqComboBox2>> m_listSink;
};
