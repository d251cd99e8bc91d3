// Conversion of a config metadata file into its ".cf" twin: each config node's "configProp" array of
// ("field", "value") texts becomes a node of values typed by the type-definition service.
#include "fq/FqMetadataApi.h"

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "mirrane/JvFileSystem.h"

#include "runtime/FqLog.h"

namespace {

const DWORD kOpenForReading = 2;
const DWORD kCreateForWriting = 0x1002;

// A file of the platform's file system; a plain path is taken under "OSRoot:".
HRESULT OpenConfigFile(const CJvStringW &path, DWORD flags, IJvFile **file)
{
    *file = nullptr;
    if (path.IsEmpty())
        return E_INVALIDARG;
    CJvStringW full = path;
    if (!FS::IsFileSystemFile(path))
        full = CJvStringW(L"OSRoot:") + path;
    HRESULT hr = FS::CreateFileW(full, flags, file);
    if (FAILED(hr)) {
        *file = nullptr;
        LogPrintf(JV_LOG_HERE, 2, L"Assert", L"里个文件打不开： %s flag=%08X", path.GetString(),
                  flags);
    }
    return hr;
}

void DeleteTwin(const CJvStringW &path)
{
    FS::DeleteFileW(FS::IsFileSystemFile(path) ? path : CJvStringW(L"OSRoot:") + path);
}

void LogConfigAssert(const CJvStringW &text)
{
    LogString(JV_LOG_HERE, 2, L"Assert", L"%s", text);
}

// Explains every ("field", "value") of the array into out. lost counts the non-empty values that did
// not reach out (an unknown field, a value the service could not explain, or no type definition at
// all: then every non-empty value).
HRESULT ConvertConfigProps(IJvArray *props, BSTR configType, IJvData *out, int &lost)
{
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqStructType> typeDef;
    if (Util::Fq::GetTypedefMgr(&typedefs) && typedefs) {
        atl::CComPtr<IUnknown> answer;
        if (SUCCEEDED(typedefs->GetType(configType, &answer)) && answer) {
            typeDef.QueryFrom(answer);
        }
    }

    const int count = props->GetCount();
    if (!typeDef) {
        CJvStringW text(L"configAgent:");
        text += L"的configType";
        text += CJvBSTR(configType).GetString();
        text += L"不正确";
        LogConfigAssert(text);
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IJvData> item;
            CJvBSTR value;
            if (SUCCEEDED(props->GetData(i, &item)) && item && item->GetString(L"value", &value) == S_OK &&
                !value.IsEmpty())
                ++lost;
        }
        return E_FAIL;
    }

    for (int i = 0; i < count; ++i) {
        CJvBSTR field;
        CJvBSTR value;
        {
            atl::CComPtr<IJvData> item;
            if (FAILED(props->GetData(i, &item)) || !item)
                continue;
            item->GetString(L"field", &field);
            item->GetString(L"value", &value);
        }
        if (value.IsEmpty())
            continue;
        CJvBSTR typeName;
        if (FAILED(typeDef->GetFieldType(field, &typeName)) || typeName.IsEmpty()) {
            CJvStringW text(L"configAgent:");
            text += field.GetString();
            text += L"属性不正确";
            LogConfigAssert(text);
            ++lost;
            continue;
        }
        if (FAILED(typedefs->ConvertValue(field, value, typeName, out)))
            ++lost;
    }
    return S_OK;
}

} // namespace

namespace Util {
namespace Metadata {

HRESULT ConvertConfigMd(LPCWSTR path)
{
    CJvStringW source(path);
    atl::CComPtr<IJvFile> file;
    if (FAILED(OpenConfigFile(source, kOpenForReading, &file)) || !file)
        return S_OK; // a missing file is no error to the callers
    DWORD size = 0;
    file->GetSize(&size);
    if (size < 1)
        return S_FALSE;

    atl::CComPtr<IJvBuffer> bytes;
    atl::CComPtr<IJvData> root;
    HRESULT hr = Util::Data::CreateJvBuffer(&bytes);
    if (SUCCEEDED(hr))
        hr = file->ReadAll(bytes);
    file->Close();
    file = nullptr;
    if (SUCCEEDED(hr))
        hr = Util::Data::CreateJvData(&root);
    if (SUCCEEDED(hr))
        hr = root->LoadBuffer(bytes);
    bytes = nullptr;
    if (FAILED(hr))
        return hr; // a damaged file would come out as an empty twin

    int lost = 0;
    const int keys = root->GetCount();
    for (int i = 0; i < keys; ++i) {
        CJvBSTR key;
        if (FAILED(root->GetNameAt(i, &key)))
            continue;
        atl::CComPtr<IJvData> config;
        atl::CComPtr<IJvData> properties;
        atl::CComPtr<IJvArray> props;
        CJvBSTR configType;
        if (SUCCEEDED(root->GetData(key, &config)) && config &&
            SUCCEEDED(config->GetData(L"properties", &properties)) && properties &&
            SUCCEEDED(properties->GetArray(L"configProp", &props)) && props &&
            properties->GetString(L"configType", &configType) == S_OK) {
            atl::CComPtr<IJvData> converted;
            if (SUCCEEDED(Util::Data::CreateJvData(&converted))) {
                ConvertConfigProps(props, configType, converted, lost);
                properties->Remove(L"configProp", JVDT_ARRAY);
                properties->PutData(L"configProp", converted);
            }
        }
    }

    // The twin would be read in place of the source and miss these values: write none.
    if (lost > 0)
        return E_FAIL;

    atl::CComPtr<IJvBuffer> output;
    hr = Util::Data::CreateJvBuffer(&output);
    if (SUCCEEDED(hr))
        hr = root->SaveBinary(output);
    root = nullptr;
    if (FAILED(hr))
        return hr;

    atl::CComPtr<IJvFile> twin;
    hr = OpenConfigFile(source + L".cf", kCreateForWriting, &twin);
    if (SUCCEEDED(hr) && twin) {
        DWORD written = 0;
        const DWORD length = output->GetSize();
        hr = twin->Write(output->GetData(), length, &written);
        if (SUCCEEDED(hr) && written != length)
            hr = HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
        HRESULT closed = twin->Close();
        if (SUCCEEDED(hr) && FAILED(closed))
            hr = closed;
        twin = nullptr;
        // A twin cut short would be read as the whole configuration.
        if (FAILED(hr))
            DeleteTwin(source + L".cf");
    } else if (SUCCEEDED(hr)) {
        hr = E_FAIL;
    }
    return FAILED(hr) ? hr : S_OK;
}

} // namespace Metadata
} // namespace Util
