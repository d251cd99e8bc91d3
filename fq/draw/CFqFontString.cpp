/*
 * Draws and measures a coloured text with an optional postfix, leaving line breaking and output to
 * its layout object. New objects borrow one process-wide default font; the first change to a font
 * value, or a request for the font object, replaces it with a font of their own, so one text
 * cannot restyle the others. Setters for the text, the postfix and the font reset the layout, so
 * the next draw or measurement lays the text out afresh. Draw writes directly to an ordinary
 * canvas and goes through a mask on one with alpha.
 */
#include "CFqFontString.h"

#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "mirrane/JvCore.h"
#include "runtime/CFqDCStateKeeper.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqScreenMeasure.h"

namespace {

// The order of the default font's release among the platform's stop steps.
const int kSharedFontDeadOrder = 102;

// Null when the object cannot be created. The config name gives the default font and each own font
// the same starting values.
atl::CComPtr<IFqFont> NewConfiguredFont()
{
    atl::CComPtr<IFqFont> font;
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqFont, font)) && font) {
        CJvBSTR config(L"font");
        font->put_config(config);
    }
    return font;
}

atl::CComPtr<IFqFont> &SharedSlot()
{
    static atl::CComPtr<IFqFont> *slot = new atl::CComPtr<IFqFont>(); // emptied by the platform's stop
    return *slot;
}

void ReleaseSharedFont() { SharedSlot() = nullptr; }

using Util::Fq::Premultiply;
using Util::Fq::SwapRedBlue;

} // namespace

// A COLORREF keeps red in its lowest byte, ARGB keeps blue there. RGB(1, 2, 3) is 0x00030201 and
// becomes 0xFF010203, fully opaque; the top byte of the input is dropped.
DWORD ColorRefToARGB(COLORREF color)
{
    return 0xFF000000u | SwapRedBlue(color & 0x00FFFFFFu);
}

IFqFont *CFqFontString::SharedFont()
{
    atl::CComPtr<IFqFont> &slot = SharedSlot();
    // Made on first use. If creation fails the slot stays empty, nothing is queued, and the next
    // call tries again. The returned pointer carries no reference for the caller.
    if (!slot) {
        slot = NewConfiguredFont();
        if (slot)
            Util::Misc::AddToDeadQueue(kSharedFontDeadOrder, &ReleaseSharedFont);
    }
    return slot;
}

CFqFontString::CFqFontString()
    : m_color(kDefaultColor), m_format(kDefaultFormat), m_maxRow(-1), m_lineSpace(kDefaultLineSpace), m_indent(0)
{
    m_colorize = 1;
    m_skinDraw = 0;
    UseFont(SharedFont());
}

CFqFontString::~CFqFontString() { m_layout.Reset(); }

// Font and layout must change together, otherwise the layout would go on measuring with the
// previous font.
void CFqFontString::UseFont(IFqFont *font)
{
    m_font = font;
    m_layout.SetFont(font);
}

// Call this before anything that may change the font. Only the default font is replaced; one set
// through put_font or made here earlier is returned as it is. The new font starts from the
// configuration, not from a copy of the default font's current values.
IFqFont *CFqFontString::OwnFont()
{
    if (m_font && m_font == SharedSlot()) {
        atl::CComPtr<IFqFont> own = NewConfiguredFont();
        if (own)
            UseFont(own);
    }
    return m_font;
}

template <class T, class Setter> HRESULT CFqFontString::SetFontValue(Setter setter, T value)
{
    // Reset first, because the layout was computed with the old font value.
    m_layout.Reset();
    IFqFont *font = OwnFont();
    return font ? (font->*setter)(value) : E_FAIL;
}

// Getters read whichever font is in use, so asking for a value does not separate the object from
// the default font; setters do, through SetFontValue.
#define FQ_FONTSTRING_FORWARD(name, type)                                                                      \
    HRESULT CFqFontString::get_##name(type *value) { return m_font ? m_font->get_##name(value) : E_FAIL; }     \
    HRESULT CFqFontString::put_##name(type value) { return SetFontValue(&IFqFont::put_##name, value); }

