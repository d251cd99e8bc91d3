// A data source that program code registers for one "jvfile:" URL (IIEUrlProtocol::RegisterUrlSource).
// It has no interface id of its own: the protocol calls it by the position of these methods.
#pragma once

#include <windows.h>
#include <oaidl.h>

struct IFqUrlSource : public IUnknown {
    // *mimeType (may stay null) and *size describe the data; a failure serves nothing.
    virtual HRESULT STDMETHODCALLTYPE Open(BSTR url, BSTR *mimeType, ULONG *size) = 0;
    // *read gets the bytes delivered; fewer than wanted ends the data.
    virtual HRESULT STDMETHODCALLTYPE Read(void *buffer, ULONG wanted, ULONG *read) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
