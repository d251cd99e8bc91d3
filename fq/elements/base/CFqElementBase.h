// The two layers of every element implementation. CFqElementBase holds the owner link, the config name
// and the live count, with do-nothing defaults; CFqElement (CFqElement.h) is the element proper. Every
// implementation class keeps the virtual table of CFqElement as its prefix and appends its own
// operations, so the declaration order below is the slot order.
//
// The implementation is embedded by value in its COM object, which destroys it: the destructor is not
// virtual and must never call through the owner (the COM object is half destroyed by then).
#pragma once

#include <windows.h>

#include "jv/JvString.h"

#include "FqElement.h"

class CFqElementBase {
public:
    CFqElementBase();
    ~CFqElementBase();

    // Slot order. The inner layer answers E_NOTIMPL where it has nothing to say.
    virtual IUnknown *GetOuter();
    // Asks the host to attach this element with the "attachParam" node; remembers nothing.
    virtual HRESULT AttachTo(IFqElement *host, IJvData *metadata);
    virtual HRESULT Init();
    virtual HRESULT Detach();
    virtual HRESULT Uninit();
    virtual HRESULT Lock();
    virtual HRESULT Unlock();
    virtual HRESULT IsLocked(BOOL *locked);
    virtual BOOL CheckValid();
    virtual HRESULT IsValid(BOOL *valid);
    virtual HRESULT GetHost(IFqElement **host);
    // Reads "config" only.
    virtual HRESULT ParseAttributes(IJvData *node);
    virtual HRESULT ReservedOperation(LONG_PTR reserved);
    virtual HRESULT AddAttached(IFqElement *element, IJvData *attachParam);
    virtual HRESULT RemoveAttached(IFqElement *element);
    virtual HRESULT GetAttached(int index, IFqElement **element);
    virtual HRESULT FindElementByName(BSTR name, IFqElement **element);
    virtual HRESULT GetAttachedCount(int *count);
    virtual HRESULT AddDetachListener(IFqDestroyListener *listener);
    virtual HRESULT RemoveDetachListener(IFqDestroyListener *listener);
    virtual HRESULT OnAttachedAdded(IFqElement *element);
    virtual HRESULT OnAttachedRemoved(IFqElement *element);
    virtual HRESULT AddAttachListener(IFqAttachListener *listener);
    virtual HRESULT RemoveAttachListener(IFqAttachListener *listener);
    virtual HRESULT GetScriptObject(IDispatch **script);

    // Not virtual: the COM methods of these names call them directly.
    HRESULT SetOwner(IUnknown *owner);
    HRESULT GetOwner(IUnknown **owner);
    HRESULT get_config(BSTR *config);
    // No dump text: S_OK and nothing handed out.
    HRESULT GetDumpInfo(BSTR *, LONG_PTR) { return S_OK; }

    // The owner queried for IFqElement, borrowed; null when it does not answer. Asked once: the answer
    // of an object about itself does not change.
    IFqElement *GetSelfElement();
    // The owner's hook chain and frame-message handler, borrowed, asked once the same way: what a route
    // step on this element calls.
    IFqMsgHookSupporter *GetSelfHooks();
    IFqFrameMsgHandler *GetSelfFrameMsgHandler();

protected:
    // Leaves the agent of the current config name and joins the agent of the new one.
    void ChangeConfigName(BSTR name);

    IUnknown *m_owner; // borrowed: the COM object that embeds this implementation
    CJvBSTR m_config;
    // The owner's answers about itself, borrowed; kNotAsked until first asked.
    static IUnknown *const kNotAsked;
    IUnknown *m_selfElement;
    IUnknown *m_selfFrame; // kept for CFqElement::GetSelfFrame
    IUnknown *m_selfHooks;
    IUnknown *m_selfFrameMsgHandler;

private:
    CFqElementBase(const CFqElementBase &) = delete;
    CFqElementBase &operator=(const CFqElementBase &) = delete;

    // The element pointer the config agent knows this element by, captured while the owner could still
    // be asked; the destructor leaves the agent with it.
    IFqElement *m_agentElement; // borrowed: only compared by the agent, never called
};

// Registers the element with the config agent of that whole name (made from the configuration when
// needed; true when it joined one) or removes it from an existing one. A null name, a missing manager
// or agent: nothing.
bool RegisterWithConfigAgent(IFqElement *element, BSTR name);
void UnregisterFromConfigAgent(IFqElement *element, BSTR name);

// Detaches every trigger attached to the frame, with the frame locked meanwhile. FALSE for a null frame.
BOOL DetachTriggers(IFqElement *frame);
