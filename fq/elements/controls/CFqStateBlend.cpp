#include "CFqStateBlend.h"

#include "fq/FqObjectApi.h"
#include "runtime/FqGuid.h"

namespace {
constexpr GUID kIidFqBlendDraw = FqGuid("792E837B-6175-481D-B0FC-064CF5D2B2FF");
}

CFqStateBlend::CFqStateBlend()
{
    // The blend draw's own settings (one play, 200 ms) belong to its interface, which the drawing
    // module declares; until it exists the create fails and no blend is kept.
    if (FAILED(Util::Fq::CreateObject(kIidFqBlendDraw, kIidFqBlendDraw, reinterpret_cast<void **>(&m_blend))))
        m_blend.Detach(); // a failed creation hands nothing over, whatever it wrote
}

CFqStateBlend::~CFqStateBlend()
{
    m_current = nullptr;
    m_blend = nullptr;
}

void CFqStateBlend::SwitchTo(IFqDraw *draw, BOOL)
{
    if (draw == m_current)
        return;
    m_current = draw;
}

void CFqStateBlend::SetColorize(BOOL) {}
