// Lists of config agent names as markup writes them: "a, b,,c" names a, b and c.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Every blank (U+0020) removed, split at ",", empty pieces dropped, in order.
std::vector<std::wstring> FqSplitConfigNames(LPCWSTR names);
