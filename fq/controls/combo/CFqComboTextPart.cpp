/*
 * Holds the drop-list text in a font string and draws it in a rectangle worked out ahead of
 * painting. Place measures the text and stores m_textRect, and Paint reuses it and ignores its own
 * rectangle, so Place has to run again after the text or font changes. After Destroy the string is
 * gone, and the text and font calls return E_FAIL.
 */
#include "CFqComboTextPart.h"

#include "elements/frames/CFqCalcSizeAdapter.h"
#include "elements/kit/FqControlAttributes.h"
#include "fq/FqAnchor.h"

CFqComboTextPart::CFqComboTextPart() : m_textRect{0, 0, 0, 0}
{
    if (CreateFontStringElement(&m_text))
        m_text->put_format(kFormat);
}

HRESULT CFqComboTextPart::Destroy()
{
    m_text = nullptr;
    m_box = nullptr;
    return S_OK;
}

HRESULT CFqComboTextPart::Place(RECT rect)
{
    CFqAnchor anchor;
    anchor.AddAnchor(FQANCHOR_LEFTCENTER, FQANCHOR_LEFTCENTER, rect, POINT{0, 0});
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_text);
    CFqCalcSizeAdapter adapter(measure, -1, -1);
    // A measured right edge of 130 in a part ending at 100 is pulled back to 100 below.
    m_textRect = anchor.GetAnchorResult(&adapter, nullptr);
    // The ellipsis cuts the text at the part's right edge.
    if (m_textRect.right > rect.right)
        m_textRect.right = rect.right;
    return S_OK;
}

HRESULT CFqComboTextPart::Paint(UINT_PTR canvas, RECT)
{
    if (!m_text || !canvas)
        return S_OK;
    return m_text->Draw(canvas, &m_textRect);
}

HRESULT CFqComboTextPart::CalcSize(SIZE *size)
{
    // Querying a null m_text yields a null measure, which ends in E_FAIL.
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_text);
    if (!size || !measure)
        return E_FAIL;
    return measure->CalcSize(-1, -1, size);
}

HRESULT CFqComboTextPart::SetText(BSTR text)
{
    if (!m_text)
        return E_FAIL;
    return m_text->put_text(text);
}

HRESULT CFqComboTextPart::GetText(BSTR *text)
{
    if (!m_text)
        return E_FAIL;
    return m_text->get_text(text);
}

HRESULT CFqComboTextPart::SetFont(IFqFont *font)
{
    if (!m_text)
        return E_FAIL;
    return m_text->put_font(font);
}

HRESULT CFqComboTextPart::GetFont(IFqFont **font)
{
    if (!m_text)
        return E_FAIL;
    return m_text->get_font(font);
}
