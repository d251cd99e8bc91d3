// A control's tab scope: the scopes of the controls below it that registered here, ordered by tab
// order, and the Tab and arrow-key walks over that tree. Parents are found on demand through the owner
// controls; a supporter holds nothing above it.
#pragma once

#include <map>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqControl.h"
#include "FqProxyLib.h"
#include "runtime/FqClassTable.h"

class CFqFocusSupporter : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqFocusSupporter>,
                          public atl::IDispatchImpl<IFqFocusSupporter, &IID_IFqFocusSupporter, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqFocusSupporter)
        COM_INTERFACE_ENTRY(IFqFocusSupporter)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    ~CFqFocusSupporter();

    STDMETHOD(MoveFocus)(BOOL forward) override;
    STDMETHOD(MoveFocusByArrow)(int virtualKey) override;
    STDMETHOD(AddTabStop)(IFqFocusSupporter *child, UINT *order) override;
    STDMETHOD(RemoveTabStop)(IFqFocusSupporter *child) override;
    STDMETHOD(GetNextAfter)(IFqFocusSupporter *child, IFqFocusSupporter **next) override;
    STDMETHOD(GetPrevBefore)(IFqFocusSupporter *child, IFqFocusSupporter **previous) override;
    STDMETHOD(GetNext)(IFqFocusSupporter **next) override;
    STDMETHOD(GetPrev)(IFqFocusSupporter **previous) override;
    STDMETHOD(GetLast)(IFqFocusSupporter **last) override;
    STDMETHOD(GetParentSupporter)(IFqFocusSupporter **parent) override;
    STDMETHOD(put_tabOrder)(UINT order) override;
    STDMETHOD(get_tabOrder)(UINT *order) override;
    STDMETHOD(put_tabStop)(BOOL stop) override;
    STDMETHOD(get_tabStop)(BOOL *stop) override;
    STDMETHOD(put_tabGroup)(BOOL group) override;
    STDMETHOD(get_tabGroup)(BOOL *group) override;
    STDMETHOD(SetOwnerControl)(IFqControl *control) override;
    STDMETHOD(GetOwnerControl)(IFqControl **control) override;
    STDMETHOD(DetachFromParent)() override;

    // At most this many steps per walk; numbers tried per registration.
    static const int kWalkSteps = 101;
    static const int kOrderAttempts = 1001;

private:
    typedef std::map<UINT, atl::CComPtr<IFqFocusSupporter>> Children;

    IFqFocusSupporter *Self() { return static_cast<IFqFocusSupporter *>(this); }
    HRESULT NextInMap(UINT order, IFqFocusSupporter **out);
    HRESULT PrevInMap(UINT order, IFqFocusSupporter **out);
    // The tab group's own answer for the item after (or before) the child; S_OK with none when the
    // group's control has nothing to say.
    HRESULT GroupNeighbour(IFqFocusSupporter *child, bool forward, IFqFocusSupporter **out);
    // The supporter that Tab (or Shift+Tab) reaches from here; null when none.
    atl::CComPtr<IFqFocusSupporter> Walk(bool forward);

    atl::CComPtr<IFqControl> m_owner;
    Children m_children;
    UINT m_tabOrder = 0;
    BOOL m_tabStop = FALSE;
    BOOL m_tabGroup = FALSE;
    UINT m_nextOrder = 1001;
};
