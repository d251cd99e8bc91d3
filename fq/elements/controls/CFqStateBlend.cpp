#include "CFqStateBlend.h"

#include "fq/FqObjectApi.h"
#include "runtime/FqGuid.h"

namespace {
constexpr GUID kIidFqBlendDraw = FqGuid("792E837B-6175-481D-B0FC-064CF5D2B2FF");
constexpr BYTE kOpaque = 255;
constexpr DWORD kFadeMilliseconds = 200;
constexpr double kFadePlays = 1;
}

CFqStateBlend::CFqStateBlend()
{
    // One fade of 200 ms; without the drawing module the create fails and no blend is kept.
    if (FAILED(Util::Fq::CreateObject(kIidFqBlendDraw, kIidFqBlendDraw, reinterpret_cast<void **>(&m_blend))))
        m_blend.Detach(); // a failed creation hands nothing over, whatever it wrote
    atl::CComPtr<IFqBlendDraw> blend;
    if (m_blend && SUCCEEDED(m_blend->QueryInterface(IID_IFqBlendDraw, reinterpret_cast<void **>(&blend))) && blend) {
        blend->put_time(kFadeMilliseconds);
        blend->put_playCount(kFadePlays);
    }
}

CFqStateBlend::~CFqStateBlend()
{
    // The blend lets go of the state backgrounds here, whoever still holds the blend.
    atl::CComPtr<IFqBlendDraw> blend;
    if (m_blend && SUCCEEDED(m_blend->QueryInterface(IID_IFqBlendDraw, reinterpret_cast<void **>(&blend))) && blend) {
        blend->Stop();
        blend->put_foreground(nullptr);
        blend->put_background(nullptr);
    }
    blend = nullptr;
    m_current = nullptr;
    m_blend = nullptr;
}

void CFqStateBlend::SwitchTo(IFqDraw *draw, BOOL fade)
{
    if (draw == m_current)
        return;
    atl::CComPtr<IFqDraw> previous = m_current;
    m_current = draw;
    atl::CComPtr<IFqBlendDraw> blend;
    if (!m_blend || FAILED(m_blend->QueryInterface(IID_IFqBlendDraw, reinterpret_cast<void **>(&blend))) || !blend)
        return;
    // The new background lies under the old one, which fades out from opaque; without a fade the old
    // one goes at once.
    blend->Stop();
    blend->put_background(draw);
    if (fade && previous) {
        blend->put_foreground(previous);
        blend->put_alpha(kOpaque);
        blend->Play();
    } else {
        blend->put_foreground(nullptr);
        blend->put_alpha(0);
    }
}

void CFqStateBlend::SetColorize(BOOL) {}
