/*
 * Forwards a frame's OnDestroy to the bound callback; once unbound, answers S_OK.
 */
#include "CFqDestroySink.h"

void CFqDestroySink::Unbind()
{
    m_owner = nullptr;
    m_callback = nullptr;
}

HRESULT CFqDestroySink::OnDestroy(IFqElement *frame)
{
    if (!m_owner || !m_callback)
        return S_OK;
    return m_callback(m_owner, frame);
}
