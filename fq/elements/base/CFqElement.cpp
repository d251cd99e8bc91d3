/*
 * Keeps an element's place in a tree where host and attached element hold references on each other
 * until Detach breaks the cycle. AttachTo records the host and enters the element in the host's
 * list; additions and removals then climb from host to host through OnAttachedAdded and
 * OnAttachedRemoved, with the listeners told at each level. Detach undoes this once: children,
 * detach listeners, Uninit, then the host. Lists are copied before outside code is called in a
 * loop, because a callback or a final release may change them.
 */
#include "CFqElement.h"

#include <deque>
#include <utility>

#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"

#include "FqElementIids.h"
#include "runtime/FqSkinState.h"

namespace {

// The list is empty before its entries are released, in order: a final release may re-enter the element.
template <class T>
void EmptyThenRelease(std::vector<atl::CComPtr<T>> &items)
{
    std::vector<atl::CComPtr<T>> taken;
    taken.swap(items);
    taken.clear();
}

template <class T>
void EmptyThenRelease(FqKeyedRefList<T> &items)
{
    std::vector<atl::CComPtr<T>> taken = items.TakeAll();
    taken.clear();
}

template <class T>
void EmptyThenRelease(std::set<atl::CComPtr<T>, std::less<>> &items)
{
    std::vector<atl::CComPtr<T>> taken(items.begin(), items.end());
    items.clear(); // the copy still holds every entry: nothing is released yet
    taken.clear();
}

// A snapshot that holds its own references: listeners may add or remove listeners while they are called.
template <class T>
std::vector<atl::CComPtr<T>> Snapshot(const std::set<atl::CComPtr<T>, std::less<>> &items)
{
    return std::vector<atl::CComPtr<T>>(items.begin(), items.end());
}

// Lengths come from the BSTR prefix, so embedded nulls are compared too, and null equals empty.
// Case counts. For two names of length 2 the memcmp covers 4 bytes.
bool SameName(BSTR a, BSTR b)
{
    UINT la = a ? SysStringLen(a) : 0;
    UINT lb = b ? SysStringLen(b) : 0;
    return la == lb && (la == 0 || memcmp(a, b, la * sizeof(wchar_t)) == 0);
}

void QueueChildren(IFqElement *element, std::deque<atl::CComPtr<IFqElement>> &queue)
{
    int count = 0;
    if (FAILED(element->GetAttachedCount(&count)))
        return;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqElement> child;
        if (SUCCEEDED(element->GetAttached(i, &child)) && child)
            queue.push_back(std::move(child));
    }
}

bool IsControl(IFqElement *element)
{
    atl::CComPtr<IUnknown> control;
    return SUCCEEDED(control.QueryFrom(element, kIidFqControl)) && control;
}

} // namespace

CFqElement::CFqElement() : m_valid(TRUE), m_locked(FALSE) {}

CFqElement::~CFqElement()
{
    // Destruction only releases: no child is detached and no listener is called, since the owner
    // is already half destroyed.
    m_itemData = nullptr;
    m_host = nullptr;
    EmptyThenRelease(m_attachListeners);
    EmptyThenRelease(m_detachListeners);
    EmptyThenRelease(m_attached);
    m_name.Empty();
}

IUnknown *CFqElement::GetOuter() { return m_owner; }

HRESULT CFqElement::AttachTo(IFqElement *host, IJvData *metadata)
{
    if (!host)
        return S_FALSE;
    // Recorded before AddAttached, so that code called from there can already ask for the host. If
    // the host refuses, Detach gives it up again.
    m_host = host;

    atl::CComPtr<IJvData> param;
    if (metadata)
        Util::Metadata::GetInterface(metadata, L"attachParam", &param);
    HRESULT hr = host->AddAttached(GetSelfElement(), param);
    param = nullptr;
    if (FAILED(hr))
        Detach();
    return hr;
}

HRESULT CFqElement::Init() { return S_OK; }

