// What the tree and list tests share: an event log that keeps each event's bag, real input played from
// a second thread (a press on the native controls enters their own tracking loops until the release),
// solid brushes made in code, a record of the messages sent to the native controls and the lines the
// framework logs meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvLog.h"
#include "runtime/CFqRefSink.h"
#include "FqDraw.h"
#include "FqElement.h"
#include "RealInput.h"

class BagLog : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        ids.push_back(eventId);
        bags.push_back(atl::CComPtr<IJvData>(args));
        return S_OK;
    }
    int Count(int eventId) const
    {
        int n = 0;
        for (int id : ids)
            n += id == eventId;
        return n;
    }
    // The bag of the last event of the id, or null.
    IJvData *Last(int eventId) const
    {
        for (size_t i = ids.size(); i-- > 0;)
            if (ids[i] == eventId)
                return bags[i];
        return nullptr;
    }
    int IndexOf(int eventId) const
    {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == eventId)
                return static_cast<int>(i);
        return -1;
    }
    void Clear()
    {
        ids.clear();
        bags.clear();
    }

    std::vector<int> ids;
    std::vector<atl::CComPtr<IJvData>> bags;
};

inline atl::CComPtr<BagLog> LogAll(IUnknown *element)
{
    atl::CComPtr<BagLog> log;
    log.Attach(new BagLog());
    atl::CComQIPtr<IFqEventSupporter> events(element);
    if (events)
        events->AddAllEventListener(log);
    return log;
}

inline DWORD BagDword(IJvData *bag, LPCWSTR name)
{
    DWORD value = 0xDEADBEEF;
    if (bag)
        bag->GetDWORD(name, &value);
    return value;
}

inline int BagInt(IJvData *bag, LPCWSTR name)
{
    int value = -12345;
    if (bag)
        bag->GetInt(name, &value);
    return value;
}

inline atl::CComPtr<IFqBrush> SolidBrush(DWORD argb)
{
    atl::CComPtr<IFqBrush> brush;
    Util::Fq::CreateObject(IID_IFqBrush, brush);
    if (brush) {
        brush->put_drawType(0);
        brush->put_clrFrom(argb);
        brush->put_clrTo(argb);
    }
    return brush;
}

inline std::vector<RealInputStep> ClickSteps(POINT p, WORD heldKey = 0)
{
    std::vector<RealInputStep> steps;
    steps.push_back({RealInputStep::kMoveTo, p.x, p.y, 0, 40});
    if (heldKey)
        steps.push_back({RealInputStep::kKeyDown, 0, 0, heldKey, 30});
    steps.push_back({RealInputStep::kLeftDown, 0, 0, 0, 60});
    steps.push_back({RealInputStep::kLeftUp, 0, 0, 0, 60});
    if (heldKey)
        steps.push_back({RealInputStep::kKeyUp, 0, 0, heldKey, 30});
    return steps;
}

inline bool ClickReal(POINT p, WORD heldKey = 0)
{
    return PlayRealInput(ClickSteps(p, heldKey), 80);
}

inline bool KeyReal(WORD key)
{
    return PlayRealInput({{RealInputStep::kKey, 0, 0, key, 60}}, 80);
}

// The colour of one pixel of a native window after it painted itself again.
inline COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

inline int CountWindowPixels(HWND hwnd, RECT r, COLORREF colour)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(hwnd);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += GetPixel(dc, x, y) == colour;
    ReleaseDC(hwnd, dc);
    return n;
}

// Sees every message sent on this thread to a window of the class while it lives (a WH_CALLWNDPROC
// hook: what a window procedure passes on to its super procedure is not sent again and not seen).
class SentToClass {
public:
    SentToClass(const wchar_t *windowClass, std::function<void(const CWPSTRUCT &)> seen)
        : m_class(windowClass), m_seen(std::move(seen))
    {
        s_current = this;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    ~SentToClass()
    {
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        s_current = nullptr;
    }
    bool Hooked() const { return m_hook != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPSTRUCT *sent = reinterpret_cast<const CWPSTRUCT *>(lParam);
        if (code == HC_ACTION && s_current && sent) {
            wchar_t name[64] = {};
            GetClassNameW(sent->hwnd, name, 64);
            if (s_current->m_class == name)
                s_current->m_seen(*sent);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline SentToClass *s_current = nullptr;
    std::wstring m_class;
    std::function<void(const CWPSTRUCT &)> m_seen;
    HHOOK m_hook = nullptr;
};

// The log lines written while it lives, in a folder of its own: how many hold a text.
class LogCapture {
public:
    LogCapture()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"fq_lists_log_" + std::to_wstring(GetCurrentProcessId());
        JvLog::SetLogDirectory(m_folder.c_str());
    }
    ~LogCapture()
    {
        const std::wstring path = JvLog::GetLogFilePath().GetString();
        JvLog::Close();
        if (!path.empty())
            DeleteFileW(path.c_str());
        JvLog::SetLogDirectory(nullptr);
        RemoveDirectoryW(m_folder.c_str());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    int Lines(const char *text) const
    {
        const std::wstring path = JvLog::GetLogFilePath().GetString();
        if (path.empty())
            return 0;
        std::ifstream file(path.c_str());
        std::string line;
        int n = 0;
        while (std::getline(file, line))
            n += line.find(text) != std::string::npos;
        return n;
    }

private:
    std::wstring m_folder;
};
