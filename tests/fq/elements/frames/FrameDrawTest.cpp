// What frames do with the draw objects: the erase-background step read back from a canvas, the
// automatic "clipChild", draw attributes by object, name or markup, the edit overlay, the normal
// mode's owner-draw rule, cursors and the tool tip's font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "FrameTestSupport.h"
#include "FqDraw.h"
#include "FqFont.h"
#include "FqWin.h"
#include "elements/modes/CFqCoModeEdit.h"
#include "elements/base/FqCoElementT.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqRegistry.h"
#include "pentrix/Pentrix.h"
#include "SolidTestDraw.h"
#include "TestDispatchObject.h"

// Declared here by hand. The tool tip test reads the tip window through it and allows for a null
// result.
HWND FqToolTipWindow();

namespace {

using FillDraw = SolidTestDraw;

// CreateInstance hands back an ATL object with a reference count of zero, so the AddRef here gives
// the caller one reference. Tests give it back with AsDraw(d)->Release().
FillDraw *NewFill(DWORD argb)
{
    atl::CComObject<FillDraw> *created = nullptr;
    atl::CComObject<FillDraw>::CreateInstance(&created);
    created->AddRef();
    created->color = argb;
    return created;
}

// Picks the IFqDraw base explicitly, so setters, reference counting and pointer comparisons in the
// tests all work on the same interface pointer.
IFqDraw *AsDraw(FillDraw *d) { return static_cast<IFqDraw *>(d); }

// Passes the same id as class and as interface. The HRESULT is dropped, so a null result is the
// sign of failure and callers that depend on the object must check for it. The caller owns the
// returned reference.
template <class I>
I *Create(REFIID iid)
{
    I *out = nullptr;
    Util::Fq::CreateObject(iid, iid, reinterpret_cast<void **>(&out));
    return out;
}

// A canvas prepared the way the window painting prepares it for one frame: device = window
// coordinates shifted by -paint.left/-paint.top, logical = the frame's local coordinates.
struct FrameCanvas {
    HPCANVAS canvas = 0;
    RECT paint;
    // Maps local to device coordinates as device = local + window.left - paint.left. With the
    // child at window x 10 and a canvas that starts at 20, local x 38 is window x 48 and lands on
    // device column 28, which is the column AtWindow(48, y) reads.
    FrameCanvas(const RECT &paintRect, const RECT &window) : paint(paintRect)
    {
        canvas = CreateCanvas(paint.right - paint.left, paint.bottom - paint.top, 0);
        SetViewportOrg(canvas, -paint.left, -paint.top, nullptr);
        SetWindowOrg(canvas, -window.left, -window.top, nullptr);
    }
    ~FrameCanvas() { DeleteCanvas(canvas); }
    // RGB of the pixel at a window point; 0xDEADBEEF outside the canvas.
    DWORD AtWindow(int x, int y) const
    {
        // The pixels can be read only between lock and unlock, and the failed-lock path returns
        // before there is anything to unlock.
        PXLOCKBITS lock = {};
        if (!LockCanvasBits(canvas, &lock, 0))
            return 0xDEADBEEF;
        int dx = x - paint.left, dy = y - paint.top;
        DWORD value = 0xDEADBEEF;
        // The pitch is a byte count, so the row is found on the byte pointer before the cast to
        // 32-bit pixels. The mask drops the top byte, so expected values are written as plain
        // 0xRRGGBB.
        if (dx >= 0 && dy >= 0 && dx < lock.width && dy < lock.height)
            value = reinterpret_cast<const DWORD *>(lock.bits + dy * lock.pitch)[dx] & 0xFFFFFF;
        UnlockCanvasBits(canvas, 0);
        return value;
    }
};

// Runs the erase step through the normal message dispatch instead of calling a paint method
// directly. The handled flag and the result are not looked at, because the tests judge by the
// pixels and by what the draws recorded.
void SendErase(IFqFrame *frame, HPCANVAS canvas, const RECT &paint)
{
    tagPaintArg arg;
    FqInitFrameMsg(&arg, FQMSG_ERASEBACKGROUND);
    arg.hCanvas = reinterpret_cast<HANDLE>(canvas);
    arg.rcPaint = paint;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(frame, FqBaseArg(&arg), &handled, &result, TRUE);
}

// A child at (10, 10, 50, 50) in a 60 x 60 root, so its window rectangle is offset from the origin.
struct TwoFrames {
    // Both frames come with a reference owned by this struct. The member initialisers run before
    // the constructor body, so both exist when the child is inserted.
    IFqFrame *root = NewFrame({0, 0, 60, 60});
    IFqFrame *child = NewFrame({10, 10, 50, 50});
    TwoFrames() { root->InsertChild(child, nullptr); }
    // Detaches the tree first, then gives up the two references taken by the initialisers.
    ~TwoFrames()
    {
        root->Detach();
        child->Release();
        root->Release();
    }
};

const DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

} // namespace