// Answers S_FALSE for a finished teardown as well as for a repeated call, so the result does not
// tell them apart.
HRESULT CFqElement::Detach()
{
    if (!m_valid)
        return S_FALSE;
    // The calls go through the owner's IFqElement when there is one, so that overrides in the COM
    // object take part; otherwise this object's own methods stand in.
    IFqElement *self = GetSelfElement();
    if (self)
        self->Lock();
    else
        Lock();

    // Listeners may drop the last outside reference; the element must survive until the end.
    atl::CComPtr<IUnknown> owner(m_owner);

    // A child's Detach calls RemoveAttached on its host, this element, and shrinks m_attached
    // while the loop runs, so a copy is walked. The attach listeners are still registered and hear
    // of these removals.
    std::vector<atl::CComPtr<IFqElement>> attached = m_attached.Snapshot();
    for (IFqElement *element : attached)
        element->Detach();
    EmptyThenRelease(m_attached);
    EmptyThenRelease(attached);

    // m_valid is still TRUE here, so a listener can remove itself from within OnDestroy. One
    // removed during the round is still called, because the copy holds it.
    std::vector<atl::CComPtr<IFqDestroyListener>> listeners = Snapshot(m_detachListeners);
    for (IFqDestroyListener *listener : listeners)
        listener->OnDestroy(self);
    EmptyThenRelease(listeners);

    EmptyThenRelease(m_detachListeners);
    EmptyThenRelease(m_attachListeners);
    // From here on a Detach re-entered from Uninit or from the host's listeners returns at once.
    m_valid = FALSE;

    if (self)
        self->Uninit();
    else
        Uninit();

    // m_host is emptied before the host is called, so GetHost already answers E_FAIL while the
    // host's listeners hear of the removal.
    atl::CComPtr<IFqElement> host = std::move(m_host);
    if (host) {
        host->RemoveAttached(self);
        host = nullptr;
    }
    atl::CComPtr<IJvData> itemData = std::move(m_itemData);
    itemData = nullptr;

    owner = nullptr; // may destroy this element: nothing below touches it
    return S_FALSE;
}

HRESULT CFqElement::Uninit()
{
    EmptyThenRelease(m_attached);
    return S_OK;
}

// A flag, not a count: after Lock, Lock, Unlock the element is unlocked.
HRESULT CFqElement::Lock()
{
    m_locked = TRUE;
    return S_OK;
}

HRESULT CFqElement::Unlock()
{
    m_locked = FALSE;
    return S_OK;
}

HRESULT CFqElement::IsLocked(BOOL *locked)
{
    if (locked)
        *locked = m_locked ? TRUE : FALSE;
    return S_OK;
}

BOOL CFqElement::CheckValid() { return m_valid ? TRUE : FALSE; }

HRESULT CFqElement::IsValid(BOOL *valid)
{
    if (valid)
        *valid = m_valid ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqElement::GetHost(IFqElement **host)
{
    if (!host || !m_host)
        return E_FAIL;
    return m_host.CopyTo(host);
}

HRESULT CFqElement::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    // The base joins the config agent before name and item data are read. Without a "name" in the
    // node the current name stays.
    CFqElementBase::ParseAttributes(node);

    wchar_t *name = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"name", &name))) {
        m_name = name;
        Util::Metadata::FreeData(name);
    }

    atl::CComPtr<IJvData> itemData;
    // Going through put_itemData instead of the member makes parsed data fire the change event
    // too.
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"itemData", &itemData)) && itemData)
        put_itemData(itemData);
    return S_OK;
}

HRESULT CFqElement::ReservedOperation(LONG_PTR) { return E_NOTIMPL; }

HRESULT CFqElement::AddAttached(IFqElement *element, IJvData *)
{
    if (!element)
        return E_FAIL;
    // When the list refuses the element, nobody is notified and S_FALSE comes back, which AttachTo
    // does not take for a failure.
    if (!m_attached.Append(element))
        return S_FALSE;
    NotifyAttachedAdded(element, TRUE);
    return S_OK;
}

HRESULT CFqElement::RemoveAttached(IFqElement *element)
{
    if (!element)
        return S_FALSE;
    // Also the way out for an element whose AttachTo failed: its Detach calls here although it was
    // never listed.
    if (!m_attached.Contains(element))
        return S_FALSE;

    // The listeners hear of it while the element is still in the list.
    atl::CComPtr<IFqElement> kept(element);
    NotifyAttachedRemoved(element, TRUE);
    m_attached.Remove(element); // released here, once the list no longer holds it
    return S_OK;
}

