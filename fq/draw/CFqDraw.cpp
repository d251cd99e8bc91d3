/*
 * Keeps the flags, live count and colorize subscription shared by draw objects. Parsed attributes
 * pass through the virtual setters, so a subclass override sees them too, and the colour helpers
 * read the flags at each call. A subscription starts in ListenToColorize and is taken down in the
 * destructor, which unregisters the listener before cutting its link to the owner.
 */
#include "CFqDraw.h"

#include "FqPropertyValue.h"

#include "fq/FqMetadataApi.h"

#include "CFqDrawColorizeListener.h"
#include "fq/FqSkinApi.h"
#include "runtime/FqDrawSupport.h"

namespace {

unsigned int g_liveDraws = 0;

using Util::Fq::SwapRedBlue;

} // namespace

CFqDraw::CFqDraw() : m_colorize(FALSE), m_skinDraw(FALSE) { ++g_liveDraws; }

void CFqDraw::ListenToColorize()
{
    // A second call must not register another listener: m_colorizeListener holds one, and the
    // destructor unregisters just that one.
    if (m_colorizeListener)
        return;
    m_colorizeListener = CFqDrawColorizeListener::Create(this, &CFqDraw::OnColorizeChanged);
    if (m_colorizeListener)
        Util::Fq::AddColorizeListener(m_colorizeListener);
}

CFqDraw::~CFqDraw()
{
    --g_liveDraws;
    if (m_colorizeListener) {
        Util::Fq::DelColorizeListener(m_colorizeListener);
        // A notification that still reaches the listener (a snapshot being delivered) calls nothing.
        m_colorizeListener->SetOwner(nullptr, nullptr);
        m_colorizeListener = nullptr;
    }
}

HRESULT CFqDraw::AttachTo(IFqElement *host, IJvData *metadata)
{
    CFqElement::AttachTo(host, metadata);
    // The host owns its draw objects; a reference back would keep both alive forever.
    m_host = nullptr;
    return S_OK;
}

HRESULT CFqDraw::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    BOOL value = FALSE;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"colorize", &value)))
        put_colorize(value);
    value = FALSE;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"skinDraw", &value)))
        put_skinDraw(value);
    return S_OK;
}

HRESULT CFqDraw::put_colorize(BOOL value)
{
    m_colorize = value ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqDraw::get_colorize(BOOL *value) { return FqGetProperty(value, m_colorize ? TRUE : FALSE); }

HRESULT CFqDraw::put_skinDraw(BOOL value)
{
    m_skinDraw = value ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqDraw::get_skinDraw(BOOL *value) { return FqGetProperty(value, m_skinDraw ? TRUE : FALSE); }

HRESULT CFqDraw::Draw(HPCANVAS, const RECT *) { return E_NOTIMPL; }

HRESULT CFqDraw::OnColorizeChanged() { return E_NOTIMPL; }

COLORREF CFqDraw::ColorizeColor(COLORREF color) const
{
    if (!m_colorize)
        return color;
    return Util::Fq::Colorize(color, m_skinDraw ? TRUE : FALSE);
}

DWORD CFqDraw::ColorizeColorSwapped(DWORD argb) const
{
    if (!m_colorize)
        return argb;
    // Colorize works on a COLORREF, whose red is the low byte. For example, 0x80112233 goes in as
    // 0x00332211; the result is swapped back and the alpha 0x80 is taken again from argb, since
    // the mask dropped it here.
    COLORREF color = SwapRedBlue(argb) & 0x00FFFFFFu;
    COLORREF shifted = Util::Fq::Colorize(color, m_skinDraw ? TRUE : FALSE);
    return (SwapRedBlue(shifted) & 0x00FFFFFFu) | (argb & 0xFF000000u);
}

unsigned int CFqDraw::GetLiveCount() { return g_liveDraws; }

extern "C" unsigned int GetFqDrawCount() { return g_liveDraws; }
