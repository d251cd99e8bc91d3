// FqMarkupWindow: a host that builds its window only from markup files. It makes the type-definition
// service reachable, hands Fq the platform configuration, builds the window named in it, shows it,
// saves a picture and closes it again.
//
//   FqMarkupWindow.exe [--shot out.png] [--stay seconds] [--xtml markup-name] [--theme theme-document]
//                      [--skin skin-folder] [--colorize hue,saturation,lightness] [--shot2 out.png]
//                      [--drive] [--msgbox out.png] [--tour folder --skin skin-folder --skin2 skin-folder]
//                      [--xtml markup_window\animated.xtml|animated --animate out.png]
//
// A window whose root is a popup is a popup of the framework: its swatch bar is a caption that drags
// it and its button "close" closes it; the program prints the popup's close events as they come.
// --animate (with the window of animated.xtml) slides its panel in and saves out.png halfway, then fades
// its button in under the pointer with real input, printing the positions and alpha it sampled
// (WindowAnimate.h); it exits 14 when the panel did not arrive, the picture was not saved or the button did
// not fade in.
// --drive moves real input over the window after the picture: it drags the caption by (40, 30) and
// clicks the body's "ok" button (its command is printed as " clicked:ok"), clicks into the text box and
// types into it, presses the spin control's up button twice (both printed: " typed:hello fq spin:2"),
// clicks the "greet" button, whose click the window's script handles by changing the status text
// (printed: ' script:"Ready help"->"Greeted help"'), then runs the steps of the controls
// (WindowControls.h): clicks the status line's link (" link:help"), right-clicks the frame "menuArea"
// and chooses "Paste" of the menu that opens (" menu:paste"; --menushot saves the window with the open
// menu), opens the combo box's list and chooses "Cherry" (" combo:Cherry"; --comboshot saves the window
// with the open list), clicks the toolbar's "Copy" button (" toolbar:copy") and the tab control's tab
// "View", whose page it builds and shows (" tab:view"; --tabshot saves the window then), clicks the
// tree's group "Friends" (" tree:Friends"), opens it with the Right key (" expanded:Friends") and clicks
// its item "Bob" (" tree:Bob"), clicks the list's header "Size", which sorts the rows by it through the
// host's comparer (" sorted:1:app.exe,notes.txt,song.ogg,photo.png"; --listsshot saves the window then),
// then clicks the close button.
//
// --msgbox shows a system message box over the window (Util::Fq::MessageBoxW, OK and Cancel), saves its
// picture, clicks its OK button with real input and prints the box's answer and that the window was
// disabled while it ran (" msgbox 1 owner disabled"); the window is enabled again after it.
//
// --theme reads another theme document once the window is shown, before the picture is taken. The
// program prints the theme value the window uses (sample.colours.accent) as it is then.
// --skin and --colorize act after the first picture: the window switches to the skin folder and shifts
// its colours by the triple (each -1 to 1), paints again, and the program reports the frames once more
// ("after ...") and saves that picture with --shot2.
//
// --tour shows the skins step by step, saving a picture of each in the folder: 1-plain.png (as built),
// 2-skinned.png (switched to --skin), 3-skinned-hot.png (the pointer over the "ok" button, real input),
// 4-skinned-pressed.png (its left button held down there; released, the click is reported),
// 5-message-box.png (the system message box in the skin), 6-second-skin.png (switched to --skin2, the
// window not rebuilt) and 7-plain-again.png (the skin removed). Each step prints the skin, the skin
// manager's colour and colorize triple, and how many pixels of each part the skin changes differ from
// the first picture (" step NAME skin FOLDER colour #RRGGBB triple h,s,l changed caption N ...").
//
// Paths in the markup are taken from the folder of the program. Exit codes: 0 done; 1 bad command line;
// 2 COM or the type-definition service could not be made; 3 the platform configuration could not be
// applied; 4 the window could not be built from its markup; 5 it could not be created or shown; 6 it
// did not paint; 7 the picture could not be saved; 8 elements were left alive after closing; 9 the
// theme document could not be read; 10 the skin could not be loaded; 11 the caption did not drag the
// window or the close button did not close it; 12 the message box did not run, save its picture or
// answer OK; 13 a step of the skin tour failed; 14 --animate did not run to its end.
#include <initguid.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "FqMarkupServices.h"
#include "FqFontString.h"
#include "FqFrame.h"
#include "FqButton.h"
#include "FqEdit.h"
#include "FqMessageBox.h"
#include "FqProgress.h"
#include "FqRichStatic.h"
#include "FqStatic.h"
#include "FqWin.h"
#include "fq/FqDiagnostics.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameworkApi.h"
#include "fq/FqObjectApi.h"
#include "fq/FqSkinApi.h"
#include "fq/FqWindowApi.h"
#include "fq/FqXmlApi.h"
#include "typedefs/FqTypedefs.h"

