/*
 * Keeps one line of text in a font string and draws it into the last rectangle given. Until
 * CreatePart succeeds the calls have no effect.
 */
#include "CFqCombo2LabelPart.h"

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"

namespace {

// DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX draws an ampersand as it is.
const UINT kFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

} // namespace

BOOL CFqCombo2LabelPart::CreatePart(IFqFrame *)
{
    if (!CreateFontStringElement(&m_text))
        return FALSE;
    m_text->put_format(kFormat);
    return TRUE;
}

void CFqCombo2LabelPart::SetText(BSTR text)
{
    if (m_text && text)
        m_text->put_text(text);
}

BOOL CFqCombo2LabelPart::GetText(BSTR *text)
{
    // The out pointer must come in null.
    if (!text || *text || !m_text)
        return FALSE;
    return SUCCEEDED(m_text->get_text(text));
}

void CFqCombo2LabelPart::SetPartRect(IFqFrame *, const RECT &rect)
{
    if (m_text)
        m_rect = rect;
}

void CFqCombo2LabelPart::PaintPart(UINT_PTR canvas)
{
    if (m_text && canvas)
        m_text->Draw(canvas, &m_rect);
}

SIZE CFqCombo2LabelPart::GetPartSize() { return MeasurePart(m_text, -1, -1); }
