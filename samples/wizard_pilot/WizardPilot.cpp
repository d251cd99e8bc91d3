// SolvaneWizardPilot.exe: stands in for the user of a Solvane.exe run in the demo. It watches for the
// update wizard's window, goes on from the welcome page, saves a picture of the package selection page and presses Install, saves a
// picture of the download page while it is shown and of the install page once Finish is offered, and
// presses Finish; a running client it closes with the prompt's force-close button, agreements it
// accepts. Each page it acts on is printed with the wizard's title as the caption bar shows it. It only looks at windows and sends the clicks a user would make. Only wizards of a
// program named Solvane.exe are answered: other property sheets on the same desktop (a test program's
// own wizard running beside it) are not its business.
//
//     SolvaneWizardPilot.exe <picture folder> [seconds]
//
// Exit code 0 when all three pictures were saved, 1 when the time ran out first (the missing ones
// are named), 2 for a bad command line.
#include "PngFile.h"
#include "WizardResource.h"

#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const UINT kFinishButton = 0x3025; // the property sheet's Finish button
const DWORD kPollMs = 5;
const int kDefaultSeconds = 120;
const int kMaxSeconds = 3600;
// The download page is pictured once this much has come.
const int kDownloadShotPercent = 25;
// A page answered stays a while (the welcome page until the network step is done): it is answered
// again only if it is still there this much later, as a user who waited would.
const DWORD kAnswerAgainMs = 5000;

struct Found
{
    HWND sheet;
};

bool IsShown(HWND h) { return h && IsWindowVisible(h); }

const wchar_t kWizardProgram[] = L"Solvane.exe";

// True when the window belongs to a process whose program file is named kWizardProgram.
bool OwnedByWizardProgram(HWND hwnd)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    if (!ok)
        return false;
    const wchar_t* name = wcsrchr(path, L'\\');
    name = name ? name + 1 : path;
    return _wcsicmp(name, kWizardProgram) == 0;
}

struct ItemSearch
{
    int id;
    HWND hit;
};

BOOL CALLBACK MatchItem(HWND child, LPARAM param)
{
    ItemSearch* s = reinterpret_cast<ItemSearch*>(param);
    if (GetDlgCtrlID(child) == s->id && IsWindowVisible(child))
    {
        s->hit = child;
        return FALSE;
    }
    return TRUE;
}

// A visible descendant of the sheet with that control id (the pages are children of the sheet).
HWND FindVisibleItem(HWND sheet, int id)
{
    ItemSearch search = {id, nullptr};
    EnumChildWindows(sheet, MatchItem, LPARAM(&search));
    return search.hit;
}

BOOL CALLBACK FindSheet(HWND hwnd, LPARAM param)
{
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (IsWindowVisible(hwnd) && wcscmp(cls, L"#32770") == 0 && GetDlgItem(hwnd, kFinishButton) &&
        GetDlgItem(hwnd, IDCANCEL) && !GetWindow(hwnd, GW_OWNER) && OwnedByWizardProgram(hwnd))
    {
        reinterpret_cast<Found*>(param)->sheet = hwnd;
        return FALSE;
    }
    return TRUE;
}

struct PromptSearch
{
    HWND sheet;
    HWND prompt;
};

