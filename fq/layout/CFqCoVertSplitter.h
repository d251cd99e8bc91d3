// The vertical splitter's coclass.
#pragma once

#include "CFqSplitter.h"
#include "FqLayout.h"
#include "FqLayoutForward.h"
#include "elements/controls/CFqCoControl.h"

// Exposes a CFqSplitter as a COM control, built like the horizontal coclass but on
// IFqVertSplitter. Both use the same splitter class; the constructor argument, 1 here and 0 there,
// is what tells the two apart. A change to the wrapper code usually has to be made in both.
class CFqCoVertSplitter : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoVertSplitter>,
                         public FqForwardIFqVertSplitter<CFqCoVertSplitter, IFqControlImpl<CFqCoVertSplitter, IFqVertSplitter, &IID_IFqVertSplitter>>,
                         public IFqMsgHookSupporterImpl<CFqCoVertSplitter>,
                         public IFqFrameMsgHandlerImpl<CFqCoVertSplitter>,
                         public IFqCalcSizeSupporterImpl<CFqCoVertSplitter>,
                         public IFqEventSupporterImpl<CFqCoVertSplitter>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoVertSplitter> {
public:
    // Control, frame, element and dispatch queries are all led through IFqVertSplitter, so they
    // share one inheritance path.
    BEGIN_COM_MAP(CFqCoVertSplitter)
        COM_INTERFACE_ENTRY(IFqVertSplitter)
        COM_INTERFACE_ENTRY2(IFqControl, IFqVertSplitter)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqVertSplitter)
        COM_INTERFACE_ENTRY2(IFqElement, IFqVertSplitter)
        COM_INTERFACE_ENTRY2(IDispatch, IFqVertSplitter)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoVertSplitter::QueryImplementation)
    END_COM_MAP()

    CFqCoVertSplitter() : m_impl(1) { m_impl.SetOwner(static_cast<IFqVertSplitter *>(this)); }

    CFqSplitter &GetImpl() { return m_impl; }
    // The supporters are members of the splitter's side; nothing is stored in the wrapper besides
    // m_impl.
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }
    // Serves the kIidFqFrameImpl entry of the map. It returns the address of the embedded splitter
    // as a CFqFrame and adds no reference, so the usual Release after a query must not follow.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        FqIntroduceFaces(static_cast<CFqCoVertSplitter *>(self));
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoVertSplitter *>(self)->m_impl);
        return S_OK;
    }

private:
    // Held by value: pointers given out by the getters and by QueryImplementation end with this
    // object.
    CFqSplitter m_impl;
};
