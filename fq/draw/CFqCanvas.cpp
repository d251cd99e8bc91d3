/*
 * Composes a picture from a background and a list of placed children. AddAttached turns the attach
 * parameters into an Item, Draw paints the background first and then the items in the order they
 * were attached, and RemoveAttached drops the item again. Both attach methods also pass the
 * element on to CFqDraw, so elements that cannot draw are still attached but get no item. Sizes
 * measured while drawing are written back to the items.
 */
#include "CFqCanvas.h"

#include <utility>

#include "fq/FqAnchor.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"

#include "FqFrame.h"

namespace {

DWORD AnchorOf(LPCWSTR text)
{
    CFqFrameAnchorHelper helper;
    // Null and empty text both mean top left. The flags start with the same value, so they hold a
    // valid anchor even if GetAnchor writes nothing.
    helper.SetAnchor(text && *text ? text : L"Topleft");
    DWORD flags = FQANCHOR_TOPLEFT;
    helper.GetAnchor(&flags);
    return flags;
}

} // namespace

CFqCanvas::CFqCanvas() {}

CFqCanvas::~CFqCanvas()
{
    m_items.clear();
    m_background = nullptr;
}

HRESULT CFqCanvas::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqDraw::ParseAttributes(node);
    atl::CComPtr<IFqDraw> background;
    // A node without a usable background element leaves the current background in place.
    if (SUCCEEDED(Util::Metadata::GetElement(node, L"background", &background)) && background)
        put_background(background);
    return S_OK;
}

HRESULT CFqCanvas::AddAttached(IFqElement *element, IJvData *attachParam)
{
    // An element attached twice keeps one item: a second one would still be drawn after its removal.
    bool attached = m_attached.Contains(element);
    atl::CComPtr<IFqDraw> draw;
    if (element && !attached && SUCCEEDED(draw.QueryFrom(element)) &&
        draw) {
        // These defaults (no margin, top left, 10 by 10, no automatic size) stay for each
        // parameter that is absent or cannot be read.
        Item item = {{0, 0, 0, 0}, FQANCHOR_TOPLEFT, {10, 10}, false, false, std::move(draw)};
        if (attachParam) {
            RECT margin = {};
            if (SUCCEEDED(Util::Data::GetRect(attachParam, L"margin", &margin)))
                item.margin = margin;
            SIZE size = {};
            if (SUCCEEDED(Util::Data::GetSize(attachParam, L"size", &size)))
                item.size = size;
            BOOL flag = FALSE;
            if (SUCCEEDED(Util::Metadata::GetBOOL(attachParam, L"autoHeight", &flag)))
                item.autoHeight = flag != FALSE;
            flag = FALSE;
            if (SUCCEEDED(Util::Metadata::GetBOOL(attachParam, L"autoWidth", &flag)))
                item.autoWidth = flag != FALSE;
            wchar_t *anchor = nullptr;
            if (SUCCEEDED(Util::Metadata::Get(attachParam, L"anchor", &anchor)) && anchor) {
                item.anchor = AnchorOf(anchor);
                // The text belongs to this method once Get succeeds, so it is freed here, after
                // AnchorOf has finished reading it.
                Util::Metadata::FreeData(anchor);
            }
        }
        m_items.push_back(std::move(item));
    }
    return CFqDraw::AddAttached(element, attachParam);
}

HRESULT CFqCanvas::RemoveAttached(IFqElement *element)
{
    atl::CComPtr<IFqDraw> draw;
    if (element && SUCCEEDED(draw.QueryFrom(element)) && draw) {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            // The list holds IFqDraw pointers, so the element is queried for that interface first
            // and the results are compared. AddAttached keeps one item for an element, which is
            // why the search can stop at the first match.
            if (it->draw == draw) {
                // Released once the list no longer holds it.
                atl::CComPtr<IFqDraw> held = std::move(it->draw);
                m_items.erase(it);
                break;
            }
        }
    }
    return CFqDraw::RemoveAttached(element);
}

HRESULT CFqCanvas::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!canvas || !rect)
        return E_INVALIDARG;
    if (m_background)
        m_background->Draw(canvas, rect);
    // A child drawn may detach itself or others: walk a snapshot that holds its own references.
    std::vector<Item> items(m_items);
    for (size_t i = 0; i < items.size(); ++i) {
        Item &item = items[i];
        if (!item.draw)
            continue;
        CFqFrameAnchorHelper anchor;
        anchor.SetAnchor(item.anchor);
        // Only the dimensions marked automatic take the measured value. An item of 10 by 10 with
        // autoHeight that measures 80 by 24 becomes 10 by 24. If the draw cannot measure itself,
        // or measuring fails, the item keeps the size it had.
        if (item.autoWidth || item.autoHeight) {
            atl::CComPtr<IFqCalcSizeSupporter> measure;
            if (SUCCEEDED(measure.QueryFrom(item.draw)) &&
                measure) {
                SIZE measured = {};
                if (SUCCEEDED(measure->CalcSize(item.size.cx, item.size.cy, &measured))) {
                    if (item.autoHeight)
                        item.size.cy = measured.cy;
                    // The loop works on a copy, so the new size has to be written to m_items as
                    // well. The stored item is found by its draw pointer and not by index, because
                    // drawing an earlier child may have changed the list.
                    if (item.autoWidth)
                        item.size.cx = measured.cx;
                    // The measured size stays with the item: the next draw passes it as the hints.
                    for (Item &stored : m_items)
                        if (stored.draw == item.draw) {
                            stored.size = item.size;
                            break;
                        }
                }
            }
        }
        CFqFixedSize size(item.size);
        RECT placed = anchor.GetAnchorResult(*rect, item.margin, &size);
        item.draw->Draw(canvas, &placed);
    }
    return S_OK;
}

HRESULT CFqCanvas::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!m_background)
        return E_FAIL;
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (FAILED(measure.QueryFrom(m_background)) ||
        !measure)
        return E_FAIL;
    return measure->CalcSize(widthHint, heightHint, size);
}

HRESULT CFqCanvas::get_background(IFqDraw **value)
{
    if (!value)
        return E_POINTER;
    return m_background.CopyTo(value);
}

HRESULT CFqCanvas::put_background(IFqDraw *value)
{
    // Only a draw object is taken (a value from script may be any object).
    atl::CComPtr<IFqDraw> draw;
    draw.QueryFrom(value);
    // When the query yields no draw object, this clears the background, and the caller still gets
    // S_OK.
    m_background = std::move(draw);
    return S_OK;
}