FQ_FONTSTRING_FORWARD(width, double)
FQ_FONTSTRING_FORWARD(orientation, int)
FQ_FONTSTRING_FORWARD(weight, int)
FQ_FONTSTRING_FORWARD(italic, BOOL)
FQ_FONTSTRING_FORWARD(underline, BOOL)
FQ_FONTSTRING_FORWARD(charSet, BYTE)
FQ_FONTSTRING_FORWARD(facename, BSTR)

#undef FQ_FONTSTRING_FORWARD

HRESULT CFqFontString::get_height(double *value) { return m_font ? m_font->get_height(value) : E_FAIL; }

// Answers S_OK even when there is no font, unlike the setters generated above, which fail.
HRESULT CFqFontString::put_height(double value)
{
    IFqFont *font = OwnFont();
    if (font)
        font->put_height(value);
    m_layout.Reset();
    return S_OK;
}

// An attribute that is missing leaves the present value alone. The first font attribute found
// gives the object its own font; a node without any keeps it on the default one. Strings from the
// node are copied into a BSTR and then freed here.
HRESULT CFqFontString::ParseAttributes(IJvData *node)
{
    if (!node)
        return 1;
    double d = 0;
    int i = 0;
    BOOL b = FALSE;
    BYTE c = 0;
    DWORD dw = 0;
    wchar_t *s = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"height", &d)))
        put_height(d);
    if (SUCCEEDED(Util::Metadata::Get(node, L"width", &d)))
        put_width(d);
    if (SUCCEEDED(Util::Metadata::Get(node, L"orientation", &i)))
        put_orientation(i);
    if (SUCCEEDED(Util::Metadata::Get(node, L"weight", &i)))
        put_weight(i);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"italic", &b)))
        put_italic(b);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"underline", &b)))
        put_underline(b);
    if (SUCCEEDED(Util::Metadata::Get(node, L"charSet", &c)))
        put_charSet(c);
    if (SUCCEEDED(Util::Metadata::Get(node, L"facename", &s))) {
        CJvBSTR face(s);
        put_facename(face);
        Util::Metadata::FreeData(s);
    }
    tagARGB color = {};
    if (SUCCEEDED(Util::Metadata::Get(node, L"color", &color)))
        m_color = *reinterpret_cast<DWORD *>(&color);
    if (SUCCEEDED(Util::Metadata::Get(node, L"text", &s))) {
        CJvBSTR text(s);
        put_text(text);
        Util::Metadata::FreeData(s);
    }
    if (SUCCEEDED(Util::Metadata::Get(node, L"postFix", &s))) {
        CJvBSTR text(s);
        put_postFix(text);
        Util::Metadata::FreeData(s);
    }
    // The format must come before singleLine and endEllipsis, which change single bits of it. A
    // format of DT_SINGLELINE (0x20) with singleLine false ends as DT_WORDBREAK (0x10); in the
    // other order the format would overwrite both.
    if (SUCCEEDED(Util::Metadata::Get(node, L"format", &dw)))
        put_format(dw);
    if (SUCCEEDED(Util::Metadata::Get(node, L"maxRow", &i)))
        m_maxRow = i;
    if (SUCCEEDED(Util::Metadata::Get(node, L"lineSpace", &i)))
        m_lineSpace = i;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"singleLine", &b)))
        put_singleLine(b);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"endEllipsis", &b)))
        put_endEllipsis(b);
    return 0;
}

