// FqHelloWindow: a host that builds a window in code through Fq.dll, shows it, saves a picture of it
// and closes it again.
//
//   FqHelloWindow.exe [--shot out.bmp] [--stay seconds]
//
// Exit codes: 0 done; 1 bad command line; 2 COM or an object could not be made; 3 the window could
// not be created or shown; 4 the window did not paint; 5 the picture could not be saved; 6 elements
// were left alive after closing.
#include <initguid.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "atl/ComPtr.h"
#include "FqDraw.h"
#include "FqFrame.h"
#include "FqWin.h"
#include "fq/FqElementApi.h"
#include "fq/FqObjectApi.h"

#include "BmpFile.h"
#include "SampleWindow.h"

namespace {

const int kWidth = 320, kHeight = 200;

// The scene; colours are 0xAARRGGBB.
const DWORD kPanel = 0xFF2B5797;
const DWORD kRed = 0xFFD03030;
const DWORD kOutline = 0xFF101010;
const DWORD kGreen = 0xFF30A050;
const DWORD kGlass = 0x80FFFFFF; // half-transparent white over the panel
const RECT kPanelRect = {0, 0, kWidth, kHeight};
const RECT kRedRect = {20, 20, 140, 100};
const RECT kShapeRect = {180, 20, 300, 100};
const RECT kGlassRect = {20, 120, 300, 180};

// A named point in client coordinates whose colour Run prints.
struct Sample {
    const char *name;
    int x, y;
};
// Run uses the first entry as its paint test, so it must stay a point of bare panel: y = 10 lies
// above the other rectangles, which start at y = 20 or lower down. Points index the captured
// pixels directly and must lie inside the client area.
const Sample kSamples[] = {
    {"panel", 160, 10}, {"red", 80, 60}, {"outline", 181, 60}, {"green", 240, 60}, {"glass", 160, 150},
};

// Returns the code it was given, so that callers can report and leave in one statement. S_OK means
// there is no HRESULT to print.
int Fail(int code, const char *what, HRESULT hr = S_OK)
{
    if (hr != S_OK)
        fprintf(stderr, "FqHelloWindow: %s (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    else
        fprintf(stderr, "FqHelloWindow: %s\n", what);
    return code;
}

// A creation that succeeds but yields no object is turned into E_FAIL, so callers need to test
// only the result.
HRESULT NewBrush(DWORD argb, atl::CComPtr<IFqBrush> &out)
{
    HRESULT hr = Util::Fq::CreateObject(IID_IFqBrush, out);
    if (FAILED(hr) || !out)
        return FAILED(hr) ? hr : E_FAIL;
    // Straight (not premultiplied) colours: the brush premultiplies them itself.
    out->put_clrFrom(argb);
    // Both ends get the same colour, so the brush has no gradient.
    out->put_clrTo(argb);
    return S_OK;
}

// out is filled before the frame is inserted; if InsertChild fails, the caller's Scene still holds
// the frame and Close releases it.
HRESULT NewFrame(IFqFrame *parent, RECT rect, IFqDraw *background, atl::CComPtr<IFqFrame> &out)
{
    HRESULT hr = Util::Fq::CreateObject(IID_IFqFrame, out);
    if (FAILED(hr) || !out)
        return FAILED(hr) ? hr : E_FAIL;
    out->put_rect(rect);
    out->put_background(background);
    return parent->InsertChild(out, nullptr);
}

// Without options no picture is saved and the window closes without an extra wait.
struct Options {
    const wchar_t *shot = nullptr;
    int stay = 0;
};

// An option given last, without its value, fails the i + 1 < argc test and is reported like an
// unknown one.
BOOL ParseOptions(int argc, wchar_t **argv, Options *options)
{
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--shot") == 0 && i + 1 < argc) {
            options->shot = argv[++i];
        } else if (wcscmp(argv[i], L"--stay") == 0 && i + 1 < argc) {
            if (!ParseStaySeconds("FqHelloWindow", argv[++i], &options->stay))
                return FALSE;
        } else {
            fprintf(stderr, "FqHelloWindow: unknown or incomplete option '%ls'\n", argv[i]);
            fprintf(stderr, "usage: FqHelloWindow [--shot out.bmp] [--stay seconds]\n");
            return FALSE;
        }
    }
    return TRUE;
}

// Everything the window is made of; released in Close.
struct Scene {
    atl::CComPtr<IFqWin> win;
    // The first frame is the panel; the other three are its children.
    atl::CComPtr<IFqFrame> frames[4];
    // In order: panel, red, green and glass. The green one fills the shape instead of being a
    // frame's background.
    atl::CComPtr<IFqBrush> brushes[4];
    atl::CComPtr<IFqShape> shape;
};