#include "PngFile.h"
#include "WindowAnimate.h"
#include "WindowControls.h"
#include "WindowDrive.h"
#include "SampleWindow.h"

namespace {

const wchar_t kPlatformConfig[] = L"markup_window\\platform.xml";
// The sample's config agents (the plain look; skins name the same agents).
const wchar_t kConfigFile[] = L"markup_window\\configs.xml";
const wchar_t kDefaultXtml[] = L"markup_window\\main.xtml|main";
// The frames the program reports, each by a point of its own: the centre of its rectangle in the window,
// or for a panel whose centre lies on a child a point of its rectangle that shows the panel itself.
struct Reported
{
    const wchar_t *name;
    int dx, dy; // from the rectangle's top left corner; kCentre for the centre
};
const int kCentre = -1;
const Reported kReported[] = {
    {L"panel", 250, 15}, // right of the swatches, in the bar, which has no background of its own
    {L"bar", kCentre, kCentre},      {L"swatch1", kCentre, kCentre},  {L"swatch3", kCentre, kCentre},
    {L"list", kCentre, kCentre},     {L"row1", kCentre, kCentre},     {L"body", kCentre, kCentre},
    {L"red", kCentre, kCentre},      {L"outlined", kCentre, kCentre}, {L"picture", kCentre, kCentre},
    {L"glass", kCentre, kCentre},    {L"accent", kCentre, kCentre},   {L"badge", kCentre, kCentre},
    {L"close", kCentre, kCentre},    {L"progress", kCentre, kCentre}, {L"ok", kCentre, kCentre},
    {L"status", kCentre, kCentre},
    {L"more", 10, 6}, // its top margin, left of the combo box
    {L"fruit", kCentre, kCentre},    {L"menuArea", kCentre, kCentre}};
// The theme value the "accent" frame shows, through its config agent.
const wchar_t kThemeValue[] = L"sample.colours.accent";
const DWORD kPaintMs = 300;
// The caption (a frame of the swatch bar) and the close button, by name; how far --drive drags.
const wchar_t kCaptionFrame[] = L"swatch2";
const wchar_t kCloseButton[] = L"close";
// The controls of the body: the bar the host fills and the button --drive clicks before closing.
const wchar_t kProgressBar[] = L"progress";
const wchar_t kOkButton[] = L"ok";
// The text box and the spin control --drive types into and steps; what it types.
const wchar_t kEditBox[] = L"note";
const wchar_t kSpinControl[] = L"count";
const wchar_t kTypedNote[] = L"hello fq";
const int kSpinSteps = 2;
// The button the window's script listens to, the status text it changes and the text it gives.
const wchar_t kGreetButton[] = L"greet";
const wchar_t kStatusText[] = L"status";
const wchar_t kGreetedStatus[] = L"Greeted help";
const UINT kProgressRangeMax = 100, kProgressShown = 40;
const int kDragX = 40, kDragY = 30;

int Fail(int code, const char *what, HRESULT hr = S_OK)
{
    if (hr != S_OK)
        fprintf(stderr, "FqMarkupWindow: %s (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    else
        fprintf(stderr, "FqMarkupWindow: %s\n", what);
    return code;
}

struct Options {
    const wchar_t *shot = nullptr;
    const wchar_t *xtml = kDefaultXtml;
    const wchar_t *theme = nullptr;
    const wchar_t *skin = nullptr;
    const wchar_t *shot2 = nullptr;
    bool colorize = false;
    double hue = 0, saturation = 0, lightness = 0;
    int stay = 0;
    bool drive = false;
    const wchar_t *msgbox = nullptr;
    const wchar_t *animate = nullptr;
    const wchar_t *tour = nullptr;
    const wchar_t *skin2 = nullptr;
    const wchar_t *menuShot = nullptr;
    const wchar_t *comboShot = nullptr;
    const wchar_t *tabShot = nullptr;
    const wchar_t *listsShot = nullptr;
};

// "hue,saturation,lightness", each a number.
BOOL ParseTriple(const wchar_t *text, Options *options)
{
    wchar_t rest = 0;
    if (swscanf(text, L"%lf,%lf,%lf%lc", &options->hue, &options->saturation, &options->lightness, &rest) != 3) {
        fprintf(stderr, "FqMarkupWindow: --colorize wants hue,saturation,lightness, not '%ls'\n", text);
        return FALSE;
    }
    options->colorize = true;
    return TRUE;
}

BOOL ParseOptions(int argc, wchar_t **argv, Options *options)
{
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--shot") == 0 && i + 1 < argc) {
            options->shot = argv[++i];
        } else if (wcscmp(argv[i], L"--xtml") == 0 && i + 1 < argc) {
            options->xtml = argv[++i];
        } else if (wcscmp(argv[i], L"--theme") == 0 && i + 1 < argc) {
            options->theme = argv[++i];
        } else if (wcscmp(argv[i], L"--skin") == 0 && i + 1 < argc) {
            options->skin = argv[++i];
        } else if (wcscmp(argv[i], L"--skin2") == 0 && i + 1 < argc) {
            options->skin2 = argv[++i];
        } else if (wcscmp(argv[i], L"--tour") == 0 && i + 1 < argc) {
            options->tour = argv[++i];
        } else if (wcscmp(argv[i], L"--shot2") == 0 && i + 1 < argc) {
            options->shot2 = argv[++i];
        } else if (wcscmp(argv[i], L"--colorize") == 0 && i + 1 < argc) {
            if (!ParseTriple(argv[++i], options))
                return FALSE;
        } else if (wcscmp(argv[i], L"--msgbox") == 0 && i + 1 < argc) {
            options->msgbox = argv[++i];
        } else if (wcscmp(argv[i], L"--menushot") == 0 && i + 1 < argc) {
            options->menuShot = argv[++i];
        } else if (wcscmp(argv[i], L"--comboshot") == 0 && i + 1 < argc) {
            options->comboShot = argv[++i];
        } else if (wcscmp(argv[i], L"--tabshot") == 0 && i + 1 < argc) {
            options->tabShot = argv[++i];
        } else if (wcscmp(argv[i], L"--listsshot") == 0 && i + 1 < argc) {
            options->listsShot = argv[++i];
        } else if (wcscmp(argv[i], L"--animate") == 0 && i + 1 < argc) {
            options->animate = argv[++i];
        } else if (wcscmp(argv[i], L"--drive") == 0) {
            options->drive = true;
        } else if (wcscmp(argv[i], L"--stay") == 0 && i + 1 < argc) {
            if (!ParseStaySeconds("FqMarkupWindow", argv[++i], &options->stay))
                return FALSE;
        } else {
            fprintf(stderr, "FqMarkupWindow: unknown or incomplete option '%ls'\n", argv[i]);
            fprintf(stderr, "usage: FqMarkupWindow [--shot out.png] [--stay seconds] [--xtml markup-name] "
                            "[--theme theme-document] [--skin skin-folder] [--colorize h,s,l] [--shot2 out.png] "
                            "[--drive] [--msgbox out.png] [--tour folder --skin skin-folder --skin2 skin-folder] "
                            "[--animate out.png] [--menushot out.png] [--comboshot out.png] [--tabshot out.png] "
                            "[--listsshot out.png]\n");
            return FALSE;
        }
    }
    if (options->tour && (!options->skin || !options->skin2)) {
        fprintf(stderr, "FqMarkupWindow: --tour wants --skin and --skin2\n");
        return FALSE;
    }
    return TRUE;
}

