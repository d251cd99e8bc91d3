#include "CFqCoModeMgr.h"

#include <vector>

#include "CFqCoModeEdit.h"
#include "CFqCoModeNormal.h"
#include "runtime/FqComClass.h"
#include "fq/FqFrameApi.h"

FQ_COM_CLASS(CFqCoModeMgr, IFqModeMgr);

CFqCoModeMgr::CFqCoModeMgr() : m_currentId(0), m_current(nullptr) {}

HRESULT CFqCoModeMgr::FinalConstruct()
{
    IFqMode *normal = nullptr, *edit = nullptr;
    if (SUCCEEDED(CFqCoModeNormal::_CreatorClass::CreateInstance(nullptr, IID_IFqMode,
                                                                  reinterpret_cast<void **>(&normal))) && normal)
        m_modes[Util::Fq::FQMODE_NORMAL] = normal;
    if (SUCCEEDED(CFqCoModeEdit::_CreatorClass::CreateInstance(nullptr, IID_IFqMode,
                                                                reinterpret_cast<void **>(&edit))) && edit)
        m_modes[Util::Fq::FQMODE_EDIT] = edit;
    if (normal)
        SetCurrent(Util::Fq::FQMODE_NORMAL, normal);
    return S_OK;
}

void CFqCoModeMgr::FinalRelease()
{
    SetCurrent(0, nullptr);
    for (auto &entry : m_modes)
        entry.second->Release();
    m_modes.clear();
    for (IFqModeListener *listener : m_listeners)
        listener->Release();
    m_listeners.clear();
}

void CFqCoModeMgr::SetCurrent(int id, IFqMode *mode)
{
    if (mode)
        mode->AddRef();
    IFqMode *old = m_current;
    m_current = mode;
    m_currentId = id;
    if (old)
        old->Release();
}

STDMETHODIMP CFqCoModeMgr::DrawFrameOverlay(IFqFrame *frame, HANDLE canvas)
{
    return m_current ? m_current->DrawFrameOverlay(frame, canvas) : S_OK;
}

STDMETHODIMP CFqCoModeMgr::IsFrameReachable(IFqFrame *frame, BOOL *reachable)
{
    return m_current ? m_current->IsFrameReachable(frame, reachable) : S_OK;
}

STDMETHODIMP CFqCoModeMgr::CanPaintFrame(IFqFrame *frame, RECT dirty, BOOL *paint, RECT *clip)
{
    return m_current ? m_current->CanPaintFrame(frame, dirty, paint, clip) : S_OK;
}

STDMETHODIMP CFqCoModeMgr::FilterFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                          BOOL *block)
{
    if (!m_current)
        return S_OK;
    IFqMode *mode = m_current;
    mode->AddRef();
    HRESULT hr = mode->FilterFrameMsg(target, record, handled, result, block);
    mode->Release();
    if (!m_listeners.empty()) {
        std::vector<IFqModeListener *> listeners(m_listeners.begin(), m_listeners.end());
        for (IFqModeListener *listener : listeners)
            listener->AddRef();
        for (IFqModeListener *listener : listeners) {
            listener->OnFilterFrameMsg(target, record, handled, result, block);
            listener->Release();
        }
    }
    return hr;
}

STDMETHODIMP CFqCoModeMgr::SetAttr(IJvData *) { return S_OK; }

STDMETHODIMP CFqCoModeMgr::RegisterMode(int id, IFqMode *mode)
{
    if (id == Util::Fq::FQMODE_NORMAL || id == Util::Fq::FQMODE_EDIT || !mode)
        return E_FAIL;
    mode->AddRef();
    auto it = m_modes.find(id);
    if (it != m_modes.end()) {
        it->second->Release();
        it->second = mode;
    } else {
        m_modes[id] = mode;
    }
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::UnregisterMode(int id)
{
    if (id == Util::Fq::FQMODE_NORMAL || id == Util::Fq::FQMODE_EDIT)
        return E_FAIL;
    auto it = m_modes.find(id);
    if (it == m_modes.end())
        return E_FAIL;
    if (it->second == m_current) {
        auto normal = m_modes.find(Util::Fq::FQMODE_NORMAL);
        SetCurrent(Util::Fq::FQMODE_NORMAL, normal != m_modes.end() ? normal->second : nullptr);
    }
    IFqMode *mode = it->second;
    m_modes.erase(it);
    mode->Release();
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::GetMode(int id, IFqMode **mode)
{
    if (!mode)
        return E_FAIL;
    auto it = m_modes.find(id);
    if (it == m_modes.end())
        return E_FAIL;
    *mode = it->second;
    (*mode)->AddRef();
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::SetCurrentMode(int id)
{
    auto it = m_modes.find(id);
    if (it == m_modes.end())
        return E_FAIL;
    SetCurrent(id, it->second);
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::GetCurrentMode(IFqMode **mode)
{
    if (!mode || !m_current)
        return E_FAIL;
    *mode = m_current;
    m_current->AddRef();
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::GetCurrentModeId(int *id)
{
    if (!id)
        return E_FAIL;
    *id = m_currentId;
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::AddModeListener(IFqModeListener *listener)
{
    if (!listener)
        return E_FAIL;
    if (m_listeners.insert(listener).second)
        listener->AddRef();
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::RemoveModeListener(IFqModeListener *listener)
{
    if (!listener)
        return E_FAIL;
    if (m_listeners.erase(listener))
        listener->Release();
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::SetModeAttr(int id, IJvData *attrs)
{
    IFqMode *mode = nullptr;
    if (FAILED(GetMode(id, &mode)))
        return S_FALSE;
    HRESULT hr = mode->SetAttr(attrs);
    mode->Release();
    return hr;
}