// Stops at the first failure and leaves what was made in the scene, so the caller must call Close
// in that case too.
HRESULT Build(Scene *s)
{
    HRESULT hr = Util::Fq::CreateObject(IID_IFqWin, s->win);
    if (FAILED(hr) || !s->win)
        return FAILED(hr) ? hr : E_FAIL;
    const DWORD colours[4] = {kPanel, kRed, kGreen, kGlass};
    for (int i = 0; i < 4; ++i)
        if (FAILED(hr = NewBrush(colours[i], s->brushes[i])))
            return hr;
    hr = Util::Fq::CreateObject(IID_IFqShape, s->shape);
    if (FAILED(hr) || !s->shape)
        return FAILED(hr) ? hr : E_FAIL;
    s->shape->put_shape(0);
    s->shape->put_clrBorder(kOutline);
    s->shape->put_borderWidth(3);
    s->shape->put_fill(s->brushes[2]);

    atl::CComPtr<IFqFrame> root;
    // The window is itself asked for its frame interface, and the panel is inserted under that.
    root.QueryFrom(s->win);
    if (!root)
        return E_NOINTERFACE;
    // The panel must come first, as it is the parent of the rest. A failed step skips the later
    // ones, and hr keeps its error.
    if (SUCCEEDED(hr = NewFrame(root, kPanelRect, s->brushes[0], s->frames[0])) &&
        SUCCEEDED(hr = NewFrame(s->frames[0], kRedRect, s->brushes[1], s->frames[1])) &&
        SUCCEEDED(hr = NewFrame(s->frames[0], kShapeRect, s->shape, s->frames[2])))
        hr = NewFrame(s->frames[0], kGlassRect, s->brushes[3], s->frames[3]);
    return hr;
}

// Destroys the window while the scene still holds its references, then drops them, with the window
// last. It also works on a scene that Build left half made.
void Close(Scene *s)
{
    if (s->win)
        s->win->Destroy();
    for (atl::CComPtr<IFqFrame> &f : s->frames)
        f = nullptr;
    s->shape = nullptr;
    for (atl::CComPtr<IFqBrush> &b : s->brushes)
        b = nullptr;
    s->win = nullptr;
}

int Run(const Options &options)
{
    // Counted before anything is built, as the number to come back to after Close.
    unsigned int before = GetFqElementCount();
    Scene scene;
    HRESULT hr = Build(&scene);
    if (FAILED(hr)) {
        Close(&scene);
        return Fail(2, "a framework object could not be made", hr);
    }
    unsigned int built = GetFqElementCount();

    hr = scene.win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"Hello Fq", 100, 100, kWidth, kHeight,
                              nullptr, nullptr);
    HWND hwnd = nullptr;
    if (SUCCEEDED(hr))
        hr = scene.win->GetHwnd(&hwnd);
    if (FAILED(hr) || !IsWindow(hwnd)) {
        Close(&scene);
        return Fail(3, "the window could not be created", FAILED(hr) ? hr : E_FAIL);
    }
    scene.win->SetShowState(SW_SHOW);
    SetForegroundWindow(hwnd);
    // UpdateWindow sends the paint message at once if part of the window is invalid, so the whole
    // client area is invalidated first. The pump then gives posted messages 300 ms.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    PumpMessages(300);

    RECT client = {};
    GetClientRect(hwnd, &client);
    int width = client.right, height = client.bottom;
    // The sizes are raised to at least 1 for the allocation, so a null result means lack of
    // memory; an empty client area is refused in the next test.
    DWORD *pixels = static_cast<DWORD *>(calloc(static_cast<size_t>(width > 0 ? width : 1) * (height > 0 ? height : 1), 4));
    if (!pixels || width <= 0 || height <= 0 || !CaptureClient(hwnd, width, height, pixels)) {
        free(pixels);
        Close(&scene);
        return Fail(3, "the window's pixels could not be read");
    }
    // A window the framework never painted shows its class background, not the panel.
    const Sample &probe = kSamples[0];
    // Alpha is masked off on both sides, leaving the colour. With a width of 320 the point (160,
    // 10) is index 10 * 320 + 160 = 3360.
    if ((pixels[probe.y * width + probe.x] & 0xFFFFFF) != (kPanel & 0xFFFFFF)) {
        fprintf(stderr, "FqHelloWindow: the window did not paint (panel pixel #%06lX)\n",
                static_cast<unsigned long>(pixels[probe.y * width + probe.x] & 0xFFFFFF));
        free(pixels);
        Close(&scene);
        return 4;
    }
    if (options.shot && !WriteBmp32(options.shot, width, height, pixels)) {
        free(pixels);
        Close(&scene);
        return Fail(5, "the picture could not be saved");
    }

    printf("FqHelloWindow: %dx%d", width, height);
    for (const Sample &s : kSamples)
        printf(" %s(%d,%d)=#%06lX", s.name, s.x, s.y, static_cast<unsigned long>(pixels[s.y * width + s.x] & 0xFFFFFF));
    free(pixels);

    if (options.stay > 0)
        PumpMessages(static_cast<DWORD>(options.stay) * 1000);

    Close(&scene);
    // Messages still queued after the close are dispatched before the elements are counted again.
    PumpMessages(50);
    unsigned int after = GetFqElementCount();
    printf(" elements %u->%u->%u%s%ls\n", before, built, after, options.shot ? " shot " : "",
           options.shot ? options.shot : L"");
    fflush(stdout);
    // This relies on Close having dropped the scene's references, because scene itself is still in
    // scope here.
    if (after != before)
        return Fail(6, "elements were left alive after closing");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    Options options;
    // Options are checked before COM starts, so a bad command line needs no cleanup.
    if (!ParseOptions(argc, argv, &options))
        return 1;
    HRESULT hr = OleInitialize(nullptr);
    if (FAILED(hr))
        return Fail(2, "COM could not be initialised", hr);
    // Run closes its scene before it returns, so the objects are released while COM is still up.
    int code = Run(options);
    OleUninitialize();
    return code;
}
