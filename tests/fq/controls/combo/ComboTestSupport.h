// What the combo box tests share: items made in code, their texts, and the lists' windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "FqComboBox.h"
#include "jv/JvString.h"

inline atl::CComPtr<IFqComboBoxItem> MakeItem(const std::wstring &text)
{
    atl::CComPtr<IFqComboBoxItem> item;
    Util::Fq::CreateObject(IID_IFqComboBoxItem, IID_IFqComboBoxItem, reinterpret_cast<void **>(&item));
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
