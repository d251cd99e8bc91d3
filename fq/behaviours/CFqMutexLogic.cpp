/*
 * Keeps a group's checks exclusive by reacting to its members: a member that reports a non-zero
 * check has the others cleared and is remembered as the last checked one. Attaching tells a member
 * its group, which is how its reports find their way here; removal and Uninit cut that link again.
 */
#include "CFqMutexLogic.h"

namespace {

atl::CComPtr<IFqCheckable> AsCheckable(IUnknown *object)
{
    atl::CComPtr<IFqCheckable> checkable;
    checkable.QueryFrom(object);
    return checkable;
}

} // namespace

CFqMutexLogic::CFqMutexLogic() {}

CFqMutexLogic::~CFqMutexLogic()
{
    m_members.clear();
    m_lastChecked = nullptr;
}

IFqMutexLogic *CFqMutexLogic::SelfLogic()
{
    if (!m_owner)
        return nullptr;
    atl::CComPtr<IFqMutexLogic> logic;
    if (FAILED(logic.QueryFrom(m_owner)) || !logic)
        return nullptr;
    return logic; // borrowed: the owner holds it
}

HRESULT CFqMutexLogic::AddAttached(IFqElement *element, IJvData *)
{
    atl::CComPtr<IFqCheckable> member = AsCheckable(element);
    if (!member)
        return E_FAIL;
    member->SetCheckGroup(SelfLogic());
    m_members.push_back(atl::CComPtr<IFqElement>(element));
    return S_OK;
}

HRESULT CFqMutexLogic::RemoveAttached(IFqElement *element)
{
    atl::CComPtr<IFqCheckable> member = AsCheckable(element);
    if (!member)
        return E_FAIL;
    member->SetCheckGroup(nullptr);
    // Compares raw IFqElement pointers, so the element must be passed as the same pointer it was
    // attached with.
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->p == element) {
            // Keeps the reference past the erase, so a final release happens when the list is
            // already consistent.
            atl::CComPtr<IFqElement> leaving = std::move(*it);
            m_members.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqMutexLogic::Uninit()
{
    std::vector<atl::CComPtr<IFqElement>> members;
    // The list is emptied first, so a call back into this logic during the loop cannot disturb the
    // iteration.
    members.swap(m_members);
    for (atl::CComPtr<IFqElement> &element : members) {
        if (atl::CComPtr<IFqCheckable> member = AsCheckable(element))
            member->SetCheckGroup(nullptr);
        element = nullptr;
    }
    return CFqElement::Uninit();
}

void CFqMutexLogic::ClearOthers(IFqCheckable *member)
{
    // A snapshot: a member cleared here reports back through OnCheckChanged with 0.
    std::vector<atl::CComPtr<IFqElement>> members = m_members;
    for (atl::CComPtr<IFqElement> &element : members) {
        atl::CComPtr<IFqCheckable> other = AsCheckable(element);
        // Members are stored as IFqElement and compared with an IFqCheckable, so COM identity
        // decides, not pointer values.
        if (other && !atl::IsSameObject(other, member))
            other->put_check(0);
    }
}

HRESULT CFqMutexLogic::OnCheckChanged(IFqCheckable *member, int check)
{
    // Ends the recursion: the zeros reported by members being cleared stop here and leave
    // m_lastChecked alone.
    if (check == 0)
        return S_OK;
    ClearOthers(member);
    m_lastChecked = member;
    return S_OK;
}

HRESULT CFqMutexLogic::SetCheck(IFqCheckable *member, int check)
{
    if (!member)
        return E_FAIL;
    if (check == 1 && m_lastChecked != member)
        m_lastChecked = member;
    return member->put_check(check);
}

HRESULT CFqMutexLogic::get_checked(IFqCheckable **member)
{
    if (!member)
        return E_POINTER;
    *member = nullptr;
    // S_FALSE with a null result until some member has been recorded; after that the record is
    // answered without asking the member for its present state.
    if (!m_lastChecked)
        return S_FALSE;
    return m_lastChecked.CopyTo(member);
}

HRESULT CFqMutexLogic::Check(IFqCheckable *member)
{
    if (!member)
        return S_OK;
    m_lastChecked = member;
    // Keeps the member alive through the calls below, which may report back and replace
    // m_lastChecked.
    atl::CComPtr<IFqCheckable> held(member);
    held->put_check(1);
    ClearOthers(held);
    return S_OK;
}
