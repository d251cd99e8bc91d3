#include "CFqProxyBase.h"

CFqProxyBase::CFqProxyBase()
{
    if (CFqMsgHookFuncSink<CFqProxyBase> *sink = m_hook.Create(this))
        sink->BindHandle(&CFqProxyBase::HandleHook);
}

// The hook leaves the chain with the proxy: it would only answer 0 there.
CFqProxyBase::~CFqProxyBase() { SetElement(nullptr); }

HRESULT CFqProxyBase::SetElement(IFqElement *element)
{
    if (atl::CComPtr<IFqMsgHookSupporter> hooks = ElementAs<IFqMsgHookSupporter>())
        hooks->DelMsgHook(m_hook.Get());
    m_element = element;
    m_identity = nullptr;
    if (!m_element)
        return S_OK;
    atl::CComPtr<IUnknown> identity;
    if (SUCCEEDED(identity.QueryFrom(m_element)) && identity)
        m_identity = identity; // stays alive through m_element
    else
        identity.Detach();
    if (atl::CComPtr<IFqMsgHookSupporter> hooks = ElementAs<IFqMsgHookSupporter>())
        hooks->AddMsgHook(m_hook.Get());
    return S_OK;
}

HRESULT CFqProxyBase::OnFrameMsg(IFqFrame *, tagBaseArg *) { return 0; }

bool CFqProxyBase::IsAimedAtElement(IFqFrame *target) const
{
    if (!target || !m_identity)
        return false;
    atl::CComPtr<IUnknown> identity;
    if (FAILED(identity.QueryFrom(target))) {
        identity.Detach();
        return false;
    }
    return identity == m_identity;
}

HRESULT CFqProxyBase::HandleHook(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *)
{
    if (!record || !IsAimedAtElement(target))
        return 0;
    // A handler may detach the element, which lets go of this proxy: both stay until the call is over.
    atl::CComPtr<IUnknown> self(GetProxyUnknown());
    atl::CComPtr<IFqElement> element(m_element);
    OnFrameMsg(target, record);
    return 0;
}
