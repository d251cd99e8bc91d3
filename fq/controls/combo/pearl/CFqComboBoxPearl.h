// The pearl combo box: a native edit window with an optional icon at its left and a drop button drawn at
// its right, over a drop-down list whose hot item grows. Its visual state (0 normal, 1 highlight, 2
// pushed) is the box's state machine and doubles as the list's: entering 2 opens the list, leaving it
// closes the list. Only the drop button opens it with the pointer; Down opens it from the keyboard.
#pragma once

#include <memory>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSink.h"
#include "elements/controls/CFqControl.h"
#include "runtime/CComSinkPtr.h"
#include "FqComboBoxPearl.h"
#include "../CFqComboButtonPart.h"
#include "CFqComboBoxPearlEdit.h"

class CFqComboBoxPearl : public CFqControl {
public:
    static const int kDefaultListHeight = 200;

    CFqComboBoxPearl();
    ~CFqComboBoxPearl();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    // Only pearl items are taken as children; they join the list.
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    // The control's focus, then the native focus to the edit window.
    HRESULT SetFocus();

    HRESULT put_borderSize(int left, int top, int right, int bottom);
    HRESULT put_normalBkg(IFqDraw *draw);
    HRESULT put_highlightBkg(IFqDraw *draw);
    HRESULT put_pushedBkg(IFqDraw *draw);
    HRESULT put_defaultText(BSTR text);
    HRESULT put_textFont(IFqFont *font);
    HRESULT put_text(BSTR text);
    HRESULT get_text(BSTR *text);
    HRESULT put_icon(IFqDraw *draw);
    HRESULT put_buttonNormalDraw(IFqDraw *draw);
    HRESULT put_buttonHighlightDraw(IFqDraw *draw);
    HRESULT put_buttonPushedDraw(IFqDraw *draw);
    HRESULT put_listHeight(int height);
    HRESULT put_hotItem(IFqComboBoxPearlItem *item);
    HRESULT get_hotItem(IFqComboBoxPearlItem **item);
    HRESULT get_list(IFqComboBoxPearlList **list);
    HRESULT UpdateListRect();
    HRESULT SetLimit(int type, int length);
    HRESULT SetSel(int start, int end, BOOL noScroll);
    HRESULT GetSel(int *start, int *end);
    HRESULT get_buttonState(int *state);
    HRESULT GetItemCount(int *count);
    HRESULT AddItem(IFqComboBoxPearlItem *item);
    HRESULT RemoveItem(IFqComboBoxPearlItem *item);
    HRESULT SelectItem(IFqComboBoxPearlItem *item);
    HRESULT get_selectedItem(IFqComboBoxPearlItem **item);
    HRESULT RemoveAllItems();
    HRESULT SelectItemByIndex(int index);
    HRESULT GetSelectedIndex(int *index);
    HRESULT SelectItemByText(BSTR text);
    HRESULT IsListVisible(BOOL *visible);
    HRESULT ClearSelection();
    HRESULT put_editTopOffset(int offset);

    // What the edit window tells the box.
    void OnEditChange();
    void OnEditSetFocus();

    RECT IconRect() const { return m_iconRect; }
    RECT EditRect() const { return m_editRect; }
    RECT ButtonRect() const { return m_buttonRect; }
    HWND EditWindow() const { return m_edit ? m_edit->m_hWnd : nullptr; }

private:
    int State();
    void SetVisualState(int state);
    void ShowList(bool show);
    bool ListShown();
    void Layout();
    void SyncEdit();
    void AdoptEdit();
    void ScrollIntoView(IFqComboBoxPearlItem *item);
    int IndexOf(IFqComboBoxPearlItem *item);
    POINT ToLocal(int screenX, int screenY);
    bool InBoxOnScreen(int x, int y);
    HRESULT OnListEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    void OnKeyDown(UINT key, BOOL *handled);
    void OnWheel(int delta);
    void Unhighlight(IFqComboBoxPearlItem *item);

    atl::CWindowObjectPtr<CFqComboBoxPearlEdit> m_edit; // may go inside one of its window's messages
    HWND m_editParent;
    std::unique_ptr<CFqComboButtonPart> m_button;
    atl::CComPtr<IFqDraw> m_icon;
    RECT m_iconRect, m_editRect, m_buttonRect;
    atl::CComPtr<IFqComboBoxPearlList> m_list;
    CComSinkPtr<CFqEventSink<CFqComboBoxPearl>> m_listSink;
    atl::CComPtr<IFqDraw> m_stateBkg[3];
    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    RECT m_border;
    bool m_layoutPending;
    int m_listHeight;
    int m_editTopOffset;
    atl::CComPtr<IFqComboBoxPearlItem> m_selected;
    atl::CComPtr<IFqComboBoxPearlItem> m_hot;
};