// Prints each reported frame's rectangle and the colour at its point; FALSE when nothing painted.
bool ReportFrames(IFqElement *root, const std::vector<DWORD> &pixels, int width, int height)
{
    bool painted = false;
    for (const Reported &reported : kReported) {
        const wchar_t *name = reported.name;
        RECT r = {};
        if (!FrameRect(root, name, &r))
            continue;
        const int x = reported.dx == kCentre ? (r.left + r.right) / 2 : r.left + reported.dx;
        const int y = reported.dy == kCentre ? (r.top + r.bottom) / 2 : r.top + reported.dy;
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        const DWORD rgb = pixels[y * width + x] & 0xFFFFFF;
        printf(" %ls[%ld,%ld,%ld,%ld](%d,%d)=#%06lX", name, r.left, r.top, r.right, r.bottom, x, y,
               static_cast<unsigned long>(rgb));
        painted = painted || rgb != 0;
    }
    return painted;
}

// The text an element of the window holds now (a text box's native text, a static's text, the text a
// markup rich static shows: its content without the markup), or "".
std::wstring TextOfElement(IFqElement *root, const wchar_t *name)
{
    atl::CComQIPtr<IFqWin> win(root);
    atl::CComPtr<IFqElement> found;
    if (win)
        win->FindElementByName(CJvBSTR(name), &found);
    atl::CComQIPtr<IFqEdit> edit(found);
    atl::CComQIPtr<IFqStatic> text(found);
    atl::CComQIPtr<IFqRichStaticEx> rich(found);
    CJvBSTR value;
    const HRESULT hr = edit   ? edit->get_text(&value)
                       : text ? text->get_text(&value)
                       : rich ? rich->get_content(&value)
                              : E_NOINTERFACE;
    if (FAILED(hr))
        return L"";
    std::wstring shown;
    bool inTag = false;
    for (const wchar_t *c = value.GetString(); rich && *c; ++c) {
        inTag = *c == L'<' || (inTag && *c != L'>');
        if (!inTag && *c != L'>')
            shown += *c;
    }
    return rich ? shown : value.GetString();
}

