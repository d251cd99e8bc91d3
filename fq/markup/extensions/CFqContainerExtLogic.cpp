/*
 * Keeps a child of the owner in step with each extension, in one of two modes. In controls mode
 * UtilGetControl gets the control from the agent; in items mode MakeItem builds an item from the
 * agent's properties, which are then parsed into it. Removal and refresh find the child again by
 * the name ItemName derives from the extension id, and the events carry that id. The mode must be
 * set before extensions are added.
 */
#include "CFqContainerExtLogic.h"

#include "fq/FqElementExtension.h"
#include "fq/FqEventIds.h"

namespace {


} // namespace

HRESULT CFqContainerExtLogic::put_mode(int mode)
{
    m_mode = mode;
    return S_OK;
}

HRESULT CFqContainerExtLogic::CreateItem(IJvExtensionAgent *, IFqElement *, IJvData *, IFqElement **item)
{
    // Success with a null item means nothing was made; OnAddExtension then returns S_OK with
    // *added at 0.
    if (item)
        *item = nullptr;
    return S_OK;
}

atl::CComPtr<IFqElement> CFqContainerExtLogic::MakeItem(IJvExtensionAgent *agent, IJvData *properties)
{
    atl::CComPtr<IFqElement> item;
    // Goes through the object's own interface instead of calling CreateItem directly, so the
    // object behind that interface decides what is made.
    atl::CComPtr<IFqElementExtLogic> own = OwnInterface();
    atl::CComQIPtr<IFqContainerExtLogic> container(own);
    if (!container || FAILED(container->CreateItem(agent, m_extOwner, properties, &item)))
        item = nullptr;
    return item;
}

HRESULT CFqContainerExtLogic::OnAddExtension(IJvExtensionAgent *agent, int *added)
{
    // A null agent succeeds here, with *added left untouched, while removal gives E_INVALIDARG and
    // refresh E_FAIL.
    if (!agent)
        return S_OK;
    if (added)
        *added = 0;
    const GUID extId = ExtensionIdOf(agent);
    bool made = false;
    if (m_mode == FQ_CONTAINER_EXT_CONTROLS) {
        atl::CComPtr<IFqControl> control;
        if (m_extOwner)
            UtilGetControl(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, m_extOwner, &control);
        made = control != nullptr;
    } else if (m_mode == FQ_CONTAINER_EXT_ITEMS) {
        atl::CComPtr<IJvData> props;
        UtilGetProperties(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, m_forceDynamic, &props);
        if (!props)
            return S_OK;
        atl::CComPtr<IFqElement> item = MakeItem(agent, props);
        if (!item)
            return S_OK;
        item->ParseAttributes(props);
        made = true;
    } else {
        return E_FAIL;
    }
    if (made) {
        if (added)
            *added = 1;
        FireItemEvent(FQEVT_EXTITEMADDED, extId);
    }
    return S_OK;
}

HRESULT CFqContainerExtLogic::OnRemoveExtension(IJvExtensionAgent *agent)
{
    if (!agent)
        return E_INVALIDARG;
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return E_FAIL;
    atl::CComPtr<IFqElement> item = FindOwnerItem(ItemName(extId));
    // An extension that has no child is no error, but then no event is fired.
    if (item) {
        item->Detach();
        FireItemEvent(FQEVT_EXTITEMREMOVED, extId);
    }
    return S_OK;
}

HRESULT CFqContainerExtLogic::OnRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int, int *done)
{
    if (!agent)
        return E_FAIL;
    const GUID extId = ExtensionIdOf(agent);
    // Another kind or an agent without an id is ignored, and *done keeps the caller's value.
    if (!IsDefaultKind(kind) || IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    if (done)
        *done = 0;
    atl::CComPtr<IFqElement> existing = FindOwnerItem(ItemName(extId));
    if (m_mode == FQ_CONTAINER_EXT_CONTROLS) {
        atl::CComPtr<IFqControl> control;
        if (m_extOwner)
            UtilGetControl(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, m_extOwner, &control);
        // If the agent returns the control already in place, it stays and no event is fired. A
        // different one replaces it: the old is detached and the new one announced. With no
        // control, the old is detached and *done stays 0.
        const bool same = existing && control && atl::IsSameObject(existing, control);
        if (existing && !same)
            existing->Detach();
        if (control) {
            if (done)
                *done = 1;
            if (!same)
                FireItemEvent(FQEVT_EXTITEMADDED, extId);
        }
    } else if (m_mode == FQ_CONTAINER_EXT_ITEMS) {
        atl::CComPtr<IJvData> props;
        UtilGetProperties(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, 1, &props);
        if (props) {
            // An item in place is reused and only parsed again; one is made, and announced, when
            // the extension had none so far.
            atl::CComPtr<IFqElement> item = existing;
            if (!item) {
                item = MakeItem(agent, props);
                if (!item)
                    return E_FAIL;
            }
            item->ParseAttributes(props);
            if (done)
                *done = 1;
            if (!existing)
                FireItemEvent(FQEVT_EXTITEMADDED, extId);
        } else if (existing) {
            // An extension that no longer gives properties loses its item.
            existing->Detach();
        }
    }
    return S_OK;
}
