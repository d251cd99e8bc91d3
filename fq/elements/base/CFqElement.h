// The element implementation base: name, config name, attached elements, host, attach and detach
// listeners, lock and valid flags, item data. Frames, controls, windows, draw objects, triggers and
// logic objects all derive from it.
//
// Lifecycle as the tree builder drives it: Lock; AttachTo(parent, metadata); only when that succeeds
// ParseAttributes (the config agents' attributes, then the element's own); the children; Init; Unlock.
// Detach tears the element down once: it stays locked and invalid, and later listener registrations
// are ignored.
#pragma once

#include <set>
#include <vector>

#include "CFqElementBase.h"
#include "FqKeyedList.h"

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

    // The owner queried for IFqFrame, without a reference (null when it does not answer).
    IFqFrame *GetSelfFrame();

protected:
    void NotifyAttachedAdded(IFqElement *element, BOOL direct);
    void NotifyAttachedRemoved(IFqElement *element, BOOL direct);

    CJvStringW m_name;
    FqKeyedList<IFqElement> m_attached;              // one reference each, insertion order
    std::set<IFqDestroyListener *> m_detachListeners; // one reference each
    std::set<IFqAttachListener *> m_attachListeners;  // one reference each
    IFqElement *m_host;                               // one reference
    BYTE m_valid;
    BYTE m_locked;
    IJvData *m_itemData;                              // one reference
};
