/*
 * Lets one extension at a time set the owner's attributes, with the default properties standing in
 * when none does. m_currentExtId holds the id of the extension in force, and GUID_NULL means the
 * defaults are. Adding or refreshing an extension that gives properties puts it in force. The
 * defaults must be set before AttachTo, which fails without them.
 */
#include "CFqControlExtLogic.h"

#include "fq/FqElementExtension.h"

void CFqControlExtLogic::ApplyToOwner(IJvData *properties)
{
    atl::CComPtr<IFqElement> owner = m_extOwner;
    if (owner && properties)
        owner->ParseAttributes(properties);
}

HRESULT CFqControlExtLogic::AttachTo(IFqElement *owner, IJvData *creationData)
{
    if (!m_defaultProperties)
        return E_FAIL;
    HRESULT hr = CFqElementExtLogic::AttachTo(owner, creationData);
    // Tested after the base attach, so the defaults do not go over the properties of an extension
    // in force by then.
    if (IsEqualGUID(m_currentExtId, GUID_NULL))
        ApplyToOwner(m_defaultProperties);
    return hr;
}

HRESULT CFqControlExtLogic::OnAddExtension(IJvExtensionAgent *agent, int *added)
{
    const GUID extId = ExtensionIdOf(agent);
    if (!agent || IsEqualGUID(extId, GUID_NULL))
        return E_FAIL;
    if (added)
        *added = 0;
    atl::CComPtr<IJvData> props;
    UtilGetProperties(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, 0, &props);
    if (!props)
        return S_OK;
    if (added)
        *added = 1;
    // The latest extension wins: after A and then B, removing A changes nothing, and removing B
    // brings back the defaults, not A.
    m_currentExtId = extId;
    ApplyToOwner(props);
    return S_OK;
}

HRESULT CFqControlExtLogic::OnRemoveExtension(IJvExtensionAgent *agent)
{
    if (!agent)
        return E_FAIL;
    const GUID extId = ExtensionIdOf(agent);
    if (!IsEqualGUID(extId, GUID_NULL) && IsEqualGUID(extId, m_currentExtId)) {
        m_currentExtId = GUID_NULL;
        ApplyToOwner(m_defaultProperties);
    }
    return S_OK;
}

HRESULT CFqControlExtLogic::OnRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int, int *done)
{
    if (!agent)
        return E_FAIL;
    // Other kinds are passed over before *done is cleared, so the caller's value stays.
    if (!IsDefaultKind(kind))
        return S_OK;
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return E_FAIL;
    if (done)
        *done = 0;
    atl::CComPtr<IJvData> props;
    UtilGetProperties(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, 1, &props);
    if (props) {
        if (done)
            *done = 1;
        m_currentExtId = extId;
        ApplyToOwner(props);
    } else if (IsEqualGUID(extId, m_currentExtId)) {
        m_currentExtId = GUID_NULL;
        ApplyToOwner(m_defaultProperties);
    }
    return S_OK;
}

HRESULT CFqControlExtLogic::put_defaultProperties(IJvData *properties)
{
    if (!properties)
        return E_INVALIDARG;
    m_defaultProperties = properties;
    // While an extension is in force the new defaults are only stored, and go on the owner once it
    // is gone.
    if (IsEqualGUID(m_currentExtId, GUID_NULL))
        ApplyToOwner(properties);
    return S_OK;
}
