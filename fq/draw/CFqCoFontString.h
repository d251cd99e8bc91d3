// The COM class of the font string draw object; it measures itself by its text.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqFontString.h"
#include "FqCoDrawCalcSizeT.h"
#include "FqCoDrawT.h"
#include "FqFontStringForward.h"

// Puts a COM face on CFqFontString. The measuring base lets a CFqCanvas size the item: with
// autoWidth or autoHeight set, the canvas passes the item's present size as hints and takes over
// the marked dimensions from the answer.
class CFqCoFontString : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoFontString>,
                        public FqForwardIFqFontString<CFqCoFontString, IFqDrawImpl<CFqCoFontString, IFqFontString, &IID_IFqFontString>>,
                        public IFqDrawCalcSizeImpl<CFqCoFontString>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoFontString> {
public:
    // IFqCalcSizeSupporter must be listed for that query to succeed; deriving from the measuring
    // base alone does not expose it.
    BEGIN_COM_MAP(CFqCoFontString)
        COM_INTERFACE_ENTRY(IFqFontString)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqFontString)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFontString)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFontString)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoFontString() { m_impl.SetOwner(static_cast<IFqFontString *>(this)); }

    CFqFontString &GetImpl() { return m_impl; }

private:
    CFqFontString m_impl;
};