HRESULT CFqElement::GetAttached(int index, IFqElement **element)
{
    if (!element || index < 0 || index >= (int)m_attached.size() || !m_attached[index])
        return E_FAIL;
    return atl::CComPtr<IFqElement>(m_attached[index]).CopyTo(element);
}

// Breadth-first in two stages, so an element outside the controls wins over one of the same name
// inside, even a nearer one. Example: control C holds "ok", plain element P holds a frame that
// holds "ok". Stage one sets C aside and finds the one under P. A control's own name is still
// tested in stage one.
HRESULT CFqElement::FindElementByName(BSTR name, IFqElement **element)
{
    if (!element)
        return E_FAIL;
    *element = nullptr;

    std::vector<atl::CComPtr<IFqElement>> attached = m_attached.Snapshot();
    std::deque<atl::CComPtr<IFqElement>> queue(attached.begin(), attached.end());
    attached.clear();
    std::vector<atl::CComPtr<IFqElement>> controls;

    atl::CComPtr<IFqElement> found;
    // Stage one: everything reachable without passing through a control.
    while (!queue.empty() && !found) {
        atl::CComPtr<IFqElement> current = std::move(queue.front());
        queue.pop_front();
        CJvBSTR currentName;
        current->get_name(&currentName);
        // A null or empty name matches the first unnamed element met in this stage.
        if (SameName(currentName, name))
            found = std::move(current);
        else if (IsControl(current))
            controls.push_back(std::move(current));
        else
            QueueChildren(current, queue);
    }
    // Stage two: inside the controls; unnamed elements never match here.
    if (!found) {
        // The queue is empty at this point, so the second search starts from the children of the
        // controls in the order they were met. Controls nested inside are now entered like other
        // elements.
        for (IFqElement *control : controls)
            QueueChildren(control, queue);
        while (!queue.empty() && !found) {
            atl::CComPtr<IFqElement> current = std::move(queue.front());
            queue.pop_front();
            CJvBSTR currentName;
            current->get_name(&currentName);
            if (!currentName.IsEmpty() && SameName(currentName, name))
                found = std::move(current);
            else
                QueueChildren(current, queue);
        }
    }

    queue.clear();
    EmptyThenRelease(controls);
    if (!found)
        return E_FAIL;
    *element = found.Detach(); // the queue's reference goes to the caller
    return S_OK;
}

HRESULT CFqElement::GetAttachedCount(int *count)
{
    if (count)
        *count = (int)m_attached.size();
    return S_OK;
}

HRESULT CFqElement::AddDetachListener(IFqDestroyListener *listener)
{
    // After Detach the call still reports success but stores nothing, so no reference is left
    // behind on a listener that would never be called.
    if (!CheckValid())
        return S_OK;
    if (!listener)
        return E_FAIL;
    // The set holds a listener once however often it is added, so a single removal ends its
    // registration.
    m_detachListeners.insert(listener);
    return S_OK;
}

HRESULT CFqElement::RemoveDetachListener(IFqDestroyListener *listener)
{
    if (!CheckValid())
        return S_OK;
    auto it = m_detachListeners.find(listener);
    if (it != m_detachListeners.end()) {
        // This reference outlives the erase, so a final release runs only when the set is
        // consistent again.
        atl::CComPtr<IFqDestroyListener> removed(*it);
        m_detachListeners.erase(it);
    }
    return S_OK;
}

HRESULT CFqElement::OnAttachedAdded(IFqElement *element)
{
    NotifyAttachedAdded(element, FALSE);
    return S_OK;
}

HRESULT CFqElement::OnAttachedRemoved(IFqElement *element)
{
    NotifyAttachedRemoved(element, FALSE);
    return S_OK;
}

HRESULT CFqElement::AddAttachListener(IFqAttachListener *listener)
{
    if (!CheckValid())
        return S_OK;
    if (!listener)
        return E_FAIL;
    m_attachListeners.insert(listener);
    return S_OK;
}

HRESULT CFqElement::RemoveAttachListener(IFqAttachListener *listener)
{
    if (!CheckValid())
        return S_OK;
    auto it = m_attachListeners.find(listener);
    if (it != m_attachListeners.end()) {
        atl::CComPtr<IFqAttachListener> removed(*it);
        m_attachListeners.erase(it);
    }
    return S_OK;
}

