// What the content page tests share: a wizard whose strategy is the test's, a strategy that records the
// wizard's answers, package records and reading the pages' controls.
#pragma once

#include "CNqUpdateUICenter.h"
#include "UpdateDataCenter.h"
#include "UpdateStrategyBase.h"
#include "EngineTestPaths.h"
#include "WizardTestSupport.h"

#include <string>
#include <vector>

// The wizard over the test's engine objects; its strategy is whatever the test names.
class PagesWizard : public CNqUpdateUICenter
{
public:
    explicit PagesWizard(const tagWIZARDENGINE* engine) : CNqUpdateUICenter(nullptr, 0, engine) {}
    CUpdateStrategyBase* strategy = nullptr;
    CUpdateStrategyBase* GetStrategy() const override { return strategy; }
    BOOL OnInitDialog() override
    {
        const BOOL r = CNqUpdateUICenter::OnInitDialog();
        GetTray().SetShellNotifyIcon(TrayRecorder::Notify);
        return r;
    }
};

// Records what the wizard answers; the package list and the current package are set by the test.
class RecordingStrategy : public CUpdateStrategyBase
{
public:
    explicit RecordingStrategy(CUpdateDataCenter* dataCenter) : CUpdateStrategyBase(nullptr, dataCenter) {}
    void OnModeSelected(BOOL ok, int mode) override { calls.push_back("mode " + std::to_string(ok) + " " + std::to_string(mode)); }
    void OnPackagesChosen(BOOL accept, BOOL later, CStringList* chosen) override
    {
        std::string call = "chosen " + std::to_string(accept) + " " + std::to_string(later);
        for (POSITION pos = chosen ? chosen->GetHeadPosition() : nullptr; pos;)
        {
            const CString guid = chosen->GetNext(pos);
            call += " " + std::string(guid.GetString(), guid.GetString() + guid.GetLength());
        }
        calls.push_back(call);
    }
    void Cancel() override { calls.push_back("cancel"); }
    void OnEulaAnswer(BOOL accepted) override { calls.push_back("eula " + std::to_string(accepted)); }
    void OnShutAppAnswer(BOOL refused) override { calls.push_back("shutapp " + std::to_string(refused)); }
    void SetIndex(int index) { m_index = index; }
    std::vector<std::string> calls;
};

// A package record in the data centre (which owns it).
inline tagUPDATEPKGINFO* AddPackageRecord(CUpdateDataCenter& data, const wchar_t* guid, const wchar_t* name,
                                          BYTE type, DWORD size)
{
    tagUPDATEPKGINFO* pkg = new tagUPDATEPKGINFO;
    pkg->strPACKAGE_GUID = guid;
    pkg->strPACKAGE_NAME = name;
    pkg->cPACKAGE_TYPE = type;
    pkg->dwPACKAGE_FILESIZE = size;
    data.AddPkgInfo(pkg);
    return pkg;
}

inline std::wstring ItemText(HWND page, int id) { return WindowText(GetDlgItem(page, id)); }
inline bool ItemEnabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
inline bool ItemVisible(HWND page, int id) { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }
