#include "CFqWinPainter.h"

#include <utility>

#include "elements/frames/CFqFrame.h"
#include "elements/frames/FqFrameIids.h"
#include "FqPopupWin.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "runtime/CFqDCPassState.h"
#include "runtime/CFqDCStateKeeper.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqModeApi.h"
#include "runtime/FqGuid.h"

namespace {

// The draw-cache manager service.
constexpr GUID kSidFqDrawCacheMgr = FqGuid("D180299B-1506-4783-8D4C-B5D56A97AA96");

bool IsWindowFrame(IFqFrame *frame)
{
    atl::CComPtr<IUnknown> win;
    return SUCCEEDED(win.QueryFrom(frame, kIidFqWin)) && win;
}

bool IsFrameValid(IFqFrame *frame)
{
    BOOL valid = FALSE;
    return frame && SUCCEEDED(frame->IsValid(&valid)) && valid;
}

atl::CComPtr<IFqDrawCacheMgr> GetDrawCacheMgr()
{
    atl::CComPtr<IUnknown> service;
    if (FAILED(Util::Fq::GetService(kSidFqDrawCacheMgr, nullptr, reinterpret_cast<void **>(&service))) ||
        !service)
        return nullptr;
    atl::CComPtr<IFqDrawCacheMgr> mgr;
    mgr.QueryFrom(service);
    return mgr;
}

// Sends one window-family paint message to the frame alone.
void SendPaintMsg(IFqFrame *frame, DWORD id, HPCANVAS canvas, const RECT &rect, BOOL *handled)
{
    tagPaintArg arg;
    FqInitFrameMsg(&arg, id);
    arg.hCanvas = reinterpret_cast<HANDLE>(canvas);
    arg.rcPaint = rect;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(frame, FqBaseArg(&arg), handled, &result, TRUE);
}

// One paint pass over a canvas of its own: its text draws leave their font selected for the next one
// (the frames of a window mostly share one font), and the canvas gets its own font back at the end.
// The canvas's state at the start is read once: each frame's paint puts it back to that.
class SharedFontPass {
public:
    explicit SharedFontPass(HPCANVAS canvas)
        : m_dc(GetCanvasHandle(canvas)), m_font(m_dc ? GetCurrentObject(m_dc, OBJ_FONT) : nullptr), m_state(m_dc)
    {
    }
    ~SharedFontPass()
    {
        if (m_font && GetCurrentObject(m_dc, OBJ_FONT) != m_font)
            SelectObject(m_dc, m_font);
    }
    SharedFontPass(const SharedFontPass &) = delete;
    SharedFontPass &operator=(const SharedFontPass &) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_font;
    CFqDCPassState m_state; // its DC is the shared-font DC while it runs
};

void SendPaintMessages(IFqFrame *frame, HPCANVAS canvas, const RECT &rect, BOOL *handled)
{
    SendPaintMsg(frame, FQMSG_ERASEBACKGROUND, canvas, rect, handled);
    SendPaintMsg(frame, FQMSG_PAINT, canvas, rect, handled);
    SendPaintMsg(frame, FQMSG_PAINTOVER, canvas, rect, handled);
}

} // namespace

void CFqPaintList::Append(const FqPaintItem &item)
{
    m_items.push_back(item);
}

void CFqPaintList::Clear()
{
    // Released in a copy's order so that a release that re-enters painting sees an empty list.
    std::vector<FqPaintItem> items;
    items.swap(m_items);
    for (FqPaintItem &item : items) {
        item.cache = nullptr;
        item.frame = nullptr;
    }
    m_items.reserve(8);
}

void CFqPaintList::Prune()
{
    for (FqPaintItem &item : m_items)
        if (item.cache && item.cacheState == 1 && item.target && item.target != item.given)
            DeleteCanvas(item.target);
    Clear();
}

int CFqWinPainter::EffectiveAlpha(BYTE alpha, double inherited, BOOL enabled)
{
    // The small bias keeps products such as 255 x (128 / 255.0) from truncating one step low.
    int effective = static_cast<int>(alpha * inherited + 1e-9);
    if (!enabled)
        effective = static_cast<int>(effective * 0.5);
    if (effective < 0)
        effective = 0;
    if (effective > 255)
        effective = 255;
    return effective;
}

