/*
 * Interpolates between two integer lists kept as text and answers the list for a given time as
 * text again. The setters and ParseAttributes only store texts and times; GetValueAt parses the
 * lists when it first needs them and again only after a text has changed. It then checks the time
 * against the window, moves each element by its share of the span and joins the results.
 * GetEndTime forms the same 32-bit sum as GetValueAt, so both agree on where the window ends.
 */
#include "CFqSeriateAnimation.h"

#include <cstdint>

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "FqValueList.h"

CFqSeriateAnimation::CFqSeriateAnimation() = default;

CFqSeriateAnimation::~CFqSeriateAnimation() = default;

HRESULT CFqSeriateAnimation::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqAnimation::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.UInt(L"duration", [&](UINT duration) { put_duration(duration); }); // 0 is ignored
    read.UInt(L"beginTime", m_beginTime);
    read.Text(L"initValue", [&](BSTR text) { m_initValue = text ? text : L""; });
    read.Text(L"endValue", [&](BSTR text) { m_endValue = text ? text : L""; });
    return S_OK;
}

HRESULT CFqSeriateAnimation::GetValueAt(UINT time, BSTR *value)
{
    if (!value)
        return E_POINTER;
    // Both bounds unsigned, the end wrapping at 32 bits as the end time does.
    const UINT end = m_beginTime + m_duration;
    if (time > end || time < m_beginTime)
        return E_FAIL;
    // m_parsed is needed for the first call: the remembered texts start out empty and would match
    // an unset initValue and endValue.
    if (!m_parsed || m_parsedInit != m_initValue || m_parsedEnd != m_endValue) {
        // ParseIntList appends, so old elements must go first or the lists would grow with each
        // change of text.
        m_init.clear();
        m_end.clear();
        ParseIntList(m_initValue, m_init);
        ParseIntList(m_endValue, m_end);
        m_parsedInit = m_initValue;
        m_parsedEnd = m_endValue;
        m_parsed = true;
    }
    // An empty text parses as the single value 0, so an unset initValue still pairs with a
    // one-element endValue; lists of different lengths have no pairing and fail.
    if (m_init.empty() || m_init.size() != m_end.size())
        return E_FAIL;
    std::vector<int> values(m_init.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (m_duration == 0)
            continue; // the window is the one time beginTime; every element is 0 there
        // The span's size times the elapsed time is below 2^64 only unsigned (2^32 - 1 squared); the
        // step, truncated toward zero, is never larger than the span, so the value stays in range.
        const int64_t span = static_cast<int64_t>(m_end[i]) - m_init[i];
        const uint64_t size = span < 0 ? static_cast<uint64_t>(-span) : static_cast<uint64_t>(span);
        // Multiplying before dividing keeps the fraction: from 10 to 0 over 4 units, one unit in,
        // 10 * 1 / 4 gives 2, the step is -2 and the value 8.
        const uint64_t part = size * static_cast<uint64_t>(time - m_beginTime) / m_duration;
        const int64_t step = span < 0 ? -static_cast<int64_t>(part) : static_cast<int64_t>(part);
        values[i] = static_cast<int>(m_init[i] + step);
    }
    std::wstring text;
    JoinIntList(values, text);
    return CopyText(text.c_str(), value);
}

HRESULT CFqSeriateAnimation::GetEndTime(UINT *end) { return FqGetValue(m_beginTime + m_duration, end); }

HRESULT CFqSeriateAnimation::put_initValue(BSTR values)
{
    m_initValue = values ? values : L"";
    return S_OK;
}

HRESULT CFqSeriateAnimation::get_initValue(BSTR *values) { return CopyText(m_initValue.c_str(), values); }

HRESULT CFqSeriateAnimation::put_endValue(BSTR values)
{
    m_endValue = values ? values : L"";
    return S_OK;
}

HRESULT CFqSeriateAnimation::get_endValue(BSTR *values) { return CopyText(m_endValue.c_str(), values); }

FQ_FIELD_PROPERTY(CFqSeriateAnimation, beginTime, UINT, m_beginTime)
FQ_FIELD_GETTER(CFqSeriateAnimation, duration, UINT, m_duration)

HRESULT CFqSeriateAnimation::put_duration(UINT duration)
{
    // A refused zero leaves the earlier duration in place, so m_duration is 0 only until a first
    // nonzero value is put.
    if (duration == 0)
        return E_FAIL;
    m_duration = duration;
    return S_OK;
}
