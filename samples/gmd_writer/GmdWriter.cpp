// FqGmdWriter: writes the ".gmd" twin of markup files (xtml, ui or config XML), the binary form of the
// tree the metadata manager would make of them, so that hosts load the twin instead of parsing XML.
//
//   FqGmdWriter.exe [--typedefs document]... file...
//
// The files are converted through the type-definition service with the typedef documents named (by
// default typedefs\Fq.typedefs.xml beside the program). Each twin is written beside its file under a
// temporary name and then moved over the old twin, so a failed run leaves no twin cut short.
// Exit codes: 0 every twin written; 1 bad command line; 2 the service or a typedef document could not
// be loaded; 3 a file could not be converted or its twin written (the files after it are still done).
#include <initguid.h>

#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "common/ByteIo.h"
#include "fq/FqMarkupApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "typedefs/FqTypedefs.h"

namespace {

const wchar_t kTwinSuffix[] = L".gmd";
const wchar_t kTemporarySuffix[] = L".gmd.tmp";
const wchar_t kDefaultTypedefs[] = L"typedefs\\Fq.typedefs.xml";

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

HRESULT ProvideTypedefs(const std::vector<std::wstring> &documents)
{
    atl::CComPtr<IUnknown> service;
    HRESULT hr = FqCreateTypedefMgr(&service);
    atl::CComPtr<IFqTypedefLoader> loader;
    if (SUCCEEDED(hr))
        hr = loader.QueryFrom(service);
    for (const std::wstring &document : documents) {
        if (FAILED(hr))
            break;
        hr = loader->LoadTypedefs(CJvBSTR(document.c_str()));
        if (FAILED(hr))
            fprintf(stderr, "FqGmdWriter: the typedef document %ls cannot be loaded (0x%08lX)\n", document.c_str(),
                    static_cast<unsigned long>(hr));
    }
    if (SUCCEEDED(hr))
        hr = Util::Fq::ProvideService(IID_IFqTypedefMgr, service);
    return hr;
}

bool WriteFileWhole(const std::wstring &path, const BYTE *bytes, DWORD size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = WriteAll(file, bytes, size) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

HRESULT WriteTwin(const std::wstring &file)
{
    atl::CComPtr<IJvData> tree;
    atl::CComPtr<IJvBuffer> bytes;
    HRESULT hr = Util::Data::CreateJvData(&tree);
    if (SUCCEEDED(hr))
        hr = Util::Metadata::LoadMarkupXml(file.c_str(), L"", tree);
    if (SUCCEEDED(hr))
        hr = Util::Data::CreateJvBuffer(&bytes);
    if (SUCCEEDED(hr))
        hr = tree->SaveBinary(bytes);
    if (FAILED(hr))
        return hr;
    // An empty twin would stand for nothing at all: the metadata manager refuses it, so do we.
    if (bytes->GetSize() == 0)
        return E_FAIL;
    const std::wstring temporary = file + kTemporarySuffix, twin = file + kTwinSuffix;
    if (!WriteFileWhole(temporary, bytes->GetData(), bytes->GetSize()) ||
        !MoveFileExW(temporary.c_str(), twin.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        hr = HRESULT_FROM_WIN32(GetLastError());
        DeleteFileW(temporary.c_str());
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}

int Run(int argc, wchar_t **argv)
{
    std::vector<std::wstring> typedefs, files;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--typedefs") == 0 && i + 1 < argc)
            typedefs.push_back(argv[++i]);
        else if (wcsncmp(argv[i], L"--", 2) == 0)
            usage = true;
        else
            files.push_back(argv[i]);
    }
    if (usage || files.empty()) {
        fprintf(stderr, "usage: FqGmdWriter [--typedefs document]... file...\n");
        return 1;
    }
    if (typedefs.empty())
        typedefs.push_back(ProgramFolder() + kDefaultTypedefs);
    if (FAILED(ProvideTypedefs(typedefs)))
        return 2;
    int code = 0;
    for (const std::wstring &file : files) {
        HRESULT hr = WriteTwin(file);
        if (FAILED(hr)) {
            fprintf(stderr, "FqGmdWriter: %ls: no twin written (0x%08lX)\n", file.c_str(), static_cast<unsigned long>(hr));
            code = 3;
        } else {
            printf("FqGmdWriter: %ls%ls\n", file.c_str(), kTwinSuffix);
        }
    }
    return code;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (FAILED(OleInitialize(nullptr)))
        return 2;
    int code = Run(argc, argv);
    OleUninitialize();
    return code;
}
