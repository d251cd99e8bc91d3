// What --animate does with the window of animated.xtml, on the framework's real timers: the panel
// "drawer" slides in from the left (Util::Fq::SlideFrame) while the host samples where it is after each
// step and saves a picture halfway; then the pointer goes over the button "fader" with real input and
// its animation trigger fades it in, the host sampling its alpha. Prints what it sampled.
#pragma once

#include <windows.h>

#include <functional>

#include "FqElement.h"

// TRUE when the drawer arrived, the picture was saved and the button faded in fully.
BOOL AnimateWindow(IFqElement *root, HWND hwnd, const std::function<bool()> &savePicture);
