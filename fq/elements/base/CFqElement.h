// The element implementation base: name, config name, attached elements, host, attach and detach
// listeners, lock and valid flags, item data. Frames, controls, windows, draw objects, triggers and
// logic objects all derive from it.
//
// Lifecycle as the tree builder drives it: Lock; AttachTo(parent, metadata); only when that succeeds
// ParseAttributes (the config agents' attributes, then the element's own); the children; Init; Unlock.
// Detach tears the element down once: it stays locked and invalid, and later listener registrations
// are ignored.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "atl/ComPtr.h"

#include "CFqElementBase.h"
#include "FqCheckable.h"
#include "FqKeyedRefList.h"

class CFqElement : public CFqElementBase {
public:
    CFqElement();
    ~CFqElement();

    IUnknown *GetOuter() override;
    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Init() override;
    HRESULT Detach() override;
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT IsLocked(BOOL *locked) override;
    BOOL CheckValid() override;
    HRESULT IsValid(BOOL *valid) override;
    HRESULT GetHost(IFqElement **host) override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT ReservedOperation(LONG_PTR reserved) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT RemoveAttached(IFqElement *element) override;
    HRESULT GetAttached(int index, IFqElement **element) override;
    HRESULT FindElementByName(BSTR name, IFqElement **element) override;
    HRESULT GetAttachedCount(int *count) override;
    HRESULT AddDetachListener(IFqDestroyListener *listener) override;
    HRESULT RemoveDetachListener(IFqDestroyListener *listener) override;
    HRESULT OnAttachedAdded(IFqElement *element) override;
    HRESULT OnAttachedRemoved(IFqElement *element) override;
    HRESULT AddAttachListener(IFqAttachListener *listener) override;
    HRESULT RemoveAttachListener(IFqAttachListener *listener) override;
    HRESULT GetScriptObject(IDispatch **script) override;
    // Asks the element's own IFqElement, so that an override of IsLocked in the COM object counts.
    virtual BOOL CheckLocked();

    // Not virtual: the COM methods of these names call them directly.
    HRESULT get_name(BSTR *name);
    HRESULT put_name(BSTR name);
    HRESULT put_config(BSTR name);
    HRESULT put_itemData(IJvData *data);
    HRESULT get_itemData(IJvData **data);

    // The owner queried for IFqFrame, borrowed (null when it does not answer).
    IFqFrame *GetSelfFrame();
    // The owner queried for IFqCheckable, borrowed (null when it does not answer).
    IFqCheckable *GetSelfCheckable();

protected:
    void NotifyAttachedAdded(IFqElement *element, BOOL direct);
    void NotifyAttachedRemoved(IFqElement *element, BOOL direct);

    CJvStringW m_name;
    FqKeyedRefList<IFqElement> m_attached; // insertion order
    std::set<atl::CComPtr<IFqDestroyListener>, std::less<>> m_detachListeners;
    std::set<atl::CComPtr<IFqAttachListener>, std::less<>> m_attachListeners;
    atl::CComPtr<IFqElement> m_host;
    BYTE m_valid;
    BYTE m_locked;
    atl::CComPtr<IJvData> m_itemData;
};
