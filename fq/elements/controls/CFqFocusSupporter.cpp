#include "CFqFocusSupporter.h"

#include <vector>

#include "runtime/FqComClass.h"
#include "atl/ComPtr.h"

FQ_COM_CLASS(CFqFocusSupporter, IFqFocusSupporter);

namespace {

template <class T>
void SafeRelease(T *&p)
{
    if (p) {
        T *old = p;
        p = nullptr;
        old->Release();
    }
}

IFqControl *OwnerOf(IFqFocusSupporter *supporter)
{
    IFqControl *owner = nullptr;
    if (!supporter || FAILED(supporter->GetOwnerControl(&owner)))
        return nullptr;
    return owner;
}

UINT OrderOf(IFqFocusSupporter *supporter)
{
    UINT order = 0;
    if (supporter)
        supporter->get_tabOrder(&order);
    return order;
}

// The owner control exists, is visible and is enabled.
bool Eligible(IFqFocusSupporter *supporter)
{
    IFqControl *owner = OwnerOf(supporter);
    if (!owner)
        return false;
    BOOL visible = FALSE, enabled = FALSE;
    owner->IsVisible(&visible);
    owner->IsEnabled(&enabled);
    owner->Release();
    return visible && enabled;
}

// The walk's test: a tab stop whose control is visible, enabled and not transparent (the first four)
// and has an area.
bool Acceptable(IFqFocusSupporter *candidate, bool isStart)
{
    BOOL stop = FALSE;
    candidate->get_tabStop(&stop);
    IFqControl *owner = OwnerOf(candidate);
    bool firstFour = false;
    bool area = false;
    if (owner) {
        BOOL visible = FALSE, enabled = FALSE;
        BYTE alpha = 0;
        SIZE size = {0, 0};
        owner->IsVisible(&visible);
        owner->IsEnabled(&enabled);
        owner->get_alpha(&alpha);
        owner->get_size(&size);
        owner->Release();
        firstFour = stop && visible && enabled && alpha > 0;
        area = size.cx > 0 && size.cy > 0;
    }
    if (firstFour && area)
        return true;
    return !firstFour && isStart;
}

} // namespace

CFqFocusSupporter::~CFqFocusSupporter()
{
    Children children;
    children.swap(m_children);
    for (auto &entry : children)
        entry.second->Release();
    SafeRelease(m_owner);
}

