/*
 * Carries one global memory block through an OLE drag, from SetData to any number of GetData
 * calls. SetData takes ownership of the block it is given, or of a copy when the medium has its
 * own releaser, and replaces the one held before. GetData hands out a fresh copy each time, so
 * receivers free their own blocks and the held one lives until the next SetData or the destructor.
 * Until a block is stored, GetData and QueryGetData both refuse.
 */
#include "CFqCoOleDataObject.h"

#include <string.h>

#include "FqOleDragData.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoOleDataObject, IDataObject);

namespace {

// A moveable copy of a whole block, or null.
HGLOBAL CopyBlock(HGLOBAL source)
{
    if (!source)
        return nullptr;
    // This is the allocated size, which can exceed the size first requested, so the copy may carry
    // a few extra bytes at its end.
    SIZE_T size = GlobalSize(source);
    const void *bytes = GlobalLock(source);
    if (!bytes)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy) {
        void *target = GlobalLock(copy);
        if (target) {
            memcpy(target, bytes, size);
            GlobalUnlock(copy);
        } else {
            GlobalFree(copy);
            copy = nullptr;
        }
    }
    GlobalUnlock(source);
    return copy;
}

} // namespace

// Registering the same name gives the same id throughout the Windows session, so this id matches
// the one readers ask for.
CFqCoOleDataObject::CFqCoOleDataObject() : m_format(FqOleDragFormat())
{
    memset(&m_storedFormat, 0, sizeof(m_storedFormat));
    memset(&m_stored, 0, sizeof(m_stored));
}

CFqCoOleDataObject::~CFqCoOleDataObject()
{
    if (m_stored.hGlobal)
        GlobalFree(m_stored.hGlobal);
}

STDMETHODIMP CFqCoOleDataObject::GetData(FORMATETC *format, STGMEDIUM *medium)
{
    if (!format || !medium)
        return E_FAIL;
    // The request's tymed is a mask that may offer other media too, but the caller must also
    // preset medium->tymed to TYMED_HGLOBAL, as GetGlobal does.
    if (format->cfFormat != m_format || !(format->tymed & TYMED_HGLOBAL) || medium->tymed != TYMED_HGLOBAL)
        return E_FAIL;
    if (!m_stored.hGlobal)
        return E_FAIL;
    HGLOBAL copy = CopyBlock(m_stored.hGlobal);
    if (!copy)
        return E_OUTOFMEMORY;
    medium->hGlobal = copy;
    // A null releaser tells the receiver that ReleaseStgMedium is to free the copy itself.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CFqCoOleDataObject::GetDataHere(FORMATETC *, STGMEDIUM *) { return E_NOTIMPL; }

STDMETHODIMP CFqCoOleDataObject::QueryGetData(FORMATETC *format)
{
    // Only what GetData would hand out: the private block, once one is stored.
    if (!format)
        return E_INVALIDARG;
    if (format->cfFormat != m_format || !m_stored.hGlobal)
        return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL))
        return DV_E_TYMED;
    return S_OK;
}

STDMETHODIMP CFqCoOleDataObject::GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) { return E_NOTIMPL; }

STDMETHODIMP CFqCoOleDataObject::SetData(FORMATETC *format, STGMEDIUM *medium, BOOL release)
{
    // On every failure the medium still belongs to the caller, which is why CreateDragObjects
    // frees its block when this call fails.
    if (!format || !medium)
        return E_FAIL;
    if (format->cfFormat != m_format || format->tymed != TYMED_HGLOBAL || medium->tymed != TYMED_HGLOBAL)
        return E_FAIL;
    // Without release the caller keeps the block, and this object keeps only what it owns.
    if (!medium->hGlobal || !release)
        return E_FAIL;

    HGLOBAL block = medium->hGlobal;
    if (medium->pUnkForRelease) {
        // The block belongs to the caller's releaser: keep a copy and hand the medium back to it.
        block = CopyBlock(medium->hGlobal);
        if (!block)
            return E_OUTOFMEMORY;
        // With a releaser set, this calls its Release and does not free the block. It has to come
        // after the copy, since the block may be gone afterwards.
        ReleaseStgMedium(medium);
    }

    // The old block is freed only once the new one is in hand, so a failed copy leaves the stored
    // data as it was.
    if (m_stored.hGlobal)
        GlobalFree(m_stored.hGlobal);
    memset(&m_storedFormat, 0, sizeof(m_storedFormat));
    m_storedFormat.cfFormat = static_cast<CLIPFORMAT>(m_format);
    m_storedFormat.tymed = TYMED_HGLOBAL;
    memset(&m_stored, 0, sizeof(m_stored));
    m_stored.tymed = TYMED_HGLOBAL;
    m_stored.hGlobal = block;
    return S_OK;
}

STDMETHODIMP CFqCoOleDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC **) { return E_NOTIMPL; }

STDMETHODIMP CFqCoOleDataObject::DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) { return E_NOTIMPL; }

STDMETHODIMP CFqCoOleDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }

STDMETHODIMP CFqCoOleDataObject::EnumDAdvise(IEnumSTATDATA **) { return E_NOTIMPL; }