void CFqWinPainter::CollectPaintItems(IFqFrame *frame, double opacity, double inherited, const RECT &clip,
                                      const RECT &update, HPCANVAS canvas, CFqPaintList &list)
{
    if (!frame || opacity == 0.0)
        return;

    if (!list.modes) {
        list.modes = Util::Fq::GetCachedModeMgr();
        if (!list.modes)
            return;
        int mode = -1;
        list.modes->GetCurrentModeId(&mode);
        list.mode = mode;
    }
    BOOL paint = FALSE;
    RECT visible = {0, 0, 0, 0};
    HRESULT hr = list.modes->CanPaintFrame(frame, clip, &paint, &visible);
    if (FAILED(hr) || !paint)
        return;

    int clipChild = 4;
    if (FAILED(frame->get_clipChild(&clipChild)))
        clipChild = 4;
    // Everything collected so far lies under this frame. Not inside a subtree that paints into a
    // cache's canvas: dropping the cached frame would lose what its subtree paints.
    if (opacity == 1.0 && (clipChild == 0 || clipChild == 2) && EqualRect(&visible, &update) &&
        canvas == list.passCanvas && list.mode != Util::Fq::FQMODE_EDIT)
        list.Prune();

    FqPaintItem item = {};
    item.opacity = opacity;
    item.inheritedOpacity = inherited;
    item.rect = visible;
    item.given = canvas;
    item.target = canvas;
    item.end = 0;
    item.frame = frame;
    item.cacheState = E_FAIL;

    RECT childClip = visible;
    BOOL cached = FALSE;
    if (SUCCEEDED(frame->get_drawCacheFlag(&cached)) && cached && !canvas) {
        list.metDrawCache = true; // a walk with the paint's canvas consults the cache
    } else if (cached) {
        if (atl::CComPtr<IFqDrawCacheMgr> mgr = GetDrawCacheMgr()) {
            atl::CComPtr<IFqDrawCache> cache;
            if (mgr->GetDrawCache(frame, &cache) == S_OK && cache) {
                HPCANVAS updateCanvas = 0;
                item.cacheState = cache->BeginUpdate(frame, canvas, &childClip, &updateCanvas);
                if (item.cacheState != 0) {
                    // The frame paints into the cache at full strength; the cache is blended as a whole.
                    item.opacity = 1.0;
                    item.inheritedOpacity = 1.0;
                }
                if (updateCanvas)
                    item.target = updateCanvas;
                item.cache = std::move(cache);
            }
        }
    }

    size_t index = list.Count();
    list.Append(item);

    if (item.cache && item.cacheState == 0)
        return; // the cache stands for the whole subtree

    int count = 0;
    if (FAILED(frame->GetChildCount(&count)) || count <= 0)
        return;
    // The children are held on the walk's stack while their subtrees are walked. In the normal mode a
    // child outside the clip is not painted, nor is anything below it: such children are passed over
    // without a call.
    std::vector<atl::CComPtr<IFqFrame>> &children = list.walkChildren;
    const size_t first = children.size();
    CFqFrame *impl = list.mode == Util::Fq::FQMODE_NORMAL ? FqFrameImpl(frame) : nullptr;
    if (impl) {
        list.meeting.clear();
        impl->GetChildrenMeeting(childClip, list.meeting);
        children.insert(children.end(), list.meeting.begin(), list.meeting.end());
        list.meeting.clear();
    } else {
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IFqFrame> child;
            if (SUCCEEDED(frame->GetChild(i, &child)) && child)
                children.push_back(std::move(child));
        }
    }
    const size_t last = children.size();
    for (size_t i = first; i < last; ++i) {
        IFqFrame *child = children[i]; // borrowed: the stack holds it; indexed, as walks below grow the stack
        if (!IsWindowFrame(child)) {
            BYTE alpha = 255;
            if (FAILED(child->get_alpha(&alpha)))
                alpha = 255;
            CollectPaintItems(child, item.opacity * alpha / 255.0, item.opacity, childClip, update, item.target,
                              list);
        }
    }
    children.resize(first);
    // No pruning happens below a frame that paints into a cache's canvas, so its index still holds.
    if (item.cacheState == 1 && item.target != item.given && index < list.Count())
        list.At(index).end = list.Count();
}

namespace {

bool PaintsIntoCache(const FqPaintItem &item)
{
    return item.cache && item.cacheState == 1 && item.target && item.target != item.given;
}

// The frame's subtree is painted into the cache's canvas: merge it and draw the cache where the frame
// would have painted.
void CloseCacheItem(FqPaintItem &item)
{
    CFqDCPassState::SettleAll(); // the cache draws outside a frame's keeper
    RECT rect = item.rect;
    item.cache->EndUpdate(item.frame, &rect, item.target);
    item.target = 0; // deleted by the cache
    item.cache->DrawForFrame(item.frame, item.given, rect);
}

} // namespace

