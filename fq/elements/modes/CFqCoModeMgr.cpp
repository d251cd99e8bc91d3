/*
 * Keeps the modes in a map by id and passes drawing, reachability, painting and message calls on
 * to the current one. The current mode is held as an id and a reference, and SetCurrent writes
 * both together. A message goes to the mode first and then to a snapshot of the listeners. A mode
 * must be in the map before SetCurrentMode can pick it, and unregistering the current one falls
 * back to normal.
 */
#include "CFqCoModeMgr.h"

#include <utility>
#include <vector>

#include "CFqCoModeEdit.h"
#include "CFqCoModeNormal.h"
#include "runtime/FqComClass.h"
#include "fq/FqFrameApi.h"

FQ_COM_CLASS(CFqCoModeMgr, IFqModeMgr);

CFqCoModeMgr::CFqCoModeMgr() : m_currentId(0) {}

// A mode that cannot be created is left out of the map and construction still succeeds. Without
// the normal mode, m_current stays null and the id stays 0.
HRESULT CFqCoModeMgr::FinalConstruct()
{
    atl::CComPtr<IFqMode> normal, edit;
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
    // The current mode goes first, so a call that re-enters while the map is being emptied finds
    // no mode to forward to.
    SetCurrent(0, nullptr);
    for (auto &entry : m_modes)
        entry.second = nullptr; // in id order
    m_modes.clear();
    m_listeners.clear();
}

void CFqCoModeMgr::SetCurrent(int id, IFqMode *mode)
{
    // Both are changed before the old mode is released.
    m_currentId = id;
    m_current = mode;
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
    // With no current mode the outputs are left untouched: the painter starts with paint FALSE, so
    // it then paints nothing.
    return m_current ? m_current->CanPaintFrame(frame, dirty, paint, clip) : S_OK;
}

STDMETHODIMP CFqCoModeMgr::FilterFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                          BOOL *block)
{
    if (!m_current)
        return S_OK;
    // Holds the mode through its own call, since a handler may switch or unregister it.
    atl::CComPtr<IFqMode> mode(m_current);
    HRESULT hr = mode->FilterFrameMsg(target, record, handled, result, block);
    mode = nullptr;
    if (!m_listeners.empty()) {
        // A copy with its own references, because a listener may add or remove listeners during
        // the loop, which could invalidate iterators into the set.
        const std::vector<atl::CComPtr<IFqModeListener>> listeners(m_listeners.begin(), m_listeners.end());
        for (IFqModeListener *listener : listeners)
            listener->OnFilterFrameMsg(target, record, handled, result, block);
    }
    return hr;
}

STDMETHODIMP CFqCoModeMgr::SetAttr(IJvData *) { return S_OK; }

STDMETHODIMP CFqCoModeMgr::RegisterMode(int id, IFqMode *mode)
{
    if (id == Util::Fq::FQMODE_NORMAL || id == Util::Fq::FQMODE_EDIT || !mode)
        return E_FAIL;
    m_modes[id] = mode;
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
    // Moved out so that this reference is dropped after the erase, when the map no longer lists
    // the mode.
    atl::CComPtr<IFqMode> mode = std::move(it->second);
    m_modes.erase(it);
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::GetMode(int id, IFqMode **mode)
{
    if (!mode)
        return E_FAIL;
    auto it = m_modes.find(id);
    if (it == m_modes.end())
        return E_FAIL;
    return it->second.CopyTo(mode);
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
    return m_current.CopyTo(mode);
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
    // The set keeps one entry for a listener added twice, and a single removal takes it out.
    m_listeners.insert(listener);
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::RemoveModeListener(IFqModeListener *listener)
{
    if (!listener)
        return E_FAIL;
    auto it = m_listeners.find(listener);
    if (it != m_listeners.end()) {
        atl::CComPtr<IFqModeListener> removed(*it);
        m_listeners.erase(it);
    }
    return S_OK;
}

STDMETHODIMP CFqCoModeMgr::SetModeAttr(int id, IJvData *attrs)
{
    atl::CComPtr<IFqMode> mode;
    // An unknown id gives S_FALSE, which SUCCEEDED accepts. The mode need not be the current one.
    if (FAILED(GetMode(id, &mode)))
        return S_FALSE;
    return mode->SetAttr(attrs);
}
