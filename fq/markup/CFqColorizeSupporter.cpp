/*
 * Passes the registry calls on to one listener list, whose NotifyAll calls OnColorizeChanged on
 * the listeners it holds.
 */
#include "CFqColorizeSupporter.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqColorizeSupporter, IFqColorizeSupporter);

CFqColorizeSupporter::CFqColorizeSupporter() = default;

STDMETHODIMP CFqColorizeSupporter::AddListener(IFqColorizeListener *listener) { return m_listeners.Add(listener); }

STDMETHODIMP CFqColorizeSupporter::RemoveListener(IFqColorizeListener *listener)
{
    return m_listeners.Remove(listener);
}

STDMETHODIMP CFqColorizeSupporter::RemoveAll()
{
    m_listeners.RemoveAll();
    return S_OK;
}

STDMETHODIMP CFqColorizeSupporter::NotifyAll()
{
    // The S_OK below says nothing about what the listeners returned.
    m_listeners.NotifyAll(&IFqColorizeListener::OnColorizeChanged);
    return S_OK;
}