// Builds a fresh pair of frames for every case, sends one erase and probes single pixels. An
// expected 0 means that nothing was painted there, so probes sit on both sides of each edge, such
// as 45 and 46 for the end of the client.
TEST(FrameErase, PaddingRingAndBackgroundPixels)
{
    struct Probe {
        int x, y; // window coordinates
        DWORD rgb;
    };
    struct Case {
        const char *name;
        bool paddingDraw, background, fill;
        // Kept apart from the paint rectangle so that a canvas can be larger than the area to
        // paint. Pixels outside that area can then be checked for being left alone.
        RECT canvasArea; // window coordinates the canvas covers
        RECT paint;
        std::vector<Probe> probes;
        bool painterClip = false; // the canvas already clipped to its whole area
    };
    const RECT all = {0, 0, 60, 60};
    // Padding 4 on every side: the ring is window x/y 10-13 and 46-49, the client 14-45.
    const Case cases[] = {
        {"ring only, inside left alone", true, false, false, all, all,
         {{11, 11, 0xFF0000}, {48, 30, 0xFF0000}, {30, 48, 0xFF0000}, {30, 30, 0}, {14, 14, 0}, {5, 5, 0}}},
        {"ring under a background", true, true, false, all, all,
         {{11, 30, 0xFF0000}, {30, 30, 0x0000FF}, {14, 14, 0x0000FF}, {45, 45, 0x0000FF}, {46, 46, 0xFF0000}}},
        {"fillPaddingDraw covers the whole frame", true, false, true, all, all,
         {{11, 11, 0xFF0000}, {30, 30, 0xFF0000}, {5, 5, 0}, {55, 55, 0}}},
        {"fill under the background", true, true, true, all, all, {{11, 11, 0xFF0000}, {30, 30, 0x0000FF}}},
        {"background alone paints the client only", false, true, false, all, all,
         {{11, 11, 0}, {14, 14, 0x0000FF}, {45, 45, 0x0000FF}, {46, 46, 0}}},
        {"ring kept inside the paint rectangle", true, false, false, all, {0, 0, 30, 60},
         {{11, 11, 0xFF0000}, {29, 11, 0xFF0000}, {35, 11, 0}, {48, 30, 0}, {40, 30, 0}}},
        {"paint rectangle inside a clip the painter set", true, false, false, all, {0, 0, 30, 60},
         {{11, 11, 0xFF0000}, {35, 11, 0}, {48, 30, 0}, {40, 30, 0}, {20, 30, 0}}, true},
        {"partial canvas shifted by the paint origin", true, false, false, {20, 0, 60, 60}, {20, 0, 60, 60},
         {{48, 30, 0xFF0000}, {30, 12, 0xFF0000}, {30, 30, 0}, {21, 30, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwoFrames t;
        t.child->put_padding({4, 4, 4, 4});
        // Both draws are made even if the case uses one of them, which lets the end of the loop
        // release both without a condition.
        FillDraw *ring = NewFill(kRed), *back = NewFill(kBlue);
        if (c.paddingDraw)
            t.child->put_paddingDraw(AsDraw(ring));
        if (c.background)
            t.child->put_background(AsDraw(back));
        t.child->put_fillPaddingDraw(c.fill ? 1 : 0);
        RECT window = {};
        t.child->GetWindowRect(&window);
        // The probes are written for a child whose window rectangle starts at 10. If that offset
        // were lost, they would test the wrong places, so the test stops here.
        ASSERT_EQ(10, window.left);
        FrameCanvas fc(c.canvasArea, window);
        // Gives the device context a clip region before the erase, so the step has to combine its
        // own clip with an existing one. SelectClipRgn copies the region, which is why it can be
        // deleted at once.
        if (c.painterClip) {
            HRGN whole = CreateRectRgn(0, 0, 60, 60);
            SelectClipRgn(GetCanvasHandle(fc.canvas), whole);
            DeleteObject(whole);
        }
        SendErase(t.child, fc.canvas, c.paint);
        for (const Probe &p : c.probes)
            EXPECT_EQ(p.rgb, fc.AtWindow(p.x, p.y)) << "at " << p.x << "," << p.y;
        // The ring draw is called once with the whole local frame, 40 by 40, even if the paint
        // rectangle is smaller or the client is left out. The limits seen in the pixels therefore
        // come from clipping and not from a cut-down rectangle.
        if (c.paddingDraw) {
            EXPECT_EQ(1, ring->draws);
            RECT local = {0, 0, 40, 40};
            EXPECT_TRUE(EqualRect(&ring->lastRect, &local));
        }
        // The background gets the client rectangle in local coordinates: 0 + 4 = 4 and 40 - 4 =
        // 36.
        if (c.background) {
            RECT client = {4, 4, 36, 36};
            EXPECT_TRUE(EqualRect(&back->lastRect, &client));
        }
        // The frame lets go of the draws before the test releases its own references, as the frame
        // itself lives on until the end of the loop body.
        t.child->put_paddingDraw(nullptr);
        t.child->put_background(nullptr);
        AsDraw(ring)->Release();
        AsDraw(back)->Release();
    }
    // The ring's clip does not outlive the step: the device context is restored.
    TwoFrames t;
    t.child->put_padding({4, 4, 4, 4});
    FillDraw *ring = NewFill(kRed);
    t.child->put_paddingDraw(AsDraw(ring));
    RECT window = {};
    t.child->GetWindowRect(&window);
    FrameCanvas fc(all, window);
    SendErase(t.child, fc.canvas, all);
    // Local 20 to 22 is window 30 to 32, in the middle of the client that the ring had to leave
    // out. If the ring's clip were still active, this fill would be cut away and the pixel below
    // would stay 0.
    RECT inside = {20, 20, 22, 22};
    FillSolidRect(fc.canvas, kBlue, &inside);
    EXPECT_EQ(0x0000FFu, fc.AtWindow(30, 30));
    t.child->put_paddingDraw(nullptr);
    AsDraw(ring)->Release();
}

// The expected flag is the draw's own flag OR the frame's flag. It is read back from the draw
// objects after the erase, so the test sees the setting the frame pushed into them.
TEST(FrameErase, ColorizeFlagRule)
{
    struct Case {
        BOOL drawColorize;
        BOOL frameColorize;
        BOOL expected;
    };
    const Case cases[] = {
        {FALSE, TRUE, TRUE},  // a draw that does not colorize takes the frame's setting
        {FALSE, FALSE, FALSE},
        {TRUE, FALSE, TRUE},  // a colorizing draw is left as it is
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawColorize << "/" << c.frameColorize);
        TwoFrames t;
        // Gives the ring an area of its own, so both the ring and the background take part in the
        // one erase.
        t.child->put_padding({2, 2, 2, 2});
        FillDraw *ring = NewFill(kRed), *back = NewFill(kBlue);
        // Both draws start with the same flag, so one expected value serves for the padding draw
        // and the background.
        ring->colorize = back->colorize = c.drawColorize;
        t.child->put_paddingDraw(AsDraw(ring));
        t.child->put_background(AsDraw(back));
        t.child->put_colorizeBackground(c.frameColorize);
        RECT window = {};
        t.child->GetWindowRect(&window);
        FrameCanvas fc({0, 0, 60, 60}, window);
        SendErase(t.child, fc.canvas, fc.paint);
        EXPECT_EQ(c.expected, ring->colorize);
        EXPECT_EQ(c.expected, back->colorize);
        t.child->put_paddingDraw(nullptr);
        t.child->put_background(nullptr);
        AsDraw(ring)->Release();
        AsDraw(back)->Release();
    }
}

TEST(FrameClipChild, UserValuesKeptAutomaticValuesDerived)
{
    // The enumerators name what each draw tells the frame about coverage. None stands for no draw
    // at all and makes the factory below return null.
    enum Kind { None, Opaque, Brush, Unloaded };
    // Real draw objects of the classes the window painting tells apart: a brush never counts as
    // covering, a texture whose image is not loaded is not known yet, any other draw covers.
    auto make = [](Kind kind) -> IFqDraw * {
        // Each draw returned carries one reference that the caller must release.
        switch (kind) {
        case Opaque:
            return AsDraw(NewFill(kBlue));
        case Brush:
            return Create<IFqDraw>(IID_IFqBrush);
        case Unloaded: {
            IFqTexture *texture = Create<IFqTexture>(IID_IFqTexture);
            if (!texture)
                return nullptr;
            // The path names no existing image, so the texture has a file set but cannot finish
            // loading and stays in the not-yet-known state.
            BSTR file = SysAllocString(L"OSRoot:\\no such folder\\missing.png");
            texture->put_file(file);
            SysFreeString(file);
            return texture;
        }
        default:
            return nullptr;
        }
    };
    // One row gives the user's setting, the padding on all sides and the two draws, with the value
    // get_clipChild must then report.
    struct Case {
        int user; // -1: not set
        int padding;
        Kind background, paddingDraw;
        // 0 and 1 are user values handed back unchanged. The derived ones are 2 when everything is
        // covered, 3 when something is not, and 4 when an unloaded texture leaves it open. With
        // padding 3, an opaque background without a padding draw gives 3, since the ring stays
        // uncovered.
        int expected;
    };
    const Case cases[] = {
        {-1, 0, None, None, 3},        {-1, 0, Opaque, None, 2},     {-1, 0, Brush, None, 3},
        {-1, 0, Unloaded, None, 4},    {-1, 0, Opaque, Brush, 2},    // no padding: the ring is not asked
        {-1, 3, Opaque, Opaque, 2},    {-1, 3, Opaque, None, 3},     {-1, 3, Brush, Opaque, 3},
        {-1, 3, Opaque, Unloaded, 4},  {-1, 3, Unloaded, Brush, 4},  {0, 0, None, None, 0},
        {1, 3, Opaque, Opaque, 1},     {0, 0, Opaque, None, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " padding " << c.padding << " kinds "
                                        << c.background << "/" << c.paddingDraw);
        IFqFrame *f = NewFrame();
        IFqDraw *bg = make(c.background), *pd = make(c.paddingDraw);
        // A null from the factory is right for None but a failed creation for the other kinds.
        // Without this check a missing draw would be tested as if none had been asked for.
        if (c.background != None) {
            ASSERT_TRUE(bg);
        }
        if (c.paddingDraw != None) {
            ASSERT_TRUE(pd);
        }
        f->put_padding({c.padding, c.padding, c.padding, c.padding});
        // The user value is set before the draws, so the setters that follow have the chance to
        // overwrite it and must not.
        if (c.user >= 0)
            f->put_clipChild(c.user);
        f->put_background(bg);
        f->put_paddingDraw(pd);
        // Starts from a number that no case expects, so a getter that returns S_OK without writing
        // is noticed.
        int value = -7;
        EXPECT_EQ(S_OK, f->get_clipChild(&value));
        EXPECT_EQ(c.expected, value);
        f->put_background(nullptr);
        f->put_paddingDraw(nullptr);
        if (bg)
            bg->Release();
        if (pd)
            pd->Release();
        f->Release();
    }

    // A decided value is forgotten when a draw is replaced; a user value is not.
    IFqFrame *f = NewFrame();
    // The same two draws are reused for both roles below, with the test holding its own reference
    // to each until the end.
    IFqDraw *opaque = make(Opaque), *brush = make(Brush);
    int value = 0;
    f->put_background(opaque);
    // The reads between the setters matter: reading makes the frame decide a value, and the next
    // setter must discard it. Without them there would be no old value to forget.
    f->get_clipChild(&value);
    EXPECT_EQ(2, value);
    f->put_background(brush);
    f->get_clipChild(&value);
    EXPECT_EQ(3, value);
    f->put_background(opaque);
    // Without padding the ring is not asked, and swapping the padding draw below could not change
    // the answer from 2 to 3.
    f->put_padding({1, 1, 1, 1});
    f->put_paddingDraw(opaque);
    f->get_clipChild(&value);
    EXPECT_EQ(2, value);
    f->put_paddingDraw(brush);
    f->get_clipChild(&value);
    EXPECT_EQ(3, value);
    // From here on two opaque draws would derive 2, so reading 1 shows that the user's value won.
    f->put_clipChild(1);
    f->put_background(opaque);
    f->put_paddingDraw(opaque);
    f->get_clipChild(&value);
    EXPECT_EQ(1, value);
    f->put_background(nullptr);
    f->put_paddingDraw(nullptr);
    opaque->Release();
    brush->Release();
    f->Release();
}

TEST(FrameModes, EditOverlayDrawnWithTheShape)
{
    IFqModeMgr *mgr = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqModeMgr, nullptr, reinterpret_cast<void **>(&mgr)));
    IFqMode *edit = nullptr;
    ASSERT_EQ(S_OK, mgr->GetMode(2, &edit));
    // The current mode belongs to the shared manager and not to this test, so it has to be set
    // back at the end.
    mgr->SetCurrentMode(2);

    TwoFrames t;
    t.child->put_padding({3, 3, 3, 3}); // the outline follows the client rectangle
    RECT window = {};
    t.child->GetWindowRect(&window);
    const RECT all = {0, 0, 60, 60};
    // Client rectangle in window coordinates: 13..46 (right and bottom exclusive).
    auto topRow = [&](const FrameCanvas &fc, DWORD rgb) {
        // Samples x 15 to 44 on the first client row, 30 pixels in all. The ends are left out so
        // that corners do not affect the count.
        int hits = 0;
        for (int x = 15; x < 45; ++x)
            hits += fc.AtWindow(x, 13) == rgb;
        return hits;
    };
    {
        FrameCanvas fc(all, window);
        edit->DrawFrameOverlay(t.child, reinterpret_cast<HANDLE>(fc.canvas));
        EXPECT_EQ(30, topRow(fc, 0x800000)); // solid dark red
        // The left edge is at 10 + 3 = 13. Together with the empty centre this shows an outline
        // and not a filled rectangle.
        EXPECT_EQ(0x800000u, fc.AtWindow(13, 30));
        EXPECT_EQ(0u, fc.AtWindow(30, 30));
        EXPECT_EQ(0u, fc.AtWindow(11, 11)); // the padding ring is outside the outline
    }
    {
        // The hot element is outlined in red.
        tagBaseArg arg;
        // The frame becomes hot through the mouse message itself, so the test covers the tracking
        // as well as the colour.
        InitBaseArg(&arg);
        arg.dwMsgId = FQMSG_MOUSEENTER;
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(t.child, &arg, &handled, &result, FALSE);
        FrameCanvas fc(all, window);
        edit->DrawFrameOverlay(t.child, reinterpret_cast<HANDLE>(fc.canvas));
        EXPECT_EQ(30, topRow(fc, 0xFF0000));
        // Ends the hot state, since the hidden case below uses the same frame and expects dark red
        // again.
        arg.dwMsgId = FQMSG_MOUSELEAVE;
        Util::Fq::DispatchFrameMsg(t.child, &arg, &handled, &result, FALSE);
    }
    {
        // A hidden frame gets a dotted outline: some pixels of the edge are left out.
        t.child->put_hidden(1);
        FrameCanvas fc(all, window);
        edit->DrawFrameOverlay(t.child, reinterpret_cast<HANDLE>(fc.canvas));
        // The bounds are wide on purpose: they accept any dot pattern but reject a solid line (30)
        // and a missing one (0).
        int hits = topRow(fc, 0x800000);
        EXPECT_GT(hits, 5);
        EXPECT_LT(hits, 25);
        // Every sampled pixel must be either outline colour or untouched black, so the two counts
        // add up to 30. A gap filled with a third colour would break the sum.
        EXPECT_EQ(hits, 30 - topRow(fc, 0));
        t.child->put_hidden(0);
    }
    // Returns the shared manager to mode 1. The owner-draw test sets no mode itself and would
    // otherwise run under the edit mode.
    mgr->SetCurrentMode(1);
    edit->Release();
    mgr->Release();
}

// Asks the manager directly whether a frame may be painted, so no canvas or real window is needed.
// The window element must follow its ownerDraw flag, while the plain child is paintable in both
// rounds.
TEST(FrameModes, NormalModePaintsWindowElementsOnlyWhenOwnerDrawn)
{
    IFqModeMgr *mgr = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqModeMgr, nullptr, reinterpret_cast<void **>(&mgr)));
    IFqWin *win = Create<IFqWin>(IID_IFqWin);
    ASSERT_TRUE(win);
    IFqFrame *plain = NewFrame({0, 0, 40, 40});
    win->put_rect({0, 0, 80, 80});
    win->InsertChild(plain, nullptr);
    const RECT dirty = {0, 0, 100, 100};
    for (BOOL ownerDraw : {FALSE, TRUE}) {
        win->put_ownerDraw(ownerDraw);
        // Seeded with the opposite of the expected answer, so the check passes only if the call
        // really wrote the flag. With ownerDraw FALSE it goes in as TRUE and must come out as
        // FALSE.
        BOOL paint = !ownerDraw;
        RECT clip = {};
        EXPECT_EQ(S_OK, mgr->CanPaintFrame(win, dirty, &paint, &clip));
        EXPECT_EQ(ownerDraw, paint);
        // The plain frame must always get TRUE, hence the FALSE seed.
        paint = FALSE;
        EXPECT_EQ(S_OK, mgr->CanPaintFrame(plain, dirty, &paint, &clip));
        EXPECT_TRUE(paint);
    }
    win->Detach();
    plain->Release();
    win->Release();
    mgr->Release();
}

