/*
 * Runs a list of integer expressions over a list of integers, step after step. Calculate parses
 * both texts, then has EvaluateItem work out each element of a step; that pastes the operand
 * values into a copy of the expression with SubstituteOperands and evaluates the resulting text.
 * With initial values 1 and 1 and the expressions O(1) and O(0)+O(1), three steps give 1 2, then 2
 * 3, then 3 5.
 */
#include "CFqFormula.h"

#include <cwctype>
#include <set>

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "runtime/FqLog.h"
#include "FqExpression.h"
#include "FqValueList.h"

// Works on the text alone, in two passes: the first collects the distinct indexes, the second
// replaces each operand everywhere. With values 5 and 7, "O(0)+O(1)*O(0)" becomes "5+7*5". On
// false the expression may be partly replaced, so callers pass a copy.
bool SubstituteOperands(std::wstring &expression, const wchar_t *prefix, const std::vector<int> &values,
                        std::wstring *error)
{
    const std::wstring head(prefix);
    std::set<int> indexes;
    for (size_t at = expression.find(head); at != std::wstring::npos;) {
        const size_t close = expression.find(L')', at + head.size());
        if (close == std::wstring::npos) {
            if (error)
                *error = L"\"" + head + L"\" without \")\" in \"" + expression + L"\"";
            return false;
        }
        indexes.insert(ReadLeadingInt(expression.substr(at + head.size(), close - at - head.size()).c_str()));
        at = expression.find(head, close + 1);
    }
    for (int index : indexes) {
        const std::wstring operand = head + std::to_wstring(index) + L")";
        // The operand is rebuilt from its number, so "O(01)" yields "O(1)" and is not found unless
        // that spelling occurs too.
        if (expression.find(operand) == std::wstring::npos)
            continue; // not written in plain decimal: left as it stands
        if (index < 0 || static_cast<size_t>(index) >= values.size()) {
            if (error)
                *error = L"operand " + operand + L" names no value";
            return false;
        }
        const std::wstring value = std::to_wstring(values[index]);
        // The search goes on behind the inserted digits, which cannot form a new operand.
        for (size_t at = expression.find(operand); at != std::wstring::npos;
             at = expression.find(operand, at + value.size()))
            expression.replace(at, operand.size(), value);
    }
    return true;
}

CFqFormula::CFqFormula() = default;

CFqFormula::~CFqFormula() = default;

HRESULT CFqFormula::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Text(L"initValue", [&](BSTR text) { m_initText = text ? text : L""; });
    read.Text(L"expression", [&](BSTR text) { m_expressionText = text ? text : L""; });
    return S_OK;
}

HRESULT CFqFormula::put_initValue(BSTR values)
{
    m_initText = values ? values : L"";
    return S_OK;
}

HRESULT CFqFormula::get_initValue(BSTR *values) { return CopyText(m_initText.c_str(), values); }

HRESULT CFqFormula::put_expression(BSTR expressions)
{
    m_expressionText = expressions ? expressions : L"";
    return S_OK;
}

HRESULT CFqFormula::get_expression(BSTR *expressions) { return CopyText(m_expressionText.c_str(), expressions); }

// The caller keeps index below old.size(). While element i is computed, current holds elements 0
// to i-1 only, so C(k) with k of i or more fails and the element becomes 0.
int CFqFormula::EvaluateItem(size_t index, const std::vector<int> &old, const std::vector<int> &current,
                             std::wstring &error) const
{
    if (index >= m_expressions.size())
        return old[index];
    std::wstring expression = m_expressions[index], why;
    int value = 0;
    if (SubstituteOperands(expression, L"O(", old, &why) && SubstituteOperands(expression, L"C(", current, &why) &&
        EvaluateExpression(expression, &value, &why))
        return value;
    if (error.empty())
        error = why;
    return 0;
}

HRESULT CFqFormula::Calculate(int steps, BSTR *values)
{
    if (!values)
        return E_POINTER;
    if (m_initValues.empty())
        ParseIntList(m_initText, m_initValues);
    // An empty list counts as not yet read, so its text is parsed again on each call until it
    // gives an element.
    if (m_expressions.empty()) {
        SplitTextList(m_expressionText, m_expressions);
        for (std::wstring &expression : m_expressions) {
            std::wstring compact;
            // Upper case lets "o(0)" match the prefix "O(", and dropping spaces turns "O( 0 )"
            // into the plain form that the replacement looks for.
            for (wchar_t c : expression)
                if (c != L' ')
                    compact += static_cast<wchar_t>(towupper(c));
            expression.swap(compact);
        }
    }
    if (steps <= 0)
        return E_FAIL;
    std::vector<int> old = m_initValues, current;
    std::wstring error; // the first bad element's, logged once per calculation
    for (int step = 0; step < steps; ++step) {
        current.clear();
        for (size_t i = 0; i < old.size(); ++i)
            current.push_back(EvaluateItem(i, old, current, error));
        // The finished step becomes the next one's input; the swap avoids a copy, and current is
        // cleared before reuse.
        old.swap(current);
    }
    // A bad expression does not fail the calculation: its element counts as 0 and goes into later
    // steps.
    if (!error.empty())
        LogString(JV_LOG_HERE, 2, L"Assert", L"%s",
                  CJvStringW((L"CFqFormula::Calculate| " + error).c_str()));
    std::wstring text;
    if (!JoinIntList(old, text))
        return E_FAIL;
    return CopyText(text.c_str(), values);
}
