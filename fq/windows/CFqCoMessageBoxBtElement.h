// The COM class of CFqMessageBoxBtElement.
#pragma once

#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "CFqMessageBoxBtElement.h"
#include "FqMessageBox.h"
#include "FqMessageBoxForward.h"

// A plain element, not a control: it has no message, sizing or event bases, and it writes out its
// map and body by hand.
class CFqCoMessageBoxBtElement
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoMessageBoxBtElement>,
      public FqForwardIFqMessageBoxBtElement<CFqCoMessageBoxBtElement,
          IFqElementImpl<CFqCoMessageBoxBtElement, IFqMessageBoxBtElement, &IID_IFqMessageBoxBtElement>>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoMessageBoxBtElement> {
public:
    // IDispatch is cast through IFqMessageBoxBtElement, so scripts use the same base as typed
    // callers.
    BEGIN_COM_MAP(CFqCoMessageBoxBtElement)
        COM_INTERFACE_ENTRY(IFqMessageBoxBtElement)
        COM_INTERFACE_ENTRY2(IFqElement, IFqMessageBoxBtElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMessageBoxBtElement)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoMessageBoxBtElement() { m_impl.SetOwner(static_cast<IFqMessageBoxBtElement *>(this)); }

    // Returns a reference into this object, valid only while the object lives.
    CFqMessageBoxBtElement &GetImpl() { return m_impl; }

private:
    CFqMessageBoxBtElement m_impl;
};
