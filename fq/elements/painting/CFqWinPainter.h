// Window painting: the frame tree of a window painted into a canvas on WM_PAINT, double-buffered to
// the window or pushed with UpdateLayeredWindow for a layered window.
//
// One paint pass walks the tree in paint order into a flat list (mode manager culling, pruning of
// everything under an opaque full-cover frame, draw caches standing in for subtrees), tells every
// listed frame that it is about to paint, then has every listed frame erase, paint and paint over
// itself; translucent frames go through a temporary canvas. The list of the notices is painted as it
// is unless the notices changed the tree or the area, or draw caches take part (they are consulted
// only with the paint's canvas): then the tree is walked again for the paint.
#pragma once

#include <windows.h>

#include <vector>

#include "FqFrame.h"
#include "pentrix/Pentrix.h"

#include "atl/ComPtr.h"
#include "FqDrawCache.h"

// One frame to paint.
struct FqPaintItem {
    // Product of the alphas handed down the tree to this frame, its own included (1.0 at the root).
    double opacity;
    // Opacity of the parent's item: what the frame's own alpha is applied to when it paints.
    double inheritedOpacity;
    RECT rect;              // visible rectangle, window coordinates
    atl::CComPtr<IFqDrawCache> cache; // or null
    HPCANVAS given;         // the canvas the frame was collected for (its parent's target)
    HPCANVAS target;        // where the frame paints: the given canvas, or the cache's update canvas
    size_t end;             // index after the frame's subtree (kept for frames painting into a cache)
    atl::CComPtr<IFqFrame> frame;
    HRESULT cacheState;     // 0 draw from the cache, 1 paint into the update canvas, E_FAIL no cache
};

// The items of one paint pass in paint order; holds the references of its items.
class CFqPaintList {
public:
    CFqPaintList() { m_items.reserve(8); }
    ~CFqPaintList() { Clear(); }
    CFqPaintList(const CFqPaintList &) = delete;
    CFqPaintList &operator=(const CFqPaintList &) = delete;

    void Append(const FqPaintItem &item);
    void Clear();
    // Drops everything collected so far (it lies under an opaque frame); update canvases that caches
    // handed out for dropped frames are deleted.
    void Prune();
    // The canvas of the whole pass: frames painting into it may prune the list.
    HPCANVAS passCanvas = 0;
    // A frame with a draw cache was listed without a canvas, so its cache was not consulted.
    bool metDrawCache = false;
    size_t Count() const { return m_items.size(); }
    FqPaintItem &At(size_t index) { return m_items[index]; }
    // The mode manager and mode the walk and the paint of the list use, looked up at the walk's first
    // frame rather than at every frame; null while no walk found one.
    atl::CComPtr<IFqModeMgr> modes;
    int mode = -1;
    // The walk's buffers, reused from frame to frame: the children of the frames being walked (a
    // stack, each frame's above its parent's) and the children one frame's list lends out.
    std::vector<atl::CComPtr<IFqFrame>> walkChildren;
    std::vector<IFqFrame *> meeting; // borrowed from a frame's list, only until copied

private:
    std::vector<FqPaintItem> m_items;
};

class CFqWinPainter {
public:
    // The message route's WM_PAINT: paints the window of the root frame. handled is set when the
    // paint was done here; a window that is not owner-drawn is left to the native default paint.
    // E_FAIL for a null handled pointer or root.
    static HRESULT OnPaint(IFqFrame *root, BOOL *handled);

    // The walk: appends the frame and (unless a valid draw cache stands for them) its descendants.
    // opacity includes the frame's own alpha; inherited is its parent's opacity. clip and update are
    // window coordinates; a zero canvas consults no draw cache.
    static void CollectPaintItems(IFqFrame *frame, double opacity, double inherited, const RECT &clip,
                                  const RECT &update, HPCANVAS canvas, CFqPaintList &list);
    // Collects from the root and paints the list into the canvas.
    static void PaintItems(IFqFrame *root, const RECT &update, HPCANVAS canvas, BOOL *handled);
    // Paints a collected list into the canvas; a list collected without a canvas paints into this one.
    static void PaintList(CFqPaintList &list, HPCANVAS canvas, BOOL *handled);
    // One frame's erase, paint and paint-over messages. inherited is the opacity handed down to the
    // frame; its own alpha is applied here, once.
    // modes: the mode manager for the frame's overlay (borrowed); null to look it up.
    static void PaintFrameItem(double inherited, IFqFrame *frame, const RECT &rect, HPCANVAS canvas,
                               BOOL *handled, IFqModeMgr *modes = nullptr);
    // FQMSG_PREPAINT to every listed frame, before any paints.
    static void NotifyFramesBeforePaint(CFqPaintList &list, BOOL *handled);
    // Pushes the canvas's pixels with per-pixel alpha; failures are not reported.
    static void UpdateLayered(HWND hwnd, HDC paintDC, HDC canvasDC, const RECT &windowRect);

    // Walks of a window's tree made for paint passes so far.
    static unsigned long CollectionCount();

    // Effective alpha of a frame: its alpha on top of what was handed down, halved when disabled.
    static int EffectiveAlpha(BYTE alpha, double inherited, BOOL enabled);
};
