#include "ModuleHelper.h"

#include "EngineLog.h"
#include "EngineSettings.h"
#include "Tea.h"
#include "UpdateDataCenter.h"

#include <stdlib.h>

namespace {

const wchar_t kModule[] = L"AutoUpdate";
#define MODULELOG(...) LogWrite(L"ModuleHelper.cpp", __LINE__, L"CModuleHelper", 3, kModule, __VA_ARGS__)

const DWORD kHeaderBytes = 2;

CString EntryText(IJvData* entry, LPCWSTR key)
{
    LPCWSTR value = nullptr;
    int length = 0;
    if (!entry || FAILED(entry->GetStringRef(key, &value, &length)) || !value)
        return CString();
    return CString(value, length);
}

// A decimal number; text that is not one gives 0.
long long DecimalValue(const CString& text)
{
    return _wtoi64(text.GetString());
}

}  // namespace

CModuleHelper::CModuleHelper() {}

CModuleHelper::~CModuleHelper() {}

BOOL CModuleHelper::ReadPluginList(const CString& path)
{
    if (!m_list)
        Util::Data::CreateJvArray(&m_list);
    if (m_list)
        m_list->RemoveAll();

    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size < kMinFileBytes || size > kMaxFileBytes)
    {
        CloseHandle(file);
        MODULELOG(L"plug-in list refused: size");
        return FALSE;
    }
    BYTE header[kHeaderBytes] = {1, 1};
    DWORD got = 0;
    if (!ReadFile(file, header, kHeaderBytes, &got, nullptr) || got != kHeaderBytes || header[0] || header[1])
    {
        CloseHandle(file);
        MODULELOG(L"plug-in list refused: header");
        return FALSE;
    }
    const DWORD cipherBytes = size - kHeaderBytes;
    BYTE* cipher = new (std::nothrow) BYTE[cipherBytes];
    BYTE* plain = new (std::nothrow) BYTE[size];
    BOOL read = cipher && plain && ReadFile(file, cipher, cipherBytes, &got, nullptr) && got == cipherBytes;
    CloseHandle(file);
    if (!read)
    {
        delete[] cipher;
        delete[] plain;
        return FALSE;
    }

    BYTE key[16];
    CEngineSettings::GetPluginListKey(key);
    int plainLength = int(size);
    atl::CComPtr<IJvArray> list;
    if (TeaStreamDecrypt(cipher, int(cipherBytes), key, plain, &plainLength))
    {
        atl::CComPtr<IJvBuffer> buffer;
        if (SUCCEEDED(Util::Data::CreateJvBuffer(plain, DWORD(plainLength), &buffer)) &&
            SUCCEEDED(Util::Data::CreateJvArray(&list)) && FAILED(list->LoadBuffer(buffer)))
            list.Release();
    }
    else
        MODULELOG(L"plug-in list does not decipher");
    SecureZeroMemory(key, sizeof(key));
    delete[] cipher;
    delete[] plain;
    m_list = list;
    return TRUE;
}

void CModuleHelper::AddPluginModules(CUpdateDataCenter* dataCenter) const
{
    if (!dataCenter || !m_list)
        return;
    const int count = m_list->GetCount();
    for (int i = 0; i < count; ++i)
    {
        atl::CComPtr<IJvData> entry;
        if (FAILED(m_list->GetData(i, &entry)) || !entry)
            continue;
        const CString guid = EntryText(entry, L"strAUGuid");
        const CString versionText = EntryText(entry, L"strVersion");
        const CString bitText = EntryText(entry, L"bitID");
        const CString name = EntryText(entry, L"strPluginName");
        if (versionText.IsEmpty())
            continue;
        const long long version = DecimalValue(versionText);
        const long long bitId = DecimalValue(bitText);
        if (name.IsEmpty() || bitId <= 0 || bitId > kMaxBitId)
            continue;
        dataCenter->AddPluginModule(guid, int(bitId), DWORD(version), name);
    }
}
