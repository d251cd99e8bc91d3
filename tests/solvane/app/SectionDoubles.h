// Command-line sections of the child workflows as the later workflows define them, as doubles.
#pragma once

#include "FileUtil.h"
#include "WorkFlowInterfaces.h"

#include <string>
#include <vector>

// Records every step it is given and, when scripted, reports its end to its parent.
class CChildFlowDouble
{
public:
    // One step as received: the message constant of the step and its two arguments.
    struct Call
    {
        UINT message;
        int a, b;
    };
    std::vector<Call> calls;
    // Set through SetParentFlow, not owned. While it is null no end is reported, even with an exit
    // code scripted.
    IWorkFlowBase* parent = nullptr;
    int exitCode = -1;  // -1: never reports
    IWorkFlowBase* self = nullptr;

    // Only a start triggers the report. The scripted code travels as the first argument of
    // WFM_CHILDEXIT and is posted, so the parent receives it through the workflow messages and not
    // from within this call.
    void Record(UINT m, int a, int b)
    {
        calls.push_back({m, a, b});
        if (m == WFM_START && exitCode >= 0 && parent)
            PostWorkFlowMessage(parent, WFM_CHILDEXIT, exitCode, 0);
    }
    // Adds the comparison result, 1 for a start and 0 for other steps.
    int Starts() const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.message == WFM_START;
        return n;
    }
};

// Implements the workflow steps by recording them. The class using it must have a member named
// rec; it may be declared after the macro, since member function bodies see the complete class.
// Each step returns 0.
#define CHILD_FLOW_STEPS \
    int Start(int a, int b) override { rec.Record(WFM_START, a, b); return 0; } \
    int Next(int a, int b) override { rec.Record(WFM_NEXT, a, b); return 0; } \
    int OnResult(int a, int b) override { rec.Record(WFM_RESULT, a, b); return 0; } \
    int Exit(int a, int b) override { rec.Record(WFM_EXIT, a, b); return 0; } \
    int OnChildExit(int a, int b) override { rec.Record(WFM_CHILDEXIT, a, b); return 0; } \
    void SetParentFlow(IWorkFlowBase* p) override { rec.parent = p; }

// Section with one switch, "network", that takes one value. pending is true between the switch and
// its value; a section that was not given at all counts as complete.
class CNetworkDouble : public INetworkSetupWorkFlow
{
public:
    CHILD_FLOW_STEPS
    CChildFlowDouble rec;
    bool pending = false;
    std::wstring value;
    BOOL ParseParamFlag(const wchar_t* n) override
    {
        if (wcscmp(n, L"network") != 0)
            return FALSE;
        pending = true;
        return TRUE;
    }
    // Text is accepted just after the switch; otherwise FALSE reports that the text is not this
    // section's.
    BOOL ParseParamNotFlag(const wchar_t* t) override
    {
        if (!pending)
            return FALSE;
        value = t;
        pending = false;
        return TRUE;
    }
    BOOL IsComplete() override { return !pending; }
};

// Section with two switches: "copy" needs a path after it, "newest" stands alone. The mode is set
// as soon as the switch is seen, so a missing path shows in IsComplete and not in the mode.
class CSelfUpdateDouble : public ISelfUpdateWorkFlow
{
public:
    CHILD_FLOW_STEPS
    CChildFlowDouble rec;
    int mode = SELFUPDATE_NONE;
    bool pending = false;
    std::wstring copyPath;
    std::wstring target;
    std::wstring relaunchProgram;
    BOOL ParseParamFlag(const wchar_t* n) override
    {
        // While the path of "copy" is outstanding, another switch is refused and pending stays
        // set.
        if (pending)
            return FALSE;
        if (wcscmp(n, L"copy") == 0)
        {
            mode = SELFUPDATE_COPY;
            pending = true;
            return TRUE;
        }
        if (wcscmp(n, L"newest") == 0)
        {
            mode = SELFUPDATE_NEWEST;
            return TRUE;
        }
        return FALSE;
    }
    BOOL ParseParamNotFlag(const wchar_t* t) override
    {
        if (!pending)
            return FALSE;
        copyPath = t;
        pending = false;
        return TRUE;
    }
    BOOL IsComplete() override { return !pending; }
    int GetSelfUpdateMode() override { return mode; }
    CString GetTargetPath() override { return CString(target.c_str()); }
    // Replaces the text passed in. With program p.exe the result is "p.exe" in quotes, a space,
    // /newest and a final space, so that further switches can be appended directly.
    void BuildRelaunchCommandLine(CString& commandLine) override
    {
        commandLine.Format(L"\"%ls\" %ls ", relaunchProgram.c_str(), L"/newest");
    }
    BOOL VerifyRelaunchProgram() override { return relaunchVerified; }
    BOOL relaunchVerified = TRUE;
};

// Section that insists on one /G with a value: unlike the other two it is incomplete when the
// switch is absent. It collects its switches while parsing, so a relaunch can hand them on.
class CModuleDouble : public IModuleUpdateWorkFlow
{
public:
    CHILD_FLOW_STEPS
    CChildFlowDouble rec;
    bool pending = false, given = false;
    std::wstring guid;
    CString switches;
    BOOL ParseParamFlag(const wchar_t* n) override
    {
        // Refuses a second /G as well as a switch standing where the value is due.
        if (pending || given || wcscmp(n, L"G") != 0)
            return FALSE;
        pending = given = true;
        switches += L" /G ";
        return TRUE;
    }
    BOOL ParseParamNotFlag(const wchar_t* t) override
    {
        if (!pending)
            return FALSE;
        guid = t;
        pending = false;
        // Quoted again for the next command line: {X} adds "{X}" in quotes after the " /G " stored
        // with the switch.
        switches += QuoteArgument(t);
        switches += L" ";
        return TRUE;
    }
    BOOL IsComplete() override { return !pending && given; }
    void AppendSwitches(CString& commandLine) override { commandLine += switches; }
};

// The wizard as the engine sees it, scripted by the test.
class CWizardDouble : public IUpdateWizard
{
public:
    std::vector<int> exits;
    std::vector<std::wstring> errors;
    // Scripted answer of DoModal, which opens no window and just counts its runs.
    INT_PTR modalResult = -1;
    int modalRuns = 0;
    void OnWorkFlowExit(int code) override { exits.push_back(code); }
    INT_PTR DoModal() override
    {
        ++modalRuns;
        return modalResult;
    }
    void RunWithError(LPCWSTR key) override { errors.push_back(key); }
    CWnd* GetWindow() override { return nullptr; }
};
