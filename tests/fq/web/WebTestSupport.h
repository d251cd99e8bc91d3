// What the web hosting tests share: server registrations of the tests' own classes (under
// HKCU\Software\Classes, gone when the test ends), the folder of the test program, permission lists
// built from tables, and a fixture that leaves the process's permission state as it found it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ActiveXTestSupport.h"
#include "atl/ComPtr.h"
#include "jv/JvData.h"

std::wstring GuidText(REFGUID guid);
// The folder of the running test program, with its final backslash.
std::wstring ProgramFolder();
// An empty folder of its own under the temporary folder, removed with what it holds.
struct TempFolder {
    std::wstring path; // with its final backslash
    TempFolder();
    ~TempFolder();
};

// CLSID\{clsid}\InprocServer32 of the user's classes names path (REG_EXPAND_SZ when expand).
struct RegisteredServer {
    CLSID clsid;
    RegisteredServer(REFCLSID id, const std::wstring &path, bool expand = false);
    ~RegisteredServer();
};

// A ProgID of the user's classes naming a CLSID.
struct RegisteredProgId {
    std::wstring progId;
    RegisteredProgId(const std::wstring &name, REFCLSID clsid);
    ~RegisteredProgId();
};

struct ClsidEntry {
    CLSID clsid;
    DWORD ms;
    DWORD ls;
};
atl::CComPtr<IJvArray> FileList(const std::vector<std::wstring> &names);
atl::CComPtr<IJvArray> ClsidList(const std::vector<ClsidEntry> &entries);

// The permission switch off and both lists empty before and after each test.
class PermitTest : public ActiveXTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
