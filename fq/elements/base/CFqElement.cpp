#include "CFqElement.h"

#include <deque>

#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"

#include "FqElementIids.h"
#include "FqSkinChanging.h"

namespace {

template <class T>
void ReleaseAll(std::vector<T *> &items)
{
    std::vector<T *> taken;
    taken.swap(items);
    for (T *item : taken)
        if (item)
            item->Release();
}

template <class T>
void ReleaseAll(FqKeyedList<T> &items)
{
    std::vector<T *> taken;
    items.TakeAll(taken);
    ReleaseAll(taken);
}

template <class T>
std::vector<T *> CopyWithReferences(const std::set<T *> &items)
{
    std::vector<T *> copy(items.begin(), items.end());
    for (T *item : copy)
        item->AddRef();
    return copy;
}

template <class T>
void ReleaseAll(std::set<T *> &items)
{
    std::set<T *> taken;
    taken.swap(items);
    for (T *item : taken)
        item->Release();
}

bool SameName(BSTR a, BSTR b)
{
    UINT la = a ? SysStringLen(a) : 0;
    UINT lb = b ? SysStringLen(b) : 0;
    return la == lb && (la == 0 || memcmp(a, b, la * sizeof(wchar_t)) == 0);
}

void QueueChildren(IFqElement *element, std::deque<IFqElement *> &queue)
{
    int count = 0;
    if (FAILED(element->GetAttachedCount(&count)))
        return;
    for (int i = 0; i < count; ++i) {
        IFqElement *child = nullptr;
        if (SUCCEEDED(element->GetAttached(i, &child)) && child)
            queue.push_back(child);
    }
}

bool IsControl(IFqElement *element)
{
    IUnknown *control = nullptr;
    if (FAILED(element->QueryInterface(kIidFqControl, reinterpret_cast<void **>(&control))) || !control)
        return false;
    control->Release();
    return true;
}

} // namespace

CFqElement::CFqElement() : m_host(nullptr), m_valid(TRUE), m_locked(FALSE), m_itemData(nullptr) {}

CFqElement::~CFqElement()
{
    if (m_itemData) {
        m_itemData->Release();
        m_itemData = nullptr;
    }
    if (m_host) {
        m_host->Release();
        m_host = nullptr;
    }
    ReleaseAll(m_attachListeners);
    ReleaseAll(m_detachListeners);
    ReleaseAll(m_attached);
    m_name.Empty();
}

IUnknown *CFqElement::GetOuter() { return m_owner; }

HRESULT CFqElement::AttachTo(IFqElement *host, IJvData *metadata)
{
    if (!host)
        return S_FALSE;
    host->AddRef();
    if (m_host)
        m_host->Release();
    m_host = host;

    IJvData *param = nullptr;
    if (metadata)
        Util::Metadata::GetInterface(metadata, L"attachParam", &param);
    HRESULT hr = host->AddAttached(GetSelfElement(), param);
    if (param)
        param->Release();
    if (FAILED(hr))
        Detach();
    return hr;
}

HRESULT CFqElement::Init() { return S_OK; }

HRESULT CFqElement::Detach()
{
    if (!m_valid)
        return S_FALSE;
    IFqElement *self = GetSelfElement();
    if (self)
        self->Lock();
    else
        Lock();

    // Listeners may drop the last outside reference; the element must survive until the end.
    IUnknown *owner = m_owner;
    if (owner)
        owner->AddRef();

    std::vector<IFqElement *> attached = m_attached.ToVector();
    for (IFqElement *element : attached)
        element->AddRef();
    for (IFqElement *element : attached)
        element->Detach();
    ReleaseAll(m_attached);
    ReleaseAll(attached);

    std::vector<IFqDestroyListener *> listeners = CopyWithReferences(m_detachListeners);
    for (IFqDestroyListener *listener : listeners)
        listener->OnDestroy(self);
    ReleaseAll(listeners);

    ReleaseAll(m_detachListeners);
    ReleaseAll(m_attachListeners);
    m_valid = FALSE;

    if (self)
        self->Uninit();
    else
        Uninit();

    IFqElement *host = m_host;
    m_host = nullptr;
    if (host) {
        host->RemoveAttached(self);
        host->Release();
    }
    IJvData *itemData = m_itemData;
    m_itemData = nullptr;
    if (itemData)
        itemData->Release();

    if (owner)
        owner->Release(); // may destroy this element: nothing below touches it
    return S_FALSE;
}

HRESULT CFqElement::Uninit()
{
    ReleaseAll(m_attached);
    return S_OK;
}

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
    *host = m_host;
    m_host->AddRef();
    return S_OK;
}

HRESULT CFqElement::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElementBase::ParseAttributes(node);

    wchar_t *name = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"name", &name))) {
        m_name = name;
        Util::Metadata::FreeData(name);
    }

    IJvData *itemData = nullptr;
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"itemData", &itemData)) && itemData) {
        put_itemData(itemData);
        itemData->Release();
    }
    return S_OK;
}

HRESULT CFqElement::ReservedOperation(LONG_PTR) { return E_NOTIMPL; }

HRESULT CFqElement::AddAttached(IFqElement *element, IJvData *)
{
    if (!element)
        return E_FAIL;
    if (!m_attached.Append(element))
        return S_FALSE;
    element->AddRef();
    NotifyAttachedAdded(element, TRUE);
    return S_OK;
}

