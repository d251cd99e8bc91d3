// The mutual-exclusion logic: a group element whose checkable members (anything answering
// IFqCheckable) are kept so that at most one of them is checked. Members join by being attached to
// it and are listed in joining order; member and logic hold each other until the member is removed
// or the logic uninitialised.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "FqCheckable.h"

class CFqMutexLogic : public CFqElement {
public:
    CFqMutexLogic();
    ~CFqMutexLogic();

    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT RemoveAttached(IFqElement *element) override;
    HRESULT Uninit() override;

    HRESULT SetCheck(IFqCheckable *member, int check);
    HRESULT OnCheckChanged(IFqCheckable *member, int check);
    HRESULT get_checked(IFqCheckable **member);
    HRESULT Check(IFqCheckable *member);

    size_t MemberCount() const { return m_members.size(); }

private:
    IFqMutexLogic *SelfLogic(); // borrowed
    void ClearOthers(IFqCheckable *member);

    std::vector<atl::CComPtr<IFqElement>> m_members;
    atl::CComPtr<IFqCheckable> m_lastChecked;
};
