// The COM class of the font object.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"
#include "CFqFont.h"
#include "FqFont.h"
#include "FqFontForward.h"

// Puts a COM face on CFqFont. It is built on the element base and not on a draw base, and the map
// has no IFqDraw entry. A font attached to a CFqCanvas is therefore passed on as an element but
// gets no item to paint.
class CFqCoFont : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<CFqCoFont>,
                  public FqForwardIFqFont<CFqCoFont, IFqElementImpl<CFqCoFont, IFqFont, &IID_IFqFont>>,
                  public CFqProvideClassInfoImpl<FqClass_CFqCoFont> {
public:
    BEGIN_COM_MAP(CFqCoFont)
        COM_INTERFACE_ENTRY(IFqFont)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFont)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFont)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoFont() { m_impl.SetOwner(static_cast<IFqFont *>(this)); }

    CFqFont &GetImpl() { return m_impl; }

private:
    CFqFont m_impl;
};
