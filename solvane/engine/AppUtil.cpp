/*
 * Stateless helpers that order versions, group strategy codes, split and copy lists, measure disk
 * space and fetch texts. Each works on its arguments alone, except that HasFreeDiskSpace looks up
 * the update root and LoadResString reads the string bundle.
 */
#include "AppUtil.h"

#include "FileUtil.h"
#include "UpdatePkgInfo.h"

#include "mirrane/JvStringBundle.h"

int VersionCompare(DWORD version1, WORD sp1, DWORD kb1, DWORD version2, WORD sp2, DWORD kb2)
{
    if (version1 != version2)
        return version1 > version2 ? 1 : -1;
    // The service pack counts only between equal versions, and the KB number only between equal
    // service packs.
    if (sp1 != sp2)
        return sp1 > sp2 ? 1 : -1;
    if (kb1 != kb2)
        return kb1 > kb2 ? 1 : -1;
    return 0;
}

int StrategyGroup(int code)
{
    // Only the low byte decides, so 0x103 gives group 2 just as 3 does.
    switch (code & 0xFF)
    {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return -1;
    }
}

void SplitList(CString& text, CStringList& list)
{
    int first = 0, last = text.GetLength();
    while (first < last && text[first] == L' ')
        ++first;
    while (last > first && text[last - 1] == L' ')
        --last;
    text = text.Mid(first, last - first);
    if (text.IsEmpty())
        return;
    int start = 0;
    const int length = text.GetLength();
    // Inner empty pieces and spaces are kept, but a final semicolon adds nothing: "a;; b;" gives
    // "a", "" and " b".
    while (start < length)
    {
        int end = text.Find(L';', start);
        if (end < 0)
        {
            list.AddTail(text.Mid(start));
            break;
        }
        list.AddTail(text.Mid(start, end - start));
        start = end + 1;
    }
}

BOOL CopyStringList(const CStringList& from, CStringList& to)
{
    for (POSITION pos = from.GetHeadPosition(); pos;)
        to.AddTail(from.GetNext(pos));
    return TRUE;
}

BOOL HasFreeDiskSpaceAt(LPCWSTR folder, DWORD bytesLow, DWORD bytesHigh)
{
    ULARGE_INTEGER available = {}, total = {}, free = {};
    if (!folder || !GetDiskFreeSpaceExW(folder, &available, &total, &free))
        return FALSE;
    ULARGE_INTEGER wanted;
    // The halves form one 64-bit count: high 1 with low 0 asks for 4 GiB.
    wanted.LowPart = bytesLow;
    wanted.HighPart = bytesHigh;
    return free.QuadPart >= wanted.QuadPart;
}

BOOL HasFreeDiskSpace(DWORD bytesLow, DWORD bytesHigh)
{
    const CString root = GetUpdateRootDirectory();
    return HasFreeDiskSpaceAt(root.GetString(), bytesLow, bytesHigh);
}

CString LoadResString(LPCWSTR key)
{
    if (!key || !*key)
        return CString();
    CString full(L"platform:");
    full += key;
    LPCWSTR text = JvStringBundle::LoadStringW(full.GetString());
    return CString(text ? text : L"");
}

BOOL IsMainModulePackage(const tagUPDATEPKGINFO& pkg, const CString& mainModuleGuid)
{
    // Without the empty check, a package lacking a GUID would match an unknown main module.
    return !mainModuleGuid.IsEmpty() && pkg.strPACKAGE_MODULETYPEGUID.CompareNoCase(mainModuleGuid) == 0;
}
