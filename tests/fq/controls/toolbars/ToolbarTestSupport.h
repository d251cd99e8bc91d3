// What the toolbar and tab tests share: a window built from markup (the controls' fixture), the menu
// tests' event recorder, hand-ticked timers and input played from a thread of its own, and a few
// readers of frames.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"
#include "FqStandardWin.h"
#include "FqTabCtrl.h"
#include "FqToolbar.h"
#include "../basic/ControlsTestSupport.h"
#include "../menu/MenuTestSupport.h"

inline bool operator==(const RECT &a, const RECT &b) { return EqualRect(&a, &b) != FALSE; }
inline void PrintTo(const RECT &r, std::ostream *out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

inline RECT RectOf(IFqFrame *frame)
{
    RECT r = {0, 0, 0, 0};
    if (frame)
        frame->get_rect(&r);
    return r;
}

inline RECT ScreenRectOf(IFqFrame *frame)
{
    RECT r = {0, 0, 0, 0};
    if (frame)
        frame->GetScreenRect(&r);
    return r;
}

inline bool HiddenOf(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    return frame && SUCCEEDED(frame->get_hidden(&hidden)) && hidden;
}

inline bool EnabledOf(IFqFrame *frame)
{
    BOOL enabled = FALSE;
    return frame && SUCCEEDED(frame->get_enable(&enabled)) && enabled;
}

inline POINT MiddleOf(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The item names of a toolbar in its order.
inline std::vector<std::wstring> ItemNames(IFqToolbar *toolbar)
{
    std::vector<std::wstring> names;
    int count = 0;
    toolbar->GetItemCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqFrame> item;
        toolbar->GetItem(i, &item);
        CJvBSTR name;
        if (item)
            item->get_name(&name);
        names.push_back(name.GetString());
    }
    return names;
}

// A node with one string field.
inline atl::CComPtr<IJvData> StringNode(LPCWSTR field, LPCWSTR value)
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    if (node)
        node->PutString(field, value);
    return node;
}

// Real pointer steps, played from a thread of its own while this thread runs its messages.
inline void ClickReal(POINT at)
{
    PlayRealInput({RealInputStep{RealInputStep::kMoveTo, at.x, at.y, 0, 60},
                   RealInputStep{RealInputStep::kLeftDown, 0, 0, 0, 40}, RealInputStep{RealInputStep::kLeftUp, 0, 0, 0, 60}},
                  60);
}

inline void MoveReal(POINT at) { PlayRealInput({RealInputStep{RealInputStep::kMoveTo, at.x, at.y, 0, 80}}, 60); }

inline void PressReal(POINT at)
{
    PlayRealInput({RealInputStep{RealInputStep::kMoveTo, at.x, at.y, 0, 60},
                   RealInputStep{RealInputStep::kLeftDown, 0, 0, 0, 60}},
                  60);
}

inline void ReleaseReal() { PlayRealInput({RealInputStep{RealInputStep::kLeftUp, 0, 0, 0, 60}}, 60); }

inline void WheelReal(POINT at, int notches)
{
    PlayRealInput({RealInputStep{RealInputStep::kMoveTo, at.x, at.y, 0, 60}}, 30);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    SendInput(1, &input, sizeof(input));
    PumpMessagesFor(80);
}
