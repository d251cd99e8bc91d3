/*
 * Encrypts a string with the Windows data protection API for the current user and stores it as hex
 * text, and turns such text back. Prompts are forbidden, so a call that needs one fails; the
 * output argument is set only on success.
 */
#include "UserDataProtection.h"

#include "FileUtil.h"

#include <wincrypt.h>

#include <string.h>

#include <vector>

namespace {
const wchar_t kDescription[] = L"Solvane";
}

BOOL ProtectForUser(const CString& plain, CString& stored)
{
    // The length is in bytes, without the terminating null: 3 characters give 6.
    DATA_BLOB in = {DWORD(plain.GetLength() * sizeof(wchar_t)),
                    reinterpret_cast<BYTE*>(const_cast<wchar_t*>(plain.GetString()))};
    DATA_BLOB out = {0, nullptr};
    if (!CryptProtectData(&in, kDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return FALSE;
    CString text;
    BOOL ok = BytesToHexString(out.pbData, int(out.cbData), text);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    if (ok)
        stored = text;
    return ok;
}

BOOL UnprotectForUser(const CString& stored, CString& plain)
{
    const int length = stored.GetLength();
    if (length == 0 || length % 2 != 0)
        return FALSE;
    std::vector<BYTE> bytes(length / 2);
    if (!HexToBytes(stored.GetString(), unsigned(length), bytes.data()))
        return FALSE;
    DATA_BLOB in = {DWORD(bytes.size()), bytes.data()};
    DATA_BLOB out = {0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return FALSE;
    // No terminator was stored, so the length comes from the byte count: 6 bytes give 3
    // characters, and an odd count fails.
    BOOL ok = out.cbData % sizeof(wchar_t) == 0;
    if (ok)
        plain = CString(reinterpret_cast<const wchar_t*>(out.pbData), int(out.cbData / sizeof(wchar_t)));
    if (out.pbData)
    {
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
    }
    return ok;
}
