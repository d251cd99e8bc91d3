/*
 * Passes the face's IUnknown calls to the host that contains it, so a reference on either keeps
 * both alive.
 */
#include "controls/richedit/CRichEditHost.h"

HRESULT STDMETHODCALLTYPE CRichEditHostFace::QueryInterface(REFIID iid, void **out)
{
    return m_host->QueryInterface(iid, out);
}

ULONG STDMETHODCALLTYPE CRichEditHostFace::AddRef() { return m_host->AddRef(); }

ULONG STDMETHODCALLTYPE CRichEditHostFace::Release() { return m_host->Release(); }
