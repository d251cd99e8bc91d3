// Host functions that slide a frame from one rectangle to another, fade it in or out, and stop such
// animations, without animation markup: each builds, in code, what markup would declare (an animation
// trigger attached to the frame, a UI action, a storyboard of one play, its animations), starts it and
// keeps it in a process-wide map under a key, so a second call with the same key restarts it. An entry
// is dropped when its storyboard has played (its trigger then leaves the frame), or removed on request.
// Durations are in storyboard ticks, time units in milliseconds (0: 20). UI thread only.
//
// Data bag keys: "strKey" (a map key of the caller's, empty for the default), "callback"
// (IFqStoryboardCallback, told with "dwIndexCallBack" when the storyboard ends), "bRemove" (stop: remove
// the entries instead of stopping them).
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqFrame.h"
#include "jv/JvData.h"

namespace Util {
namespace Fq {

// Moves frame's "rect" from start to target. A frame that is not valid: with stop set every entry of
// the map (all frames) is dropped and S_OK answered, else E_FAIL. Stop on a valid frame: E_FAIL. Equal
// rectangles: S_OK and nothing done.
FQ_API HRESULT SlideFrame(IFqFrame *frame, RECT start, RECT target, DWORD duration, DWORD timeUnit, int stop,
                          IJvData *data);
// Fades frame's "alpha" from startAlpha (from its current alpha when fading down) to targetAlpha; the
// frame is shown at the first tick of a fade in, hidden one tick after a fade out to 0 ends. With stop
// set the key's entry is removed (S_OK; E_FAIL when there is none); an invalid frame as for SlideFrame.
FQ_API HRESULT LightInLightOut(IFqFrame *frame, BYTE startAlpha, BYTE targetAlpha, DWORD duration, DWORD timeUnit,
                               int stop, IJvData *data);
// Stops (or with "bRemove" removes) every entry made for this very frame. S_OK when it stopped or removed
// one, E_FAIL when there was none or the frame is not valid.
FQ_API HRESULT StopSlideFrame(IFqFrame *frame, IJvData *data);

} // namespace Fq
} // namespace Util
