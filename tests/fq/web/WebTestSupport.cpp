/*
 * Sets up what a web hosting test needs around it and takes it away again. The registry entries
 * and the temporary folder are made in constructors and removed in destructors, so each lasts as
 * long as the object that stands for it. The permission lists are built node by node from plain
 * tables, under the keys written here. The permission state belongs to the whole process, so the
 * fixture resets it both before and after a test.
 */
#include "WebTestSupport.h"

#include <shellapi.h>

#include "fq/FqWebApi.h"

namespace {
// Wine's HKEY_CLASSES_ROOT does not show the user's classes (HKCU\Software\Classes), so the tests'
// registrations go where every class reader of the process looks.
void DeleteUserKey(const std::wstring &key) { RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()); }

void SetDefaultValue(const std::wstring &key, const std::wstring &value, DWORD kind)
{
    // ASSERT_EQ returns from the function it stands in and cannot be used in a constructor, which
    // is why the registering constructors call this helper.
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                             &handle, nullptr));
    // The size is in bytes and includes the final zero: "abc" takes (3 + 1) * 2 = 8.
    RegSetValueExW(handle, nullptr, 0, kind, reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}
} // namespace

std::wstring GuidText(REFGUID guid)
{
    // The braced text has 38 characters, 39 with its final zero.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TempFolder::TempFolder()
{
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    path = std::wstring(base) + L"fqweb" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(GetTickCount()) + L"\\";
    CreateDirectoryW(path.c_str(), nullptr);
}

TempFolder::~TempFolder()
{
    std::wstring from = path.substr(0, path.size() - 1);
    // The shell expects a list closed by two zeros: this one ends the path, c_str() adds the
    // other. The final backslash was cut off above.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

RegisteredServer::RegisteredServer(REFCLSID id, const std::wstring &path, bool expand) : clsid(id)
{
    SetDefaultValue(L"CLSID\\" + GuidText(id) + L"\\InprocServer32", path, expand ? REG_EXPAND_SZ : REG_SZ);
}

// Removes the whole CLSID\{clsid} key, not only the InprocServer32 below it.
RegisteredServer::~RegisteredServer() { DeleteUserKey(L"CLSID\\" + GuidText(clsid)); }

RegisteredProgId::RegisteredProgId(const std::wstring &name, REFCLSID clsid) : progId(name)
{
    SetDefaultValue(name + L"\\CLSID", GuidText(clsid), REG_SZ);
}

RegisteredProgId::~RegisteredProgId() { DeleteUserKey(progId); }

atl::CComPtr<IJvArray> FileList(const std::vector<std::wstring> &names)
{
    atl::CComPtr<IJvArray> list;
    Util::Data::CreateJvArray(&list.p);
    for (const std::wstring &name : names) {
        atl::CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node.p);
        node->PutString(L"activeFile", name.c_str());
        list->AddData(node);
    }
    return list;
}

atl::CComPtr<IJvArray> ClsidList(const std::vector<ClsidEntry> &entries)
{
    atl::CComPtr<IJvArray> list;
    Util::Data::CreateJvArray(&list.p);
    for (const ClsidEntry &entry : entries) {
        atl::CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node.p);
        node->PutGUID(L"activeClsID", entry.clsid);
        node->PutDWORD(L"activeMS", entry.ms);
        node->PutDWORD(L"activeLS", entry.ls);
        list->AddData(node);
    }
    return list;
}

void PermitTest::SetUp()
{
    ActiveXTest::SetUp();
    Util::IEActiveX::SetPermitEnable(FALSE);
    Util::IEActiveX::SetPermitActiveFileList(nullptr);
    Util::IEActiveX::SetPermitActiveXClsidList(nullptr);
}

void PermitTest::TearDown()
{
    Util::IEActiveX::SetPermitEnable(FALSE);
    Util::IEActiveX::SetPermitActiveFileList(nullptr);
    Util::IEActiveX::SetPermitActiveXClsidList(nullptr);
    ActiveXTest::TearDown();
}
