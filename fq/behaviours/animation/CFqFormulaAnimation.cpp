/*
 * Answers an animation's value at a time by running the attached formula for that many steps and
 * remembering the text. ParseAttributes or put_formula must supply the formula before GetValueAt
 * can answer, and Detach gives it up again.
 */
#include "CFqFormulaAnimation.h"

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqMetadataApi.h"

CFqFormulaAnimation::CFqFormulaAnimation() = default;

CFqFormulaAnimation::~CFqFormulaAnimation() { m_formula = nullptr; }

HRESULT CFqFormulaAnimation::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqAnimation::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.UInt(L"duration", m_duration);
    read.UInt(L"beginTime", m_beginTime);
    // One that does not resolve leaves the formula; one that resolves to nothing clears it.
    read.Object(L"formula", [&](IUnknown *formula) { m_formula = atl::CComQIPtr<IFqFormula>(formula); });
    return S_OK;
}

HRESULT CFqFormulaAnimation::Detach()
{
    HRESULT hr = CFqAnimation::Detach();
    // Moving the reference to a local empties the member first; the formula is released only as
    // the function returns.
    atl::CComPtr<IFqFormula> formula = std::move(m_formula);
    return hr;
}

HRESULT CFqFormulaAnimation::GetValueAt(UINT time, BSTR *value)
{
    if (!value)
        return E_POINTER;
    if (!m_formula)
        return E_FAIL;
    auto cached = m_cache.find(time);
    if (cached != m_cache.end())
        return CopyText(cached->second.c_str(), value);
    // Owns the formula's string until Detach passes it to the caller, who must free it; on failure
    // it is freed here.
    atl::CComBSTR answer;
    // A time of 0 means no steps, which Calculate refuses with E_FAIL, as it does a time above
    // INT_MAX, negative after the cast.
    HRESULT hr = m_formula->Calculate(static_cast<int>(time), &answer);
    m_cache[time] = SUCCEEDED(hr) && answer.m_str ? std::wstring(answer.m_str, answer.Length()) : std::wstring();
    if (FAILED(hr))
        return hr;
    *value = answer.Detach();
    return S_OK;
}

// A beginTime of 200 and a duration of 1000 end at 1200. GetValueAt does not check this limit.
HRESULT CFqFormulaAnimation::GetEndTime(UINT *end) { return FqGetValue(m_beginTime + m_duration, end); }

FQ_FIELD_PROPERTY(CFqFormulaAnimation, beginTime, UINT, m_beginTime)
FQ_FIELD_SETTER(CFqFormulaAnimation, duration, UINT, m_duration)

HRESULT CFqFormulaAnimation::get_endTime(UINT *end) { return GetEndTime(end); }

HRESULT CFqFormulaAnimation::put_formula(IFqFormula *formula)
{
    m_formula = formula;
    return S_OK;
}
