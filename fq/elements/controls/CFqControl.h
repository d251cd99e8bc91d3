// The control implementation: the frame plus events, keyboard focus, tab navigation, shortcuts and
// mnemonics, the default action and the visual state bits with their backgrounds. Every interactive
// element derives from it.
//
// The virtual table continues CFqFrame's with the operations below, in this order; derived controls
// (the window first) append to it.
#pragma once

#include <map>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSupporter.h"
#include "elements/frames/CFqFrame.h"
#include "CFqStateBlend.h"
#include "FqUserActionReport.h"
#include "FqControl.h"

// Visual state bits of the control base; the low four (mask 15) select the state background.
enum FQ_CONTROL_STATE {
    FQSTATE_HIGHLIGHT = 1,
    FQSTATE_PUSHED = 2,
    FQSTATE_VISUAL_MASK = 15,
    FQSTATE_DEFAULT = 0x20,
    FQSTATE_FOCUSED = 0x200,
};

class CFqControl : public CFqFrame {
public:
    CFqControl();
    ~CFqControl();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Detach() override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT SetParent(IFqFrame *parent) override;

    // Appended slots, in order.
    virtual HRESULT GetParentControl(IFqControl **parent);
    virtual HRESULT NavigateFocus(IFqControl *current, IFqControl **previous);
    virtual HRESULT GetNextChildControl(IFqControl *current, IFqControl **next);
    virtual HRESULT GetTabHelper(IFqFocusSupporter **supporter);
    virtual HRESULT ReservedQuery(void **reserved);
    virtual HRESULT GetFocusTarget(IFqFocusSupporter **supporter);
    virtual HRESULT ModifyState(int bits, int mask, BOOL fade);

    // Not virtual: the COM methods of these names call them directly.
    HRESULT SetFocus();
    HRESULT DoDefaultAction(DWORD value);
    HRESULT SetMnemonicFromText(BSTR text);
    HRESULT ShowFocusRect();
    HRESULT get_state(int *state);
    HRESULT get_tabStop(BOOL *stop);
    HRESULT put_tabStop(BOOL stop);
    HRESULT get_tabOrder(UINT *order);
    HRESULT put_tabOrder(UINT order);
    HRESULT get_tabGroup(BOOL *group);
    HRESULT put_tabGroup(BOOL group);
    HRESULT put_shortcut(BSTR text);
    HRESULT put_normalBackground(IFqDraw *draw);
    HRESULT put_highlightBackground(IFqDraw *draw);
    HRESULT put_pushedBackground(IFqDraw *draw);
    // The three state backgrounds are written only: their getters answer S_OK and hand nothing out.
    HRESULT get_normalBackground(IFqDraw **) { return S_OK; }
    HRESULT get_highlightBackground(IFqDraw **) { return S_OK; }
    HRESULT get_pushedBackground(IFqDraw **) { return S_OK; }
    HRESULT ReservedControlOperation(LONG_PTR) { return E_FAIL; }
    HRESULT get_animate(BOOL *animate);
    HRESULT put_animate(BOOL animate);
    HRESULT SetFocusNavigator(IFqFocusNavigator *navigator);
    HRESULT put_acceptFocus(BOOL accept);
    HRESULT get_acceptFocus(BOOL *accept);
    HRESULT SetStateDraw(int state, IFqDraw *draw, int mask);

    // The default input handler: the messages addressed to this control become events, then the
    // frame's handler runs. Derived controls call it for what they do not handle themselves.
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    // The window is active and has this control as its focus frame.
    BOOL HasFocus();
    void FreezeState();
    void UnfreezeState();
    // Makes the control a tab scope, taking over the scopes of the controls below it.
    void EnsureFocusSupporter();

    CFqEventSupporter &EventSupporter() { return m_events; }
    CFqStateBlend &StateBlend() { return m_stateBlend; }
    // The owner queried for IFqControl, borrowed (null when it does not answer).
    IFqControl *GetSelfControl();
    // The draw that the current state shows (null for none), borrowed.
    IFqDraw *GetCurrentStateDraw() const { return m_stateBlend.GetCurrent(); }
    BOOL GetShowFocusRect() const { return m_showFocusRect; }

protected:
    HRESULT FireEvent(int eventId, IJvData *args);
    // The half-transparent dotted outline one pixel inside the control, into the paint record's canvas.
    void PaintFocusRect(tagBaseArg *record);
    // The root frame's IFqWinFocus, or null.
    atl::CComPtr<IFqWinFocus> GetWinFocus();

    CFqElementEventSupporter m_events;
    BYTE m_acceptFocus;
    BYTE m_showFocusRect;
    atl::CComPtr<IFqFocusSupporter> m_focusSupporter;
    atl::CComPtr<IFqFocusNavigator> m_focusNavigator;
    int m_state;
    std::map<int, atl::CComPtr<IFqDraw>> m_stateDraws; // a null draw shows nothing
    DWORD m_frozen;
    BYTE m_animate;
    CFqStateBlend m_stateBlend;
};
