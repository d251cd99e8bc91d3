// The formula: a recurrence over integer lists. Each step computes element i of a new list with
// expression i, in which O(k) is element k of the previous step (the initial values in the first) and
// C(k) element k already computed in this step. The lists are read from the texts at the first
// Calculate and kept.
#pragma once

#include <string>
#include <vector>

#include "elements/base/CFqElement.h"

class CFqFormula : public CFqElement {
public:
    CFqFormula();
    ~CFqFormula();

    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT put_initValue(BSTR values);
    HRESULT get_initValue(BSTR *values);
    HRESULT put_expression(BSTR expressions);
    HRESULT get_expression(BSTR *expressions);
    // The values after that many steps; E_FAIL for none.
    HRESULT Calculate(int steps, BSTR *values);

private:
    // Element i of a step; 0 when its expression is bad (error gets the first such reason). An element
    // without an expression keeps its previous value.
    int EvaluateItem(size_t index, const std::vector<int> &old, const std::vector<int> &current,
                     std::wstring &error) const;

    std::wstring m_initText;
    std::wstring m_expressionText;
    std::vector<int> m_initValues;
    std::vector<std::wstring> m_expressions; // blanks removed, upper case
};

// Replaces every operand prefix(k) of the expression ("O(" or "C(") by the decimal value values[k].
// False, with *error, when a prefix has no ")" after it or k is not an element of values.
bool SubstituteOperands(std::wstring &expression, const wchar_t *prefix, const std::vector<int> &values,
                        std::wstring *error);
