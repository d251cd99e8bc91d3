// The two sinks of an extension-logic element, held in CComSinkPtr: the point listener (the platform
// tells it about agents coming, going and asking for updates) and the logic sink (the point's logic
// asks it to add, remove and refresh items). Each calls its owner while bound; unbound, every slot does
// nothing and answers 0.
#pragma once

#include "runtime/CFqRefSink.h"
#include "mirrane/JvExtensionFramework.h"

template <class Owner>
class CFqExtPointListenerSink : public CFqDispatchSink<IJvExtensionPointListener, &IID_IJvExtensionPointListener> {
public:
    void SetOwner(Owner *owner) { m_owner = owner; }
    void Unbind() { m_owner = nullptr; }

    STDMETHOD(OnExtensionRegister)(IJvExtensionAgent *agent) override
    {
        return m_owner ? m_owner->OnExtensionRegister(agent) : S_OK;
    }
    STDMETHOD(OnExtensionUnregister)(IJvExtensionAgent *agent) override
    {
        return m_owner ? m_owner->OnExtensionUnregister(agent) : S_OK;
    }
    STDMETHOD(OnExtensionUpdate)(IJvExtensionAgent *agent, LPCWSTR type, IJvData *info) override
    {
        return m_owner ? m_owner->OnExtensionUpdate(agent, type, info) : S_OK;
    }
    STDMETHOD(Reserved10)() override { return S_OK; }
    STDMETHOD_(void, Reserved11)() override {}

private:
    Owner *m_owner = nullptr; // borrowed: the owner unbinds before it goes
};

template <class Owner>
class CFqExtLogicSink : public CFqDispatchSink<IJvExtensionLogicSink, &IID_IJvExtensionLogicSink> {
public:
    void SetOwner(Owner *owner) { m_owner = owner; }
    void Unbind() { m_owner = nullptr; }

    STDMETHOD(OnAddExtension)(IJvExtensionAgent *agent, LONG_PTR, int *added) override
    {
        return m_owner ? m_owner->SinkAddExtension(agent, added) : S_OK;
    }
    STDMETHOD(OnRemoveExtension)(IJvExtensionAgent *agent, LONG_PTR) override
    {
        return m_owner ? m_owner->SinkRemoveExtension(agent) : S_OK;
    }
    STDMETHOD(OnRefreshExtension)(IJvExtensionAgent *agent, LPCWSTR kind, int value, LONG_PTR, int *done) override
    {
        return m_owner ? m_owner->SinkRefreshExtension(agent, kind, value, done) : S_OK;
    }
    STDMETHOD(OnListChanged)(LONG_PTR) override { return m_owner ? m_owner->SinkListChanged() : S_OK; }
    STDMETHOD(Reserved11)() override { return S_OK; }
    STDMETHOD_(void, Reserved12)() override {}

private:
    Owner *m_owner = nullptr; // borrowed
};
