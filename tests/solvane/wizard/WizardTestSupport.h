// What the wizard's tests share: a string bundle whose texts name their keys, a recorder of the shell's
// tray calls, and message pumping without waits.
#pragma once

#include "TestFolder.h"

#include "mirrane/JvStringBundle.h"

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

// Every key's text is "<key>" so a test sees which key a window shows; a few texts carry parameters.
class KeyedStrings
{
public:
    // Writes a language folder with strings.xml and a config.xml into the temporary folder, then
    // points the "platform" bundle at that config. The files have to be complete before
    // SetConfigFile names them.
    KeyedStrings()
    {
        std::string strings = "<StringBundle>\n";
        // The angle brackets are escaped for the XML, so IDS_CLOSE reads back as "<IDS_CLOSE>",
        // exactly what Text(L"IDS_CLOSE") builds.
        for (const char* key : kPlainKeys)
            strings += std::string("<String key=\"") + key + "\">&lt;" + key + "&gt;</String>\n";
        strings += "<String key=\"IDS_ERR_WITH_PRODUCT\">close %CON% first</String>\n";
        strings += "<String key=\"IDS_SHUTAPP_TIP1\">tip1 %CON%</String>\n";
        strings += "<String key=\"IDS_SHUTAPP_TIP2\">tip2 %CON%</String>\n";
        strings += "<String key=\"IDS_EURADLG_EURACOUNT\">count %NUM%</String>\n";
        strings += "<String key=\"IDS_TIME_MINUTE\">m</String>\n";
        strings += "<String key=\"IDS_TIME_SECOND\">s</String>\n";
        // These texts carry no angle brackets, so Text() does not match them.
        // IDS_INSTALLPAGE_INSTALLTIP with 1 and 3 filled in reads "IDS_INSTALLPAGE_INSTALLTIP
        // 1/3".
        for (const char* key : kCountKeys)
            strings += std::string("<String key=\"") + key + "\">" + key + " %NUM1%/%NUM2%</String>\n";
        for (const char* key : kNumberKeys)
            strings += std::string("<String key=\"") + key + "\">" + key + " %NUM%</String>\n";
        for (const char* key : kProductKeys)
            strings += std::string("<String key=\"") + key + "\">" + key + " %CON%</String>\n";
        strings += "<String key=\"IDS_MODEPAGE_TOTAL\">total %NUM% of %CON%</String>\n";
        strings += "<String key=\"IDS_MODEPAGE_VERSIONCOUNT\">versions %NUM% of %CON%</String>\n";
        strings += "<String key=\"IDS_MODULEPAGE_DEPENDTIP1\">[%CON1%] superseded by [%CON2%]</String>\n";
        strings += "<String key=\"IDS_MODULEPAGE_DEPENDTIP2\">- </String>\n";
        strings += "</StringBundle>\n";
        // Path() is joined without a separator here and below, so it has to end with one.
        CreateDirectoryW((m_dir.Path() + L"2052").c_str(), nullptr);
        TestFolder::WriteFile(m_dir.Path() + L"2052\\strings.xml", strings);
        TestFolder::WriteFile(m_dir.Path() + L"config.xml",
                              "<I18N default=\"2052\"><Language lcid=\"2052\" file=\"2052\\strings.xml\"/></I18N>");
        // Selects the one language the config lists, so the texts do not depend on the language of
        // the machine. The destructor leaves this setting in place.
        JvI18N::SetUserLCID(2052);
        JvI18N::SetConfigFile(L"platform", (m_dir.Path() + L"config.xml").c_str());
    }
    // The body runs before m_dir is destroyed, so the bundle is detached while its files still
    // exist.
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
        "IDS_PPQuery_Activity", "IDS_INSTALLPAGE_EURATIP1", "IDS_PPWELCOME_Welcome", "IDS_PPError_staPrompt",
        "IDS_SYSPLUGINTITLE", "IDS_DOWNLOADPAGE_DOWNLOADFINISH", "IDS_DOWNLOADPAGE_DOWNLOADEURA",
        "IDS_INSTALLPAGE_PKGINSTALLFINISH", "IDS_INSTALLPAGE_PKGINSTALLFINISH_ERROR",
        "IDS_INSTALLPAGE_PKGINSTALLFINISH_PART", "IDS_INSTALLPAGE_INSTALLFINISH", "IDS_FINISH",
        "IDS_MODULEPAGE_INSTALL", "IDS_MODULEPAGE_TITLESTRING", "IDS_PROMPT_WORD", "IDS_DOWNLOAD_TEST_OK",
        "IDS_DOWNLOAD_TEST_FAIL", "IDS_PPNetworkSetting_btnTest", "IDS_DOWNLOADPAGE_DOWNLOADBREAKTIP1",
        "IDS_DOWNLOADPAGE_DOWNLOADBREAKTIP2", "IDS_PPDownload_staTimeNeed"};
    static constexpr const char* kCountKeys[] = {"IDS_DOWNLOADPAGE_DOWNLOADTIP", "IDS_INSTALLPAGE_INSTALLTIP"};
    static constexpr const char* kNumberKeys[] = {"IDS_DOWNLOADPAGE_TRAYPRGTIP", "IDS_INSTALLPAGE_TRAYPRGTIP",
                                                  "IDS_MODEPAGE_PATCHCOUNT", "IDS_MODULEPAGE_DOWNLOADSIZE"};
    static constexpr const char* kProductKeys[] = {"IDS_MODULEPAGE_AUPROMPTTITLE", "IDS_MODULEPAGE_AUFORCETITLE",
                                                   "IDS_MODULEPAGE_DEPENDTIP3"};
    TestFolder m_dir;
};

