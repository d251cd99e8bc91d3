// The COM class of the popup menu: the menu window chain, IFqMenuEx and IFqItemContainer forwarded to
// CFqMenuEx.
#pragma once

#include "CFqCoMenuWindow.h"
#include "CFqMenuEx.h"
#include "FqLayoutForward.h"

// FqMenuWindowChain supplies the window methods and IFqMenuWindow's own, and the IFqMenuEx
// forwarder is laid over it.
class CFqCoMenuEx : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoMenuEx>,
                    public CFqScriptableT<FqForwardIFqMenuEx<CFqCoMenuEx,
                        FqMenuWindowChain<CFqCoMenuEx, IFqMenuEx, &IID_IFqMenuEx>>>,
                    FQ_MENU_WINDOW_SUPPORTERS(CFqCoMenuEx),
                    public FqForwardIFqItemContainer<CFqCoMenuEx,
                        atl::IDispatchImpl<IFqItemContainer, &IID_IFqItemContainer, &LIBID_FqProxyLib>>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoMenuEx> {
public:
    // IFqMenuWindow and IFqPopupWin are answered with the IFqMenuEx pointer, which derives from
    // both. IFqItemContainer has its own IDispatchImpl base outside that chain, so it needs a
    // direct entry of its own.
    BEGIN_COM_MAP(CFqCoMenuEx)
        COM_INTERFACE_ENTRY(IFqMenuEx)
        COM_INTERFACE_ENTRY2(IFqMenuWindow, IFqMenuEx)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqMenuEx)
        COM_INTERFACE_ENTRY(IFqItemContainer)
        FQ_WIN_COM_ENTRIES(CFqCoMenuEx, IFqMenuEx)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMenuEx, CFqMenuEx, IFqMenuEx)
};
