#include "CFqStateBlend.h"

#include "fq/FqObjectApi.h"

namespace {
constexpr BYTE kOpaque = 255;
constexpr BYTE kTransparent = 0;
constexpr DWORD kFadeMilliseconds = 200;
constexpr double kFadePlays = 1; // one fade per switch
} // namespace

CFqStateBlend::CFqStateBlend() = default;

bool CFqStateBlend::EnsureBlend()
{
    if (!m_made) {
        m_made = true;
        Util::Fq::CreateObject(IID_IFqBlendDraw, m_blend);
        // The fade's time is given at the first fade (put_time starts the timer): a control that never
        // fades arms no timer.
        if (m_blend)
            m_blend->put_playCount(kFadePlays);
    }
    return m_blend != nullptr;
}

IFqBlendDraw *CFqStateBlend::GetBlend()
{
    EnsureBlend();
    return m_blend;
}

CFqStateBlend::~CFqStateBlend()
{
    // The blend lets go of the state backgrounds here, whoever still holds the blend.
    if (m_blend) {
        m_blend->Stop();
        m_blend->put_foreground(nullptr);
        m_blend->put_background(nullptr);
    }
    m_current = nullptr;
    m_blend = nullptr;
}

void CFqStateBlend::SwitchTo(IFqDraw *draw, BOOL fade)
{
    if (draw == m_current)
        return;
    if (EnsureBlend()) {
        m_blend->Stop();
        m_blend->put_background(m_current);
        m_blend->put_foreground(draw);
        if (fade) {
            m_blend->put_alpha(kTransparent);
            if (m_timed) {
                m_blend->Play();
            } else {
                m_blend->put_time(kFadeMilliseconds); // plays
                m_timed = true;
            }
        } else {
            m_blend->put_alpha(kOpaque);
            m_blend->Stop();
        }
    }
    m_current = draw;
}

void CFqStateBlend::SetColorize(BOOL on)
{
    if (!m_blend)
        return;
    atl::CComPtr<IFqDraw> draw;
    if (SUCCEEDED(m_blend->get_background(&draw)) && draw)
        draw->put_colorize(on);
    draw = nullptr;
    if (SUCCEEDED(m_blend->get_foreground(&draw)) && draw)
        draw->put_colorize(on);
}
