#include "WindowAnimate.h"

#include <stdio.h>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqAnimationApi.h"
#include "FqFrame.h"

#include "SampleWindow.h"
#include "WindowDrive.h"

namespace {

// The slide: 12 steps of 25 ms from off the left edge to its place.
const RECT kDrawerOut = {-180, 20, -20, 180}, kDrawerIn = {20, 20, 180, 180};
const DWORD kSlideSteps = 12, kSlideStepMs = 25;
// The fade of the button (markup): 10 steps of 30 ms from alpha 80 to 255.
const BYTE kFadedIn = 255;
const int kSamples = 40;

atl::CComPtr<IFqFrame> Frame(IFqElement *root, const wchar_t *name)
{
    atl::CComPtr<IFqElement> found;
    atl::CComPtr<IFqFrame> frame;
    root->FindElementByName(atl::CComBSTR(name), &found);
    frame.QueryFrom(found);
    return frame;
}

} // namespace

BOOL AnimateWindow(IFqElement *root, HWND hwnd, const std::function<bool()> &savePicture)
{
    atl::CComPtr<IFqFrame> drawer = Frame(root, L"drawer"), fader = Frame(root, L"fader");
    if (!drawer || !fader)
        return FALSE;
    if (FAILED(Util::Fq::SlideFrame(drawer, kDrawerOut, kDrawerIn, kSlideSteps, kSlideStepMs, 0, nullptr)))
        return FALSE;
    printf(" slide left:");
    bool saved = false;
    RECT r = {};
    for (int i = 0; i < kSamples; ++i) {
        drawer->get_rect(&r);
        printf(" %ld", r.left);
        // Halfway (the first sample past the middle): the picture mid-animation.
        if (!saved && r.left >= (kDrawerOut.left + kDrawerIn.left) / 2) {
            UpdateWindow(hwnd);
            saved = savePicture();
            printf(saved ? " (saved)" : " (not saved)");
        }
        if (r.left == kDrawerIn.left)
            break;
        PumpMessages(kSlideStepMs);
    }
    const bool arrived = r.left == kDrawerIn.left && r.right == kDrawerIn.right;

    RECT button = {};
    fader->GetWindowRect(&button);
    POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(hwnd, &centre);
    BYTE alpha = 0;
    fader->get_alpha(&alpha);
    printf(" fade alpha: %u", alpha);
    HoverAt(centre); // real input: the trigger hears the enter and starts its fade
    for (int i = 0; i < kSamples && alpha != kFadedIn; ++i) {
        PumpMessages(30);
        fader->get_alpha(&alpha);
        printf(" %u", alpha);
    }
    return arrived && saved && alpha == kFadedIn;
}