// The names are matched without regard to case, as the mixed spellings show. An unknown name and
// an empty one both fail.
TEST(FrameCursor, NamesResolvedByTheCursorManager)
{
    struct Case {
        const wchar_t *name;
        LPCWSTR id; // null: unresolved
    };
    const Case cases[] = {
        {L"arrow", (LPCWSTR)IDC_ARROW},   {L"sizeNS", (LPCWSTR)IDC_SIZENS}, {L"SIZEWE", (LPCWSTR)IDC_SIZEWE},
        {L"hand", (LPCWSTR)IDC_HAND},     {L"iBeam", (LPCWSTR)IDC_IBEAM},   {L"no such cursor.cur", nullptr},
        {L"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        IFqFrame *f = NewFrame();
        BSTR arrow = SysAllocString(L"arrow"), name = SysAllocString(c.name);
        f->put_cursor(arrow); // a cursor set before is replaced, or dropped when the name fails
        HRESULT hr = f->SetCursorByName(name);
        // LoadCursorW with a null instance returns the shared system cursor, so handles can be
        // compared directly and nothing has to be destroyed.
        HCURSOR expected = c.id ? LoadCursorW(nullptr, c.id) : nullptr;
        EXPECT_EQ(c.id ? S_OK : E_FAIL, hr);
        // For a failed name the expected handle is null and not the earlier arrow: failure also
        // drops the cursor that was set before.
        EXPECT_EQ(expected, Impl(f)->GetCursorHandle());
        SysFreeString(arrow);
        SysFreeString(name);
        f->Release();
    }
}

namespace {

// A font object that hands out a font of the test's own; counts the live objects.
class FontDouble : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<FontDouble>,
                   public IFqElementImpl<FontDouble, IFqFont, &IID_IFqFont> {
public:
    BEGIN_COM_MAP(FontDouble)
        COM_INTERFACE_ENTRY(IFqFont)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFont)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFont)
    END_COM_MAP()
    FontDouble()
    {
        // Ties the element part to this object through its IFqFont base, the same base the COM map
        // uses for IFqElement and IDispatch.
        m_impl.SetOwner(static_cast<IFqFont *>(this));
        ++live;
    }
    ~FontDouble() { --live; }
    CFqElement &GetImpl() { return m_impl; }

    // Shared by all instances and not freed by any of them, so the handle remains valid after the
    // object that handed it out is gone.
    static HFONT font;
    // Raised in the constructor and lowered in the destructor, so a reference that is not given
    // back shows up as a count above 0.
    static int live;

    // The one font method that answers. The others return E_NOTIMPL, so a tip that gets the right
    // font can have taken it only from this handle.
    STDMETHOD(GetHFont)(HFONT *out) override
    {
        *out = font;
        return S_OK;
    }
    STDMETHOD(GetMultiLanguage)(IMultiLanguage **) override { return E_NOTIMPL; }
    STDMETHOD(GetStrCodePages)(HDC, LPCWSTR, int, DWORD *, UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetCharCodePages)(HDC, WCHAR, DWORD *, UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetFontCount)(UINT, int *) override { return E_NOTIMPL; }
    STDMETHOD(GetFont)(HDC, UINT, int, BOOL, HFONT *, int *) override { return E_NOTIMPL; }
    STDMETHOD(GetMaxMetrics)(int *, int *) override { return E_NOTIMPL; }
    STDMETHOD(GetMLangMappedFont)(HDC, BOOL, DWORD, WCHAR, HFONT *) override { return E_NOTIMPL; }
    STDMETHOD(get_height)(double *) override { return E_NOTIMPL; }
    STDMETHOD(put_height)(double) override { return E_NOTIMPL; }
    STDMETHOD(get_width)(double *) override { return E_NOTIMPL; }
    STDMETHOD(put_width)(double) override { return E_NOTIMPL; }
    STDMETHOD(get_orientation)(int *) override { return E_NOTIMPL; }
    STDMETHOD(put_orientation)(int) override { return E_NOTIMPL; }
    STDMETHOD(get_weight)(int *) override { return E_NOTIMPL; }
    STDMETHOD(put_weight)(int) override { return E_NOTIMPL; }
    STDMETHOD(get_italic)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_italic)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_underline)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_underline)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_charSet)(BYTE *) override { return E_NOTIMPL; }
    STDMETHOD(put_charSet)(BYTE) override { return E_NOTIMPL; }
    STDMETHOD(get_facename)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_facename)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_fontMap)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_fontMap)(IJvArray *) override { return E_NOTIMPL; }
    STDMETHOD(get_lineSpaceOffset)(int *) override { return E_NOTIMPL; }
    STDMETHOD(put_lineSpaceOffset)(int) override { return E_NOTIMPL; }

    // Creator in the form the object registry takes. The pointer travels as void*, so it must be
    // converted to IFqFont first; the reader casts it straight back to that type. The caller
    // receives one reference.
    static HRESULT Make(void **out)
    {
        atl::CComObject<FontDouble> *created = nullptr;
        if (FAILED(atl::CComObject<FontDouble>::CreateInstance(&created)) || !created)
            return E_FAIL;
        created->AddRef();
        *out = static_cast<IFqFont *>(created);
        return S_OK;
    }

