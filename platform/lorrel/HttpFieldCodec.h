// The wire form of request and answer fields (see include/lorrel/JvHttpDownload.h).
#pragma once

#include <windows.h>

#include <string>

// Static helpers that check field names and convert values to and from their wire form. The
// encoders cannot report failure; the decoders return false for malformed input, and the caller
// must test that.
class CHttpFieldCodec
{
public:
    static const wchar_t* Prefix() { return L"X-Jv-"; }
    static bool IsValidName(LPCWSTR name);
    static std::string EncodeText(LPCWSTR text);
    static std::string EncodeNumber(DWORD value);
    static std::string EncodeBytes(const BYTE* p, DWORD cb);
    static bool DecodeText(const std::string& wire, std::wstring* text);
    static bool DecodeNumber(const std::string& wire, DWORD* value);
    static bool DecodeBytes(const std::string& wire, std::string* bytes);
};
