#include "MarkupTestSupport.h"

#include <stdio.h>

#include "typedefs/FqTypedefs.h"

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

atl::CComPtr<IFqTypedefMgr> LoadShippedTypedefs()
{
    atl::CComPtr<IUnknown> object;
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqTypedefLoader> loader;
    if (FAILED(FqCreateTypedefMgr(&object)) ||
        FAILED(object->QueryInterface(IID_IFqTypedefMgr, reinterpret_cast<void **>(&typedefs))) ||
        FAILED(object->QueryInterface(IID_IFqTypedefLoader, reinterpret_cast<void **>(&loader))))
        return nullptr;
    const std::wstring path = ProgramFolder() + L"typedefs\\Fq.typedefs.xml";
    if (FAILED(loader->LoadTypedefs(CJvBSTR(path.c_str()))))
        return nullptr;
    return typedefs;
}

std::wstring GuidText(REFGUID guid)
{
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    std::wstring out = text;
    return out.substr(1, 36);
}

BOOL WriteTextFile(const std::wstring &path, const std::string &text)
{
    for (size_t at = path.find_first_of(L"\\/", 3); at != std::wstring::npos; at = path.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    FILE *file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return FALSE;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}
