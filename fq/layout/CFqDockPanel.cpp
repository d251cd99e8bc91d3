/*
 * Lays out children by cutting strips from a shrinking free rectangle. InsertChild and RemoveChild
 * keep m_docks in step with the base's children; Arrange walks a copy of that list and hands out
 * rectangles through PutRect. The sizes learnt return to the list through KeepPlacements, which
 * uses m_generation to see whether copy and list still match.
 */
#include "CFqDockPanel.h"

#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"

namespace {
// A negative value switches the minimum off for its axis. Zero is a real minimum: it keeps the
// free space from turning negative.
const int kNoMinimum = -1;
}

CFqDockPanel::CFqDockPanel() : m_generation(0), m_minFillSize{kNoMinimum, kNoMinimum} {}

HRESULT CFqDockPanel::Uninit()
{
    m_docks.clear();
    return CFqFrame::Uninit();
}

HRESULT CFqDockPanel::Unlock()
{
    // Requests made under the lock were merely noted, so a full pass follows. LayoutChild tests
    // the lock itself and defers again if one is still held.
    CFqFrame::Unlock();
    LayoutChild(nullptr);
    return S_OK;
}

HRESULT CFqDockPanel::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqFrame::ParseAttributes(node);
    if (!node)
        return kFqLayoutDeferred;
    FqAttributeReader read(node);
    read.Size(L"minFillSize", m_minFillSize);
    return hr;
}

HRESULT CFqDockPanel::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    if (!child)
        return E_FAIL;
    // A child without a dock attribute counts as fill, so it ends the pass for children inserted
    // after it.
    const int dock = FqAttributeReader(attachParam).IntOr(L"dock", FQDOCK_FILL);
    HRESULT hr = CFqFrame::InsertChild(child, attachParam);
    // A refused child is not listed: it would be placed without being ours.
    if (hr == S_OK) {
        m_docks.push_back({atl::CComPtr<IFqFrame>(child), dock, {0, 0}, {0, 0}, false});
        ++m_generation;
    }
    return hr;
}

HRESULT CFqDockPanel::RemoveChild(IFqFrame *child)
{
    // The entry goes before the base call, because that call may lay out at once and would place
    // the removed child again.
    for (auto it = m_docks.begin(); it != m_docks.end(); ++it) {
        if (it->child == child) {
            m_docks.erase(it);
            ++m_generation;
            break;
        }
    }
    return CFqPanel::RemoveChild(child);
}

HRESULT CFqDockPanel::get_minFillSize(SIZE *size)
{
    if (!size)
        return E_POINTER;
    *size = m_minFillSize;
    return S_OK;
}

HRESULT CFqDockPanel::put_minFillSize(SIZE size)
{
    m_minFillSize = size;
    return S_OK;
}

void CFqDockPanel::PutRect(Entry &e, RECT r)
{
    e.child->put_rect(r);
    // The size is read back since a child may settle on another one than the rectangle asked for.
    // The next pass compares against it to notice a size the child set itself.
    SIZE size = {0, 0};
    e.child->get_size(&size);
    e.placed = size;
    e.wasPlaced = true;
}

void CFqDockPanel::KeepPlacements(const std::vector<Entry> &entries, unsigned generation)
{
    if (generation != m_generation)
        return; // the list changed during the pass; the next pass learns the sizes anew
    auto it = m_docks.begin();
    for (const Entry &e : entries) {
        it->natural = e.natural;
        it->placed = e.placed;
        it->wasPlaced = e.wasPlaced;
        ++it;
    }
}

