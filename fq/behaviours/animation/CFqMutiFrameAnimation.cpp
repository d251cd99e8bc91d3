/*
 * Keeps key frames in two maps sorted by key time, one for texts and one for data nodes, and
 * answers a time with the last frame at or before it. GetValueAt serves the texts; Apply lets the
 * base class try first and falls back to GetFrameNode, whose node it hands to the target frame as
 * an attribute.
 */
#include "CFqMutiFrameAnimation.h"

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqMetadataApi.h"
#include "FqValueList.h"

CFqMutiFrameAnimation::CFqMutiFrameAnimation() = default;

CFqMutiFrameAnimation::~CFqMutiFrameAnimation() { m_nodeFrames.clear(); }

HRESULT CFqMutiFrameAnimation::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqAnimation::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader(node).Array(L"timeValues", [&](IJvArray *values) { put_timeValues(values); });
    return S_OK;
}

// Adds to the frames already held and does not clear them, so a key time given earlier keeps its
// frame. Items that cannot be used are skipped and the call still succeeds.
HRESULT CFqMutiFrameAnimation::put_timeValues(IJvArray *values)
{
    if (!values)
        return E_FAIL;
    const int count = values->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> item;
        if (FAILED(values->GetData(i, &item)) || !item)
            continue;
        atl::CComBSTR keyTime, value;
        item->GetString(L"keyTime", &keyTime);
        const int key = ReadLeadingInt(keyTime.m_str);
        if (key < 0)
            continue; // times count from 0: a negative key time would never be reached
        // An empty text does not make a text frame; the value is then tried as a data node.
        if (SUCCEEDED(item->GetString(L"value", &value)) && value.Length()) {
            m_textFrames.emplace(key, std::wstring(value.m_str, value.Length())); // the first of a time wins
            continue;
        }
        atl::CComPtr<IJvData> frame;
        if (SUCCEEDED(item->GetData(L"value", &frame)) && frame)
            m_nodeFrames.emplace(key, frame);
    }
    return S_OK;
}

UINT CFqMutiFrameAnimation::MaxKeyTime() const
{
    UINT largest = 0;
    for (const auto &frame : m_textFrames)
        largest = std::max(largest, static_cast<UINT>(frame.first));
    // Node frames count only when there is no text frame after time 0. Texts at 0 and 100 with a
    // node at 300 give 100; a text at 0 alone with that node gives 300.
    if (largest == 0)
        for (const auto &frame : m_nodeFrames)
            largest = std::max(largest, static_cast<UINT>(frame.first));
    return largest;
}

bool CFqMutiFrameAnimation::WithinKeyTimes(UINT time)
{
    // 0 stands for not yet computed, so a list whose largest key time is 0 is measured again on
    // each call.
    if (m_keyTimeCache == 0)
        m_keyTimeCache = MaxKeyTime();
    return time <= m_keyTimeCache;
}

// With texts at 100 and 200, time 150 gives the text of 100 and time 200 that of 200. Time 50,
// before the first key, and time 201, past the last, give E_FAIL.
HRESULT CFqMutiFrameAnimation::GetValueAt(UINT time, BSTR *value)
{
    if (!value)
        return E_POINTER;
    if (!WithinKeyTimes(time))
        return E_FAIL;
    const std::wstring *found = nullptr;
    for (const auto &frame : m_textFrames) {
        // Keys are in ascending order, so the first later one ends the search. They are never
        // negative, which makes the cast exact.
        if (static_cast<UINT>(frame.first) > time)
            break;
        found = &frame.second;
    }
    return found ? CopyText(found->c_str(), value) : E_FAIL;
}

HRESULT CFqMutiFrameAnimation::GetEndTime(UINT *end) { return FqGetValue(MaxKeyTime(), end); }

HRESULT CFqMutiFrameAnimation::GetFrameNode(UINT time, IJvData **node)
{
    if (!node)
        return E_POINTER;
    if (!WithinKeyTimes(time))
        return E_FAIL;
    // Borrowed from the map, which keeps the reference; the caller gets a copy it may change
    // without touching the stored frame.
    IJvData *found = nullptr;
    for (const auto &frame : m_nodeFrames) {
        if (static_cast<UINT>(frame.first) > time)
            break;
        found = frame.second;
    }
    atl::CComPtr<IJvData> copy;
    if (!found || FAILED(Util::Data::CreateJvData(&copy)) || !copy || FAILED(found->CopyTo(copy)))
        return E_FAIL;
    *node = copy.Detach();
    return S_OK;
}

HRESULT CFqMutiFrameAnimation::Apply()
{
    HRESULT hr = CFqAnimation::Apply();
    if (SUCCEEDED(hr))
        return hr;
    // The frame's data is wrapped in a new node under the name in m_prop, the form in which the
    // target reads its attributes.
    IFqFrame *target = ResolveTarget();
    atl::CComPtr<IJvData> frame, node;
    if (!target || FAILED(GetFrameNode(m_curTime, &frame)) || FAILED(Util::Data::CreateJvData(&node)) || !node ||
        FAILED(node->PutData(m_prop.c_str(), frame)))
        return E_FAIL;
    // Holds the target for the length of the call, since ParseAttributes may run code that drops
    // other references to it.
    atl::CComPtr<IFqFrame> kept(target);
    kept->ParseAttributes(node);
    return S_OK;
}