HRESULT CFqFontString::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!m_font)
        return E_FAIL;
    if (!canvas || !rect)
        return E_INVALIDARG;
    HDC dc = GetCanvasHandle(canvas);
    SetBkMode(dc, TRANSPARENT);
    // GDI takes no alpha in a text colour, so it is masked off. Greys, where all three parts are
    // equal, skip the colorizing: 0xFF808080 stays as it is, while 0xFF336699 is passed to
    // ColorizeColor.
    COLORREF text = SwapRedBlue(m_color) & 0x00FFFFFFu;
    if (!(GetRValue(text) == GetGValue(text) && GetGValue(text) == GetBValue(text)))
        text = ColorizeColor(text);
    SetTextColor(dc, text);

    if (GetCanvasFilter(canvas) & PX_FILTER_ALPHA) {
        // A canvas with alpha: GDI text would leave its alpha bytes behind, so the text is drawn white
        // on black into a mask and laid onto the canvas with the colour's own alpha.
        RECT extent = *rect;
        // A measuring pass first, so that the mask is only as large as the laid-out text. An empty
        // extent leaves nothing to draw.
        m_layout.DrawText(dc, m_text, m_postFix, m_lineSpace, extent, m_format | DT_CALCRECT, m_maxRow, m_indent);
        const int w = extent.right - extent.left, h = extent.bottom - extent.top;
        if (w <= 0 || h <= 0)
            return S_OK;
        HPTEXTURE mask = CreateTexture(w, h);
        HDC memory = mask ? CreateCompatibleDC(dc) : nullptr;
        // Without a mask or a memory context the text is left out and the call still succeeds; a
        // mask already made is freed.
        if (!memory) {
            if (mask)
                DeleteTexture(mask);
            return S_OK;
        }
        // Moves the rectangle's corner to the mask's origin, so the same coordinates serve both
        // passes: for a rectangle at (40, 10) the origin becomes (-40, -10) and text at (40, 10)
        // lands on pixel (0, 0).
        SetViewportOrgEx(memory, -rect->left, -rect->top, nullptr);
        SetTextColor(memory, RGB(255, 255, 255));
        SetBkMode(memory, TRANSPARENT);
        HGDIOBJ old = SelectObject(memory, GetTextureHandle(mask));
        RECT area = *rect;
        m_layout.DrawText(memory, m_text, m_postFix, m_lineSpace, area, m_format & ~DT_CALCRECT, m_maxRow, m_indent);
        // The bitmap must leave the context before the context and the mask are deleted.
        SelectObject(memory, old);
        DeleteDC(memory);
        const RECT source = {0, 0, w, h};
        TextureTextOut(canvas, rect->left, rect->top, mask, &source, Premultiply(m_color));
        DeleteTexture(mask);
        return S_OK;
    }
    // The layout gets a copy, as the caller's rectangle is const.
    RECT area = *rect;
    m_layout.DrawText(dc, m_text, m_postFix, m_lineSpace, area, m_format, m_maxRow, m_indent);
    return S_OK;
}

HRESULT CFqFontString::CalcSize(int widthHint, int, SIZE *size)
{
    if (!m_font)
        return E_FAIL;
    if (!size)
        return E_POINTER;
    // An empty text takes no space, even when a postfix is set.
    if (m_text.IsEmpty()) {
        size->cx = 0;
        size->cy = 0;
        return S_OK;
    }
    // A hint below 1 means no limit was given; the width of the virtual screen then serves as the
    // line width. The height starts at 0 and is filled in by the DT_CALCRECT pass.
    RECT r = {0, 0, widthHint >= 1 ? widthHint : Util::Fq::GetVirtualScreenWidth(), 0};
    const UINT format = m_format | DT_CALCRECT;
    // A control arranging its parts while it paints measures on the pass's canvas, which keeps the
    // text's font selected for the draws that follow: the kept measuring context would select the font
    // and its own back again for every text, the dearest calls of a first paint. Only on a canvas that
    // maps a logical unit to a pixel, as the measuring context does.
    HDC pass = Util::Fq::GetSharedFontDC();
    if (pass && GetMapMode(pass) == MM_TEXT && GetGraphicsMode(pass) == GM_COMPATIBLE) {
        m_layout.DrawText(pass, m_text, m_postFix, m_lineSpace, r, format, m_maxRow, 0);
    } else {
        CFqMeasureDC screen;
        m_layout.DrawText(screen.Get(), m_text, m_postFix, m_lineSpace, r, format, m_maxRow, 0);
    }
    size->cx = r.right - r.left;
    size->cy = r.bottom - r.top;
    return S_OK;
}

