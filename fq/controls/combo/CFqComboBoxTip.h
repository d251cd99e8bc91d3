// The small label the combo box list shows beside an item whose text is cut: a borderless,
// click-through, topmost popup with a pale yellow fill and a black outline, sized to its one-line text,
// shown half a second after it is asked for and hidden at once. The caller places it ("location").
#pragma once

#include "atl/ComPtr.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "runtime/FqTimerSink.h"
#include "FqComboBox.h"
#include "FqFontString.h"

class CFqComboBoxTip : public CFqFloatingWnd {
public:
    static const UINT kShowDelayMs = 500;
    static const UINT kShowTimer = 1;
    static const DWORD kFillColor = 0xFFFEFEE1;
    static const DWORD kOutlineColor = 0xFF000000;

    CFqComboBoxTip();
    ~CFqComboBoxTip();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;

    HRESULT put_text(BSTR text);
    HRESULT Show(BOOL show);

    RECT TextRect() const { return m_textRect; }

private:
    void OnTimer(UINT id);
    void SetBackground();

    atl::CComPtr<IFqFontString> m_text;
    RECT m_textRect;
    CFqTimerSinkPtr<CFqComboBoxTip> m_timer;
};
