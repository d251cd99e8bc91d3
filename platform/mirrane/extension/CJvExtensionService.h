// An extension service the platform serves itself: the extensions that entered an agent for one
// service GUID, in the order they came (a replaced extension keeps its place).
#pragma once

#include <vector>

#include "../jvcore/CJvLock.h"
#include "atl/ComPtr.h"
#include "JvDispatchObject.h"
#include "mirrane/JvExtensionFramework.h"

class CJvExtensionService final : public JvUnknownObject<IJvExtensionService>, public IJvExtensionServiceList {
public:
    explicit CJvExtensionService(REFGUID service) : m_service(service) {}

    HRESULT Add(REFGUID extId, IUnknown* agent, IJvData* config);
    HRESULT Remove(REFGUID extId);

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override { return JvUnknownObject::QueryInterface(riid, ppv); }
    STDMETHOD_(ULONG, AddRef)() override { return JvUnknownObject::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return JvUnknownObject::Release(); }

    STDMETHOD(GetExtensionPoint)(int index, IJvExtensionPoint** ppPoint) override;
    STDMETHOD(ListExtensions)(IJvExtensionAgentMatch* match, IJvExtensionPoint** ppList) override;

protected:
    void* Find(REFIID riid) override;

private:
    std::vector<atl::CComPtr<IJvExtension>> Snapshot();

    GUID m_service;
    CJvLock m_lock;
    std::vector<atl::CComPtr<IJvExtension>> m_extensions;
};
