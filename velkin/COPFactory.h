// Makes the container objects that clients ask for by class id.
#pragma once

#include "mirrane/JvOPCall.h"

class COPFactory : public IJvOPObjectFactory {
public:
    COPFactory() = default;
    virtual ~COPFactory() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateObject(GUID clsid, IJvOPCallObject** ppObject) override;

private:
    LONG m_refs = 0;
};
