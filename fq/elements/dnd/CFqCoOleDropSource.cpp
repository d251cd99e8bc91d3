#include "CFqCoOleDropSource.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoOleDropSource, IDropSource);

STDMETHODIMP CFqCoOleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Escape wins over a release seen in the same call.
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if (!(keyState & MK_LBUTTON))
        return DRAGDROP_S_DROP;
    return S_OK;
}

STDMETHODIMP CFqCoOleDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }
