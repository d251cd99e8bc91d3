// Small conversions and paths the engine tests share.
#pragma once

#include "EngineMfc.h"

#include <string>

inline std::wstring W(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }

// A file of the folder this test program runs from (the stubs and programs built beside it).
inline std::wstring BinFile(const wchar_t* name)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}
