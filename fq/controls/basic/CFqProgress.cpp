/*
 * Draws a bar whose length follows a position within a range. put_position clamps the value,
 * computes the bar rectangle and asks for a repaint; painting only draws the foreground into that
 * stored rectangle. The range must therefore be set before the position, as put_range computes
 * nothing itself.
 */
#include "CFqProgress.h"

#include "fq/FqFrameMsg.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"

namespace {

const UINT kDefaultRangeMax = 100;
// The bar is one pixel in size until the first put_position.
const RECT kInitialBar = {0, 0, 1, 1};

} // namespace

CFqProgress::CFqProgress() : m_rangeMin(0), m_rangeMax(kDefaultRangeMax), m_position(0), m_barRect(kInitialBar) {}

CFqProgress::~CFqProgress()
{
    m_foreground = nullptr;
}

HRESULT CFqProgress::AttachTo(IFqElement *host, IJvData *metadata)
{
    return CFqControl::AttachTo(host, metadata);
}

HRESULT CFqProgress::Uninit()
{
    return CFqControl::Uninit();
}

HRESULT CFqProgress::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Draw(L"foreground", [this](IFqDraw *draw) {
        if (draw != m_foreground)
            m_foreground = draw;
    });
    // The qualified name calls the frame's own version directly, without virtual dispatch.
    read.Draw(L"background", [this](IFqDraw *draw) { CFqFrame::put_background(draw); });
    return S_OK;
}

HRESULT CFqProgress::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    if (!record || record->dwMsgId != FQMSG_PAINT || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    // A record shorter than tagPaintArg has no canvas to read, so its size is checked before the
    // cast.
    if (m_foreground && record->dwSize >= sizeof(tagPaintArg)) {
        HANDLE canvas = reinterpret_cast<const tagPaintArg *>(record)->hCanvas;
        if (canvas)
            m_foreground->Draw(reinterpret_cast<UINT_PTR>(canvas), &m_barRect);
    }
    return S_OK;
}

HRESULT CFqProgress::put_range(UINT rangeMin, UINT rangeMax)
{
    m_rangeMin = rangeMin;
    m_rangeMax = rangeMax;
    return S_OK;
}

HRESULT CFqProgress::get_range(UINT *rangeMin, UINT *rangeMax)
{
    if (!rangeMin || !rangeMax)
        return E_POINTER;
    *rangeMin = m_rangeMin;
    *rangeMax = m_rangeMax;
    return S_OK;
}

HRESULT CFqProgress::put_position(UINT position)
{
    // This also keeps the span below from being zero, by which the width is divided.
    if (m_rangeMax == m_rangeMin)
        return E_FAIL; // an empty range has no proportion
    // Out-of-range values are clamped, not refused: in a range of 0 to 100, 150 becomes 100.
    if (position <= m_rangeMin)
        position = m_rangeMin;
    if (position >= m_rangeMax)
        position = m_rangeMax;
    m_position = position;
    RECT client = GetClientRect();
    // The product needs 64 bits, since a wide range times the width can exceed 32. With a width of
    // 200, a range of 50 to 150 and position 75, done is 25 and span 100, so the bar is 50 wide;
    // fractions are cut off.
    const LONGLONG width = static_cast<LONGLONG>(client.right) - client.left;
    const LONGLONG done = static_cast<UINT>(position - m_rangeMin);
    const LONGLONG span = static_cast<UINT>(m_rangeMax - m_rangeMin);
    m_barRect = client;
    m_barRect.right = static_cast<LONG>(client.left + width * done / span);
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqProgress::get_position(UINT *position)
{
    if (!position)
        return E_POINTER;
    *position = m_position;
    return S_OK;
}

HRESULT CFqProgress::get_foreground(IFqDraw **draw)
{
    if (!draw)
        return E_POINTER;
    *draw = nullptr;
    // No foreground is a valid state: the caller gets null and S_OK.
    return m_foreground ? m_foreground.CopyTo(draw) : S_OK;
}

HRESULT CFqProgress::put_foreground(IFqDraw *draw)
{
    m_foreground = draw;
    return S_OK;
}
