// The horizontal splitter's coclass.
#pragma once

#include "CFqSplitter.h"
#include "FqLayout.h"
#include "FqLayoutForward.h"
#include "elements/controls/CFqCoControl.h"

// Exposes a CFqSplitter as a COM control. The object holds the splitter by value, constructs it
// with 0 where the vertical coclass passes 1, and names itself as its owner through
// IFqHorzSplitter. The supporter bases and the splitter meet in the getters below.
class CFqCoHorzSplitter : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoHorzSplitter>,
                         public FqForwardIFqHorzSplitter<CFqCoHorzSplitter, IFqControlImpl<CFqCoHorzSplitter, IFqHorzSplitter, &IID_IFqHorzSplitter>>,
                         public IFqMsgHookSupporterImpl<CFqCoHorzSplitter>,
                         public IFqFrameMsgHandlerImpl<CFqCoHorzSplitter>,
                         public IFqCalcSizeSupporterImpl<CFqCoHorzSplitter>,
                         public IFqEventSupporterImpl<CFqCoHorzSplitter>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoHorzSplitter> {
public:
    // The base interfaces are reached through IFqHorzSplitter, so each query for one of them goes
    // down a single, fixed inheritance path.
    BEGIN_COM_MAP(CFqCoHorzSplitter)
        COM_INTERFACE_ENTRY(IFqHorzSplitter)
        COM_INTERFACE_ENTRY2(IFqControl, IFqHorzSplitter)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqHorzSplitter)
        COM_INTERFACE_ENTRY2(IFqElement, IFqHorzSplitter)
        COM_INTERFACE_ENTRY2(IDispatch, IFqHorzSplitter)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoHorzSplitter::QueryImplementation)
    END_COM_MAP()

    CFqCoHorzSplitter() : m_impl(0) { m_impl.SetOwner(static_cast<IFqHorzSplitter *>(this)); }

    CFqSplitter &GetImpl() { return m_impl; }
    // Hook and event support live in the splitter, not in this wrapper, so both getters return the
    // splitter's own objects.
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }
    // Answers kIidFqFrameImpl with a plain C++ pointer. No reference is added here, so the caller
    // must not release it and may use it only while this object lives.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        FqIntroduceFaces(static_cast<CFqCoHorzSplitter *>(self));
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoHorzSplitter *>(self)->m_impl);
        // The pointer was converted to CFqFrame before it became void, so a caller has to cast it
        // back to exactly that type.
        return S_OK;
    }

private:
    CFqSplitter m_impl;
};
