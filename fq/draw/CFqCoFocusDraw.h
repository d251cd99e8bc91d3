// The COM class of the focus outline. It has no creation key: the control base makes it through its
// COM creator (FqCreateComInstance) and COM clients reach it by CLSID.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqFocusDraw.h"
#include "FqCoDrawT.h"

class CFqCoFocusDraw : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoFocusDraw>,
                       public IFqDrawImpl<CFqCoFocusDraw, IFqDraw, &IID_IFqDraw>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoFocusDraw> {
public:
    BEGIN_COM_MAP(CFqCoFocusDraw)
        COM_INTERFACE_ENTRY(IFqDraw)
        COM_INTERFACE_ENTRY2(IFqElement, IFqDraw)
        COM_INTERFACE_ENTRY2(IDispatch, IFqDraw)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoFocusDraw() { m_impl.SetOwner(static_cast<IFqDraw *>(this)); }

    CFqFocusDraw &GetImpl() { return m_impl; }

private:
    CFqFocusDraw m_impl;
};