private:
    CFqElement m_impl;
};
HFONT FontDouble::font = nullptr;
int FontDouble::live = 0;

// Shows the tip of a frame, returns the description of the font the tip window then uses (the control
// keeps a copy of the font it is given), and removes the tip again.
LOGFONTW TipFontOfShownTip(int *liveWhileShown)
{
    // A real host window is needed because the tip is a window of its own. It is destroyed last,
    // after the frames have been detached and released.
    HWND hwnd = CreateTestWindow(200, 200);
    IFqFrame *root = NewWindowFrame(hwnd, {0, 0, 200, 200});
    IFqFrame *a = NewFrame({0, 0, 50, 50});
    root->InsertChild(a, nullptr);
    BSTR text = SysAllocString(L"tip");
    a->put_toolTip(text);
    tagBaseArg arg;
    InitBaseArg(&arg);
    arg.dwMsgId = FQMSG_MOUSEENTER;
    BOOL handled = FALSE;
    LRESULT result = 0;
    // Entering the frame with the mouse is what brings up the tip.
    Util::Fq::DispatchFrameMsg(a, &arg, &handled, &result, FALSE);
    HWND tip = FqToolTipWindow();
    LOGFONTW font = {};
    // Read while the tip is up. If there is no tip window the description stays all zero, and the
    // callers' comparisons fail instead of crashing.
    if (tip)
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0)), sizeof(font), &font);
    // Has to be taken before the mouse leaves, because the font object is expected to go away
    // together with the tip.
    if (liveWhileShown)
        *liveWhileShown = FontDouble::live;
    arg.dwMsgId = FQMSG_MOUSELEAVE;
    Util::Fq::DispatchFrameMsg(a, &arg, &handled, &result, FALSE);
    SysFreeString(text);
    root->Detach();
    a->Release();
    root->Release();
    DestroyWindow(hwnd);
    return font;
}

} // namespace

