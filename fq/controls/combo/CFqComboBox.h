// The combo box: a box showing the selected item's text (editable or not), an optional image at its
// left and a drop button at its right, over a drop-down list of items. Its visual state (0 normal,
// 1 highlight, 2 pushed) is a state machine and doubles as the list's state: entering 2 opens the list,
// leaving it closes the list. Styles: 0 editable, the list opens from the button; 1 drop list, the whole
// box opens it; 2 editable, any press opens it.
#pragma once

#include <memory>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSink.h"
#include "elements/controls/CFqControl.h"
#include "runtime/CComSinkPtr.h"
#include "CFqComboButtonPart.h"
#include "CFqComboPart.h"
#include "FqComboBox.h"
#include "jv/JvString.h"

enum FQ_COMBOBOX_STATE {
    FQCOMBOBOX_NORMAL = 0,
    FQCOMBOBOX_HIGHLIGHT = 1,
    FQCOMBOBOX_PUSHED = 2,
};

enum FQ_COMBOBOX_STYLE {
    FQCOMBOBOX_EDIT_BUTTON = 0,
    FQCOMBOBOX_DROPLIST = 1,
    FQCOMBOBOX_EDIT = 2,
};

class CFqComboBox : public CFqControl {
public:
    static const int kDefaultListHeight = 100;

    CFqComboBox();
    ~CFqComboBox();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    // Items given as children (markup) join the list.
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT get_defaultText(BSTR *) { return E_FAIL; }
    HRESULT put_defaultText(BSTR text);
    HRESULT get_numberOnly(BOOL *) { return E_FAIL; }
    HRESULT put_numberOnly(BOOL value);
    HRESULT get_image(IFqDraw **draw);
    HRESULT put_image(IFqDraw *draw);
    HRESULT get_normalBkg(IFqDraw **draw);
    HRESULT put_normalBkg(IFqDraw *draw);
    HRESULT get_highlightBkg(IFqDraw **draw);
    HRESULT put_highlightBkg(IFqDraw *draw);
    HRESULT get_pushedBkg(IFqDraw **draw);
    HRESULT put_pushedBkg(IFqDraw *draw);
    HRESULT get_listHeight(int *value);
    HRESULT put_listHeight(int value);
    HRESULT get_listBkg(IFqDraw **draw);
    HRESULT put_listBkg(IFqDraw *draw);
    HRESULT get_buttonNormalDraw(IFqDraw **) { return E_NOTIMPL; }
    HRESULT put_buttonNormalDraw(IFqDraw *draw);
    HRESULT get_buttonHighlightDraw(IFqDraw **) { return E_NOTIMPL; }
    HRESULT put_buttonHighlightDraw(IFqDraw *draw);
    HRESULT get_buttonPushedDraw(IFqDraw **) { return E_NOTIMPL; }
    HRESULT put_buttonPushedDraw(IFqDraw *draw);
    HRESULT get_itemNormalBkg(IFqDraw **draw);
    HRESULT put_itemNormalBkg(IFqDraw *draw);
    HRESULT get_itemHighlightBkg(IFqDraw **draw);
    HRESULT put_itemHighlightBkg(IFqDraw *draw);
    HRESULT get_itemHeight(int *value);
    HRESULT put_itemHeight(int value);
    HRESULT get_multiple(double *value);
    HRESULT put_multiple(double value);
    HRESULT get_style(int *value);
    HRESULT put_style(int value);
    HRESULT GetState(int *state);
    HRESULT SetState(int state);
    HRESULT get_borderSize(RECT *value);
    HRESULT put_borderSize(RECT value);
    HRESULT get_listBorderSize(RECT *value);
    HRESULT put_listBorderSize(RECT value);
    HRESULT get_scrollviewConfig(BSTR *name);
    HRESULT put_scrollviewConfig(BSTR name);
    HRESULT get_textFont(IFqFont **font);
    HRESULT put_textFont(IFqFont *font);
    HRESULT get_eraseButton(BOOL *value);
    HRESULT put_eraseButton(BOOL value);
    HRESULT get_eraseButtonConfig(BSTR *name);
    HRESULT put_eraseButtonConfig(BSTR name);
    HRESULT get_eraseButtonTip(BSTR *text);
    HRESULT put_eraseButtonTip(BSTR text);
    HRESULT SetLimit(int type, int length);
    HRESULT GetList(IFqComboBoxList **list);
    HRESULT PlaceList();
    HRESULT AddItem(IFqComboBoxItem *item);
    HRESULT DeleteItem(IFqComboBoxItem *item);
    HRESULT DeleteAllItems();
    HRESULT GetItemCount(int *count);
    HRESULT SetCurSel(IFqComboBoxItem *item);
    HRESULT GetCurSelItem(IFqComboBoxItem **item);
    HRESULT SetCurSelIndex(int index);
    HRESULT GetCurSelIndex(int *index);
    HRESULT SelectString(BSTR text);
    HRESULT GetSel(int *start, int *end);
    HRESULT SetSel(int start, int end, BOOL noScroll);
    HRESULT GetEditHwnd(HWND *hwnd);
    HRESULT get_editStyle(DWORD *value);
    HRESULT put_editStyle(DWORD value);
    HRESULT put_hotItem(IFqComboBoxItem *item);
    HRESULT get_hotItem(IFqComboBoxItem **item);
    HRESULT put_autoSort(BOOL value);
    HRESULT put_filter(BOOL value);
    HRESULT FilterItems(BSTR prefix);
    HRESULT put_limitLength(int value);
    HRESULT put_limitType(BSTR value);

