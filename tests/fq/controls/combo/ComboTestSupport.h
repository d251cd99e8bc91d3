// What the combo box tests share: items made in code, their texts, and the lists' windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "FqComboBox.h"
#include "jv/JvString.h"
#include "PumpMessages.h"

inline atl::CComPtr<IFqComboBoxItem> MakeItem(const std::wstring &text)
{
    atl::CComPtr<IFqComboBoxItem> item;
    Util::Fq::CreateObject(IID_IFqComboBoxItem, item);
    if (item)
        item->put_text(CJvBSTR(text.c_str()));
    return item;
}

inline std::wstring ItemText(IFqComboBoxItem *item)
{
    if (!item)
        return L"(none)";
    CJvBSTR text;
    item->get_text(&text);
    return text.GetString();
}

// The texts of the list's items in their order.
inline std::vector<std::wstring> ListTexts(IFqComboBoxList *list)
{
    std::vector<std::wstring> texts;
    int count = 0;
    list->GetItemCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqComboBoxItem> item;
        list->GetItem(i, &item);
        texts.push_back(ItemText(item));
    }
    return texts;
}

inline RECT RectOf(IFqFrame *frame)
{
    RECT r = {0, 0, 0, 0};
    if (frame)
        frame->get_rect(&r);
    return r;
}

inline HWND HwndOf(IFqFrame *frame)
{
    HWND hwnd = nullptr;
    if (frame)
        frame->GetWinHwnd(&hwnd);
    return hwnd;
}

// A colour as markup writes it, and a solid brush as an element-valued attribute of that name.
inline std::string Colour(COLORREF c)
{
    char text[8];
    snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

inline std::string BrushOf(const char *attribute, COLORREF c)
{
    return std::string("<") + attribute + "><Brush clrFrom='" + Colour(c) + "' clrTo='" + Colour(c) + "'/></" +
           attribute + ">";
}

// Real pointer input through SendInput, from the test's own thread; the queue settles after each step.
namespace ComboInput {

inline void Settle() { PumpMessagesFor(40); }

inline void MoveTo(int x, int y)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (x * 65535) / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = (y * 65535) / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
    Settle();
}

inline void Button(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
    Settle();
}

inline void ClickAt(int x, int y)
{
    MoveTo(x, y);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
}

// One notch; positive turns the wheel away from the user.
inline void Wheel(int notches)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    SendInput(1, &input, sizeof(input));
    Settle();
}

} // namespace ComboInput