HRESULT CFqElement::RemoveAttached(IFqElement *element)
{
    if (!element)
        return S_FALSE;
    if (!m_attached.Contains(element))
        return S_FALSE;

    // The listeners hear of it while the element is still in the list.
    element->AddRef();
    NotifyAttachedRemoved(element, TRUE);
    if (m_attached.Remove(element))
        element->Release();
    element->Release();
    return S_OK;
}

HRESULT CFqElement::GetAttached(int index, IFqElement **element)
{
    if (!element || index < 0 || index >= (int)m_attached.size() || !m_attached[index])
        return E_FAIL;
    *element = m_attached[index];
    (*element)->AddRef();
    return S_OK;
}

HRESULT CFqElement::FindElementByName(BSTR name, IFqElement **element)
{
    if (!element)
        return E_FAIL;
    *element = nullptr;

    std::deque<IFqElement *> queue; // one reference each
    std::vector<IFqElement *> controls;
    for (IFqElement *attached : m_attached) {
        attached->AddRef();
        queue.push_back(attached);
    }

    IFqElement *found = nullptr;
    // Stage one: everything reachable without passing through a control.
    while (!queue.empty() && !found) {
        IFqElement *current = queue.front();
        queue.pop_front();
        CJvBSTR currentName;
        current->get_name(&currentName);
        if (SameName(currentName, name)) {
            found = current;
        } else if (IsControl(current)) {
            controls.push_back(current);
        } else {
            QueueChildren(current, queue);
            current->Release();
        }
    }
    // Stage two: inside the controls; unnamed elements never match here.
    if (!found) {
        for (IFqElement *control : controls)
            QueueChildren(control, queue);
        while (!queue.empty() && !found) {
            IFqElement *current = queue.front();
            queue.pop_front();
            CJvBSTR currentName;
            current->get_name(&currentName);
            if (!currentName.IsEmpty() && SameName(currentName, name)) {
                found = current;
            } else {
                QueueChildren(current, queue);
                current->Release();
            }
        }
    }

    for (IFqElement *left : queue)
        left->Release();
    ReleaseAll(controls);
    if (!found)
        return E_FAIL;
    *element = found; // the queue's reference goes to the caller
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
    if (!CheckValid())
        return S_OK;
    if (!listener)
        return E_FAIL;
    if (m_detachListeners.insert(listener).second)
        listener->AddRef();
    return S_OK;
}

HRESULT CFqElement::RemoveDetachListener(IFqDestroyListener *listener)
{
    if (!CheckValid())
        return S_OK;
    auto it = m_detachListeners.find(listener);
    if (it != m_detachListeners.end()) {
        m_detachListeners.erase(it);
        listener->Release();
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
    if (m_attachListeners.insert(listener).second)
        listener->AddRef();
    return S_OK;
}

HRESULT CFqElement::RemoveAttachListener(IFqAttachListener *listener)
{
    if (!CheckValid())
        return S_OK;
    auto it = m_attachListeners.find(listener);
    if (it != m_attachListeners.end()) {
        m_attachListeners.erase(it);
        listener->Release();
    }
    return S_OK;
}

HRESULT CFqElement::GetScriptObject(IDispatch **) { return E_NOTIMPL; }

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
    if (m_config.Compare(name) == 0 && !Util::Fq::IsSkinChanging())
        return S_OK;
    ChangeConfigName(name);
    DetachTriggers(reinterpret_cast<IFqElement *>(GetSelfFrame()));
    IFqConfigAgentMgr *manager = nullptr;
    if (Util::Fq::GetConfigAgentMgr(&manager) && manager) {
        manager->ApplyToElement(GetSelfElement());
        manager->Release();
    }
    return S_OK;
}

HRESULT CFqElement::put_itemData(IJvData *data)
{
    if (data)
        data->AddRef();
    if (m_itemData)
        m_itemData->Release();
    m_itemData = data;

    IFqEventSupporter *events = nullptr;
    if (m_owner &&
        SUCCEEDED(m_owner->QueryInterface(IID_IFqEventSupporter, reinterpret_cast<void **>(&events))) && events) {
        events->FireEvent(FQEVT_ITEMDATACHANGE, data);
        events->Release();
    }
    return S_OK;
}

HRESULT CFqElement::get_itemData(IJvData **data)
{
    if (!data)
        return E_FAIL;
    *data = m_itemData;
    if (m_itemData)
        m_itemData->AddRef();
    return S_OK;
}

IFqFrame *CFqElement::GetSelfFrame()
{
    if (!m_owner)
        return nullptr;
    IUnknown *frame = nullptr;
    if (FAILED(m_owner->QueryInterface(kIidFqFrame, reinterpret_cast<void **>(&frame))) || !frame)
        return nullptr;
    frame->Release();
    return reinterpret_cast<IFqFrame *>(frame);
}

void CFqElement::NotifyAttachedAdded(IFqElement *element, BOOL direct)
{
    if (m_host)
        m_host->OnAttachedAdded(element);
    std::vector<IFqAttachListener *> listeners = CopyWithReferences(m_attachListeners);
    for (IFqAttachListener *listener : listeners)
        listener->OnElementAttached(element, direct);
    ReleaseAll(listeners);
}

void CFqElement::NotifyAttachedRemoved(IFqElement *element, BOOL direct)
{
    if (m_host)
        m_host->OnAttachedRemoved(element);
    std::vector<IFqAttachListener *> listeners = CopyWithReferences(m_attachListeners);
    for (IFqAttachListener *listener : listeners)
        listener->OnElementDetached(element, direct);
    ReleaseAll(listeners);
}
