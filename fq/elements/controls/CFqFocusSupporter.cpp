/*
 * Keeps one control's place in the tab order as a node in a tree, and moves keyboard focus through
 * that tree. A node holds its children in a map keyed by tab order and reaches its parent by
 * asking its owner control, so the owner must be set before the node can register, step to a
 * sibling or detach. Setting the order, the stop flag or the group flag can register it with the
 * parent. A move steps from node to node until one passes the focus test, then calls SetFocus on
 * that node's control.
 */
#include "CFqFocusSupporter.h"

#include <utility>
#include <vector>

#include "atl/ComPtr.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqFocusSupporter, IFqFocusSupporter);

namespace {

atl::CComPtr<IFqControl> OwnerOf(IFqFocusSupporter *supporter)
{
    atl::CComPtr<IFqControl> owner;
    if (supporter)
        owner.KeepIfSucceeded(supporter->GetOwnerControl(&owner));
    return owner;
}

// Gives 0 for a null supporter, which NextInMap reads as "start from the first entry".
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
    // The tab stop flag is not asked here, so a container that is no stop itself is still entered
    // for its children, while a hidden or disabled one is passed over together with its subtree.
    atl::CComPtr<IFqControl> owner = OwnerOf(supporter);
    if (!owner)
        return false;
    BOOL visible = FALSE, enabled = FALSE;
    owner->IsVisible(&visible);
    owner->IsEnabled(&enabled);
    return visible && enabled;
}

// The walk's test: a tab stop whose control is visible, enabled and not transparent (the first four)
// and has an area.
bool Acceptable(IFqFocusSupporter *candidate, bool isStart)
{
    BOOL stop = FALSE;
    candidate->get_tabStop(&stop);
    atl::CComPtr<IFqControl> owner = OwnerOf(candidate);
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
        firstFour = stop && visible && enabled && alpha > 0;
        area = size.cx > 0 && size.cy > 0;
    }
    if (firstFour && area)
        return true;
    // Coming back to a start that fails the first four tests, for example a disabled one, ends the
    // walk there instead of going round again.
    return !firstFour && isStart;
}

} // namespace

CFqFocusSupporter::~CFqFocusSupporter()
{
    // The children are released from a local map, so a call that comes back during a release finds
    // m_children already empty. The owner goes last.
    Children children;
    children.swap(m_children);
    for (auto &entry : children)
        entry.second = nullptr; // in tab order
    m_owner = nullptr;
}

