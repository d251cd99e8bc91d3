#pragma once

#include <windows.h>

#include "CFqDCPassState.h"

// What a frame's paint may change in a device context, put back afterwards as SaveDC and RestoreDC
// would, without them: RestoreDC selects every object again (a font costs about as much as a small
// frame's whole drawing), where most of this state is read without a call into the system and only
// what changed is set again. Not kept: the selected font (text draws of one paint pass share their
// fonts, and each selects the one it needs), text justification and the meta region (never changed by
// a paint here). Clips to rect (logical coordinates, in the origins before) for its scope, as
// CFqDCClipGuard does, and sets the window origin given for it. Inside a paint pass over the DC
// (CFqDCPassState) the state before is the pass's, read once for the pass, and the clip and window
// origin are left to the pass to put back.
class CFqDCStateKeeper {
public:
    CFqDCStateKeeper(HDC hdc, const RECT &rect, const POINT *windowOrg = nullptr);
    ~CFqDCStateKeeper();

    CFqDCStateKeeper(const CFqDCStateKeeper &) = delete;
    CFqDCStateKeeper &operator=(const CFqDCStateKeeper &) = delete;

private:
    HDC m_hdc;
    CFqDCPassState *m_pass; // the pass whose state this keeper starts from, or null
    CFqDCPassState::State m_own; // the state read here when there is no pass
    const CFqDCPassState::State *m_before;
    HRGN m_clip; // the clip region before; null when there was none
    bool m_ownsClip;
};

namespace Util {
namespace Fq {

// The device context of the running paint pass (CFqDCPassState), whose text draws leave their font
// selected for the next one (the pass's owner puts the DC's own font back at its end); null outside a pass.
HDC GetSharedFontDC();

} // namespace Fq
} // namespace Util
