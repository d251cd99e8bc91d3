// The COM class of the canvas draw object; it measures itself by its background.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqCanvas.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqCoDrawT.h"

class CFqCoCanvas : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoCanvas>,
                    public IFqDrawImpl<CFqCoCanvas, IFqCanvas, &IID_IFqCanvas>,
                    public IFqDrawCalcSizeImpl<CFqCoCanvas>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoCanvas> {
public:
    BEGIN_COM_MAP(CFqCoCanvas)
        COM_INTERFACE_ENTRY(IFqCanvas)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqCanvas)
        COM_INTERFACE_ENTRY2(IFqElement, IFqCanvas)
        COM_INTERFACE_ENTRY2(IDispatch, IFqCanvas)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoCanvas() { m_impl.SetOwner(static_cast<IFqCanvas *>(this)); }

    CFqCanvas &GetImpl() { return m_impl; }

    STDMETHOD(get_background)(IFqDraw **value) override { return m_impl.get_background(value); }
    STDMETHOD(put_background)(IFqDraw *value) override { return m_impl.put_background(value); }

private:
    CFqCanvas m_impl;
};