// A click into the text box and typing, then presses of the spin control's up button; both print what
// they hold. TRUE when they hold what was typed and stepped.
BOOL DriveTextControls(IFqElement *root, HWND hwnd)
{
    RECT spin = {};
    POINT note = {}, up = {};
    if (!FrameCentreOnScreen(root, hwnd, kEditBox, &note) || !ClickAndType(note, kTypedNote) ||
        !FrameRect(root, kSpinControl, &spin))
        return FALSE;
    up = POINT{spin.right - 5, spin.top + 3}; // the up button: the right edge, upper half
    if (!ClientToScreen(hwnd, &up))
        return FALSE;
    for (int i = 0; i < kSpinSteps; ++i)
        if (!ClickAt(up))
            return FALSE;
    const std::wstring typed = TextOfElement(root, kEditBox), stepped = TextOfElement(root, kSpinControl);
    printf(" typed:%ls spin:%ls", typed.c_str(), stepped.c_str());
    return typed == kTypedNote && stepped == std::to_wstring(kSpinSteps);
}

// A click on the greet button, whose click the window's script handles by giving the status text
// another config; prints the status text. TRUE when the script changed it.
BOOL DriveScript(IFqElement *root, HWND hwnd)
{
    POINT greet = {};
    const std::wstring before = TextOfElement(root, kStatusText);
    if (!FrameCentreOnScreen(root, hwnd, kGreetButton, &greet) || !ClickAt(greet))
        return FALSE;
    const std::wstring after = TextOfElement(root, kStatusText);
    printf(" script:\"%ls\"->\"%ls\"", before.c_str(), after.c_str());
    return before != after && after == kGreetedStatus;
}

// The caption dragged, the ok button clicked, the text controls typed into, the script's button
// clicked, the controls' steps (WindowControls.h) and the close button clicked with real input; the
// window is gone afterwards.
BOOL DriveWindow(IFqElement *root, HWND hwnd, const CloseListener &listener, const EventReporter &ok,
                 ControlsDrive &controls)
{
    POINT caption = {}, button = {}, okButton = {};
    if (!FrameCentreOnScreen(root, hwnd, kCaptionFrame, &caption) || !DragCaption(hwnd, caption, kDragX, kDragY))
        return FALSE;
    const int clicks = ok.count;
    if (!FrameCentreOnScreen(root, hwnd, kOkButton, &okButton) || !ClickAt(okButton) || ok.count != clicks + 1)
        return FALSE;
    if (!DriveTextControls(root, hwnd) || !DriveScript(root, hwnd) || !DriveControls(controls))
        return FALSE;
    if (!FrameCentreOnScreen(root, hwnd, kCloseButton, &button) || !ClickUntilGone(hwnd, button))
        return FALSE;
    return listener.clicked && listener.closing && listener.closed;
}

// The message box run: while it is up, a timer on this thread saves its picture and clicks its OK
// button. Its look is the config agent "sysmessagebox" (configs.xml, or the skin's).
struct MessageBoxRun {
    const wchar_t *shot = nullptr;
    atl::CComPtr<IFqSysMessageBox> box; // handed out by Util::Fq::MessageBoxW before it runs
    HWND owner = nullptr;
    int ticks = 0;
    bool ownerDisabled = false; // seen while the box was up
    bool saved = false;
    bool clicked = false;
};
MessageBoxRun g_messageBox;
const UINT kMessageBoxTickMs = 150;

void CALLBACK MessageBoxTick(HWND, UINT, UINT_PTR timer, DWORD)
{
    MessageBoxRun &run = g_messageBox;
    HWND hwnd = nullptr;
    if (run.box)
        run.box->GetHwnd(&hwnd);
    if (!hwnd || !IsWindowVisible(hwnd) || run.clicked) {
        KillTimer(nullptr, timer);
        return;
    }
    if (run.ticks++ == 0) { // the first tick lets it paint
        run.ownerDisabled = run.owner && !IsWindowEnabled(run.owner);
        return;
    }
    int width = 0, height = 0;
    std::vector<DWORD> pixels = Capture(hwnd, &width, &height);
    run.saved = !pixels.empty() && run.shot && WritePng(run.shot, width, height, pixels.data());
    POINT ok = {};
    run.clicked = true;
    KillTimer(nullptr, timer);
    if (FrameCentreOnScreen(run.box, hwnd, L"ok", &ok))
        ClickAt(ok);
}