BOOL CALLBACK FindPrompt(HWND hwnd, LPARAM param)
{
    PromptSearch* s = reinterpret_cast<PromptSearch*>(param);
    if (IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == s->sheet)
    {
        s->prompt = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring Text(HWND h)
{
    wchar_t buffer[256] = {};
    if (h)
        GetWindowTextW(h, buffer, 256);
    return buffer;
}

// The window as it is on the screen (the wizard stays on top while shown).
bool SaveShot(HWND sheet, const std::wstring& path)
{
    RECT rc = {};
    GetWindowRect(sheet, &rc);
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return false;
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + size_t(w) * h);
    for (DWORD& p : pixels)
        p |= 0xFF000000;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return WritePng(path.c_str(), w, h, pixels.data()) != FALSE;
}

void Press(HWND sheet, UINT id)
{
    PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(sheet, id)));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2 || argc > 3)
    {
        fwprintf(stderr, L"usage: SolvaneWizardPilot.exe <picture folder> [seconds]\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::wstring folder = argv[1];
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    const int seconds = argc == 3 ? _wtoi(argv[2]) : kDefaultSeconds;
    if (seconds <= 0 || seconds > kMaxSeconds)
    {
        fwprintf(stderr, L"SolvaneWizardPilot.exe: seconds must be 1 to %d\n", kMaxSeconds);
        return 2;
    }
    bool selection = false, download = false, finish = false;
    // The window last answered (the welcome page's item, or a prompt) and when.
    HWND answered = nullptr;
    DWORD answeredAt = 0;
    auto firstAnswer = [&](HWND page) {
        if (page == answered && GetTickCount() - answeredAt < kAnswerAgainMs)
            return false;
        answered = page;
        answeredAt = GetTickCount();
        return true;
    };
    const DWORD start = GetTickCount();
    while (!(selection && download && finish) && GetTickCount() - start < DWORD(seconds) * 1000)
    {
        Sleep(kPollMs);
        Found found = {nullptr};
        EnumWindows(FindSheet, LPARAM(&found));
        HWND sheet = found.sheet;
        if (!sheet)
            continue;
        // A running client to close, or licence agreements: answered as the user who wants the update.
        PromptSearch prompt = {sheet, nullptr};
        EnumWindows(FindPrompt, LPARAM(&prompt));
        if (prompt.prompt)
        {
            const UINT answer = GetDlgItem(prompt.prompt, IDC_FORCE_CLOSE) ? IDC_FORCE_CLOSE
                                : GetDlgItem(prompt.prompt, IDC_EURA_VIEW)  ? IDOK
                                                                            : 0;
            if (answer && firstAnswer(prompt.prompt))
            {
                wprintf(L"prompt \"%ls\": %ls\n", Text(prompt.prompt).c_str(),
                        answer == IDOK ? L"accepted" : L"client closed by force");
                Press(prompt.prompt, answer);
            }
            continue;
        }
        HWND finishButton = GetDlgItem(sheet, kFinishButton);
        HWND welcome = FindVisibleItem(sheet, IDC_WELCOME_NETSETUP);
        if (welcome && IsShown(finishButton) && IsWindowEnabled(finishButton))
        {
            // Next once: the page stays until the wizard has checked the network.
            if (firstAnswer(welcome))
            {
                wprintf(L"welcome page (title \"%ls\"): next\n", Text(sheet).c_str());
                Press(sheet, kFinishButton);
            }
            continue;
        }
        if (!selection && (FindVisibleItem(sheet, IDC_MODULE_TREE) || FindVisibleItem(sheet, IDC_MODULE_LIST)) &&
            IsShown(finishButton) && IsWindowEnabled(finishButton))
        {
            Sleep(200); // let the page paint
            selection = SaveShot(sheet, folder + L"wizard-selection.png");
            wprintf(L"selection page (title \"%ls\"): %ls\n", Text(sheet).c_str(), selection ? L"saved" : L"not saved");
            Press(sheet, kFinishButton);
            continue;
        }
        HWND percent = FindVisibleItem(sheet, IDC_DOWNLOAD_PERCENT);
        // While the download runs (the package comes at a rate the demo sets).
        if (!download && percent && _wtoi(Text(percent).c_str()) >= kDownloadShotPercent && Text(percent) != L"100%")
        {
            download = SaveShot(sheet, folder + L"wizard-download.png");
            wprintf(L"download page (title \"%ls\", %ls): %ls\n", Text(sheet).c_str(), Text(percent).c_str(),
                    download ? L"saved" : L"not saved");
            continue;
        }
        if (!finish && FindVisibleItem(sheet, IDC_INSTALL_LIST) && IsShown(finishButton) &&
            IsWindowEnabled(finishButton))
        {
            Sleep(200);
            finish = SaveShot(sheet, folder + L"wizard-finish.png");
            wprintf(L"finish page (title \"%ls\"): %ls\n", Text(sheet).c_str(), finish ? L"saved" : L"not saved");
            Press(sheet, kFinishButton);
        }
    }
    fflush(stdout);
    if (selection && download && finish)
        return 0;
    fwprintf(stderr, L"SolvaneWizardPilot.exe: time ran out;%ls%ls%ls not seen\n", selection ? L"" : L" selection",
             download ? L"" : L" download", finish ? L"" : L" finish");
    return 1;
}
