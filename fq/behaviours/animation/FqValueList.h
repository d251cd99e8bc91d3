// Value lists: decimal integers separated by "," (written without blanks, read loosely), the text form
// in which animations carry rectangles, points and channel values; and the comma-separated expression
// lists of a formula.
#pragma once

#include <string>
#include <vector>

// A leading integer as the C library's _wtol reads it (white space, a sign, digits; reading stops at the
// first other character; no digits give 0), held to the 32-bit range instead of overflowing.
int ReadLeadingInt(const wchar_t *text);

// Appends the integers of the list: every piece between commas read by ReadLeadingInt (an empty piece
// gives 0, a trailing comma a last 0; a text with no comma, or one that starts with one, is one value).
// True when the vector holds at least one value afterwards.
bool ParseIntList(const std::wstring &text, std::vector<int> &values);

// Appends the pieces between commas exactly as written (a text without a comma, or starting with one, is
// one piece).
bool SplitTextList(const std::wstring &text, std::vector<std::wstring> &pieces);

// The list text of the values ("12,-3,40"); true when it is not empty.
bool JoinIntList(const std::vector<int> &values, std::wstring &text);
