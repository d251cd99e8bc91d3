/*
 * Measures text in the units of a length limit and cuts it to fit. Byte limits are counted by
 * encoding, UTF-16 limits by string length. The functions keep no state: the edit window passes in
 * type, limit and recorded text. GetCharUnits is a quick estimate for a character about to be
 * typed, while RebuildToLimit measures the finished change and shortens the inserted part first.
 */
#include "FqEditLimit.h"

#include <cwchar>

namespace FqEditLimit {

namespace {

const WCHAR kCarriageReturn = 13;
const int kNarrowLimit = 256;

UINT CodePageOf(int type)
{
    return type == kLimitGbk ? kCodePageGbk : CP_UTF8;
}

bool IsHighSurrogate(WCHAR ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool IsLowSurrogate(WCHAR ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// Bytes of units [at, at + count) in the code page; counted by the converter, never through a buffer it
// may fill only in part.
int EncodedBytes(UINT codePage, const WCHAR *at, int count)
{
    // WideCharToMultiByte treats a count of 0 as an error, so empty text is answered here.
    return count > 0 ? WideCharToMultiByte(codePage, 0, at, count, nullptr, 0, nullptr, nullptr) : 0;
}

// Units of the character starting at index i: a whole surrogate pair counts as one character.
int CharLength(const std::wstring &text, size_t i)
{
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        return 2;
    return 1;
}

} // namespace

int ParseLimitType(LPCWSTR text)
{
    // The match is exact and case-sensitive; null or other text gives GBK.
    if (text && wcscmp(text, L"UTF16") == 0)
        return kLimitUtf16;
    if (text && wcscmp(text, L"UTF8") == 0)
        return kLimitUtf8;
    return kLimitGbk;
}

bool IsLimitType(int type)
{
    return type == kLimitGbk || type == kLimitUtf8 || type == kLimitUtf16;
}

int MeasureText(int type, const std::wstring &text)
{
    switch (type) {
    case kLimitGbk:
    case kLimitUtf8:
        return EncodedBytes(CodePageOf(type), text.data(), static_cast<int>(text.size()));
    case kLimitUtf16:
        return static_cast<int>(text.size());
    default:
        return 0;
    }
}

int GetCharUnits(int type, WCHAR ch)
{
    if (type != kLimitGbk && type != kLimitUtf8)
        return 2;
    // A multi-line edit stores a return as CR LF, hence two units.
    if (ch == kCarriageReturn)
        return 2;
    // Only an estimate: U+00E9 counts 1 here but takes 2 bytes in UTF-8, which the later check of
    // the whole text catches.
    if (ch < kNarrowLimit)
        return 1;
    return type == kLimitGbk ? 2 : 3;
}

int CutToLimit(int type, const std::wstring &text, int room, std::wstring *out)
{
    out->clear();
    if (room <= 0)
        return 0;
    size_t kept = 0;
    int used = 0;
    while (kept < text.size()) {
        const int length = CharLength(text, kept);
        const int units = type == kLimitUtf16 ? length : EncodedBytes(CodePageOf(type), text.data() + kept, length);
        // Stops at the first character that does not fit: in UTF-8 with room 3, "a", U+4E2D, "b"
        // keeps just "a" and returns 1. Surrogate pairs are kept or dropped whole.
        if (used + units > room)
            break;
        used += units;
        kept += length;
    }
    out->assign(text, 0, kept);
    return used;
}

Rebuilt RebuildToLimit(int type, int limit, const std::wstring &last, int selStart, int selEnd,
                       const std::wstring &current)
{
    Rebuilt result;
    const int lastLength = static_cast<int>(last.size());
    const int currentLength = static_cast<int>(current.size());
    const int tail = lastLength - selEnd;
    // The record is usable only if the text around the old selection is unchanged. The range tests
    // come first because compare throws on a start past the end.
    const bool consistent = selStart >= 0 && selStart <= selEnd && selEnd <= lastLength &&
                            currentLength - tail >= selStart && tail >= 0 &&
                            current.compare(0, selStart, last, 0, selStart) == 0 &&
                            current.compare(currentLength - tail, tail, last, selEnd, tail) == 0;
    if (!consistent) {
        CutToLimit(type, current, limit, &result.text);
        result.caret = static_cast<int>(result.text.size());
        return result;
    }
    const std::wstring replaced = last.substr(selStart, selEnd - selStart);
    const std::wstring inserted = current.substr(selStart, currentLength - tail - selStart);
    // With limit 5, last "abcd", "b" selected and "XYZ" pasted, current is "aXYZcd". Room is 5 -
    // (4 - 1) = 2, so "XY" is kept, giving "aXYcd" with the caret at 3.
    const int room = limit - (MeasureText(type, last) - MeasureText(type, replaced));
    std::wstring kept = inserted;
    if (MeasureText(type, replaced) < MeasureText(type, inserted))
        CutToLimit(type, inserted, room, &kept);
    result.text = last.substr(0, selStart) + kept + last.substr(selEnd);
    result.caret = selStart + static_cast<int>(kept.size());
    if (MeasureText(type, result.text) > limit) {
        // The text before the change was over the limit already (the limit was lowered): cut it all.
        std::wstring whole = result.text;
        CutToLimit(type, whole, limit, &result.text);
        result.caret = static_cast<int>(result.text.size());
    }
    return result;
}

} // namespace FqEditLimit
