// The data setter's COM class.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqDataSetter.h"
#include "FqData.h"
#include "FqDataForward.h"

// Puts the COM identity around a CFqDataSetter. The object is both an element and a change
// listener, and the forwarding bases carry both interfaces.
class CFqCoDataSetter : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoDataSetter>,
                        public FqForwardIFqDataSetter<CFqCoDataSetter,
                            IFqElementImpl<CFqCoDataSetter, IFqDataSetter, &IID_IFqDataSetter>>,
                        public FqForwardIFqDataChangeListener<CFqCoDataSetter, atl::IDispatchImpl<IFqDataChangeListener,
                            &IID_IFqDataChangeListener, &LIBID_FqProxyLib>>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoDataSetter> {
public:
    // IDispatch is inherited through the setter and through the listener interface, so the map
    // names the setter's branch; a cast without it would be ambiguous.
    BEGIN_COM_MAP(CFqCoDataSetter)
        COM_INTERFACE_ENTRY(IFqDataSetter)
        COM_INTERFACE_ENTRY2(IFqElement, IFqDataSetter)
        COM_INTERFACE_ENTRY2(IDispatch, IFqDataSetter)
        COM_INTERFACE_ENTRY(IFqDataChangeListener)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoDataSetter() { m_impl.SetOwner(static_cast<IFqDataSetter *>(this)); }

    // Refers into this object, so it is valid only while the object lives.
    CFqDataSetter &GetImpl() { return m_impl; }

private:
    // Held by value: it shares the COM object's lifetime.
    CFqDataSetter m_impl;
};
