/*
 * Keeps the text and image parts of two faces and does the work on them that needs no knowledge of
 * the owning control: making, measuring and drawing. Gray, colorize and colour are pushed to a
 * part again when it is drawn, as far as the draw methods cover them, while a text format reaches
 * existing parts through ApplyPrefix. An absent or hidden part measures as zero, but the draw
 * methods take the part they are given and do not look at the hidden flags, so the caller decides
 * what to draw.
 */
#include "CFqButtonFace.h"

#include <algorithm>

#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqObjectApi.h"
#include "FqControlSupport.h"

namespace {

const DWORD kAlphaOpaque = 0xFF000000;
const DWORD kRgbMask = 0x00FFFFFF;
const double kOpaqueAlpha = 0.999;
const double kAlphaScale = 256.0;
const double kAlphaMax = 255.0;
const int kVisualLowMask = 3;

// Text formats: single line with ellipsis for new parts, centred once "prefix" was set.
const UINT kFormatNew = DT_SINGLELINE | DT_END_ELLIPSIS;
const UINT kFormatExisting = DT_CENTER | DT_END_ELLIPSIS;

} // namespace

// All colours start at 0, which PutColor treats as not yet given.
CFqButtonFace::CFqButtonFace(const Defaults &defaults)
    : relation(defaults.relation), gap(defaults.gap), textHidden(FALSE), textureHidden(FALSE), textColorize(TRUE),
      textureColorize(FALSE), textureGray(FALSE), prefix(TRUE), textureAlpha(1.0), m_colors{0, 0, 0},
      m_border(defaults.border), m_textSource(defaults.textSource)
{
}

void CFqButtonFace::ReleaseTexts()
{
    for (auto &part : m_text)
        part = nullptr;
}

void CFqButtonFace::ReleaseParts()
{
    ReleaseTexts();
    for (auto &part : m_image)
        part = nullptr;
}

HRESULT CFqButtonFace::EnsureTextPart(int face)
{
    atl::CComPtr<IFqFontString> &part = m_text[face];
    if (part)
        return S_OK;
    atl::CComPtr<IFqFontString> made;
    if (m_textSource == kTextFromCore) {
        if (!CreateCoreObject(IID_IFqFontString, made) || !made)
            return E_FAIL;
    } else {
        // The format is set before the part is stored. A failure above leaves the slot null, so
        // the next call tries again.
        if (!CreateFontStringElement(&made) || !made)
            return E_FAIL;
        made->put_format(TextFormat(false));
    }
    part = made;
    return S_OK;
}

HRESULT CFqButtonFace::GetText(int face, BSTR *value) const
{
    return FqGetFromPart(m_text[face].p, &IFqFontString::get_text, value);
}

HRESULT CFqButtonFace::SetText(int face, BSTR value)
{
    HRESULT hr = EnsureTextPart(face);
    if (FAILED(hr))
        return hr;
    return m_text[face]->put_text(value);
}

HRESULT CFqButtonFace::GetFont(IFqFont **value) const
{
    return FqGetFromPart(m_text[0].p, &IFqFontString::get_font, value);
}

UINT CFqButtonFace::TextFormat(bool existing) const
{
    UINT format = existing ? kFormatExisting : kFormatNew;
    return prefix ? format : (format | DT_NOPREFIX);
}

void CFqButtonFace::ApplyPrefix(BOOL value)
{
    // Just the value 1 turns the prefix on; -1, for example, turns it off.
    prefix = value == 1;
    for (IFqFontString *part : m_text)
        if (part)
            part->put_format(TextFormat(true));
}

HRESULT CFqButtonFace::NewTexture(IFqTexture **out) const
{
    atl::CComPtr<IFqTexture> texture;
    HRESULT hr = Util::Fq::CreateObject(IID_IFqTexture, texture);
    if (FAILED(hr) || !texture)
        return FAILED(hr) ? hr : E_FAIL;
    // DrawImage refreshes gray later but not colorize, so a texture keeps the colorize flag it
    // gets here.
    texture->put_gray(textureGray);
    texture->put_colorize(textureColorize);
    texture->put_trans(TRUE);
    *out = texture.Detach();
    return S_OK;
}

