// The combo box's text part of the drop-list style: the selected text drawn by a font string, left and
// vertically centred, cut with an ellipsis.
#pragma once

#include "atl/ComPtr.h"
#include "CFqComboPart.h"
#include "FqFontString.h"

class CFqComboTextPart : public CFqComboPart {
public:
    static const UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

    CFqComboTextPart();

    HRESULT Destroy() override;
    HRESULT Place(RECT rect) override;
    HRESULT Paint(UINT_PTR canvas, RECT rect) override;
    HRESULT CalcSize(SIZE *size) override;
    HRESULT SetText(BSTR text) override;
    HRESULT GetText(BSTR *text) override;
    HRESULT SetFont(IFqFont *font) override;
    HRESULT GetFont(IFqFont **font) override;

    RECT TextRect() const { return m_textRect; }

private:
    atl::CComPtr<IFqFontString> m_text;
    RECT m_textRect;
};