STDMETHODIMP CFqFocusSupporter::put_tabOrder(UINT order)
{
    atl::CComPtr<IFqFocusSupporter> parent;
    // With order 0 and both flags off the node stays out of the parent's map. Without an owner or
    // a parent the number is just stored.
    if (SUCCEEDED(GetParentSupporter(&parent)) && parent && (m_tabStop || m_tabGroup || order != 0))
        parent->AddTabStop(Self(), &order);
    // AddTabStop may have changed the number, and the stored value must equal the map key because
    // the neighbour searches look the child up by it.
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
    // Order 0 means no place has been assigned yet, so turning the flag on registers the node now.
    // A node that already has a number keeps it, and clearing the flag does not take it out of the
    // map.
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
    m_owner = control;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetOwnerControl(IFqControl **control)
{
    if (!control || !m_owner)
        return E_FAIL;
    return m_owner.CopyTo(control);
}

STDMETHODIMP CFqFocusSupporter::GetParentSupporter(IFqFocusSupporter **parent)
{
    if (!parent || !m_owner)
        return E_FAIL;
    *parent = nullptr;
    // The call can succeed and still leave the parent null, as at the root, so callers test both
    // the result and the pointer.
    return m_owner->GetFocusTarget(parent);
}

STDMETHODIMP CFqFocusSupporter::DetachFromParent()
{
    atl::CComPtr<IFqFocusSupporter> parent;
    // Must run before m_owner is cleared, since the parent is found through the owner.
    if (SUCCEEDED(GetParentSupporter(&parent)) && parent)
        parent->RemoveTabStop(Self());
    parent = nullptr;
    m_owner = nullptr;
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::AddTabStop(IFqFocusSupporter *child, UINT *order)
{
    if (!child || !order)
        return E_FAIL;
    if (!OwnerOf(child))
        return E_FAIL;

    atl::CComPtr<IFqFocusSupporter> kept(child); // the removal below may drop the last other reference
    // Frees the child's own old slot first, so registering again with the same order does not
    // collide with itself. A child not yet in the map is fine.
    RemoveTabStop(child);
    if (*order == 0)
        *order = m_nextOrder++;
    // A taken number moves up to the next free one: with 3 and 4 in use, a request for 3 is stored
    // under 5, the caller gets 5 back, and m_nextOrder becomes at least 6.
    for (int attempt = 0; attempt < kOrderAttempts; ++attempt, ++*order) {
        if (m_children.count(*order))
            continue;
        m_children[*order] = std::move(kept);
        if (*order >= m_nextOrder)
            m_nextOrder = *order + 1;
        return S_OK;
    }
    return E_FAIL;
}

STDMETHODIMP CFqFocusSupporter::RemoveTabStop(IFqFocusSupporter *child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->second == child) {
            // Moved out before the erase so that the reference is dropped on return, after the map
            // has already lost the entry.
            atl::CComPtr<IFqFocusSupporter> removed = std::move(it->second);
            m_children.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqFocusSupporter::NextInMap(UINT order, IFqFocusSupporter **out)
{
    *out = nullptr;
    // The first entry is handed out without the Eligible test; the walk's own test still decides
    // whether it can take focus.
    if (order == 0 && !m_children.empty())
        return m_children.begin()->second.CopyTo(out);
    auto it = m_children.find(order);
    if (it == m_children.end())
        return E_FAIL;
    for (++it; it != m_children.end(); ++it) {
        if (Eligible(it->second))
            return it->second.CopyTo(out);
    }
    return E_FAIL;
}

HRESULT CFqFocusSupporter::PrevInMap(UINT order, IFqFocusSupporter **out)
{
    *out = nullptr;
    if (m_children.empty() || m_children.begin()->first == order)
        return S_OK;
    auto it = m_children.find(order);
    // With keys 1, 3 and 5, order 5 visits 3 and then 1. An eligible entry answers with its
    // deepest last node, because going backward enters a subtree from its end.
    Children::reverse_iterator back(it); // the entries before it; all of them when it is not there
    for (; back != m_children.rend(); ++back) {
        if (Eligible(back->second)) {
            // Held while it answers: the answer may come back as the child itself.
            atl::CComPtr<IFqFocusSupporter> child = back->second;
            HRESULT hr = child->GetLast(out);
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
    atl::CComPtr<IFqControl> childControl;
    if (child) {
        childControl = OwnerOf(child);
        if (!childControl)
            return E_FAIL;
    }
    atl::CComPtr<IFqControl> item;
    HRESULT hr = E_NOTIMPL;
    if (m_owner)
        hr = forward ? m_owner->GetNextChildControl(childControl, &item)
                     : m_owner->NavigateFocus(childControl, &item);
    // The owner control chooses the neighbour in a group; the map is used only when it answers
    // E_NOTIMPL or there is no owner. Other failures leave the result null and still return S_OK.
    if (hr == E_NOTIMPL) {
        if (child)
            forward ? NextInMap(OrderOf(child), out) : PrevInMap(OrderOf(child), out);
    } else if (SUCCEEDED(hr) && item) {
        item->GetTabHelper(out);
    }
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetNextAfter(IFqFocusSupporter *child, IFqFocusSupporter **next)
{
    if (!next)
        return E_FAIL;
    *next = nullptr;
    atl::CComPtr<IFqFocusSupporter> result;
    if (m_tabGroup) {
        if (FAILED(GroupNeighbour(child, true, &result)))
            return E_FAIL;
    } else {
        NextInMap(OrderOf(child), &result);
    }
    if (result) {
        *next = result.Detach();
        return S_OK;
    }
    // Nothing follows inside this container, so the search continues after it in the parent,
    // climbing as many levels as needed.
    atl::CComPtr<IFqFocusSupporter> parent;
    if (SUCCEEDED(GetParentSupporter(&parent)) && parent)
        return parent->GetNextAfter(Self(), next);
    // The root: after its last stop comes itself, so a walk wraps around.
    return atl::CComPtr<IFqFocusSupporter>(Self()).CopyTo(next);
}

STDMETHODIMP CFqFocusSupporter::GetPrevBefore(IFqFocusSupporter *child, IFqFocusSupporter **previous)
{
    if (!previous)
        return E_FAIL;
    *previous = nullptr;
    atl::CComPtr<IFqFocusSupporter> result;
    if (m_tabGroup) {
        if (FAILED(GroupNeighbour(child, false, &result)))
            return E_FAIL;
    } else {
        PrevInMap(OrderOf(child), &result);
    }
    // Back from the first item lands on the container itself.
    if (!result)
        result = Self();
    *previous = result.Detach();
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::GetNext(IFqFocusSupporter **next)
{
    if (!next)
        return E_FAIL;
    *next = nullptr;
    if (m_tabGroup)
        return GetNextAfter(nullptr, next);
    // Forward order visits a node before its children: the first eligible child comes next, and a
    // node without one hands over to its parent.
    for (auto &entry : m_children) {
        if (Eligible(entry.second))
            return entry.second.CopyTo(next);
    }
    atl::CComPtr<IFqFocusSupporter> parent;
    if (FAILED(GetParentSupporter(&parent)) || !parent)
        return E_FAIL;
    return parent->GetNextAfter(Self(), next);
}

STDMETHODIMP CFqFocusSupporter::GetPrev(IFqFocusSupporter **previous)
{
    if (!previous)
        return E_FAIL;
    *previous = nullptr;
    atl::CComPtr<IFqFocusSupporter> parent;
    // The root has nothing before it, so going backward wraps to the last node of the tree.
    if (FAILED(GetParentSupporter(&parent)) || !parent)
        return GetLast(previous);
    return parent->GetPrevBefore(Self(), previous);
}

STDMETHODIMP CFqFocusSupporter::GetLast(IFqFocusSupporter **last)
{
    if (!last)
        return E_FAIL;
    *last = nullptr;
    // GetPrevBefore with no child asks the group for its last item and falls back to the group
    // itself.
    if (m_tabGroup) {
        HRESULT hr = GetPrevBefore(nullptr, last);
        if (SUCCEEDED(hr) && *last)
            return S_OK;
        *last = nullptr;
    }
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (Eligible(it->second)) {
            atl::CComPtr<IFqFocusSupporter> child = it->second;
            return child->GetLast(last);
        }
    }
    return atl::CComPtr<IFqFocusSupporter>(Self()).CopyTo(last);
}

atl::CComPtr<IFqFocusSupporter> CFqFocusSupporter::Walk(bool forward)
{
    // With root R, children A and B, and C under B, all eligible and ungrouped, forward steps give
    // R, A, B, C, R and backward steps give R, C, B, A, R. The start is tested only when the walk
    // returns to it. The step limit ends a walk that finds nothing acceptable.
    atl::CComPtr<IFqFocusSupporter> current(Self());
    for (int step = 0; step < kWalkSteps; ++step) {
        atl::CComPtr<IFqFocusSupporter> candidate;
        HRESULT hr = forward ? current->GetNext(&candidate) : current->GetPrev(&candidate);
        current = nullptr;
        if (FAILED(hr) || !candidate)
            return nullptr;
        if (Acceptable(candidate, atl::IsSameObject(candidate, Self())))
            return candidate;
        current = std::move(candidate);
    }
    return nullptr;
}

STDMETHODIMP CFqFocusSupporter::MoveFocus(BOOL forward)
{
    atl::CComPtr<IFqFocusSupporter> found = Walk(forward != FALSE);
    // Finding no target counts as success here, whereas MoveFocusByArrow reports E_FAIL.
    if (!found)
        return S_OK;
    atl::CComPtr<IFqControl> owner = OwnerOf(found);
    found = nullptr;
    if (!owner)
        return E_FAIL;
    owner->SetFocus();
    return S_OK;
}

STDMETHODIMP CFqFocusSupporter::MoveFocusByArrow(int virtualKey)
{
    // Any other key, not just left and up, walks backward.
    bool forward = virtualKey == VK_RIGHT || virtualKey == VK_DOWN;
    atl::CComPtr<IFqFocusSupporter> found = Walk(forward);
    if (!found)
        return E_FAIL;
    atl::CComPtr<IFqControl> owner = OwnerOf(found);
    if (!owner)
        return E_FAIL;
    // Arrows move only between the items of one group.
    bool sameGroup = false;
    {
        atl::CComPtr<IFqFocusSupporter> ourParent, theirParent;
        GetParentSupporter(&ourParent);
        found->GetParentSupporter(&theirParent);
        BOOL group = FALSE;
        // Both nodes need the same parent, and that parent's group flag must be exactly 1.
        sameGroup = ourParent && theirParent && atl::IsSameObject(ourParent, theirParent) &&
                    SUCCEEDED(ourParent->get_tabGroup(&group)) && group == 1;
    }
    found = nullptr;
    // S_FALSE tells the caller that a target exists outside the group and that focus has not
    // moved.
    if (!sameGroup)
        return S_FALSE;
    owner->SetFocus();
    return S_OK;
}
