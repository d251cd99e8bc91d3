// The third combo box's read-only text (style 1): one vertically centred line drawn by a font string.
#pragma once

#include "atl/ComPtr.h"
#include "FqFontString.h"
#include "CFqCombo2TextPart.h"

// Stands in for the edit where the text is only shown. It has no window, so the calls about font,
// focus, enabling, showing and input limits are empty, and the text appears only when PaintPart is
// called.
class CFqCombo2LabelPart : public CFqCombo2TextPart {
public:
    void SetFont(IFqFont *) override {}
    void SetText(BSTR text) override;
    BOOL GetText(BSTR *text) override;
    void SetNumberOnly(BOOL) override {}
    void SetLimitText(int) override {}
    HWND GetPartWindow() override { return nullptr; }
    void FollowParent(IFqFrame *) override {}
    BOOL CreatePart(IFqFrame *host) override;
    // Releasing the font string turns the later calls into no-ops.
    void DestroyPart() override { m_text = nullptr; }
    void SetPartRect(IFqFrame *box, const RECT &rect) override;
    void EnablePart(BOOL) override {}
    void FocusPart() override {}
    void ShowPart(int) override {}
    void PaintPart(UINT_PTR canvas) override;
    SIZE GetPartSize() override;

private:
    atl::CComPtr<IFqFontString> m_text;
    RECT m_rect = {0, 0, 0, 0};
};
