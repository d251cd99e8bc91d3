// The COM side of a control, in the coclass wrapper pattern of FqCoElementT.h and CFqCoFrame.h:
// IFqControlImpl forwards IFqElement, IFqFrame and IFqControl of an interface of the chain to the
// implementation (CFqControl or a class derived from it). Every control coclass is built from it with
// its own primary interface and implementation class; T provides GetImpl(), GetMsgHookSupporter() and
// GetEventSupporter().
#pragma once

#include "elements/frames/CFqCoFrame.h"
#include "CFqControl.h"

template <class T, class Itf, const IID *piid>
class IFqControlImpl : public IFqFrameImpl<T, Itf, piid> {
public:
    STDMETHOD(GetParentControl)(IFqControl **parent) override { return Ctl().GetParentControl(parent); }
    STDMETHOD(GetTabHelper)(IFqFocusSupporter **supporter) override { return Ctl().GetTabHelper(supporter); }
    STDMETHOD(ReservedQuery)(void **reserved) override { return Ctl().ReservedQuery(reserved); }
    STDMETHOD(GetFocusTarget)(IFqFocusSupporter **supporter) override { return Ctl().GetFocusTarget(supporter); }
    STDMETHOD(SetFocus)() override { return Ctl().SetFocus(); }
    STDMETHOD(ReservedControlOperation)(LONG_PTR) override { return E_FAIL; }
    STDMETHOD(DoDefaultAction)(DWORD value) override { return Ctl().DoDefaultAction(value); }
    STDMETHOD(SetMnemonicFromText)(BSTR text) override { return Ctl().SetMnemonicFromText(text); }
    STDMETHOD(NavigateFocus)(IFqControl *current, IFqControl **previous) override
    {
        return Ctl().NavigateFocus(current, previous);
    }
    STDMETHOD(GetNextChildControl)(IFqControl *current, IFqControl **next) override
    {
        return Ctl().GetNextChildControl(current, next);
    }
    STDMETHOD(ShowFocusRect)() override { return Ctl().ShowFocusRect(); }
    STDMETHOD(get_state)(int *state) override { return Ctl().get_state(state); }
    STDMETHOD(ModifyState)(int bits, int mask, BOOL fade) override { return Ctl().ModifyState(bits, mask, fade); }
    STDMETHOD(get_tabStop)(BOOL *stop) override { return Ctl().get_tabStop(stop); }
    STDMETHOD(put_tabStop)(BOOL stop) override { return Ctl().put_tabStop(stop); }
    STDMETHOD(get_tabOrder)(UINT *order) override { return Ctl().get_tabOrder(order); }
    STDMETHOD(put_tabOrder)(UINT order) override { return Ctl().put_tabOrder(order); }
    STDMETHOD(get_tabGroup)(BOOL *group) override { return Ctl().get_tabGroup(group); }
    STDMETHOD(put_tabGroup)(BOOL group) override { return Ctl().put_tabGroup(group); }
    STDMETHOD(put_shortcut)(BSTR text) override { return Ctl().put_shortcut(text); }
    STDMETHOD(put_normalBackground)(IFqDraw *draw) override { return Ctl().put_normalBackground(draw); }
    STDMETHOD(get_normalBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_highlightBackground)(IFqDraw *draw) override { return Ctl().put_highlightBackground(draw); }
    STDMETHOD(get_highlightBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_pushedBackground)(IFqDraw *draw) override { return Ctl().put_pushedBackground(draw); }
    STDMETHOD(get_pushedBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(get_animate)(BOOL *animate) override { return Ctl().get_animate(animate); }
    STDMETHOD(put_animate)(BOOL animate) override { return Ctl().put_animate(animate); }
    STDMETHOD(SetFocusNavigator)(IFqFocusNavigator *navigator) override { return Ctl().SetFocusNavigator(navigator); }
    STDMETHOD(put_acceptFocus)(BOOL accept) override { return Ctl().put_acceptFocus(accept); }
    STDMETHOD(get_acceptFocus)(BOOL *accept) override { return Ctl().get_acceptFocus(accept); }
    STDMETHOD(SetStateDraw)(int state, IFqDraw *draw, int mask) override { return Ctl().SetStateDraw(state, draw, mask); }

protected:
    decltype(auto) Ctl() { return static_cast<T *>(this)->GetImpl(); }
};

// The interface map of a control coclass: its own interface first, then the chain below it.
#define FQ_CONTROL_COM_ENTRIES(cls, itf)                                                                      \
    COM_INTERFACE_ENTRY(itf)                                                                                  \
    COM_INTERFACE_ENTRY2(IFqControl, itf)                                                                     \
    FQ_FRAME_COM_CHAIN(itf)                                                                                   \
    COM_INTERFACE_ENTRY(IFqEventSupporter)                                                                    \
    FQ_FRAME_COM_END(cls)

// The members every control and window coclass has: the frame family's and the event supporter.
#define FQ_CONTROL_COCLASS_BODY(cls, impl, itf)                                                               \
    FQ_FRAME_COCLASS_BODY(cls, impl, itf)                                                                     \
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

class CFqCoControl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoControl>,
                     public CFqScriptableT<IFqControlImpl<CFqCoControl, IFqControl, &IID_IFqControl>>,
                     public IFqMsgHookSupporterImpl<CFqCoControl>,
                     public IFqFrameMsgHandlerImpl<CFqCoControl>,
                     public IFqCalcSizeSupporterImpl<CFqCoControl>,
                     public IFqEventSupporterImpl<CFqCoControl>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoControl> {
public:
    BEGIN_COM_MAP(CFqCoControl)
        COM_INTERFACE_ENTRY(IFqControl)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqControl)
        COM_INTERFACE_ENTRY2(IFqElement, IFqControl)
        COM_INTERFACE_ENTRY2(IDispatch, IFqControl)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoControl::QueryImplementation)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoControl, CFqControl, IFqControl)
};

// The control implementation behind a control COM object of ours, or null.
CFqControl *FqControlImpl(IUnknown *control);
