// The device-context state kept around a frame's paint: what the paint changed is put back as
// RestoreDC would put it back (compared with SaveDC/RestoreDC on a twin DC), the clip inside the scope
// is the rectangle within the caller's clip, and the selected font stays as the paint left it.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/CFqDCPassState.h"
#include "runtime/CFqDCStateKeeper.h"

namespace {

class MemoryDc {
public:
    MemoryDc()
    {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -30, 1, 32, BI_RGB};
        dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_old = SelectObject(dc, m_bitmap);
    }
    ~MemoryDc()
    {
        SelectObject(dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(dc);
    }
    HGDIOBJ Bitmap() const { return m_bitmap; }
    HDC dc;
    void *bits = nullptr; // 40 x 30, top-down, 0x00RRGGBB

private:
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Every kept attribute by name (own: the DC's own bitmap), and the clip region's box.
std::vector<std::pair<std::string, long long>> StateOf(HDC dc, HGDIOBJ own)
{
    POINT vp, wo, bo, pos;
    SIZE ve, we;
    GetViewportOrgEx(dc, &vp);
    GetWindowOrgEx(dc, &wo);
    GetBrushOrgEx(dc, &bo);
    GetCurrentPositionEx(dc, &pos);
    GetViewportExtEx(dc, &ve);
    GetWindowExtEx(dc, &we);
    XFORM x = {};
    GetWorldTransform(dc, &x);
    std::vector<std::pair<std::string, long long>> state = {
        {"text colour", GetTextColor(dc)}, {"back colour", GetBkColor(dc)}, {"back mode", GetBkMode(dc)},
        {"rop2", GetROP2(dc)}, {"stretch", GetStretchBltMode(dc)}, {"fill", GetPolyFillMode(dc)},
        {"map mode", GetMapMode(dc)}, {"graphics mode", GetGraphicsMode(dc)}, {"arc", GetArcDirection(dc)},
        {"char extra", GetTextCharacterExtra(dc)}, {"align", GetTextAlign(dc)}, {"layout", GetLayout(dc)},
        {"viewport x", vp.x}, {"viewport y", vp.y}, {"window x", wo.x}, {"window y", wo.y},
        {"viewport cx", ve.cx}, {"window cx", we.cx}, {"brush x", bo.x}, {"position x", pos.x},
        {"position y", pos.y}, {"transform eM11", static_cast<long long>(x.eM11 * 1000)},
        {"brush", reinterpret_cast<long long>(GetCurrentObject(dc, OBJ_BRUSH))},
        {"pen", reinterpret_cast<long long>(GetCurrentObject(dc, OBJ_PEN))},
        {"own bitmap", GetCurrentObject(dc, OBJ_BITMAP) == own}};
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetClipRgn(dc, clip);
    state.push_back({"clip kind", kind});
    if (kind == 1) {
        RECT box = {};
        GetRgnBox(clip, &box);
        state.push_back({"clip left", box.left});
        state.push_back({"clip top", box.top});
        state.push_back({"clip right", box.right});
        state.push_back({"clip bottom", box.bottom});
    }
    DeleteObject(clip);
    return state;
}

// A paint that changes everything the keeper keeps.
void UntidyPaint(HDC dc, HBITMAP other)
{
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_XORPEN);
    SetStretchBltMode(dc, HALFTONE);
    SetPolyFillMode(dc, WINDING);
    SetArcDirection(dc, AD_CLOCKWISE);
    SetTextCharacterExtra(dc, 4);
    SetTextAlign(dc, TA_BOTTOM | TA_RIGHT);
    SetBrushOrgEx(dc, 3, 2, nullptr);
    MoveToEx(dc, 17, 11, nullptr);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, other);
    SetWindowOrgEx(dc, -7, -9, nullptr);
    SetViewportOrgEx(dc, 1, 1, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 10, 10, nullptr);
    SetViewportExtEx(dc, 20, 20, nullptr);
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM twice = {2, 0, 0, 2, 0, 0};
    SetWorldTransform(dc, &twice);
    SetLayout(dc, LAYOUT_RTL);
    HRGN clip = CreateRectRgn(1, 1, 3, 3);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
}

} // namespace

// What surrounds the keeper: nothing; a paint pass over its DC; a pass over its DC with an enclosing
// frame's keeper open (whose own changes the inner keeper must keep); a pass over another DC.
enum class Around { kNothing, kPass, kPassAndOpenKeeper, kPassOfAnotherDc };