// Shows the message box over the window; its answer, 0 when it could not run.
int ShowMessageBox(IFqFrame *owner, const wchar_t *shot)
{
    g_messageBox.shot = shot;
    owner->GetHwnd(&g_messageBox.owner);
    UINT_PTR timer = SetTimer(nullptr, 0, kMessageBoxTickMs, &MessageBoxTick);
    HRESULT result = Util::Fq::MessageBoxW(owner, &g_messageBox.box, CJvStringW(L"The window is built from markup. Close this box?"),
                                           CJvStringW(L"Fq message box"), MB_OKCANCEL | MB_ICONINFORMATION);
    KillTimer(nullptr, timer);
    HWND hwnd = nullptr;
    if (g_messageBox.box && SUCCEEDED(g_messageBox.box->GetHwnd(&hwnd)) && IsWindow(hwnd))
        DestroyWindow(hwnd);
    if (g_messageBox.box)
        g_messageBox.box->Detach();
    g_messageBox.box = nullptr;
    return static_cast<int>(result);
}

// ---- the skin tour

// The parts a skin changes, as rectangles of the window: the caption band, the system buttons, the
// two push buttons and the scroll view's vertical bar.
struct SkinParts {
    RECT caption, sysButtons, ok, stop, bar, window;
};
const int kCaptionBand = 24, kBarWidth = 15;
// The disabled button and the scroll view whose vertical bar is at its right edge.
const wchar_t kStopButton[] = L"stop";
const wchar_t kScrollView[] = L"list";
const wchar_t *const kSystemButtons[] = {L"minimizebutton", L"maximizebutton", L"closebutton"};
// Where the pointer rests between the steps: a brush frame that has no look of its own under it.
const wchar_t kRestFrame[] = L"red";

SkinParts FindSkinParts(IFqElement *root, int width, int height)
{
    SkinParts parts = {};
    parts.window = RECT{0, 0, width, height};
    parts.caption = RECT{0, 0, width, kCaptionBand};
    for (const wchar_t *name : kSystemButtons) {
        RECT r = {};
        if (FrameRect(root, name, &r))
            UnionRect(&parts.sysButtons, &parts.sysButtons, &r);
    }
    FrameRect(root, kOkButton, &parts.ok);
    FrameRect(root, kStopButton, &parts.stop);
    if (FrameRect(root, kScrollView, &parts.bar))
        parts.bar.left = parts.bar.right - kBarWidth;
    return parts;
}

// The pixels of the rectangle that differ between the two pictures.
int Changed(const std::vector<DWORD> &a, const std::vector<DWORD> &b, int width, const RECT &r)
{
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            changed += ((a[y * width + x] ^ b[y * width + x]) & 0xFFFFFF) != 0;
    return changed;
}

struct TourRun {
    const Options *options;
    IFqElement *root; // borrowed
    HWND hwnd;
    std::vector<DWORD> plain;
    int width, height;
    SkinParts parts;
    std::vector<DWORD> previous; // the picture of the step before
};

