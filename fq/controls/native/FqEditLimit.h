// Length limits of the text boxes, counted in bytes of a code page or in UTF-16 units, and the cut of a
// text back to a limit. Cuts always fall between whole characters: never inside a double-byte
// character, a UTF-8 sequence or a surrogate pair.
#pragma once

#include <windows.h>

#include <string>

namespace FqEditLimit {

enum LimitType {
    kLimitGbk = 1,   // bytes in code page 936
    kLimitUtf8 = 2,  // UTF-8 bytes
    kLimitUtf16 = 3, // UTF-16 units; the native control enforces it itself (EM_LIMITTEXT)
};
const int kDefaultLimitType = kLimitUtf8;
const UINT kCodePageGbk = 936;

// "UTF16" 3, "UTF8" 2, "GBK" 1, compared exactly; any other text (null included) means GBK.
int ParseLimitType(LPCWSTR text);
// Whether the value is one of the three types.
bool IsLimitType(int type);

// Length of the text in limit units; 0 for an unknown type.
int MeasureText(int type, const std::wstring &text);
// Units one typed character adds: CR counts 2 (the control stores CR LF); GBK 1 below 256 else 2;
// UTF-8 1 below 256 else 3; any other type 2.
int GetCharUnits(int type, WCHAR ch);
// The longest prefix of whole characters that fits into room units (nothing for a room of 0 or less);
// answers the units kept.
int CutToLimit(int type, const std::wstring &text, int room, std::wstring *out);

// After a change that made the text longer than the limit: the text rebuilt from the text before the
// change (last) and its selection [selStart, selEnd) then, keeping the inserted part only as far as it
// fits. When the recorded state does not describe the change, the current text is cut to the limit.
struct Rebuilt {
    std::wstring text;
    int caret;
};
Rebuilt RebuildToLimit(int type, int limit, const std::wstring &last, int selStart, int selEnd,
                       const std::wstring &current);

} // namespace FqEditLimit
