// The formula animation: the value at time t is its formula run for t steps, each time's answer cached
// (a formula's cost grows with the step count). beginTime and duration give only the end time.
#pragma once

#include <map>
#include <string>

#include "CFqAnimation.h"

class CFqFormulaAnimation : public CFqAnimation {
public:
    CFqFormulaAnimation();
    ~CFqFormulaAnimation();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Detach() override;
    HRESULT GetValueAt(UINT time, BSTR *value) override;
    HRESULT GetEndTime(UINT *end) override;

    HRESULT put_beginTime(UINT time);
    HRESULT get_beginTime(UINT *time);
    HRESULT put_duration(UINT duration);
    HRESULT get_endTime(UINT *end);
    HRESULT put_formula(IFqFormula *formula);
    HRESULT ReservedFormulaAnimationOperation(LONG_PTR) { return E_NOTIMPL; }

private:
    UINT m_beginTime = 0;
    UINT m_duration = 0;
    atl::CComPtr<IFqFormula> m_formula;
    std::map<UINT, std::wstring> m_cache; // a failed time keeps an empty text
};