HRESULT CFqButtonFace::GetTextureFile(int face, BSTR *file) const
{
    // The slot can hold any drawing, so the texture interface has to be asked for.
    atl::CComQIPtr<IFqTexture> texture(m_image[face].p);
    if (!texture)
        return E_FAIL;
    return texture->get_file(file);
}

HRESULT CFqButtonFace::GetColor(TextColor which, DWORD *value) const
{
    return FqGetValue(kAlphaOpaque | m_colors[which], value);
}

void CFqButtonFace::PutColor(TextColor which, DWORD value)
{
    // The alpha byte is dropped here and GetColor puts back 0xFF: 0x80112233 is read back as
    // 0xFF112233.
    m_colors[which] = value & kRgbMask;
    if (which != kNormalColor)
        return;
    // 0 counts as unset: the other colours follow the normal one until they are given.
    for (COLORREF &other : m_colors)
        if (!other)
            other = m_colors[kNormalColor];
}

COLORREF CFqButtonFace::ColorOf(int visual) const
{
    // Higher state bits drop out, so 6 gives 2, the pushed colour. Both low bits set give 3, which
    // is past the table and takes the normal colour.
    int index = visual & kVisualLowMask;
    return index < kTextColorCount ? m_colors[index] : m_colors[kNormalColor];
}

HRESULT CFqButtonFace::GetBorder(int *left, int *top, int *right, int *bottom) const
{
    return FqGetRect(m_border, left, top, right, bottom);
}

RECT CFqButtonFace::Inside(RECT rect) const
{
    rect.left += m_border.left;
    rect.top += m_border.top;
    rect.right -= m_border.right;
    rect.bottom -= m_border.bottom;
    return rect;
}

SIZE CFqButtonFace::MeasureText(int face, int cx, int cy) const
{
    if (!m_text[face] || textHidden)
        return SIZE{0, 0};
    return MeasurePart(m_text[face], cx, cy);
}

SIZE CFqButtonFace::MeasureImage(int face, int cx, int cy) const
{
    if (!m_image[face] || textureHidden)
        return SIZE{0, 0};
    return MeasurePart(m_image[face], cx, cy);
}

void CFqButtonFace::DrawImage(UINT_PTR canvas, IFqDraw *image, RECT rect) const
{
    // The flag may have changed since the texture was made, and the image may not come from
    // NewTexture, so gray is set at each draw.
    if (atl::CComQIPtr<IFqTexture> texture = atl::CComQIPtr<IFqTexture>(image))
        texture->put_gray(textureGray);
    if (textureAlpha >= kOpaqueAlpha) {
        image->Draw(canvas, &rect);
        return;
    }
    // Without a blend object nothing is drawn; there is no opaque fallback.
    atl::CComPtr<IFqBlendDraw> blend;
    if (FAILED(Util::Fq::CreateObject(IID_IFqBlendDraw, blend)) ||
        !blend)
        return;
    // An opacity of 0.5 becomes 128. 0.998 gives about 255.5, which the cap holds at 255 so that
    // the BYTE cannot wrap, and a negative opacity becomes 0.
    double alpha = std::max(0.0, textureAlpha) * kAlphaScale;
    blend->put_foreground(image);
    blend->put_alpha(static_cast<BYTE>(std::min(alpha, kAlphaMax)));
    blend->Draw(canvas, &rect);
}

void CFqButtonFace::DrawText(UINT_PTR canvas, IFqFontString *text, RECT rect, int visual) const
{
    text->put_color(kAlphaOpaque | (ColorOf(visual) & kRgbMask));
    text->put_colorize(textColorize);
    text->Draw(canvas, &rect);
}