HRESULT CFqElement::GetScriptObject(IDispatch **) { return E_NOTIMPL; }

// Without an owner the answer is FALSE, even when m_locked is set.
BOOL CFqElement::CheckLocked()
{
    IFqElement *self = GetSelfElement();
    if (!self)
        return FALSE;
    BOOL locked = FALSE;
    self->IsLocked(&locked);
    return locked;
}

HRESULT CFqElement::get_name(BSTR *name)
{
    if (!name)
        return E_FAIL;
    *name = SysAllocStringLen(m_name.GetString(), m_name.GetLength());
    return S_OK;
}

HRESULT CFqElement::put_name(BSTR name)
{
    m_name = name ? CJvStringW(name, SysStringLen(name)) : CJvStringW();
    return S_OK;
}

HRESULT CFqElement::put_config(BSTR name)
{
    // An unchanged name is skipped, except during a skin change, when the configuration has to be
    // applied again under the same name.
    if (m_config.Compare(name) == 0 && !Util::Fq::IsSkinChanging())
        return S_OK;
    ChangeConfigName(name);
    // The old triggers go before the agents are applied, so any trigger ApplyToElement attaches is
    // not detached with them. An owner that is no frame passes null, which does nothing.
    DetachTriggers(reinterpret_cast<IFqElement *>(GetSelfFrame()));
    atl::CComPtr<IFqConfigAgentMgr> manager;
    if (Util::Fq::GetConfigAgentMgr(&manager) && manager)
        manager->ApplyToElement(GetSelfElement());
    return S_OK;
}

HRESULT CFqElement::put_itemData(IJvData *data)
{
    // Stored before the event fires, so a handler that calls get_itemData reads the new data.
    // Equal data is not filtered out: setting it again fires again.
    m_itemData = data;

    atl::CComPtr<IFqEventSupporter> events;
    if (m_owner &&
        SUCCEEDED(events.QueryFrom(m_owner)) && events)
        events->FireEvent(FQEVT_ITEMDATACHANGE, data);
    return S_OK;
}

HRESULT CFqElement::get_itemData(IJvData **data)
{
    if (!data)
        return E_FAIL;
    return m_itemData.CopyTo(data);
}

IFqFrame *CFqElement::GetSelfFrame()
{
    if (!m_owner)
        return nullptr;
    // A refusal is kept as null and not asked again until SetOwner resets it. The pointer was
    // queried by the frame's id, so the cast below restores the interface it really is.
    if (m_selfFrame == kNotAsked) {
        atl::CComPtr<IUnknown> frame;
        if (FAILED(frame.QueryFrom(m_owner, kIidFqFrame)))
            frame = nullptr;
        m_selfFrame = frame.p; // borrowed: the owner holds it
    }
    return reinterpret_cast<IFqFrame *>(m_selfFrame);
}

// Unlike the frame, this answer is not kept: the owner is queried on each call.
IFqCheckable *CFqElement::GetSelfCheckable()
{
    if (!m_owner)
        return nullptr;
    atl::CComPtr<IFqCheckable> checkable;
    if (FAILED(checkable.QueryFrom(m_owner)) || !checkable)
        return nullptr;
    return checkable; // borrowed: the owner holds it
}

void CFqElement::NotifyAttachedAdded(IFqElement *element, BOOL direct)
{
    // The host goes first, so listeners farther up hear before nearer ones. Example: A hosts B, B
    // hosts C, and D is added to C. A's listeners are called, then B's, both with direct FALSE,
    // and last C's with TRUE.
    if (m_host)
        m_host->OnAttachedAdded(element);
    for (IFqAttachListener *listener : Snapshot(m_attachListeners))
        listener->OnElementAttached(element, direct);
}

void CFqElement::NotifyAttachedRemoved(IFqElement *element, BOOL direct)
{
    // Climbs in the same order as an addition, while the element is still in its host's list.
    if (m_host)
        m_host->OnAttachedRemoved(element);
    for (IFqAttachListener *listener : Snapshot(m_attachListeners))
        listener->OnElementDetached(element, direct);
}
