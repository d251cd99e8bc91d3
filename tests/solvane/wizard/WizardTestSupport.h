// What the wizard's tests share: a string bundle whose texts name their keys, a recorder of the shell's
// tray calls, and message pumping without waits.
#pragma once

#include "TestFolder.h"

#include "mirrane/JvStringBundle.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Every key's text is "<key>" so a test sees which key a window shows; a few texts carry parameters.
class KeyedStrings
{
public:
    KeyedStrings()
    {
        std::string strings = "<StringBundle>\n";
        for (const char* key : kPlainKeys)
            strings += std::string("<String key=\"") + key + "\">&lt;" + key + "&gt;</String>\n";
        strings += "<String key=\"IDS_ERR_WITH_PRODUCT\">close %CON% first</String>\n";
        strings += "<String key=\"IDS_SHUTAPP_TIP1\">tip1 %CON%</String>\n";
        strings += "<String key=\"IDS_SHUTAPP_TIP2\">tip2 %CON%</String>\n";
        strings += "<String key=\"IDS_EURADLG_EURACOUNT\">count %NUM%</String>\n";
        strings += "<String key=\"IDS_TIME_MINUTE\">m</String>\n";
        strings += "<String key=\"IDS_TIME_SECOND\">s</String>\n";
        strings += "</StringBundle>\n";
        CreateDirectoryW((m_dir.Path() + L"2052").c_str(), nullptr);
        TestFolder::WriteFile(m_dir.Path() + L"2052\\strings.xml", strings);
        TestFolder::WriteFile(m_dir.Path() + L"config.xml",
                              "<I18N default=\"2052\"><Language lcid=\"2052\" file=\"2052\\strings.xml\"/></I18N>");
        JvI18N::SetUserLCID(2052);
        JvI18N::SetConfigFile(L"platform", (m_dir.Path() + L"config.xml").c_str());
    }
    ~KeyedStrings() { JvI18N::SetConfigFile(L"platform", nullptr); }

    static std::wstring Text(const wchar_t* key) { return std::wstring(L"<") + key + L">"; }

private:
    static constexpr const char* kPlainKeys[] = {
        "IDS_ERR_SELF_UPDATE_GET_LOCAL_VERSION_FAILED", "IDS_ERR_SELF_UPDATE_QUERY_NEW_VERSION_FAILED",
        "IDS_ACT_CONNECTING_SERVER", "IDS_ACT_CONNECTED_SERVER", "IDS_ACT_STARTING_DOWNLOAD_UPDATE",
        "IDS_ACT_STARTING_DOWNLOAD_UPDATE_INFO", "IDS_ACT_DOWNLOADING_UPDATE", "IDS_ACT_QUERYING_UPDATE",
        "IDS_ACT_DOWNLOAD_UPDATE_COMPLETE", "IDS_ACT_DOWNLOAD_UPDATE_INFO_COMPLETE", "IDS_ERR_DOWNLOAD_UPDATE_FAILED",
        "IDS_ERR_COPY_FAILED", "IDS_ERR_SELF_UPDATE_PACKAGE_DAMAGED", "IDS_QUERY_PAGE_DEFAULT_WELCOME",
        "IDS_QUERY_PAGE_DEFAULT_PROMPT", "IDS_ACT_SELF_UPDATE_UPGRADING", "IDS_ACT_SELF_UPDATE_UPGRADE_COMPLETE",
        "IDS_ERR_COLLECTMODULEINFOFAILED", "IDS_ERR_UPDATEEXE_ABNORMAL", "IDS_ACT_STARTING_QUERY_MODULE_LIST",
        "IDS_ACT_QUERYING_MODULE_LIST", "IDS_ACT_FINISH_QUERY_MODULE_LIST", "IDS_ERR_QUERYING_MODULE_UPDATE_LIST",
        "IDS_ERR_MULTI_INSTANCE", "IDS_PREVSTEP", "IDS_NEXTSTEP", "IDS_CANCEL", "IDS_CONFIRM", "IDS_CLOSE",
        "IDS_UPDATE_CAPTION", "IDS_PPPrompt_btnRight", "IDS_PPPrompt_btnLeft", "IDS_PPCancel_radPrompt",
        "IDS_PPQuery_Activity", "IDS_INSTALLPAGE_EURATIP1", "IDS_PPWELCOME_Welcome", "IDS_PPError_staPrompt"};
    TestFolder m_dir;
};

struct TrayCall
{
    DWORD message;
    UINT flags;
    HICON icon;
    std::wstring tip;
    std::wstring title;
    std::wstring info;
    UINT timeout;
    UINT id;
    UINT callback;
};

// Records every Shell_NotifyIconW call; answers shellResult.
struct TrayRecorder
{
    static std::vector<TrayCall>& Calls()
    {
        static std::vector<TrayCall> calls;
        return calls;
    }
    static BOOL& Result()
    {
        static BOOL result = TRUE;
        return result;
    }
    static BOOL WINAPI Notify(DWORD message, PNOTIFYICONDATAW nid)
    {
        TrayCall c = {message, nid->uFlags, nid->hIcon, nid->szTip, nid->szInfoTitle, nid->szInfo,
                      nid->uTimeout, nid->uID, nid->uCallbackMessage};
        Calls().push_back(c);
        return Result();
    }
    static void Reset()
    {
        Calls().clear();
        Result() = TRUE;
    }
    static int Count(DWORD message)
    {
        int n = 0;
        for (const TrayCall& c : Calls())
            n += c.message == message;
        return n;
    }
};

// Dispatches everything queued for the thread, a bounded number of rounds; no waiting.
inline void PumpMessages(int rounds = 20)
{
    MSG msg;
    for (int i = 0; i < rounds; ++i)
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
}

inline std::wstring WindowText(HWND h)
{
    wchar_t buffer[1024] = {};
    if (h)
        GetWindowTextW(h, buffer, 1024);
    return buffer;
}