    // What the editable part's window tells the box.
    void OnEditKillFocus(HWND gaining);
    // TRUE when the box took the key and the edit must not see it.
    BOOL OnEditArrowKey(UINT key, int repeat, UINT flags);
    void OnEditKeyUp();
    void OnEditButtonDown(POINT screen, DWORD keys);
    void OnEditNotify(int eventId);
    BOOL OnEditSetSel();
    BOOL FilterOn() const { return m_textPart && m_textPart->GetFilter(); }

    RECT TextPartRect() const { return m_textRect; }
    RECT ButtonRect() const { return m_buttonRect; }
    RECT ImageRect() const { return m_imageRect; }
    BOOL ListShown();

private:
    int CurrentState();
    // While the list is open: the pressed draw of the first padding effect attached to the box that
    // differs from the box's own padding draw, or null.
    atl::CComPtr<IFqDraw> PressedPaddingDraw();
    IFqComboBox *Self();
    void LayoutParts();
    void ShowDropDown(BOOL show);
    BOOL FeedState(DWORD input);
    POINT ToLocal(int screenX, int screenY);
    BOOL InButton(POINT local) const;
    BOOL InBoxOnScreen(int x, int y);
    void SyncTextPartShown();
    void MakeTextPart(int style);
    HRESULT PutStateBackground(int state, IFqDraw *draw);
    HRESULT OnListEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    HRESULT OnKeyDown(UINT key, BOOL *handled);
    void OnWheel(int delta);
    void Move(int step);
    static bool IsVisibleItem(IFqComboBoxItem *item);
    void SetItemState(IFqComboBoxItem *item, int state);

    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    int m_style;
    RECT m_border;
    std::unique_ptr<CFqComboPart> m_textPart;
    std::unique_ptr<CFqComboButtonPart> m_buttonPart;
    atl::CComPtr<IFqDraw> m_image;
    atl::CComPtr<IFqComboBoxList> m_list;
    CComSinkPtr<CFqEventSink<CFqComboBox>> m_listSink;
    RECT m_textRect, m_buttonRect, m_imageRect;
    atl::CComPtr<IFqDraw> m_stateBkg[3];
    int m_listHeight;
    atl::CComPtr<IFqComboBoxItem> m_selected;
    atl::CComPtr<IFqComboBoxItem> m_hot;
    BYTE m_eraseButton;
    CJvBSTR m_eraseButtonConfig;
    CJvBSTR m_eraseButtonTip;
    DWORD m_editStyle;
};