// The order of the two halves matters. Registering the double replaces the font creator for the
// rest of the process, so the real font object has to be checked first.
TEST(FrameToolTip, TipWindowGetsTheHandleOfAFreshFontObject)
{
    // The real font object first: a fresh one realises the configured default font, shared by the cache.
    IFqFont *probe = Create<IFqFont>(IID_IFqFont);
    ASSERT_TRUE(probe) << "no font object is registered";
    HFONT expected = nullptr;
    probe->GetHFont(&expected);
    LOGFONTW want = {}, got = {};
    // Without a default font handle there is nothing to compare with, and the first half is
    // skipped.
    if (expected) {
        GetObjectW(expected, sizeof(want), &want);
        got = TipFontOfShownTip(nullptr);
        EXPECT_EQ(want.lfHeight, got.lfHeight);
        EXPECT_STREQ(want.lfFaceName, got.lfFaceName);
    }
    // The handle is not deleted here, since it belongs to the font cache and not to the probe's
    // user.
    probe->Release();

    // A font object of our own: its handle reaches the tip, and the object lives as long as the tip.
    // The double stays registered for the rest of the process, so its font is made once and kept.
    if (!FontDouble::font) {
        LOGFONTW lf = {};
        // A negative height asks for a character height of 17 and comes back unchanged in the
        // description, which makes it easy to recognise in the tip.
        lf.lfHeight = -17;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        FontDouble::font = CreateFontIndirectW(&lf);
    }
    Util::Fq::RegisterObjectCreator(IID_IFqFont, &FontDouble::Make);
    int live = 0;
    got = TipFontOfShownTip(&live);
    EXPECT_EQ(-17, got.lfHeight);
    EXPECT_STREQ(L"Tahoma", got.lfFaceName);
    // Exactly one object lives while the tip is shown, so the tip holds on to the font object it
    // created. The count of 0 afterwards shows that hiding the tip released it.
    EXPECT_EQ(1, live);
    EXPECT_EQ(0, FontDouble::live);
}

