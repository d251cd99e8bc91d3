// Identities and test hooks of the test COM server, shared by the server and its tests.
#pragma once
#include <windows.h>

#define FQATL_CALC_PROGID L"FqAtlTest.Calc.1"
#define FQATL_CALC_VIPROGID L"FqAtlTest.Calc"
#define FQATL_SAME_PROGID L"FqAtlTest.Same"
#define FQATL_FLAKY_PROGID L"FqAtlTest.Flaky.1"
#define FQATL_FLAKY_VIPROGID L"FqAtlTest.Flaky"

// {7273DB11-57FD-44F1-94AA-F380699665F7}: ProgID and version-independent ProgID are one text.
static const CLSID CLSID_FqAtlSame = {0x7273DB11, 0x57FD, 0x44F1, {0x94, 0xAA, 0xF3, 0x80, 0x69, 0x96, 0x65, 0xF7}};
// {4CE34192-1699-4909-9289-52108ECEF4DA}: its registration fails on request.
static const CLSID CLSID_FqAtlFlaky = {0x4CE34192, 0x1699, 0x4909, {0x92, 0x89, 0x52, 0x10, 0x8E, 0xCE, 0xF4, 0xDA}};

// Events of the module's life, appended to this environment variable of the process.
#define FQATL_EVENTS_VARIABLE L"FQATL_TESTSERVER_EVENTS"

typedef void(WINAPI* AtlTestSetRegisterFailureFn)(BOOL fail);
typedef LCID(WINAPI* AtlTestLastRegistryLocaleFn)();
typedef LONG(WINAPI* AtlTestLockCountFn)();
typedef BOOL(WINAPI* AtlTestIsInitFailedFn)();
