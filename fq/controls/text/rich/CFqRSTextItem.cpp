#include "CFqRSTextItem.h"

#include <algorithm>

#include "elements/kit/FqControlAttributes.h"
#include "fq/FqObjectApi.h"
#include "draw/FqTextChars.h"
#include "jv/JvString.h"

namespace {

const DWORD kDefaultColor = 0xFF000000;
const UINT kMeasureFormat = DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE;
const UINT kDrawFormat = DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM;
// Characters drawn past the end of what a piece's rectangle can show.
const int kDrawnTail = 8;

// Selects the font's base face into the DC for the scope.
class SelectedFont {
public:
    SelectedFont(HDC dc, IFqFont *font) : m_dc(dc), m_old(nullptr)
    {
        HFONT handle = nullptr;
        if (dc && font && SUCCEEDED(font->GetHFont(&handle)) && handle)
            m_old = SelectObject(dc, handle);
    }
    ~SelectedFont()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

} // namespace

atl::CComPtr<IFqFont> NewItemFont()
{
    atl::CComPtr<IFqFont> font;
    if (FAILED(Util::Fq::CreateObject(IID_IFqFont, font)))
        font.Detach(); // a failed creation hands nothing over, whatever it wrote
    if (font)
        font->put_config(CJvBSTR(L"font"));
    return font;
}

CFqRSTextItem::CFqRSTextItem(IFqFrame *owner, IFqFont *font)
    : CFqRSItem(owner, TRUE), m_font(font), m_color(kDefaultColor), m_alwaysUnderline(FALSE)
{
    if (!m_font)
        m_font = NewItemFont();
    m_rows.SetFont(m_font);
    m_measureLayout.SetFont(m_font);
}

void CFqRSTextItem::SetContent(const std::wstring &content)
{
    m_text = content;
    m_rows.Reset();
}

void CFqRSTextItem::SetFont(IFqFont *font)
{
    if (!font)
        return;
    m_font = font;
    m_rows.SetFont(font);
    m_measureLayout.SetFont(font);
    m_measureLayout.Reset();
}

void CFqRSTextItem::ParseAttributes(IJvData *node)
{
    CFqRSItem::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Font(L"font", [this](IFqFont *font) { SetFont(font); });
    read.Color(L"color", m_color);
    read.Text(L"label", [this](BSTR label) { SetLabel(label ? label : L""); });
    read.Text(L"content", [this](BSTR text) { SetContent(text ? text : L""); });
}

std::wstring CFqRSTextItem::Piece(int first, int end) const
{
    const int length = static_cast<int>(m_text.size());
    first = first < 0 ? 0 : first > length ? length : first;
    if (end < 0 || end > length)
        end = length;
    return end > first ? m_text.substr(first, end - first) : std::wstring();
}

void CFqRSTextItem::Prepare(HDC dc)
{
    if (m_rows.IsPrepared())
        return;
    SelectedFont selected(dc, m_font);
    m_rows.Prepare(dc, m_text);
}

void CFqRSTextItem::Fit(int first, HDC dc, const RECT &rect, int rowWidth, int *next, bool *newline)
{
    *newline = false;
    const int length = static_cast<int>(m_text.size());
    if (m_text.empty()) {
        *next = -1;
        return;
    }
    first = first < 0 ? 0 : first > length ? length : first;
    Prepare(dc);
    const int room = rect.right - rect.left;
    int lineEndLength = 0;
    const int lineEnd = m_rows.LineEndFrom(first, &lineEndLength);
    if (lineEnd < 0 && m_rows.WidthOf(first, -1) <= room) {
        *next = -1; // the rest fits on the row as it is: no line to break
        return;
    }
    // A piece that does not start its row moves a word that does not fit to the next row whole.
    int placed = m_rows.FitRow(first, room, room < rowWidth);
    if (lineEnd >= 0 && placed >= lineEnd - first) {
        *newline = true;
        placed = lineEnd - first + lineEndLength; // the line end ends the piece and belongs to it
    }
    if (placed < 1 && room >= rowWidth)
        placed = m_rows.NextCharStart(first) - first; // every row takes one whole character at least
    *next = first + placed;
    if (*next >= length)
        *next = -1;
}

SIZE CFqRSTextItem::Measure(int first, int end, HDC dc)
{
    const int length = static_cast<int>(m_text.size());
    const int from = first < 0 ? 0 : first > length ? length : first;
    const int to = end < 0 || end > length ? length : end;
    if (to <= from)
        return SIZE{0, 0};
    if (FqLineEndLength(m_text.c_str(), to, from) == to - from) {
        // An empty line keeps a height: measured as a "j".
        SelectedFont selected(dc, m_font);
        RECT area = {0, 0, 0, 0};
        m_measureLayout.DrawText(dc, CJvStringW(L"j"), CJvStringW(), 0, area, kMeasureFormat, 0, 0);
        return SIZE{area.right - area.left, area.bottom - area.top};
    }
    Prepare(dc);
    return m_rows.Measure(from, to);
}

int CFqRSTextItem::DrawnEnd(int first, int end, const RECT &rect) const
{
    if (end >= 0 || !m_rows.IsPrepared())
        return end;
    // What lies past the rectangle is clipped: the characters that reach into it and a few after them
    // (so a cut text still ends in an ellipsis) draw the same as the whole rest, which made painting
    // every piece of a long text cost the square of its length.
    const int reach = m_rows.ReachFrom(first, rect.right - rect.left);
    return std::min(static_cast<int>(m_text.size()), reach + kDrawnTail);
}

BOOL CFqRSTextItem::DrawnUnderline(BOOL) const
{
    return m_alwaysUnderline;
}

void CFqRSTextItem::Draw(int first, int end, UINT_PTR canvas, const RECT &rect, bool ellipsis, CFqRSPaintCache &cache)
{
    if (!m_font)
        return;
    BOOL saved = FALSE;
    m_font->get_underline(&saved);
    const BOOL underline = DrawnUnderline(saved);
    if (!cache.painter) {
        if (!CreateFontStringElement(&cache.painter) || !cache.painter) {
            cache.painter.Detach(); // a failed creation hands nothing over, whatever it wrote
            return;
        }
        cache.painter->put_text(CJvBSTR(Piece(first, DrawnEnd(first, end, rect)).c_str()));
        cache.underline = -1;
    }
    if (underline != saved)
        m_font->put_underline(underline);
    if (cache.underline != (underline ? 1 : 0)) {
        cache.painter->put_font(m_font); // shaped again with the underline it draws with
        cache.underline = underline ? 1 : 0;
    }
    cache.painter->put_colorize(m_colorize);
    const UINT format = ellipsis ? (kDrawFormat | DT_END_ELLIPSIS) : kDrawFormat;
    if (cache.format != format) {
        cache.painter->put_format(format);
        cache.format = format;
    }
    cache.painter->put_color(m_color);
    cache.painter->Draw(canvas, &rect);
    if (underline != saved)
        m_font->put_underline(saved);
}
