#include "CFqRSTextDrawer.h"

#include "elements/kit/FqControlAttributes.h"
#include "jv/JvString.h"
#include "FqFrame.h"
#include "CFqRSRun.h"

namespace {

const DWORD kDefaultColor = 0xFF000000;
// A text repeats its words; a text of this many distinct ones measures them afresh. Longer texts (a
// line, the rest of a run) seldom come again and are not kept.
const size_t kMaxKeptSizes = 4096;
const size_t kMaxKeptLength = 32;

// Stamps are unique in the process, so a piece never takes a new drawer at an old one's address
// for the drawer that painted it.
unsigned NextStamp()
{
    static unsigned counter = 0;
    return ++counter;
}

atl::CComPtr<IFqFontString> NewFontString()
{
    atl::CComPtr<IFqFontString> text;
    if (!CreateFontStringElement(&text) || !text) {
        text.Detach(); // a failed creation hands nothing over, whatever it wrote
        return text;
    }
    text->put_colorize(FALSE);
    return text;
}

} // namespace

CFqRSTextDrawer::CFqRSTextDrawer()
    : m_offset{0, 0}, m_measure(NewFontString()), m_color(kDefaultColor), m_format(0), m_stamp(NextStamp())
{
    if (m_measure)
        m_measure->put_color(m_color);
}

void CFqRSTextDrawer::Restamp()
{
    m_stamp = NextStamp();
}

void CFqRSTextDrawer::SetFont(IFqFont *font)
{
    if (!font)
        return;
    m_font = font;
    if (m_measure)
        m_measure->put_font(font);
    m_sizes.clear();
    m_keptChars = 0;
    Restamp();
}

void CFqRSTextDrawer::SetColor(DWORD argb)
{
    m_color = argb;
    if (m_measure)
        m_measure->put_color(argb);
    Restamp();
}

void CFqRSTextDrawer::SetFormat(UINT format)
{
    m_format = format;
    if (m_measure)
        m_measure->put_format(format);
    m_sizes.clear();
    m_keptChars = 0;
    Restamp();
}

void CFqRSTextDrawer::CalcTextSize(const std::wstring &text, SIZE *size, UINT_PTR)
{
    *size = SIZE{0, 0};
    if (!m_measure || text.empty())
        return;
    auto known = m_sizes.find(text);
    if (known != m_sizes.end()) {
        *size = known->second;
        return;
    }
    m_measure->put_text(CJvBSTR(text.c_str()));
    m_measuredChars += text.size();
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_measure);
    if (!measure || FAILED(measure->CalcSize(-1, -1, size)))
        *size = SIZE{0, 0};
    if (text.size() > kMaxKeptLength)
        return;
    if (m_sizes.size() >= kMaxKeptSizes) {
        m_sizes.clear();
        m_keptChars = 0;
    }
    m_sizes.emplace(text, *size);
    m_keptChars += text.size();
}

void CFqRSTextDrawer::DrawPiece(CFqRSPiece &piece, const RECT &rect, UINT_PTR canvas)
{
    if (piece.painterStamp != m_stamp || !piece.painter) {
        piece.painter = NewFontString();
        piece.painterStamp = m_stamp;
        if (!piece.painter)
            return;
        if (m_font)
            piece.painter->put_font(m_font);
        piece.painter->put_color(m_color);
        piece.painter->put_format(m_format);
        piece.painter->put_text(CJvBSTR(piece.text.c_str()));
    }
    piece.painter->Draw(canvas, &rect);
}

void CFqRSTextDrawer::Draw(POINT origin, CFqRSRun &run, UINT_PTR canvas)
{
    for (CFqRSPiece &piece : run.pieces) {
        RECT rect = piece.rect;
        OffsetRect(&rect, origin.x + m_offset.x, origin.y + m_offset.y);
        DrawPiece(piece, rect, canvas);
    }
}
