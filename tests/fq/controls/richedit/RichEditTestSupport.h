// What the rich edit element tests share: a window from markup holding one rich edit, real pointer and
// key input from a thread of its own, the element's events with their bags, and pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <richedit.h>

#include <string>
#include <utility>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "controls/richedit/CFqRichEdit.h"
#include "elements/controls/CFqCoControl.h"
#include "fq/FqEventIds.h"
#include "FqRichEdit.h"
#include "RealInput.h"
#include "runtime/CFqRefSink.h"
#include "../basic/ControlsTestSupport.h"
#include "../text/TextTestSupport.h"

// Every event of the element with its bag.
class BagLog : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        events.emplace_back(eventId, atl::CComPtr<IJvData>(args));
        return S_OK;
    }
    int Count(int id) const
    {
        int n = 0;
        for (const auto &e : events)
            n += e.first == id;
        return n;
    }
    // The bag of the last event of that id, or null.
    IJvData *Last(int id) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == id)
                return it->second;
        return nullptr;
    }
    int IntOf(int id, LPCWSTR field) const
    {
        int value = -12345;
        if (IJvData *bag = Last(id))
            bag->GetInt(field, &value);
        return value;
    }

    std::vector<std::pair<int, atl::CComPtr<IJvData>>> events;
};

class RichEditFixture : public MarkupWindowFixture {
protected:
    static const int kWidth = 300, kHeight = 170;
    static constexpr RECT kEditRect = {10, 10, 250, 110};

    void OpenRichEdit(const std::string &attributes)
    {
        m_markup = "<Win name='main' rect='0,0,300,170'>"
                   "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                   "<RichEdit name='re' rect='10,10,250,110' " + attributes + "/>"
                   "</children></Win>";
        Open(m_markup.c_str(), kWidth, kHeight);
        m_edit = Find<IFqRichEdit>(L"re");
        ASSERT_TRUE(m_edit);
        m_impl = static_cast<CFqRichEdit *>(FqControlImpl(m_edit));
        ASSERT_TRUE(m_impl && m_impl->Host() && m_impl->Host()->HasTextServices());
        m_log.Attach(new BagLog());
        atl::CComQIPtr<IFqEventSupporter> events(m_edit);
        ASSERT_TRUE(events);
        events->AddAllEventListener(m_log);
    }
    // A window from that markup, its rich edit "re" (m_edit) focused by a real click and the text typed
    // into it.
    void OpenAndType(const char *markup, const std::wstring &typed)
    {
        ASSERT_NO_FATAL_FAILURE(Open(markup, kWidth, kHeight));
        m_edit = Find<IFqRichEdit>(L"re");
        ASSERT_TRUE(m_edit);
        ASSERT_NO_FATAL_FAILURE(RealClick(200, 20));
        TypeText(typed);
        PumpMessages();
    }
    void TearDown() override
    {
        m_edit = nullptr;
        m_log = nullptr;
        m_impl = nullptr;
        MarkupWindowFixture::TearDown();
    }

    std::wstring Text()
    {
        atl::CComBSTR text;
        if (FAILED(m_edit->GetText(&text)))
            return L"(no text)";
        return text.m_str ? text.m_str : L"";
    }
    void SetText(const std::wstring &text) { m_edit->SetText(atl::CComBSTR(text.c_str())); }
    int FirstLine()
    {
        int line = -1;
        m_edit->GetFirstVisibleLine(&line);
        return line;
    }

    // Real pointer input at window client points.
    static RealInputStep MoveTo(int x, int y, DWORD wait = 30) { return {RealInputStep::kMoveTo, kLeft + x, kTop + y, 0, wait}; }
    static RealInputStep Down(DWORD wait = 40) { return {RealInputStep::kLeftDown, 0, 0, 0, wait}; }
    static RealInputStep Up(DWORD wait = 60) { return {RealInputStep::kLeftUp, 0, 0, 0, wait}; }
    void RealClick(int x, int y)
    {
        SetForegroundWindow(m_hwnd);
        PumpMessages();
        ASSERT_TRUE(PlayRealInput({MoveTo(x, y), Down(), Up()}, 80));
    }
    void RealDrag(int x0, int y0, int x1, int y1)
    {
        SetForegroundWindow(m_hwnd);
        PumpMessages();
        ASSERT_TRUE(PlayRealInput({MoveTo(x0, y0), Down(), MoveTo((x0 + x1) / 2, (y0 + y1) / 2), MoveTo(x1, y1), Up()}, 80));
    }
    void RealWheel(int x, int y, int delta)
    {
        SetCursorPos(kLeft + x, kTop + y);
        PumpMessagesFor(30);
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        input.mi.mouseData = static_cast<DWORD>(delta);
        SendInput(1, &input, sizeof(input));
        PumpMessagesFor(80);
    }
    // The client point of a character's top-left corner.
    POINT CharPoint(int position)
    {
        POINT p = {-1, -1};
        int x = 0, y = 0;
        if (SUCCEEDED(m_edit->PosFromChar(position, &x, &y)))
            p = {x, y};
        return p;
    }
    // Pixels of the window inside r matching a test, read in one pass after a repaint.
    template <class Test> int CountWhere(RECT r, Test test)
    {
        Repaint();
        HDC dc = GetDC(m_hwnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += test(GetPixel(dc, x, y)) ? 1 : 0;
        ReleaseDC(m_hwnd, dc);
        return n;
    }
    static bool Dark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

    std::string m_markup;
    atl::CComPtr<IFqRichEdit> m_edit;
    CFqRichEdit *m_impl = nullptr; // borrowed from m_edit
    atl::CComPtr<BagLog> m_log;
};
