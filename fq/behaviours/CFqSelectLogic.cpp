/*
 * Shows the frame whose name matches m_selected and hides the one it replaces. The selection is a
 * name, not a pointer, so it can be set before its frame joins; AddFrame then shows or hides a
 * newcomer by comparing names.
 */
#include "CFqSelectLogic.h"

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"

namespace {

std::wstring NameOf(IFqElement *element)
{
    atl::CComBSTR name;
    if (!element || FAILED(element->get_name(&name)))
        return std::wstring();
    return std::wstring(name.m_str ? name.m_str : L"", name.Length());
}

} // namespace

CFqSelectLogic::CFqSelectLogic() {}

CFqSelectLogic::~CFqSelectLogic() { m_frames.clear(); }

HRESULT CFqSelectLogic::ParseAttributes(IJvData *node)
{
    // With "b" stored here first, frames "a" and "b" joining later come up hidden and shown.
    FqAttributeReader(node).Text(L"selectFrame", [&](BSTR name) { put_selectFrame(name); });
    return CFqElement::ParseAttributes(node);
}

// Members only: a frame with a name joins, anything else is left out, and the step succeeds either way.
HRESULT CFqSelectLogic::AddAttached(IFqElement *element, IJvData *)
{
    if (atl::CComQIPtr<IFqFrame> frame{element})
        AddFrame(frame);
    return S_OK;
}

HRESULT CFqSelectLogic::AddFrame(IFqFrame *frame)
{
    if (!frame)
        return E_INVALIDARG;
    const std::wstring name = NameOf(frame);
    if (name.empty())
        return E_INVALIDARG;
    // Without a selection, the first named frame to join becomes the selected one.
    if (m_selected.empty())
        m_selected = name;
    frame->SetShowState(name == m_selected ? SW_SHOW : SW_HIDE);
    m_frames[name] = frame; // one frame per name: the newer one; the older keeps its show state
    return S_OK;
}

HRESULT CFqSelectLogic::get_selectFrame(IFqFrame **frame)
{
    if (!frame)
        return E_INVALIDARG;
    *frame = nullptr;
    if (m_selected.empty())
        return S_OK;
    auto found = m_frames.find(m_selected);
    // A name is selected but no frame has joined under it, unlike the empty selection above, which
    // succeeds with null.
    if (found == m_frames.end() || !found->second)
        return E_FAIL;
    return found->second.CopyTo(frame);
}

HRESULT CFqSelectLogic::put_selectFrame(BSTR name)
{
    const std::wstring wanted(name ? name : L"", name ? SysStringLen(name) : 0);
    if (wanted == m_selected)
        return S_FALSE;
    // Both lookups use the names as they stand here; the old one must come before m_selected is
    // overwritten.
    auto old = m_frames.find(m_selected);
    auto next = m_frames.find(wanted);
    m_selected = wanted;
    if (old != m_frames.end() && old->second)
        old->second->SetShowState(SW_HIDE);
    // The new name stays selected and the old frame hidden, so a frame joining later under that
    // name is shown.
    if (next == m_frames.end() || !next->second)
        return S_FALSE;
    next->second->SetShowState(SW_SHOW);
    return S_OK;
}

HRESULT CFqSelectLogic::SelectFrame(IFqElement *element)
{
    if (!element)
        return E_INVALIDARG;
    // Goes by name alone: an element without a name clears the selection and hides the current
    // frame.
    return put_selectFrame(atl::CComBSTR(NameOf(element).c_str()).m_str);
}
