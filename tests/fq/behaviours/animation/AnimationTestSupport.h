// What the animation tests share: objects made through the object registry, texts in and out, key
// frames as markup gives them, and a storyboard listener that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "runtime/CFqRefSink.h"
#include "FqAnimation.h"
#include "FqFrame.h"
#include "jv/JvData.h"

template <class I> atl::CComPtr<I> Make()
{
    atl::CComPtr<I> object;
    Util::Fq::CreateObject(__uuidof(I), object);
    return object;
}

inline std::wstring Text(const atl::CComBSTR &text) { return text.m_str ? std::wstring(text.m_str, text.Length()) : L""; }

// The value text at a time, or "fail".
inline std::wstring ValueAt(IFqAnimation *animation, UINT time)
{
    atl::CComBSTR value;
    return FAILED(animation->GetValueAt(time, &value)) ? L"fail" : Text(value);
}

// Key frames {keyTime, value}: a text value, or a node when node is given.
inline atl::CComPtr<IJvArray> KeyFrames(std::vector<std::pair<const wchar_t *, const wchar_t *>> frames,
                                        IJvData *node = nullptr)
{
    atl::CComPtr<IJvArray> array;
    Util::Data::CreateJvArray(&array);
    for (const auto &frame : frames) {
        atl::CComPtr<IJvData> item;
        Util::Data::CreateJvData(&item);
        item->PutString(L"keyTime", frame.first);
        if (frame.second)
            item->PutString(L"value", frame.second);
        else if (node)
            item->PutData(L"value", node);
        array->AddData(item);
    }
    return array;
}

// Records the cookies it is told, in order.
class RecordingStoryboardListener : public CFqDispatchSink<IFqStoryboardCallback, &IID_IFqStoryboardCallback> {
public:
    std::vector<DWORD> told;
    STDMETHOD(OnStoryboardEnd)(DWORD cookie) override
    {
        told.push_back(cookie);
        return S_OK;
    }
};

inline atl::CComPtr<IFqSeriateAnimation> Seriate(const wchar_t *from, const wchar_t *to, UINT duration,
                                                 UINT begin = 0)
{
    atl::CComPtr<IFqSeriateAnimation> animation = Make<IFqSeriateAnimation>();
    if (!animation)
        return nullptr;
    animation->put_initValue(atl::CComBSTR(from));
    animation->put_endValue(atl::CComBSTR(to));
    if (duration)
        animation->put_duration(duration);
    animation->put_beginTime(begin);
    return animation;
}
