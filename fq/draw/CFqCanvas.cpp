#include "CFqCanvas.h"

#include "fq/FqAnchor.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"

#include "FqDrawAttributes.h"
#include "FqFrame.h"

namespace {

// Answers the item's stored size whatever the hints.
class FixedSize : public VCalcSizeSupporter {
public:
    explicit FixedSize(SIZE size) : m_size(size) {}
    SIZE CalcSize(int, int) override { return m_size; }

private:
    SIZE m_size;
};

DWORD AnchorOf(LPCWSTR text)
{
    CFqFrameAnchorHelper helper;
    helper.SetAnchor(text && *text ? text : L"Topleft");
    DWORD flags = FQANCHOR_TOPLEFT;
    helper.GetAnchor(&flags);
    return flags;
}

} // namespace

CFqCanvas::CFqCanvas() : m_background(nullptr) {}

CFqCanvas::~CFqCanvas()
{
    for (Item &item : m_items)
        if (item.draw)
            item.draw->Release();
    m_items.clear();
    if (m_background) {
        m_background->Release();
        m_background = nullptr;
    }
}

HRESULT CFqCanvas::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqDraw::ParseAttributes(node);
    IFqDraw *background = nullptr;
    if (SUCCEEDED(FqReadDrawAttribute(node, L"background", &background)) && background) {
        put_background(background);
        background->Release();
    }
    return S_OK;
}

HRESULT CFqCanvas::AddAttached(IFqElement *element, IJvData *attachParam)
{
    // An element attached twice keeps one item: a second one would still be drawn after its removal.
    bool attached = m_attached.Contains(element);
    IFqDraw *draw = nullptr;
    if (element && !attached && SUCCEEDED(element->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(&draw))) &&
        draw) {
        Item item = {{0, 0, 0, 0}, FQANCHOR_TOPLEFT, {10, 10}, false, false, draw};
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
                Util::Metadata::FreeData(anchor);
            }
        }
        m_items.push_back(item);
    }
    return CFqDraw::AddAttached(element, attachParam);
}

HRESULT CFqCanvas::RemoveAttached(IFqElement *element)
{
    IFqDraw *draw = nullptr;
    if (element && SUCCEEDED(element->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(&draw))) && draw) {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (it->draw == draw) {
                IFqDraw *held = it->draw;
                m_items.erase(it);
                held->Release();
                break;
            }
        }
        draw->Release();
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
    for (Item &item : items)
        if (item.draw)
            item.draw->AddRef();
    for (size_t i = 0; i < items.size(); ++i) {
        Item &item = items[i];
        if (!item.draw)
            continue;
        CFqFrameAnchorHelper anchor;
        anchor.SetAnchor(item.anchor);
        if (item.autoWidth || item.autoHeight) {
            IFqCalcSizeSupporter *measure = nullptr;
            if (SUCCEEDED(item.draw->QueryInterface(IID_IFqCalcSizeSupporter, reinterpret_cast<void **>(&measure))) &&
                measure) {
                SIZE measured = {};
                if (SUCCEEDED(measure->CalcSize(item.size.cx, item.size.cy, &measured))) {
                    if (item.autoHeight)
                        item.size.cy = measured.cy;
                    if (item.autoWidth)
                        item.size.cx = measured.cx;
                    // The measured size stays with the item: the next draw passes it as the hints.
                    for (Item &stored : m_items)
                        if (stored.draw == item.draw) {
                            stored.size = item.size;
                            break;
                        }
                }
                measure->Release();
            }
        }
        FixedSize size(item.size);
        RECT placed = anchor.GetAnchorResult(*rect, item.margin, &size);
        item.draw->Draw(canvas, &placed);
    }
    for (Item &item : items)
        if (item.draw)
            item.draw->Release();
    return S_OK;
}

HRESULT CFqCanvas::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!m_background)
        return E_FAIL;
    IFqCalcSizeSupporter *measure = nullptr;
    if (FAILED(m_background->QueryInterface(IID_IFqCalcSizeSupporter, reinterpret_cast<void **>(&measure))) ||
        !measure)
        return E_FAIL;
    HRESULT hr = measure->CalcSize(widthHint, heightHint, size);
    measure->Release();
    return hr;
}

HRESULT CFqCanvas::get_background(IFqDraw **value)
{
    if (!value)
        return E_POINTER;
    *value = m_background;
    if (m_background)
        m_background->AddRef();
    return S_OK;
}

HRESULT CFqCanvas::put_background(IFqDraw *value)
{
    // Only a draw object is taken (a value from script may be any object).
    IFqDraw *draw = nullptr;
    if (value && FAILED(value->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(&draw))))
        draw = nullptr;
    IFqDraw *old = m_background;
    m_background = draw;
    if (old)
        old->Release();
    return S_OK;
}
