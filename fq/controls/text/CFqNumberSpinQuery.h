// The spin query of numbers: position p shows (p - base position) x step + base number, as an integer
// (truncated toward zero) or, with "supportDouble", with six decimals; a typed number maps back to
// (number - base number) / step.
#pragma once

#include "elements/base/CFqElement.h"
#include "FqSpin.h"

class CFqNumberSpinQuery : public CFqElement {
public:
    CFqNumberSpinQuery();

    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT Format(int basePosition, int position, BSTR *text);
    HRESULT Parse(int basePosition, int currentPosition, BSTR text, int *newPosition, BSTR *newText);

    HRESULT get_step(double *value);
    HRESULT put_step(double value);
    HRESULT get_baseNumber(double *value);
    HRESULT put_baseNumber(double value);

private:
    double m_baseNumber;
    double m_step;
    BOOL m_supportDouble;
};