namespace {
unsigned long g_collections = 0;
} // namespace

void CFqWinPainter::PaintItems(IFqFrame *root, const RECT &update, HPCANVAS canvas, BOOL *handled)
{
    CFqPaintList list;
    list.passCanvas = canvas;
    CFqDCPassState::SettleAll(); // draw caches may read the canvas while they are consulted
    ++g_collections;
    CollectPaintItems(root, 1.0, 1.0, update, update, canvas, list);
    PaintList(list, canvas, handled);
}

void CFqWinPainter::PaintList(CFqPaintList &list, HPCANVAS canvas, BOOL *handled)
{
    if (!list.passCanvas) {
        // Collected without a canvas, so without draw caches: every frame paints into this one.
        for (size_t i = 0; i < list.Count(); ++i)
            list.At(i).given = list.At(i).target = canvas;
        list.passCanvas = canvas;
    }
    // Frames painting into a cache whose subtree is still being painted, innermost last. A cache is
    // merged and drawn as soon as its subtree is done, so that later siblings paint over it and an
    // inner cache lands in the outer cache's canvas before that one is merged.
    std::vector<size_t> open;
    for (size_t i = 0; i < list.Count(); ++i) {
        while (!open.empty() && list.At(open.back()).end <= i) {
            CloseCacheItem(list.At(open.back()));
            open.pop_back();
        }
        FqPaintItem &item = list.At(i);
        if (item.cache && item.cacheState == 0) {
            CFqDCPassState::SettleAll();
            item.cache->DrawForFrame(item.frame, item.given, item.rect);
            continue;
        }
        PaintFrameItem(item.inheritedOpacity, item.frame, item.rect, item.target, handled, list.modes);
        if (PaintsIntoCache(item))
            open.push_back(i);
    }
    while (!open.empty()) {
        CloseCacheItem(list.At(open.back()));
        open.pop_back();
    }
    // The keepers of a pass leave their clip and window origin for the next one: the canvas gets the
    // pass's back before anyone else uses it.
    CFqDCPassState::SettleAll();
    list.Clear();
}

void CFqWinPainter::PaintFrameItem(double inherited, IFqFrame *frame, const RECT &rect, HPCANVAS canvas,
                                   BOOL *handled, IFqModeMgr *modes)
{
    if (!frame || !canvas || !handled)
        return;
    HDC dc = GetCanvasHandle(canvas);
    if (!dc)
        return;

    // The frame paints in its own coordinates: the keeper sets the window origin for it and puts it back.
    RECT window = {0, 0, 0, 0};
    frame->GetWindowRect(&window);
    const POINT origin = {-window.left, -window.top};
    CFqDCStateKeeper kept(dc, rect, &origin);
    RECT local = {0, 0, window.right - window.left, window.bottom - window.top};

    BYTE alpha = 255;
    if (FAILED(frame->get_alpha(&alpha)))
        alpha = 255;
    BOOL enabled = TRUE;
    if (FAILED(frame->IsEnabled(&enabled)))
        enabled = TRUE;
    int effective = EffectiveAlpha(alpha, inherited, enabled);

    if (effective < 255 && !IsWindowFrame(frame)) {
        if (effective > 0 && local.right > 0 && local.bottom > 0) {
            HPCANVAS temp = CreateCanvas(local.right, local.bottom, canvas);
            if (temp) {
                HWND hwnd = nullptr;
                frame->GetHwnd(&hwnd);
                SetCanvasWindow(temp, hwnd);
                BlendCanvas(temp, &local, canvas, &local, 255);
                SendPaintMessages(frame, temp, local, handled);
                BlendCanvas(canvas, &local, temp, &local, effective);
                DeleteCanvas(temp);
            }
        }
    } else {
        SendPaintMessages(frame, canvas, rect, handled);
    }

    if (IsFrameValid(frame)) {
        if (modes)
            modes->DrawFrameOverlay(frame, reinterpret_cast<HANDLE>(canvas));
        else if (atl::CComPtr<IFqModeMgr> found = Util::Fq::GetCachedModeMgr())
            found->DrawFrameOverlay(frame, reinterpret_cast<HANDLE>(canvas));
    }
}

void CFqWinPainter::NotifyFramesBeforePaint(CFqPaintList &list, BOOL *handled)
{
    for (size_t i = 0; i < list.Count(); ++i) {
        FqPaintItem &item = list.At(i);
        tagPrePaintArg arg;
        FqInitFrameMsg(&arg, FQMSG_PREPAINT);
        arg.rcVisible = item.rect;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(item.frame, FqBaseArg(&arg), handled, &result, TRUE);
    }
}