TEST(DCStateKeeper, PutsBackWhatThePaintChangedAsRestoreDCDoes)
{
    const Around arounds[] = {Around::kNothing, Around::kPass, Around::kPassAndOpenKeeper, Around::kPassOfAnotherDc};
    for (bool callerClip : {false, true}) {
        for (Around around : arounds) {
            const std::string where =
                "caller clip " + std::to_string(callerClip) + ", around " + std::to_string(static_cast<int>(around));
            MemoryDc kept, reference, another;
            HBITMAP other = CreateBitmap(4, 4, 1, 32, nullptr);
            for (HDC dc : {kept.dc, reference.dc}) {
                SetViewportOrgEx(dc, 5, 3, nullptr);
                if (callerClip) {
                    HRGN clip = CreateRectRgn(2, 2, 30, 20);
                    SelectClipRgn(dc, clip);
                    DeleteObject(clip);
                }
            }
            std::unique_ptr<CFqDCPassState> pass;
            if (around != Around::kNothing)
                pass.reset(new CFqDCPassState(around == Around::kPassOfAnotherDc ? another.dc : kept.dc));
            std::unique_ptr<CFqDCStateKeeper> outer;
            if (around == Around::kPassAndOpenKeeper) {
                outer.reset(new CFqDCStateKeeper(kept.dc, RECT{0, 0, 20, 20}));
                IntersectClipRect(reference.dc, 0, 0, 20, 20);
                for (HDC dc : {kept.dc, reference.dc}) {
                    SetTextColor(dc, RGB(9, 8, 7));
                    SetWindowOrgEx(dc, -2, -1, nullptr);
                    SelectObject(dc, GetStockObject(BLACK_PEN));
                }
            }
            {
                CFqDCStateKeeper keeper(kept.dc, RECT{0, 0, 10, 10});
                UntidyPaint(kept.dc, other);
            }
            // A keeper of a pass leaves its clip and window origin for the pass to put back.
            CFqDCPassState::SettleAll();
            const int saved = SaveDC(reference.dc);
            UntidyPaint(reference.dc, other);
            RestoreDC(reference.dc, saved);
            const auto expected = StateOf(reference.dc, reference.Bitmap()),
                       actual = StateOf(kept.dc, kept.Bitmap());
            ASSERT_EQ(expected.size(), actual.size()) << where;
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(expected[i].second, actual[i].second) << expected[i].first << ", " << where;
            outer.reset();
            pass.reset();
            DeleteObject(other);
        }
    }
}

// Frames painted one after another in a pass each find the DC as the pass began, whatever the one
// before changed.
TEST(DCStateKeeper, EachFrameOfAPassStartsFromThePassState)
{
    MemoryDc kept;
    SetViewportOrgEx(kept.dc, 5, 3, nullptr);
    const auto start = StateOf(kept.dc, kept.Bitmap());
    HBITMAP other = CreateBitmap(4, 4, 1, 32, nullptr);
    {
        CFqDCPassState pass(kept.dc);
        for (int frame = 0; frame < 3; ++frame) {
            CFqDCStateKeeper keeper(kept.dc, RECT{frame, 0, frame + 10, 10});
            RECT box = {};
            GetClipBox(kept.dc, &box);
            const RECT inside = {frame, 0, frame + 10, 10};
            EXPECT_TRUE(EqualRect(&box, &inside)) << "frame " << frame;
            EXPECT_EQ(RGB(0, 0, 0), GetTextColor(kept.dc)) << "frame " << frame;
            UntidyPaint(kept.dc, other);
        }
    }
    const auto end = StateOf(kept.dc, kept.Bitmap());
    ASSERT_EQ(start.size(), end.size());
    for (size_t i = 0; i < start.size(); ++i)
        EXPECT_EQ(start[i].second, end[i].second) << start[i].first;
    DeleteObject(other);
}

// Inside the scope the clip is the rectangle (logical coordinates) within the caller's clip; a paint
// that leaves a font selected keeps it (text draws of one pass share their font).
TEST(DCStateKeeper, ClipsToTheRectangleWithinTheCallersClipAndLeavesTheFont)
{
    const struct {
        bool callerClip;
        bool inPass;
        RECT inside; // the clip box inside the scope, logical
    } cases[] = {{false, false, {0, 0, 5, 5}}, {true, false, {2, 1, 5, 5}}, {false, true, {0, 0, 5, 5}},
                 {true, true, {2, 1, 5, 5}}};
    for (const auto &c : cases) {
        MemoryDc memory;
        SetViewportOrgEx(memory.dc, 10, 0, nullptr); // logical x = device x - 10
        if (c.callerClip) {
            HRGN clip = CreateRectRgn(12, 1, 30, 20);
            SelectClipRgn(memory.dc, clip);
            DeleteObject(clip);
        }
        HGDIOBJ font = GetStockObject(ANSI_VAR_FONT);
        std::unique_ptr<CFqDCPassState> pass(c.inPass ? new CFqDCPassState(memory.dc) : nullptr);
        {
            CFqDCStateKeeper keeper(memory.dc, RECT{0, 0, 5, 5});
            RECT box = {};
            GetClipBox(memory.dc, &box);
            EXPECT_TRUE(EqualRect(&box, &c.inside)) << "in pass " << c.inPass << ": " << box.left << "," << box.top << "," << box.right << ","
                                                    << box.bottom;
            SelectObject(memory.dc, font);
        }
        pass.reset();
        EXPECT_EQ(font, GetCurrentObject(memory.dc, OBJ_FONT));
        HRGN after = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.callerClip ? 1 : 0, GetClipRgn(memory.dc, after));
        DeleteObject(after);
    }
}

