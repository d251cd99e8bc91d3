#include "FakeVelkinSupport.h"

#include "FakeVelkinProtocol.h"
#include "ProcessList.h"
#include "mirrane/JvOPCallObject.h"
#include "velkin/VelkinProtocol.h"

namespace {

class CTestProxy : public CJvOPCallObjectBase {
public:
    CTestProxy() : CJvOPCallObjectBase(true) {}
};

} // namespace

std::wstring BinFolder()
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

HRESULT CallStandIn(LPCWSTR name, std::vector<VARIANT> args)
{
    atl::CComPtr<CTestProxy> control(new CTestProxy());
    if (!UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, FAKE_VELKIN_CONTROL_TEXT, control))
        return JV_E_OPCALL_DISCONNECTED;
    return control->Send(name, int(args.size()), args.empty() ? nullptr : args.data());
}

std::vector<std::wstring> TakeRecord(bool withWindowQueries)
{
    VARIANT record;
    VariantInit(&record);
    VARIANT a;
    a.vt = VT_BYREF | VT_VARIANT;
    a.pvarVal = &record;
    std::wstring text;
    if (SUCCEEDED(CallStandIn(L"TakeRecord", {a})) && record.vt == VT_BSTR)
        text.assign(record.bstrVal, SysStringLen(record.bstrVal));
    VariantClear(&record);
    std::vector<std::wstring> lines;
    size_t at = 0;
    // A line counts only once its line break is there: "a\nb\n" gives "a" and "b".
    for (size_t end; (end = text.find(L'\n', at)) != std::wstring::npos; at = end + 1) {
        std::wstring line = text.substr(at, end - at);
        if (withWindowQueries || line.compare(0, 23, L"container.GetControlWin") != 0)
            lines.push_back(line);
    }
    return lines;
}

std::string Narrow(const std::vector<std::wstring> &lines)
{
    std::string text;
    for (const std::wstring &l : lines)
        text += std::string(l.begin(), l.end()) + "\n";
    return text;
}

bool NoHostRuns()
{
    return ProcessesNamed(VELKIN_PROGRAM_FILE) == 0 && ProcessesNamed(FAKE_VELKIN_PROGRAM_FILE) == 0;
}

bool CTestProcess::Start(const std::wstring &program, const std::wstring &args)
{
    // CreateProcessW may write into the command line, so it gets a modifiable string; the quotes
    // keep a path with spaces in one piece.
    std::wstring line = L"\"" + program + L"\" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    return CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
}

void CTestProcess::Stop()
{
    if (!pi.hProcess)
        return;
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // The cleared handle turns a second Stop into a no-op, as when the destructor follows an
    // explicit call.
    pi = PROCESS_INFORMATION();
}
