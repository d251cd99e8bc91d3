/*
 * Answers hit tests as client area, and lets a derived control read its own attributes after the
 * common ones.
 */
#include "CFqRichStaticBase.h"

HRESULT CFqRichStaticBase::AttachTo(IFqElement *host, IJvData *metadata)
{
    put_ncHitTest(HTCLIENT);
    return CFqControl::AttachTo(host, metadata);
}

HRESULT CFqRichStaticBase::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqControl::ParseAttributes(node);
    if (!node)
        return hr;
    ParseOwnAttributes(node);
    return S_OK;
}