namespace {

// The DC's pixels as colours, read from the bitmap (GetPixel would answer none outside the clip).
std::vector<COLORREF> PixelsOf(const MemoryDc &memory)
{
    GdiFlush();
    std::vector<COLORREF> pixels;
    const DWORD *bits = static_cast<const DWORD *>(memory.bits);
    for (int i = 0; i < 40 * 30; ++i)
        pixels.push_back(RGB((bits[i] >> 16) & 0xFF, (bits[i] >> 8) & 0xFF, bits[i] & 0xFF));
    return pixels;
}

bool Inside(const RECT &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

} // namespace

// Frames whose paint fills far past their rectangle change only the pixels of their rectangle within
// the caller's clip (and within an enclosing frame's keeper), one after another in a pass or alone,
// in the DC's coordinates or in their own (a window origin given to the keeper); the next frame's
// clip is its own rectangle, not the one before, and once the pass is settled a draw outside any
// keeper finds the clip and origins the pass began with.
TEST(DCStateKeeper, APaintThatFillsPastItsRectangleChangesOnlyThePixelsInside)
{
    const RECT none = {-1000, -1000, 1000, 1000};
    const RECT clip = {12, 1, 30, 28};
    const struct {
        const char *name;
        bool inPass;
        RECT callerClip; // device coordinates; none for no clip region
        RECT outer;      // logical rectangle of an enclosing frame's open keeper; none for none
        bool ownOrigins; // each frame paints with its top left as the origin
    } cases[] = {
        {"alone", false, none, none, false},
        {"alone within a clip, own origins", false, clip, none, true},
        {"in a pass", true, none, none, false},
        {"in a pass, own origins", true, none, none, true},
        {"in a pass within a clip, own origins", true, clip, none, true},
        {"in a pass, inside an open keeper, own origins", true, none, {2, 0, 16, 25}, true},
        {"in a pass within a clip, inside an open keeper", true, clip, {2, 0, 16, 25}, false},
    };
    const RECT frames[] = {{0, 0, 8, 8}, {6, 4, 20, 12}, {-20, 14, 3, 40}}; // logical
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    const RECT after = {12, 21, 18, 27}; // logical, drawn once the frames are done
    const COLORREF afterColour = RGB(90, 90, 90);
    const int kViewportX = 10; // logical x = device x - 10
    for (const auto &c : cases) {
        MemoryDc memory;
        SetViewportOrgEx(memory.dc, kViewportX, 0, nullptr);
        const bool clipped = !EqualRect(&c.callerClip, &none);
        if (clipped) {
            HRGN region = CreateRectRgnIndirect(&c.callerClip);
            SelectClipRgn(memory.dc, region);
            DeleteObject(region);
        }
        std::unique_ptr<CFqDCPassState> pass(c.inPass ? new CFqDCPassState(memory.dc) : nullptr);
        std::unique_ptr<CFqDCStateKeeper> outer;
        if (!EqualRect(&c.outer, &none))
            outer.reset(new CFqDCStateKeeper(memory.dc, c.outer));
        for (int i = 0; i < 3; ++i) {
            const POINT origin = {-frames[i].left, -frames[i].top};
            CFqDCStateKeeper keeper(memory.dc, frames[i], c.ownOrigins ? &origin : nullptr);
            HBRUSH brush = CreateSolidBrush(colours[i]);
            const RECT everything = {-100, -100, 100, 100};
            FillRect(memory.dc, &everything, brush);
            DeleteObject(brush);
        }
        outer.reset();
        CFqDCPassState::SettleAll();
        HBRUSH brush = CreateSolidBrush(afterColour);
        FillRect(memory.dc, &after, brush);
        DeleteObject(brush);
        POINT windowOrg = {1, 1}, viewportOrg = {0, 0};
        GetWindowOrgEx(memory.dc, &windowOrg);
        GetViewportOrgEx(memory.dc, &viewportOrg);
        EXPECT_EQ(0, windowOrg.x) << c.name;
        EXPECT_EQ(0, windowOrg.y) << c.name;
        EXPECT_EQ(kViewportX, viewportOrg.x) << c.name;
        pass.reset();
        const std::vector<COLORREF> pixels = PixelsOf(memory);
        int wrong = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                COLORREF expected = 0;
                for (int i = 0; i < 3; ++i)
                    if (Inside(frames[i], x - kViewportX, y) && Inside(c.callerClip, x, y) &&
                        Inside(c.outer, x - kViewportX, y))
                        expected = colours[i];
                if (Inside(after, x - kViewportX, y) && Inside(c.callerClip, x, y))
                    expected = afterColour;
                if (pixels[y * 40 + x] != expected && ++wrong <= 3)
                    ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " is " << std::hex
                                  << pixels[y * 40 + x] << ", not " << expected;
            }
        }
        EXPECT_EQ(0, wrong) << c.name;
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(clipped ? 1 : 0, GetClipRgn(memory.dc, region)) << c.name;
        DeleteObject(region);
    }
}
