// The COM class of CFqMutexLogic.
#pragma once

#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "CFqMutexLogic.h"

// Puts a CFqMutexLogic behind COM: the interface calls written out here go straight to m_impl, and
// the element interfaces come from IFqElementImpl. The constructor hands m_impl its owner, which
// CFqMutexLogic later queries for the IFqMutexLogic it gives to joining members.
class CFqCoMutexLogic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoMutexLogic>,
                        public IFqElementImpl<CFqCoMutexLogic, IFqMutexLogic, &IID_IFqMutexLogic>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoMutexLogic> {
public:
    // The group, element and dispatch interfaces are all reached through the IFqMutexLogic base.
    BEGIN_COM_MAP(CFqCoMutexLogic)
        COM_INTERFACE_ENTRY(IFqMutexLogic)
        COM_INTERFACE_ENTRY2(IFqGroupLogic, IFqMutexLogic)
        COM_INTERFACE_ENTRY2(IFqElement, IFqMutexLogic)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMutexLogic)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoMutexLogic() { m_impl.SetOwner(static_cast<IFqMutexLogic *>(this)); }
    CFqMutexLogic &GetImpl() { return m_impl; }

    STDMETHOD(SetCheck)(IFqCheckable *member, int check) override { return m_impl.SetCheck(member, check); }
    STDMETHOD(OnCheckChanged)(IFqCheckable *member, int check) override
    {
        return m_impl.OnCheckChanged(member, check);
    }
    STDMETHOD(get_checked)(IFqCheckable **member) override { return m_impl.get_checked(member); }
    STDMETHOD(Check)(IFqCheckable *member) override { return m_impl.Check(member); }

private:
    // Held by value, so it lives exactly as long as the COM object it has as owner.
    CFqMutexLogic m_impl;
};
