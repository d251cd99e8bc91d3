// A window's shortcut table: key texts such as CTRL+S bound to controls.
#pragma once

#include <map>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqProxyLib.h"
#include "FqControl.h"
#include "FqShortcut.h"
#include "runtime/FqClassTable.h"

class CFqCoShortcutMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoShortcutMgr>,
                         public atl::IDispatchImpl<IFqShortcutMgr, &IID_IFqShortcutMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoShortcutMgr)
        COM_INTERFACE_ENTRY(IFqShortcutMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CFqCoShortcutMgr();
    ~CFqCoShortcutMgr();

    STDMETHOD(AddShortcut)(BSTR text, IFqControl *control) override;
    STDMETHOD(RemoveShortcut)(IFqControl *control) override;
    STDMETHOD(FindShortcut)(WORD virtualKey, IFqControl **control) override;
    STDMETHOD(ClearShortcuts)() override;

    // The 16-bit key of a text: modifier bits (1 Shift, 2 Ctrl, 4 Alt) in the high byte, the key code
    // in the low one. Always yields a key; bad names and doubled key codes are only logged.
    static WORD ParseShortcutText(LPCWSTR text);
    // The modifier bit of the moment: Ctrl before Alt before Shift, never more than one.
    static WORD CurrentModifier();

private:
    std::map<WORD, atl::CComPtr<IFqControl>> m_shortcuts;
};