HRESULT CFqDockPanel::Arrange(IFqFrame *)
{
    // The argument is unused: a change in one strip shifts what is left for those after it, so the
    // whole list is placed.
    RECT free = GetClientRect();
    // A snapshot: a child placed may change the list (a removal from its size handler).
    std::vector<Entry> entries(m_docks.begin(), m_docks.end());
    const unsigned generation = m_generation;
    for (Entry &e : entries) {
        IFqFrame *c = e.child;
        if (!IsPresent(c))
            continue;
        SIZE size = {0, 0};
        // A strip 100 wide squeezed to 40 reports 40 in the next pass, equal to placed, so natural
        // stays 100. Had the child set itself to 60, natural would become 60.
        c->get_size(&size);
        // A size other than the one the panel gave is the child's own.
        if (!e.wasPlaced || size.cx != e.placed.cx || size.cy != e.placed.cy)
            e.natural = size;
        size = e.natural;
        RECT m = {0, 0, 0, 0};
        c->get_margin(&m);
        RECT r = {0, 0, 0, 0};
        switch (e.dock) {
        case FQDOCK_LEFT:
            r = {free.left + m.left, free.top + m.top, free.left + m.left + size.cx, free.bottom - m.bottom};
            free.left = r.right + m.right;
            // With free from 0 to 300, margins of 5, a width of 100 and a minimum of 250,
            // free.left would be 110 and leave 190. It is set back to 50, and the strip ends at
            // 45, 40 wide.
            if (m_minFillSize.cx >= 0 && free.right - free.left < m_minFillSize.cx) {
                free.left = free.right - m_minFillSize.cx;
                r.right = free.left - m.right;
            }
            c->put_autoHeight(FALSE);
            PutRect(e, r);
            break;
        case FQDOCK_RIGHT:
            r.right = free.right - m.right;
            r.top = free.top + m.top;
            r.bottom = free.bottom - m.bottom;
            r.left = r.right - size.cx;
            free.right = r.left - m.left;
            if (m_minFillSize.cx >= 0 && free.right - free.left < m_minFillSize.cx) {
                free.right = free.left + m_minFillSize.cx;
                r.left = free.right + m.left;
            }
            c->put_autoHeight(FALSE);
            PutRect(e, r);
            break;
        case FQDOCK_TOP: {
            r.left = free.left + m.left;
            r.right = free.right - m.right;
            BOOL autoHeight = FALSE;
            c->get_autoHeight(&autoHeight);
            // The height may depend on the width just found, so the child is measured for it. This
            // changes the local size and leaves natural as it was.
            if (autoHeight) {
                atl::CComPtr<IFqCalcSizeSupporter> measure;
                if (SUCCEEDED(measure.QueryFrom(c)) &&
                    measure)
                    measure->CalcSize(r.right - r.left, -1, &size);
            }
            r.top = free.top + m.top;
            r.bottom = r.top + size.cy;
            free.top = r.bottom + m.bottom;
            if (m_minFillSize.cy >= 0 && free.bottom - free.top < m_minFillSize.cy) {
                free.top = free.bottom - m_minFillSize.cy;
                r.bottom = free.top - m.bottom;
            }
            c->put_autoWidth(FALSE);
            PutRect(e, r);
            break;
        }
        case FQDOCK_BOTTOM:
            r.left = free.left + m.left;
            r.right = free.right - m.right;
            r.bottom = free.bottom - m.bottom;
            r.top = r.bottom - size.cy;
            free.bottom = r.top - m.top;
            if (m_minFillSize.cy >= 0 && free.bottom - free.top < m_minFillSize.cy) {
                free.bottom = free.top + m_minFillSize.cy;
                r.top = free.bottom + m.top;
            }
            c->put_autoWidth(FALSE);
            PutRect(e, r);
            break;
        case FQDOCK_FILL:
            r = {free.left + m.left, free.top + m.top, free.right - m.right, free.bottom - m.bottom};
            free = {0, 0, 0, 0};
            c->put_autoWidth(FALSE);
            c->put_autoHeight(FALSE);
            PutRect(e, r);
            // The early return must save the sizes too, or the strips before the fill child would
            // lose their natural sizes.
            KeepPlacements(entries, generation);
            return S_OK;
        default:
            break; // listed, never placed
        }
    }
    KeepPlacements(entries, generation);
    return S_OK;
}
