#include "CFqNumberSpinQuery.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "elements/kit/FqAttributeReader.h"

namespace {

// A double as an int, truncated toward zero and held inside the int range (no undefined conversion).
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// A written zero such as "0", "00", "0.0": leading '0' characters, the second of which may be a full
// stop when the text is longer than 2 characters, covering the whole text.
bool IsWrittenZero(const wchar_t *text)
{
    const size_t length = wcslen(text);
    size_t count = 0;
    while (count < length && (text[count] == L'0' || (count == 1 && length > 2 && text[count] == L'.')))
        ++count;
    return length > 0 && count == length;
}

} // namespace

CFqNumberSpinQuery::CFqNumberSpinQuery() : m_baseNumber(0.0), m_step(1.0), m_supportDouble(FALSE) {}

HRESULT CFqNumberSpinQuery::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Double(L"baseNumber", m_baseNumber);
    read.Double(L"step", m_step);
    read.Bool(L"supportDouble", m_supportDouble);
    return S_OK;
}

HRESULT CFqNumberSpinQuery::Format(int basePosition, int position, BSTR *text)
{
    if (!text)
        return E_POINTER;
    const double value = (static_cast<double>(position) - basePosition) * m_step + m_baseNumber;
    wchar_t buffer[512];
    if (m_supportDouble)
        swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%f", value);
    else
        swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%d", TruncateToInt(value));
    *text = ::SysAllocString(buffer);
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqNumberSpinQuery::Parse(int basePosition, int currentPosition, BSTR text, int *newPosition, BSTR *newText)
{
    if (!newPosition || !newText)
        return E_POINTER;
    const wchar_t *typed = text ? text : L"";
    const double value = _wtof(typed);
    int position = currentPosition;
    if (value != 0.0) {
        // A step of 0 maps no number to a position: the position stays.
        if (m_step != 0.0)
            position = TruncateToInt((value - m_baseNumber) / m_step);
    } else if (IsWrittenZero(typed)) {
        position = 0;
    }
    *newPosition = position;
    return Format(basePosition, position, newText);
}

HRESULT CFqNumberSpinQuery::get_step(double *value)
{
    if (!value)
        return E_POINTER;
    *value = m_step;
    return S_OK;
}

HRESULT CFqNumberSpinQuery::put_step(double value)
{
    m_step = value;
    return S_OK;
}

HRESULT CFqNumberSpinQuery::get_baseNumber(double *value)
{
    if (!value)
        return E_POINTER;
    *value = m_baseNumber;
    return S_OK;
}

HRESULT CFqNumberSpinQuery::put_baseNumber(double value)
{
    m_baseNumber = value;
    return S_OK;
}
