// The COM class of CFqCheckButton: the element, frame and control interfaces, the button's own
// operations and IFqCheckable. Its measure is the button's own (no padding, no maximum).
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqCheckButton.h"
#include "FqCheckButtonForward.h"
#include "FqCheckableForward.h"

// Two bases lead to IDispatch here, IFqCheckButton's chain and IFqCheckable's IDispatchImpl. The
// class therefore settles by hand what both would supply: the IDispatch methods go to the
// IFqCheckButton side, and the check value pair goes to m_impl.
class CFqCoCheckButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoCheckButton>,
                         public CFqScriptableT<FqForwardIFqCheckButton<CFqCoCheckButton,
                             IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>>>,
                         public IFqMsgHookSupporterImpl<CFqCoCheckButton>,
                         public IFqFrameMsgHandlerImpl<CFqCoCheckButton>,
                         public IFqCalcSizeSupporterImpl<CFqCoCheckButton>,
                         public IFqEventSupporterImpl<CFqCoCheckButton>,
                         public FqForwardIFqCheckable<CFqCoCheckButton,
                             atl::IDispatchImpl<IFqCheckable, &IID_IFqCheckable, &LIBID_FqProxyLib>>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoCheckButton> {
public:
    // IFqControl, IFqFrame, IFqElement and IDispatch are each reached by way of IFqCheckButton,
    // which makes the cast to IDispatch unambiguous although IFqCheckable carries it too. ATL
    // takes the object's IUnknown from the first entry, so a plain interface entry must stay on
    // top. The last entry calls QueryImplementation instead of applying an offset.
    BEGIN_COM_MAP(CFqCoCheckButton)
        COM_INTERFACE_ENTRY(IFqCheckButton)
        COM_INTERFACE_ENTRY2(IFqControl, IFqCheckButton)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqCheckButton)
        COM_INTERFACE_ENTRY2(IFqElement, IFqCheckButton)
        COM_INTERFACE_ENTRY2(IDispatch, IFqCheckButton)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IFqCheckable)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoCheckButton::QueryImplementation)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoCheckButton, CFqCheckButton, IFqCheckButton)

    // IDispatch answers through the primary interface.
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        // The qualified name picks one of the two inherited versions and makes the call
        // non-virtual; an unqualified call would come back to this override.
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::GetTypeInfoCount(count);
    }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo **info) override
    {
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::GetTypeInfo(index, lcid, info);
    }
    // Names and ids must be resolved by the same interface as Invoke. Otherwise an id looked up in
    // one type description could run a different member of the other.
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override
    {
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::GetIDsOfNames(iid, names, count,
                                                                                                    lcid, ids);
    }
    // This override fills the Invoke slot of both dispatch bases, so a caller holding the
    // IFqCheckable pointer also has its ids read as those of IFqCheckButton.
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *info, UINT *argError) override
    {
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::Invoke(
            id, iid, lcid, flags, params, result, info, argError);
    }

    // The hints and the result pass through unchanged, so the size is exactly what
    // CFqCheckButton::CalcSize reports.
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return m_impl.CalcSize(widthHint, heightHint, size);
    }

    // One slot pair serves IFqCheckButton and IFqCheckable: the check value set, then a repaint.
    STDMETHOD(get_check)(int *v) override { return m_impl.GetCheckable(v); }
    // Goes to PutCheckable, not to the put_check that CFqCheckButton also has, so a change made
    // only in that method does not show through this slot.
    STDMETHOD(put_check)(int v) override { return m_impl.PutCheckable(v); }
};