// One recorded call. The strings are copies, so a record stays valid after the caller's
// NOTIFYICONDATAW is gone.
struct TrayCall
{
    DWORD message;
    UINT flags;
    HICON icon;
    std::wstring tip;
    std::wstring title;
    std::wstring info;
    // Shares its storage with uVersion in NOTIFYICONDATAW, so for NIM_SETVERSION it holds the
    // version instead of a time.
    UINT timeout;
    UINT id;
    UINT callback;
};

// Records every Shell_NotifyIconW call; answers shellResult.
struct TrayRecorder
{
    // A function-local static gives the header one shared list without a definition in a source
    // file. It outlives each test, hence Reset().
    static std::vector<TrayCall>& Calls()
    {
        static std::vector<TrayCall> calls;
        return calls;
    }
    // Returned by reference so that a test can assign FALSE and let the following tray calls fail.
    static BOOL& Result()
    {
        static BOOL result = TRUE;
        return result;
    }
    // Has the signature of Shell_NotifyIconW, so it can stand in for it. All fields are copied
    // whatever uFlags says; check flags before relying on icon, tip or callback. A call is
    // recorded even when the answer is FALSE.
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
        // The comparison adds 1 for a match and 0 otherwise.
        for (const TrayCall& c : Calls())
            n += c.message == message;
        return n;
    }
};

// Dispatches everything queued for the thread, a bounded number of rounds; no waiting.
inline void PumpMessages(int rounds = 20)
{
    MSG msg;
    // The inner loop empties the queue, including messages that handlers post meanwhile. Further
    // rounds pick up what arrives after the queue was found empty.
    for (int i = 0; i < rounds; ++i)
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
}

inline std::wstring WindowText(HWND h)
{
    // Zeroed, so a null window gives an empty string. A text longer than 1023 characters is cut.
    wchar_t buffer[1024] = {};
    if (h)
        GetWindowTextW(h, buffer, 1024);
    return buffer;
}

// Answers the owned top-level dialogs (prompts and message boxes) that open on this thread, in order, once
// each is initialised; one without a queued answer is cancelled so a test never waits. Records the
// caption and the texts of every dialog seen.
class DialogAnswers
{
public:
    // Called with the dialog's handle from inside the hook, before the dialog's own message loop
    // runs.
    typedef std::function<void(HWND)> Answer;
    struct Seen
    {
        std::wstring caption;
        std::wstring texts; // the child windows' texts, each followed by "|"
        bool answered;
    };

    // Self() is set before the hook is installed, so Proc finds the object from its first call.
    // There is a single Self(), so two objects must not live at the same time.
    DialogAnswers()
    {
        Self() = this;
        // This hook kind is called after the window procedure has returned, so at WM_INITDIALOG
        // the dialog has already filled in its texts.
        m_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, Proc, nullptr, GetCurrentThreadId());
    }
    ~DialogAnswers()
    {
        UnhookWindowsHookEx(m_hook);
        Self() = nullptr;
    }
    void Push(Answer answer) { m_answers.push_back(answer); }
    // Posts the command of a button (or IDOK / IDCANCEL of a message box).
    static Answer Press(int id)
    {
        // Posted rather than sent, so the dialog handles the press in its message loop after its
        // initialisation is over. The id is captured by value because the answer runs long after
        // Press() returned.
        return [id](HWND dlg) { PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id))); };
    }
    std::vector<Seen> seen;

private:
    static DialogAnswers*& Self()
    {
        static DialogAnswers* self = nullptr;
        return self;
    }
    // Two children "Yes" and "No" give "Yes|No|". Returning TRUE keeps the enumeration going.
    static BOOL CALLBACK CollectText(HWND child, LPARAM param)
    {
        reinterpret_cast<std::wstring*>(param)->append(WindowText(child) + L"|");
        return TRUE;
    }
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        DialogAnswers* self = Self();
        // Prompts and message boxes have an owner; the wizard sheet itself has none.
        if (code == HC_ACTION && self && m->message == WM_INITDIALOG &&
            !(GetWindowLongW(m->hwnd, GWL_STYLE) & WS_CHILD) && GetWindow(m->hwnd, GW_OWNER))
        {
            // Taken before the answer is removed from the queue, so "answered" tells whether one
            // was waiting for this dialog.
            Seen s = {WindowText(m->hwnd), L"", !self->m_answers.empty()};
            EnumChildWindows(m->hwnd, CollectText, LPARAM(&s.texts));
            self->seen.push_back(s);
            if (self->m_answers.empty())
            {
                PostMessageW(m->hwnd, WM_COMMAND, IDCANCEL, 0);
            }
            else
            {
                // Copied and removed before it is called, so that a dialog opened by the answer
                // itself re-enters here and gets the next answer, not the same one again.
                Answer answer = self->m_answers.front();
                self->m_answers.erase(self->m_answers.begin());
                answer(m->hwnd);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK m_hook;
    std::vector<Answer> m_answers;
};
