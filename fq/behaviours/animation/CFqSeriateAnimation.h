// The interpolated animation: element by element, linearly from initValue at beginTime to endValue at
// beginTime + duration (both ends included; no value outside the window).
#pragma once

#include <string>

#include "CFqAnimation.h"

class CFqSeriateAnimation : public CFqAnimation {
public:
    CFqSeriateAnimation();
    ~CFqSeriateAnimation();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT GetValueAt(UINT time, BSTR *value) override;
    HRESULT GetEndTime(UINT *end) override;

    HRESULT put_initValue(BSTR values);
    HRESULT get_initValue(BSTR *values);
    HRESULT put_endValue(BSTR values);
    HRESULT get_endValue(BSTR *values);
    HRESULT put_beginTime(UINT time);
    HRESULT get_beginTime(UINT *time);
    HRESULT put_duration(UINT duration);
    HRESULT get_duration(UINT *duration);

private:
    std::wstring m_initValue;
    std::wstring m_endValue;
    UINT m_beginTime = 0;
    UINT m_duration = 0;
    // The two lists as last parsed, kept with the texts they came from: a tick parses nothing new.
    std::wstring m_parsedInit, m_parsedEnd;
    std::vector<int> m_init, m_end;
    bool m_parsed = false;
};