void CFqWinPainter::UpdateLayered(HWND hwnd, HDC paintDC, HDC canvasDC, const RECT &windowRect)
{
    POINT position = {windowRect.left, windowRect.top};
    SIZE size = {windowRect.right - windowRect.left, windowRect.bottom - windowRect.top};
    POINT source = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(hwnd, paintDC, &position, &size, canvasDC, &source, 0, &blend, ULW_ALPHA);
}


unsigned long CFqWinPainter::CollectionCount() { return g_collections; }

HRESULT CFqWinPainter::OnPaint(IFqFrame *root, BOOL *handled)
{
    if (!handled || !root)
        return E_FAIL;
    // Counted at both ends: what was invalidated before either is validated by this paint.
    FqCountPaintPass();

    BOOL ownerDraw = FALSE, layered = FALSE;
    atl::CComPtr<IFqWin> win;
    if (SUCCEEDED(win.QueryFrom(root)) && win) {
        win->get_ownerDraw(&ownerDraw);
        atl::CComPtr<IFqPopupWin> popup;
        if (SUCCEEDED(popup.QueryFrom(win)) && popup)
            popup->get_layered(&layered);
    }
    win = nullptr;
    if (!ownerDraw)
        return S_OK; // the native default paint runs

    *handled = TRUE;
    HWND hwnd = nullptr;
    root->GetHwnd(&hwnd);
    if (!hwnd || !IsWindow(hwnd))
        return S_OK;

    // The root stays alive through the pass even if a handler lets the window go.
    atl::CComPtr<IFqFrame> kept(root);
    RECT update = {0, 0, 0, 0};
    GetUpdateRect(hwnd, &update, FALSE);
    CFqPaintList noticed;
    ++g_collections;
    CollectPaintItems(root, 1.0, 1.0, update, update, 0, noticed);
    const unsigned long generation = CFqFrame::PaintTreeGeneration();
    const int mode = Util::Fq::GetCurrentModeId();
    NotifyFramesBeforePaint(noticed, handled);
    // The handlers of the notices may have changed the tree or the mode; a layered window paints all
    // of itself, not the update area.
    const bool reusable = !layered && !noticed.metDrawCache && generation == CFqFrame::PaintTreeGeneration() &&
                          mode == Util::Fq::GetCurrentModeId();
    if (!reusable)
        noticed.Clear();

    Util::Fq::SetPaintingState(TRUE, nullptr);
    PAINTSTRUCT ps = {};
    HDC paintDC = BeginPaint(hwnd, &ps);
    if (paintDC) {
        if (layered) {
            RECT rootRect = {0, 0, 0, 0};
            root->get_rect(&rootRect);
            RECT paintRect = {0, 0, rootRect.right - rootRect.left, rootRect.bottom - rootRect.top};
            HPCANVAS canvas = 0;
            if (paintRect.right > 0 && paintRect.bottom > 0)
                canvas = CreateCanvas(paintRect.right, paintRect.bottom, 0);
            if (canvas) {
                SetCanvasFilter(canvas, PX_FILTER_ALPHA);
                SetCanvasWindow(canvas, hwnd);
                {
                    SharedFontPass fonts(canvas);
                    PaintItems(root, paintRect, canvas, handled);
                }
                UpdateLayered(hwnd, paintDC, GetCanvasHandle(canvas), rootRect);
                DeleteCanvas(canvas);
            }
        } else {
            RECT paintRect = ps.rcPaint;
            int width = paintRect.right - paintRect.left, height = paintRect.bottom - paintRect.top;
            if (width > 0 && height > 0) {
                // A canvas of Pentrix's own (a 32-bpp DIB section and its DC): it draws into its pixels
                // directly, without asking the DC for its bitmap on every call.
                HPCANVAS canvas = CreateCanvas(width, height, 0);
                if (canvas) {
                    SetCanvasWindow(canvas, hwnd);
                    SetViewportOrg(canvas, -paintRect.left, -paintRect.top, nullptr);
                    // Invalidations during the notices may have widened the area.
                    SharedFontPass fonts(canvas);
                    if (reusable && EqualRect(&paintRect, &update))
                        PaintList(noticed, canvas, handled);
                    else
                        PaintItems(root, paintRect, canvas, handled);
                    GdiTransCanvas(paintDC, &paintRect, canvas, &paintRect, 255);
                    DeleteCanvas(canvas);
                }
            }
        }
    }
    EndPaint(hwnd, &ps);
    FqCountPaintPass();
    Util::Fq::SetPaintingState(FALSE, nullptr);
    return S_OK;
}