// Saves the picture of the step in the tour's folder and reports which parts changed from the step
// before, and how much of the window differs from the plain picture.
bool TourStep(TourRun &run, const wchar_t *name, const wchar_t *file, const wchar_t *skin)
{
    PumpMessages(kPaintMs);
    int width = 0, height = 0;
    std::vector<DWORD> pixels = Capture(run.hwnd, &width, &height);
    if (pixels.empty() || width != run.width || height != run.height)
        return false;
    const std::wstring path = std::wstring(run.options->tour) + L"\\" + file;
    if (!WritePng(path.c_str(), width, height, pixels.data()))
        return false;
    double hue = 0, saturation = 0, lightness = 0;
    Util::Fq::GetSkinColorizeInfo(hue, saturation, lightness);
    COLORREF colour = 0;
    const bool coloured = Util::Fq::GetSkinColor(&colour) != FALSE;
    const SkinParts &p = run.parts;
    const std::vector<DWORD> &before = run.previous.empty() ? run.plain : run.previous;
    printf(" step %ls skin %ls colour ", name, skin ? skin : L"(none)");
    if (coloured)
        printf("#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    else
        printf("(none)");
    printf(" triple %.2f,%.2f,%.2f changed caption %d sysbuttons %d ok %d stop %d bar %d window %d from-plain %d", hue,
           saturation, lightness, Changed(before, pixels, width, p.caption),
           Changed(before, pixels, width, p.sysButtons), Changed(before, pixels, width, p.ok),
           Changed(before, pixels, width, p.stop), Changed(before, pixels, width, p.bar),
           Changed(before, pixels, width, p.window), Changed(run.plain, pixels, width, p.window));
    run.previous = pixels;
    return true;
}

// The steps of --tour after the plain picture; FALSE when one of them failed.
bool RunTour(TourRun &run, IFqFrame *rootFrame, const EventReporter &ok)
{
    const Options &options = *run.options;
    run.parts = FindSkinParts(run.root, run.width, run.height);
    POINT button = {}, rest = {};
    if (!FrameCentreOnScreen(run.root, run.hwnd, kOkButton, &button) ||
        !FrameCentreOnScreen(run.root, run.hwnd, kRestFrame, &rest) || !HoverAt(rest))
        return false;
    if (!TourStep(run, L"plain", L"1-plain.png", nullptr) || !Util::Fq::ChangeSkin(options.skin) ||
        !TourStep(run, L"skinned", L"2-skinned.png", options.skin))
        return false;
    const int clicks = ok.count;
    if (!HoverAt(button) || !TourStep(run, L"hot", L"3-skinned-hot.png", options.skin) || !PressAt(button) ||
        !TourStep(run, L"pressed", L"4-skinned-pressed.png", options.skin) || !ReleaseLeftButton() ||
        ok.count != clicks + 1 || !HoverAt(rest))
        return false;
    const std::wstring box = std::wstring(options.tour) + L"\\5-message-box.png";
    const int answer = ShowMessageBox(rootFrame, box.c_str());
    printf(" step message-box skin %ls answer %d", options.skin, answer);
    if (answer != IDOK || !g_messageBox.saved || !HoverAt(rest))
        return false;
    if (!Util::Fq::ChangeSkin(options.skin2) || !TourStep(run, L"second", L"6-second-skin.png", options.skin2))
        return false;
    return Util::Fq::ChangeSkin(L"") && TourStep(run, L"plain-again", L"7-plain-again.png", nullptr);
}

// What the framework keeps for the next window: the config-agent manager the agents (and the draw
// objects they share) until its sweep, 5 s after their last element went; the metadata manager the
// markup it read, the agents' values in it. The host drops every agent of its configuration file (a
// skin names the same agents) and the markup.
void DropKeptMarkup()
{
    // The window was built with no core name (RawCreateFqElementByXtml with ""): that core's manager.
    atl::CComPtr<IFqMetadataMgr> metadata;
    if (SUCCEEDED(Util::Fq::GetService(L"", metadata)) && metadata)
        metadata->ClearCache(atl::CComBSTR(L""));
    atl::CComPtr<IFqConfigAgentMgr> agents;
    atl::CComPtr<IXMLDOMNode> config;
    atl::CComPtr<IXMLDOMNodeList> names;
    if (!Util::Fq::GetConfigAgentMgr(&agents) || !agents || FAILED(Util::Fq::LoadXml(kConfigFile, nullptr, &config)) ||
        !config || FAILED(config->selectNodes(atl::CComBSTR(L"ConfigAgent/@name"), &names)) || !names)
        return;
    for (;;) {
        atl::CComPtr<IXMLDOMNode> name;
        atl::CComBSTR text;
        if (names->nextNode(&name) != S_OK || !name)
            break;
        if (SUCCEEDED(name->get_text(&text)) && text.m_str)
            agents->RemoveAgent(text);
    }
}

// Reads the theme document when one is given (the window paints again by itself), then the value the
// window shows; empty when there is none.
HRESULT ApplyTheme(const Options &options, std::wstring *value)
{
    atl::CComPtr<IFqThemeMgr> themes;
    HRESULT hr = Util::Fq::GetService(nullptr, themes);
    if (FAILED(hr) || !themes)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    if (options.theme) {
        hr = themes->ParseThemeGroup(atl::CComBSTR(options.theme), atl::CComBSTR(L""));
        if (FAILED(hr))
            return hr;
        PumpMessages(kPaintMs);
    }
    atl::CComBSTR text;
    if (SUCCEEDED(themes->GetThemeValue(atl::CComBSTR(kThemeValue), &text)) && text.m_str)
        *value = text.m_str;
    return S_OK;
}

int Run(const Options &options)
{
    // The markup's relative paths start at the program's folder.
    wchar_t folder[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, folder, MAX_PATH);
    if (wchar_t *slash = wcsrchr(folder, L'\\'))
        *slash = 0;
    SetCurrentDirectoryW(folder);

    // Every font string draws with one process-wide default font (an element too) until a font of its
    // own is set; it lives until Fq stops. Made before counting, it is not taken for a leak of the window:
    // the counts below are of the elements made after it.
    {
        atl::CComPtr<IFqFontString> text;
        Util::Fq::CreateObject(IID_IFqFontString, text);
    }
    // What a process-lived service holds is left out whenever it was made: the platform core's
    // scroll-bar skin service, which the first tree or list makes, and its textures.
    auto windowElements = [] { return GetFqElementCount() - GetFqKeptElementCount(); };
    const unsigned int baseline = windowElements();
    auto live = [baseline, windowElements] { return windowElements() - baseline; };
    unsigned int before = live();
    CloseListener listener; // outlives the elements it hears
    EventReporter okReporter;
    WindowControls controls;
    {
        atl::CComPtr<IUnknown> typedefs;
        HRESULT hr = FqCreateTypedefMgr(&typedefs);
        if (SUCCEEDED(hr))
            hr = Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs);
        if (FAILED(hr))
            return Fail(2, "the type-definition service could not be made reachable", hr);

        atl::CComPtr<IFqbaseMgr> framework;
        if (!Util::Fq::GetFqbaseMgr(&framework))
            return Fail(3, "the framework manager could not be made");
        BSTR config = SysAllocString(kPlatformConfig);
        hr = framework->LoadPlatformConfig(config);
        SysFreeString(config);
        if (FAILED(hr))
            return Fail(3, "the platform configuration could not be applied", hr);

        atl::CComPtr<IFqElement> root;
        hr = Util::Fq::RawCreateFqElementByXtml(options.xtml, &root, nullptr, L"");
        atl::CComPtr<IFqWin> win;
        if (FAILED(hr) || !root || FAILED(win.QueryFrom(root))) {
            root = nullptr;
            // Nothing of a failed tree may stay alive.
            fprintf(stderr, "FqMarkupWindow: %ls: elements %u->%u\n", options.xtml, before, live());
            return Fail(4, "the window could not be built from its markup", FAILED(hr) ? hr : E_NOINTERFACE);
        }
        unsigned int built = live();

        RECT rect = {};
        atl::CComPtr<IFqFrame> rootFrame;
        rootFrame.QueryFrom(root);
        rootFrame->get_rect(&rect);
        // A popup root becomes a framework popup (listed by the framework manager); another window is
        // created as a plain top-level window.
        atl::CComPtr<IFqPopupWin> popup;
        popup.QueryFrom(root);
        HWND made = nullptr;
        if (popup)
            popup->GetWinHwnd(&made);
        if (made) // a popup built from markup made its window at once (hidden): it only moves
            SetWindowPos(made, nullptr, 100 + rect.left, 100 + rect.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        else if (popup)
            hr = popup->CreatePopup(nullptr, 0, 0, L"Fq markup", 100 + rect.left, 100 + rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, nullptr);
        else
            hr = win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"Fq markup", 100 + rect.left, 100 + rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
        HWND hwnd = nullptr;
        if (SUCCEEDED(hr))
            hr = win->GetHwnd(&hwnd);
        if (FAILED(hr) || !IsWindow(hwnd)) {
            win->Destroy();
            return Fail(5, "the window could not be created", FAILED(hr) ? hr : E_FAIL);
        }
        if (popup) {
            atl::CComPtr<IFqElement> closeButton;
            root->FindElementByName(atl::CComBSTR(kCloseButton), &closeButton);
            listener.Attach(popup, closeButton);
        }
        {
            atl::CComPtr<IFqElement> found;
            atl::CComPtr<IFqProgress> progress;
            root->FindElementByName(atl::CComBSTR(kProgressBar), &found);
            if (found && SUCCEEDED(progress.QueryFrom(found))) {
                progress->put_range(0, kProgressRangeMax);
                progress->put_position(kProgressShown);
            }
            found = nullptr;
            root->FindElementByName(atl::CComBSTR(kOkButton), &found);
            okReporter.Attach(found, FQEVT_COMMAND, L"clicked", kOkButton);
            controls.Attach(root);
        }
        win->SetShowState(SW_SHOW);
        SetForegroundWindow(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        PumpMessages(kPaintMs);
        if (options.animate) {
            const BOOL animated = AnimateWindow(root, hwnd, [&] {
                int w = 0, h = 0;
                std::vector<DWORD> pixels = Capture(hwnd, &w, &h);
                return !pixels.empty() && WritePng(options.animate, w, h, pixels.data());
            });
            printf("\n");
            win->Destroy();
            PumpMessages(kPaintMs);
            return animated ? 0 : Fail(14, "the animation did not run to its end or its picture was not saved");
        }
        std::wstring themeValue;
        hr = ApplyTheme(options, &themeValue);
        if (FAILED(hr)) {
            win->Destroy();
            return Fail(9, "the theme document could not be read", hr);
        }

        int width = 0, height = 0;
        std::vector<DWORD> pixels = Capture(hwnd, &width, &height);
        if (pixels.empty()) {
            win->Destroy();
            return Fail(5, "the window's pixels could not be read");
        }
        printf("FqMarkupWindow: %ls %dx%d theme %ls=%ls agents %u", options.xtml, width, height, kThemeValue,
               themeValue.empty() ? L"(none)" : themeValue.c_str(),
               static_cast<unsigned int>(GetFqConfigAgentCount()));
        if (!ReportFrames(root, pixels, width, height)) {
            win->Destroy();
            return Fail(6, "the window did not paint");
        }
        if (options.shot && !WritePng(options.shot, width, height, pixels.data())) {
            win->Destroy();
            return Fail(7, "the picture could not be saved");
        }
        if (options.tour) {
            TourRun tour = {&options, root, hwnd, pixels, width, height, {}, {}};
            const bool toured = RunTour(tour, rootFrame, okReporter);
            printf(toured ? " tour done" : " tour failed");
            if (!toured) {
                okReporter.Detach();
                controls.Detach();
                win->Destroy();
                return Fail(13, "a step of the skin tour failed: a skin did not load, a picture was not saved, the ok "
                                "button heard no click or the message box did not answer OK");
            }
        } else if (options.skin || options.colorize) {
            // Draw objects hear of the change and take their colours and images again; the window
            // then paints with them.
            if (options.skin && !Util::Fq::ChangeSkin(options.skin)) {
                win->Destroy();
                return Fail(10, "the skin could not be loaded");
            }
            if (options.colorize)
                Util::Fq::SetColorizeInfo(options.hue, options.saturation, options.lightness);
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
            PumpMessages(kPaintMs);
            std::vector<DWORD> after = Capture(hwnd, &width, &height);
            if (after.empty()) {
                win->Destroy();
                return Fail(5, "the window's pixels could not be read");
            }
            printf(" after skin %ls colorize %.2f,%.2f,%.2f", options.skin ? options.skin : L"(none)", options.hue,
                   options.saturation, options.lightness);
            ReportFrames(root, after, width, height);
            if (options.shot2 && !WritePng(options.shot2, width, height, after.data())) {
                win->Destroy();
                return Fail(7, "the second picture could not be saved");
            }
        }
        if (options.msgbox) {
            const int answer = ShowMessageBox(rootFrame, options.msgbox);
            printf(" msgbox %d%s", answer, g_messageBox.ownerDisabled ? " owner disabled" : "");
            if (!g_messageBox.saved || answer != IDOK || !g_messageBox.ownerDisabled || !IsWindowEnabled(hwnd)) {
                win->Destroy();
                return Fail(12, "the message box did not show, its picture was not saved, OK did not answer or the "
                                "window was not disabled while it ran and enabled after");
            }
            PumpMessages(kPaintMs);
        }
        if (options.stay > 0)
            PumpMessages(static_cast<DWORD>(options.stay) * 1000);
        fflush(stdout);
        ControlsDrive drive = {root, hwnd, &controls, options.menuShot, options.comboShot, options.tabShot,
                                options.listsShot};
        if (options.drive && !DriveWindow(root, hwnd, listener, okReporter, drive)) {
            listener.Detach();
            okReporter.Detach();
            controls.Detach();
            win->Destroy();
            PumpMessages(50);
            return Fail(11, "the caption did not drag the window, the ok button heard no click, the text box or "
                            "the spin control did not take the input, the script did not change the status text, a "
                            "control's step failed or the close button did not close it");
        }
        win->Destroy();
        PumpMessages(50);
        listener.Detach();
        okReporter.Detach();
        controls.Detach();
        printf(" elements %u->%u", before, built);
    }
    // What the framework keeps for the next window goes first, so that what is left is what the window
    // left; an agent that follows a theme value stays subscribed to the theme manager (one element each).
    DropKeptMarkup();
    unsigned int after = live() - static_cast<unsigned int>(GetFqConfigAgentCount());
    printf("->%u%s%ls\n", after, options.shot ? " shot " : "", options.shot ? options.shot : L"");
    fflush(stdout);
    if (after != before)
        return Fail(8, "elements were left alive after closing");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return 1;
    HRESULT hr = OleInitialize(nullptr);
    if (FAILED(hr))
        return Fail(2, "COM could not be initialised", hr);
    int code = Run(options);
    OleUninitialize();
    return code;
}