STDMETHODIMP CFqFocusSupporter::put_tabOrder(UINT order)
{
    IFqFocusSupporter *parent = nullptr;
    if (SUCCEEDED(GetParentSupporter(&parent)) && parent) {
        if (m_tabStop || m_tabGroup || order != 0)
            parent->AddTabStop(Self(), &order);
        parent->Release();
    }
    m_tabOrder = order;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::get_tabOrder(UINT *order)
{
    if (!order)
        return E_FAIL;
    *order = m_tabOrder;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::put_tabStop(BOOL stop)
{
    m_tabStop = stop;
    if (m_tabOrder == 0)
        put_tabOrder(0);
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::get_tabStop(BOOL *stop)
{
    if (!stop)
        return E_FAIL;
    *stop = m_tabStop;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::put_tabGroup(BOOL group)
{
    m_tabGroup = group;
    if (m_tabOrder == 0)
        put_tabOrder(0);
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::get_tabGroup(BOOL *group)
{
    if (!group)
        return E_FAIL;
    *group = m_tabGroup;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::SetOwnerControl(IFqControl *control)
{
    if (control)
        control->AddRef();
    SafeRelease(m_owner);
    m_owner = control;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetOwnerControl(IFqControl **control)
{
    if (!control || !m_owner)
        return E_FAIL;
    *control = m_owner;
    m_owner->AddRef();
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetParentSupporter(IFqFocusSupporter **parent)
{
    if (!parent || !m_owner)
        return E_FAIL;
    *parent = nullptr;
    return m_owner->GetFocusTarget(parent);
}

STDMETHODIMP CFqFocusSupporter::DetachFromParent()
{
    IFqFocusSupporter *parent = nullptr;
    if (SUCCEEDED(GetParentSupporter(&parent)) && parent) {
        parent->RemoveTabStop(Self());
        parent->Release();
    }
    SafeRelease(m_owner);
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::AddTabStop(IFqFocusSupporter *child, UINT *order)
{
    if (!child || !order)
        return E_FAIL;
    IFqControl *owner = OwnerOf(child);
    if (!owner)
        return E_FAIL;
    owner->Release();

    child->AddRef(); // the removal below may drop the last other reference
    RemoveTabStop(child);
    if (*order == 0)
        *order = m_nextOrder++;
    for (int attempt = 0; attempt < kOrderAttempts; ++attempt, ++*order) {
        if (m_children.count(*order))
            continue;
        m_children[*order] = child;
        if (*order >= m_nextOrder)
            m_nextOrder = *order + 1;
        return S_OK;
    }
    child->Release();
    return E_FAIL;
}

STDMETHODIMP CFqFocusSupporter::RemoveTabStop(IFqFocusSupporter *child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->second == child) {
            IFqFocusSupporter *old = it->second;
            m_children.erase(it);
            old->Release();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqFocusSupporter::NextInMap(UINT order, IFqFocusSupporter **out)
{
    *out = nullptr;
    if (order == 0 && !m_children.empty()) {
        *out = m_children.begin()->second;
        (*out)->AddRef();
        return S_OK;
    }
    auto it = m_children.find(order);
    if (it == m_children.end())
        return E_FAIL;
    for (++it; it != m_children.end(); ++it) {
        if (Eligible(it->second)) {
            *out = it->second;
            (*out)->AddRef();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqFocusSupporter::PrevInMap(UINT order, IFqFocusSupporter **out)
{
    *out = nullptr;
    if (m_children.empty() || m_children.begin()->first == order)
        return S_OK;
    auto it = m_children.find(order);
    Children::reverse_iterator back(it); // the entries before it; all of them when it is not there
    for (; back != m_children.rend(); ++back) {
        if (Eligible(back->second)) {
            // Held while it answers: the answer may come back as the child itself.
            IFqFocusSupporter *child = back->second;
            child->AddRef();
            HRESULT hr = child->GetLast(out);
            child->Release();
            if (FAILED(hr))
                *out = nullptr;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT CFqFocusSupporter::GroupNeighbour(IFqFocusSupporter *child, bool forward, IFqFocusSupporter **out)
{
    *out = nullptr;
    IFqControl *childControl = nullptr;
    if (child) {
        childControl = OwnerOf(child);
        if (!childControl)
            return E_FAIL;
    }
    IFqControl *item = nullptr;
    HRESULT hr = E_NOTIMPL;
    if (m_owner)
        hr = forward ? m_owner->GetNextChildControl(childControl, &item)
                     : m_owner->NavigateFocus(childControl, &item);
    if (hr == E_NOTIMPL) {
        if (child)
            forward ? NextInMap(OrderOf(child), out) : PrevInMap(OrderOf(child), out);
    } else if (SUCCEEDED(hr) && item) {
        item->GetTabHelper(out);
    }
    if (item)
        item->Release();
    if (childControl)
        childControl->Release();
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetNextAfter(IFqFocusSupporter *child, IFqFocusSupporter **next)
{
    if (!next)
        return E_FAIL;
    *next = nullptr;
    IFqFocusSupporter *result = nullptr;
    if (m_tabGroup) {
        if (FAILED(GroupNeighbour(child, true, &result)))
            return E_FAIL;
    } else {
        NextInMap(OrderOf(child), &result);
    }
    if (result) {
        *next = result;
        return S_OK;
    }
    IFqFocusSupporter *parent = nullptr;
    if (SUCCEEDED(GetParentSupporter(&parent)) && parent) {
        HRESULT hr = parent->GetNextAfter(Self(), next);
        parent->Release();
        return hr;
    }
    // The root: after its last stop comes itself, so a walk wraps around.
    *next = Self();
    AddRef();
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetPrevBefore(IFqFocusSupporter *child, IFqFocusSupporter **previous)
{
    if (!previous)
        return E_FAIL;
    *previous = nullptr;
    IFqFocusSupporter *result = nullptr;
    if (m_tabGroup) {
        if (FAILED(GroupNeighbour(child, false, &result)))
            return E_FAIL;
    } else {
        PrevInMap(OrderOf(child), &result);
    }
    if (!result) {
        // Back from the first item lands on the container itself.
        result = Self();
        AddRef();
    }
    *previous = result;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetNext(IFqFocusSupporter **next)
{
    if (!next)
        return E_FAIL;
    *next = nullptr;
    if (m_tabGroup)
        return GetNextAfter(nullptr, next);
    for (auto &entry : m_children) {
        if (Eligible(entry.second)) {
            *next = entry.second;
            (*next)->AddRef();
            return S_OK;
        }
    }
    IFqFocusSupporter *parent = nullptr;
    if (FAILED(GetParentSupporter(&parent)) || !parent)
        return E_FAIL;
    HRESULT hr = parent->GetNextAfter(Self(), next);
    parent->Release();
    return hr;
}

STDMETHODIMP CFqFocusSupporter::GetPrev(IFqFocusSupporter **previous)
{
    if (!previous)
        return E_FAIL;
    *previous = nullptr;
    IFqFocusSupporter *parent = nullptr;
    if (FAILED(GetParentSupporter(&parent)) || !parent)
        return GetLast(previous);
    HRESULT hr = parent->GetPrevBefore(Self(), previous);
    parent->Release();
    return hr;
}

STDMETHODIMP CFqFocusSupporter::GetLast(IFqFocusSupporter **last)
{
    if (!last)
        return E_FAIL;
    *last = nullptr;
    if (m_tabGroup) {
        HRESULT hr = GetPrevBefore(nullptr, last);
        if (SUCCEEDED(hr) && *last)
            return S_OK;
        *last = nullptr;
    }
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (Eligible(it->second)) {
            IFqFocusSupporter *child = it->second;
            child->AddRef();
            HRESULT hr = child->GetLast(last);
            child->Release();
            return hr;
        }
    }
    *last = Self();
    AddRef();
    return S_OK;
}

IFqFocusSupporter *CFqFocusSupporter::Walk(bool forward)
{
    IFqFocusSupporter *current = Self();
    current->AddRef();
    for (int step = 0; step < kWalkSteps; ++step) {
        IFqFocusSupporter *candidate = nullptr;
        HRESULT hr = forward ? current->GetNext(&candidate) : current->GetPrev(&candidate);
        current->Release();
        current = nullptr;
        if (FAILED(hr) || !candidate)
            return nullptr;
        if (Acceptable(candidate, atl::IsSameObject(candidate, Self())))
            return candidate;
        current = candidate;
    }
    if (current)
        current->Release();
    return nullptr;
}

STDMETHODIMP CFqFocusSupporter::MoveFocus(BOOL forward)
{
    IFqFocusSupporter *found = Walk(forward != FALSE);
    if (!found)
        return S_OK;
    IFqControl *owner = OwnerOf(found);
    found->Release();
    if (!owner)
        return E_FAIL;
    owner->SetFocus();
    owner->Release();
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::MoveFocusByArrow(int virtualKey)
{
    bool forward = virtualKey == VK_RIGHT || virtualKey == VK_DOWN;
    IFqFocusSupporter *found = Walk(forward);
    if (!found)
        return E_FAIL;
    IFqControl *owner = OwnerOf(found);
    if (!owner) {
        found->Release();
        return E_FAIL;
    }
    // Arrows move only between the items of one group.
    IFqFocusSupporter *ourParent = nullptr, *theirParent = nullptr;
    GetParentSupporter(&ourParent);
    found->GetParentSupporter(&theirParent);
    BOOL group = FALSE;
    bool sameGroup = ourParent && theirParent && atl::IsSameObject(ourParent, theirParent) &&
                     SUCCEEDED(ourParent->get_tabGroup(&group)) && group == 1;
    if (ourParent)
        ourParent->Release();
    if (theirParent)
        theirParent->Release();
    found->Release();
    HRESULT hr = S_FALSE;
    if (sameGroup) {
        owner->SetFocus();
        hr = S_OK;
    }
    owner->Release();
    return hr;
}
