// How much of its rectangle a draw object covers: decides whether a frame hides what lies beneath it
// (the automatic "clipChild" of a frame and the paint walk's pruning).
#pragma once

#include <unknwn.h>

enum FQ_DRAW_OPACITY {
    FQOPACITY_OPAQUE = 2,      // covers the whole rectangle opaquely
    FQOPACITY_TRANSPARENT = 3, // leaves parts uncovered, or draws nothing
    FQOPACITY_UNKNOWN = 4,     // cannot tell yet (an image not loaded)
};

// The opacity class of a draw object (any interface of it; null counts as transparent).
int GetDrawOpacityClass(IUnknown *draw);
