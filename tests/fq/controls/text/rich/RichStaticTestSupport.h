// What the rich static tests share: a listener that keeps every event with its bag's fields, real
// pointer input at screen points, and colour classes of pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "runtime/CFqRefSink.h"
#include "FqElement.h"
#include "RealInput.h"

struct LoggedEvent {
    int id;
    std::wstring text, textId, label;
    bool hasId;
    int index, x, y;
};

class BagLog : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        LoggedEvent e = {eventId, L"", L"", L"", false, -1, 0, 0};
        if (args) {
            e.text = String(args, L"strText");
            e.hasId = args->CheckType(L"strId", JVDT_STRING) == S_OK;
            e.textId = String(args, L"strId");
            e.label = String(args, L"strLabel");
            args->GetInt(L"nIndex", &e.index);
            args->GetInt(L"nX", &e.x);
            args->GetInt(L"nY", &e.y);
        }
        events.push_back(e);
        return S_OK;
    }
    // The events of one id, in order.
    std::vector<LoggedEvent> Of(int id) const
    {
        std::vector<LoggedEvent> found;
        for (const LoggedEvent &e : events)
            if (e.id == id)
                found.push_back(e);
        return found;
    }

    std::vector<LoggedEvent> events;

private:
    static std::wstring String(IJvData *bag, LPCWSTR name)
    {
        BSTR value = nullptr;
        std::wstring text;
        if (SUCCEEDED(bag->GetString(name, &value)) && value)
            text = value;
        SysFreeString(value);
        return text;
    }
};

inline atl::CComPtr<BagLog> LogEventsOf(IUnknown *element)
{
    atl::CComPtr<BagLog> log;
    log.Attach(new BagLog());
    atl::CComQIPtr<IFqEventSupporter> events(element);
    if (events)
        events->AddAllEventListener(log);
    return log;
}

// Real pointer steps at screen points.
inline RealInputStep MoveTo(POINT p) { return RealInputStep{RealInputStep::kMoveTo, p.x, p.y, 0, 80}; }
inline RealInputStep LeftDown() { return RealInputStep{RealInputStep::kLeftDown, 0, 0, 0, 80}; }
inline RealInputStep LeftUp() { return RealInputStep{RealInputStep::kLeftUp, 0, 0, 0, 80}; }
inline RealInputStep RightDown() { return RealInputStep{RealInputStep::kRightDown, 0, 0, 0, 80}; }
inline RealInputStep RightUp() { return RealInputStep{RealInputStep::kRightUp, 0, 0, 0, 80}; }

// Classes of text pixels over white (antialiased edges count by their dominant channel).
inline bool IsReddish(COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 110 && GetBValue(c) < 110; }
inline bool IsBluish(COLORREF c) { return GetBValue(c) > 180 && GetRValue(c) < 110 && GetGValue(c) < 110; }
inline bool IsGreenish(COLORREF c) { return GetGValue(c) > 120 && GetRValue(c) < 100 && GetBValue(c) < 100; }
inline bool IsDark(COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }

// Pixels of the window's client area in rect meeting the test.
template <class Test> int CountWhere(HWND hwnd, RECT rect, Test test)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(hwnd);
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            n += test(GetPixel(dc, x, y)) ? 1 : 0;
    ReleaseDC(hwnd, dc);
    return n;
}