namespace {

// Builds every nested markup node into the one draw object it was given.
class ExplainDouble : public TestDispatchObject<IFqMetadataExplain, &IID_IFqMetadataExplain> {
public:
    // Borrowed pointer without a reference of its own. The test sets it while it owns the draw and
    // clears it before releasing that draw.
    static IFqDraw *made;
    STDMETHOD(Explain)(IJvData *, IFqElement **element) override
    {
        // Refuses when no draw is set, and also when the caller's slot is already filled, since
        // overwriting it would lose the reference held there.
        if (!made || !element || *element)
            return E_FAIL;
        // The caller gets its own reference, so the same draw can be handed out repeatedly.
        made->AddRef();
        *element = made;
        return S_OK;
    }
    static HRESULT Make(void **out)
    {
        *out = static_cast<IFqMetadataExplain *>(new ExplainDouble);
        return S_OK;
    }
    ~ExplainDouble() override {}
};
IFqDraw *ExplainDouble::made = nullptr;

} // namespace

// Parses one attribute per case into a fresh frame and compares the draw the frame ends up with by
// pointer. A null expectation means that the value was not accepted as a draw.
TEST(FrameAttributes, DrawAttributesByObjectNameOrMarkup)
{
    Util::Fq::RegisterService(IID_IFqMetadataExplain, &ExplainDouble::Make);
    IFqEnvironmentMgr *environments = nullptr;
    ASSERT_TRUE(Util::Fq::GetEnvironmentMgr(&environments));
    // Opens a separate environment level, so the name set below disappears with the matching
    // PopEnvironment.
    environments->PushEnvironment(nullptr);

    FillDraw *stored = NewFill(kRed), *named = NewFill(kBlue), *built = NewFill(kRed);
    ExplainDouble::made = AsDraw(built);
    environments->SetObject(L"skinBack", AsDraw(named));
    // A frame is an element but does not offer IFqDraw, which makes it a stored object of the
    // wrong kind.
    IFqFrame *notADraw = NewFrame();

    struct Case {
        const char *form;
        const wchar_t *attribute;
        // A plain function pointer is enough because the lambdas below capture nothing. They share
        // one signature, and those that do not need the value ignore it.
        void (*store)(IJvData *, LPCWSTR, IUnknown *);
        IUnknown *value;
        IFqDraw *expected;
    };
    auto putInterface = [](IJvData *n, LPCWSTR k, IUnknown *v) { n->PutInterface(k, IID_IUnknown, v); };
    auto putName = [](IJvData *n, LPCWSTR k, IUnknown *) { n->PutName(k, L"skinBack"); };
    auto putMarkup = [](IJvData *n, LPCWSTR k, IUnknown *) {
        IJvData *markup = nullptr;
        Util::Data::CreateJvData(&markup);
        // The content of the node does not affect the result, as the double answers with its
        // preset draw. What counts is that the value is a nested node and so goes to the explain
        // service.
        markup->PutString(L"type", L"brush");
        n->PutData(k, markup);
        markup->Release();
    };
    // Stores the same characters as putName but as a string value. Only the kind of value differs,
    // and that alone decides whether the environment is searched.
    auto putText = [](IJvData *n, LPCWSTR k, IUnknown *) { n->PutString(k, L"skinBack"); };
    const Case cases[] = {
        {"stored object", L"background", putInterface, AsDraw(stored), AsDraw(stored)},
        {"environment name", L"background", putName, nullptr, AsDraw(named)},
        {"nested markup", L"background", putMarkup, nullptr, AsDraw(built)},
        {"stored element that is no draw", L"background", putInterface, notADraw, nullptr},
        {"plain text is not a name", L"background", putText, nullptr, nullptr},
        {"padding draw by name", L"paddingDraw", putName, nullptr, AsDraw(named)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        IJvData *attrs = nullptr;
        Util::Data::CreateJvData(&attrs);
        c.store(attrs, c.attribute, c.value);
        IFqFrame *f = NewFrame();
        // Parsing reports S_OK even when the attribute cannot be turned into a draw; the frame is
        // then simply left without one.
        EXPECT_EQ(S_OK, f->ParseAttributes(attrs));
        IFqDraw *got = nullptr;
        // lstrcmpW returns 0 for equal strings, so this branch handles the background and the
        // other one paddingDraw.
        if (!lstrcmpW(c.attribute, L"background"))
            f->get_background(&got);
        else
            f->get_paddingDraw(&got);
        EXPECT_EQ(c.expected, got);
        if (got)
            got->Release();
        f->put_background(nullptr);
        f->put_paddingDraw(nullptr);
        f->Release();
        attrs->Release();
    }
    environments->PopEnvironment();
    environments->Release();
    // The explain service stays registered after this test. With no draw set, its Explain fails
    // instead of handing out a released object.
    ExplainDouble::made = nullptr;
    notADraw->Release();
    AsDraw(stored)->Release();
    AsDraw(named)->Release();
    AsDraw(built)->Release();
}
