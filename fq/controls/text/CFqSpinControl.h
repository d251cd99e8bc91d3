// The spin control: a text box with two step buttons on its right edge that move an integer position
// up and down, with a press-and-hold repeat. A query object (IFqSpinQuery) turns the position into the
// text shown and a typed text back into a position; without one the control is a plain text box.
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "runtime/FqTimerSink.h"
#include "CFqEdit.h"
#include "FqButton.h"
#include "FqSpin.h"

class CFqSpinControl : public CFqEdit {
public:
    static const int kDefaultLower = -0x7FFF, kDefaultUpper = 0x7FFF;
    // The first repeat step waits for the delay timer, the others come with the repeat timer.
    static constexpr UINT kRepeatTimer = 791221, kDelayTimer = 791222;
    static constexpr UINT kDelayMs = 400, kRepeatMs = 200;

    CFqSpinControl();
    ~CFqSpinControl();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    void PlaceNativeWindow() override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT put_basePos(int value);
    HRESULT get_basePos(int *value);
    HRESULT put_lowerPos(int value);
    HRESULT get_lowerPos(int *value);
    HRESULT put_upperPos(int value);
    HRESULT get_upperPos(int *value);
    HRESULT put_queryMethod(IFqSpinQuery *query);
    HRESULT get_queryMethod(IFqSpinQuery **query);
    HRESULT put_upbuttonConfig(BSTR config);
    HRESULT get_upbuttonConfig(BSTR *config);
    HRESULT put_downbuttonConfig(BSTR config);
    HRESULT get_downbuttonConfig(BSTR *config);

    // Moves the position by delta when a query is set and the result stays within the bounds.
    void Step(int delta);
    // Takes what was typed: the query parses it, the position is clamped into the bounds.
    void Commit();
    int GetCurrentPos() const { return m_curPos; }

private:
    void OnTimer(UINT id);
    HRESULT OnUpButtonDown(IJvData *args);
    HRESULT OnDownButtonDown(IJvData *args);
    void StartRepeat(int direction);
    void StopRepeat();
    void Show(const CJvBSTR &text);
    void FirePosChanged();
    bool IsButton(IFqFrame *frame) const;
    int ButtonWidth();

    atl::CComPtr<IFqButton> m_up;
    atl::CComPtr<IFqButton> m_down;
    CFqEventSinkMap<CFqSpinControl> m_sinks;
    CFqTimerSinkPtr<CFqSpinControl> m_timer;
    int m_basePos;
    int m_curPos;
    int m_lower;
    int m_upper;
    int m_repeatDirection;
    atl::CComPtr<IFqSpinQuery> m_query;
};
