/*
 * Runs the base class's attach and attribute parsing, setting the config name before the attach
 * and passing each node to the skin, when one is set, after the parse.
 */
#include "CFqWinSBElement.h"

#include "jv/JvString.h"

namespace {
const wchar_t kWinSBConfigName[] = L"winsbservice";
}

HRESULT CFqWinSBElement::AttachTo(IFqElement *host, IJvData *metadata)
{
    CJvBSTR config(kWinSBConfigName);
    put_config(config);
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqWinSBElement::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (m_skin)
        m_skin->ReadSkinConfig(node);
    return hr;
}

HRESULT CFqWinSBElement::SetSkin(IJvWinSBSkin *skin)
{
    m_skin = skin;
    return S_OK;
}
