// What the text-control tests share: real keyboard input through SendInput (Unicode characters, keys,
// chords), the clipboard, and a listener that logs the events of an element with their bags.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "runtime/CFqRefSink.h"
#include "FqElement.h"
#include "jv/JvData.h"
#include "PumpMessages.h"

// Input takes a round through the window server; this lets the queue settle after each batch.
inline void SettleInput()
{
    PumpMessagesFor(40);
}

inline void SendKeyEvent(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END ||
        vk == VK_DELETE)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    SendInput(1, &input, sizeof(input));
}

// Characters as typed: each one a Unicode key press, with the extra information a sender gives it (an
// on-screen keyboard's 1).
inline void TypeText(const std::wstring &text, ULONG_PTR extraInfo = 0)
{
    for (wchar_t ch : text) {
        INPUT input[2] = {};
        for (INPUT &i : input) {
            i.type = INPUT_KEYBOARD;
            i.ki.wScan = ch;
            i.ki.dwFlags = KEYEVENTF_UNICODE;
            i.ki.dwExtraInfo = extraInfo;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
        SettleInput();
    }
}

// A buffer's bytes in lower-case hex.
inline std::string HexOf(IJvBuffer *buffer)
{
    std::string out;
    char digits[3];
    for (DWORD i = 0; buffer && i < buffer->GetSize(); ++i) {
        snprintf(digits, sizeof(digits), "%02x", buffer->GetData()[i]);
        out += digits;
    }
    return out;
}

inline void PressKey(WORD vk)
{
    SendKeyEvent(vk, false);
    SendKeyEvent(vk, true);
    SettleInput();
}

// A key with a modifier held (Ctrl+V, Shift+Home).
inline void PressChord(WORD modifier, WORD vk)
{
    SendKeyEvent(modifier, false);
    SendKeyEvent(vk, false);
    SendKeyEvent(vk, true);
    SendKeyEvent(modifier, true);
    SettleInput();
}

inline void SetClipboardText(const std::wstring &text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// Logs every event of the elements it listens to; a key-down listener may answer "handle" for one key.
class EventLog : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        ids.push_back(eventId);
        int key = 0;
        if (args && SUCCEEDED(args->GetInt(L"key", &key)))
            keys.push_back(key);
        if (args && eventId == swallowEvent && key == swallowKey)
            args->PutInt(L"handle", 1);
        BOOL up = FALSE;
        if (args && SUCCEEDED(args->GetBOOL(L"bUp", &up)))
            wheelUps.push_back(up);
        return S_OK;
    }
    int Count(int eventId) const
    {
        int n = 0;
        for (int id : ids)
            n += id == eventId;
        return n;
    }

    std::vector<int> ids;
    std::vector<int> keys;
    std::vector<BOOL> wheelUps; // "bUp" of each event that carries one, in order
    int swallowEvent = 0;
    int swallowKey = 0;
};

inline atl::CComPtr<EventLog> ListenAll(IUnknown *element)
{
    atl::CComPtr<EventLog> log;
    log.Attach(new EventLog());
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(element);
    if (events)
        events->AddAllEventListener(log);
    return log;
}