HRESULT CFqFontString::get_color(DWORD *value)
{
    if (!value)
        return E_POINTER;
    *value = m_color;
    return S_OK;
}

// No reset here: the colour is not passed to the layout and cannot move a line.
HRESULT CFqFontString::put_color(DWORD value)
{
    m_color = value;
    return S_OK;
}

// The caller owns the returned string and frees it with SysFreeString.
HRESULT CFqFontString::get_text(BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = SysAllocStringLen(m_text.GetString(), m_text.GetLength());
    return S_OK;
}

// Null counts as an empty text.
HRESULT CFqFontString::put_text(BSTR value)
{
    m_text = value ? value : L"";
    m_layout.Reset();
    return S_OK;
}

HRESULT CFqFontString::get_postFix(BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = SysAllocStringLen(m_postFix.GetString(), m_postFix.GetLength());
    return S_OK;
}

HRESULT CFqFontString::put_postFix(BSTR value)
{
    m_postFix = value ? value : L"";
    m_layout.Reset();
    return S_OK;
}

HRESULT CFqFontString::get_format(UINT *value)
{
    if (!value)
        return E_POINTER;
    *value = m_format;
    return S_OK;
}

HRESULT CFqFontString::put_format(UINT value)
{
    m_format = value;
    m_layout.Reset();
    return S_OK;
}

// The caller could change the font it receives, so the default font is replaced by an own one
// before it is handed out, with a reference added.
HRESULT CFqFontString::get_font(IFqFont **value)
{
    if (!value)
        return E_POINTER;
    if (!OwnFont())
        return E_FAIL;
    return m_font.CopyTo(value);
}

// The object is used as given, not copied: later calls such as put_height change the caller's font
// too. Null is refused and the present font stays.
HRESULT CFqFontString::put_font(IFqFont *value)
{
    m_layout.Reset();
    if (!value)
        return E_FAIL;
    UseFont(value);
    return S_OK;
}

HRESULT CFqFontString::get_maxRow(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_maxRow;
    return S_OK;
}

HRESULT CFqFontString::put_maxRow(int value)
{
    m_maxRow = value;
    return S_OK;
}

HRESULT CFqFontString::get_lineSpace(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_lineSpace;
    return S_OK;
}

HRESULT CFqFontString::put_lineSpace(int value)
{
    m_lineSpace = value;
    return S_OK;
}

// Read from the format bits, so put_format changes this answer as well.
HRESULT CFqFontString::get_singleLine(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = (m_format & DT_SINGLELINE) ? TRUE : FALSE;
    return S_OK;
}

// The two flags exclude each other: switching one on clears the other, so a text that is not
// single-line wraps at words.
HRESULT CFqFontString::put_singleLine(BOOL value)
{
    if (value)
        m_format = (m_format | DT_SINGLELINE) & ~DT_WORDBREAK;
    else
        m_format = (m_format | DT_WORDBREAK) & ~DT_SINGLELINE;
    m_layout.Reset();
    return S_OK;
}

HRESULT CFqFontString::get_endEllipsis(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = (m_format & DT_END_ELLIPSIS) ? TRUE : FALSE;
    return S_OK;
}

// Changes only its own bit, leaving the wrapping flags as they are.
HRESULT CFqFontString::put_endEllipsis(BOOL value)
{
    if (value)
        m_format |= DT_END_ELLIPSIS;
    else
        m_format &= ~DT_END_ELLIPSIS;
    return S_OK;
}

HRESULT CFqFontString::get_indent(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_indent;
    return S_OK;
}

HRESULT CFqFontString::put_indent(int value)
{
    m_indent = value;
    return S_OK;
}
