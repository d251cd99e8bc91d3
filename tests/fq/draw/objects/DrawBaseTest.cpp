/*
 * Covers what draw objects share: the live count, the colorize and skinDraw flags, attachment to a
 * host, and the subscription to colorize changes. A change travels from the registry to a draw
 * object's listener, which forwards it to the owner while the owner lives. The later tests set the
 * user and skin triples and check the resulting colours in pixels and through the colour routines.
 * Counts, triples and registrations are process-wide, so tests compare counts with a value taken
 * at their start.
 */
#include <gtest/gtest.h>

#include <functional>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "draw/CFqDraw.h"
#include "draw/CFqDrawColorizeListener.h"
#include "markup/CFqColorizeSupporter.h"
#include "fq/FqSkinApi.h"
#include "elements/base/CFqCoElement.h"
#include "fq/FqMetadataApi.h"
#include "RefusingHost.h"
#include "FqFontString.h"
#include "FqFrame.h"

#include "DrawTestSupport.h"

namespace {

int g_countingDrawChanges = 0;

// A draw object that counts its colorize notifications in a counter that outlives it.
class CountingDraw final : public CFqDraw {
public:
    // The subscription is requested by the subclass constructor; the base class does not subscribe
    // by itself, as the brush, text and blend kinds show.
    CountingDraw() { ListenToColorize(); }
    HRESULT OnColorizeChanged() override
    {
        ++g_countingDrawChanges;
        return S_OK;
    }
    // Returns a borrowed pointer. A caller that wants it to survive the draw object must add its
    // own reference before deleting that object.
    CFqDrawColorizeListener *Listener() { return m_colorizeListener; }
};

// A colorize listener that runs a callback.
class TestListener : public IFqColorizeListener {
public:
    std::function<void()> onChange;
    int calls = 0;
    // Starts at 1 for the test's own hold. Finding 1 again at the end proves that the registry
    // gave back the references it took.
    LONG ref = 1;

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IFqColorizeListener)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++ref; }
    STDMETHOD_(ULONG, Release)() override { return --ref; } // lives on the stack
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(OnColorizeChanged)() override
    {
        // Counted before the callback runs, so a callback that changes registrations cannot affect
        // the count of the current call.
        ++calls;
        if (onChange)
            onChange();
        return S_OK;
    }
    STDMETHOD(Reserved)() override { return S_OK; }
};

// Differences from the starting count are checked, because other draw objects may already be
// alive. The third object is made with plain new instead of the COM creator and still counts.
TEST(DrawBase, LiveCountFollowsEveryKindOfDrawObject)
{
    unsigned int start = GetFqDrawCount();
    IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
    ASSERT_NE(nullptr, brush);
    EXPECT_EQ(start + 1, GetFqDrawCount());
    IFqShape *shape = CreateDraw<IFqShape>(IID_IFqShape);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(start + 2, GetFqDrawCount());
    CountingDraw *plain = new CountingDraw;
    EXPECT_EQ(start + 3, GetFqDrawCount());

    shape->Release();
    EXPECT_EQ(start + 2, GetFqDrawCount());
    delete plain;
    EXPECT_EQ(start + 1, GetFqDrawCount());
    brush->Release();
    EXPECT_EQ(start, GetFqDrawCount());
}

// The draw objects' registrations as the colorize supporter service holds them.
size_t RegisteredColorizeListeners()
{
    // The smart pointer releases the service on return. The downcast to CFqColorizeSupporter is
    // needed to reach GetCount, and without a service the result is 0.
    atl::CComPtr<IFqColorizeSupporter> supporter;
    if (!Util::Fq::GetColorizeSupporter(&supporter) || !supporter)
        return 0;
    return static_cast<CFqColorizeSupporter *>(supporter.p)->GetCount();
}

// The listener is an object apart from its draw object and can outlive it. Deleting the owner has
// to unsubscribe the listener and also cut its link back, otherwise the late call below would
// reach freed memory.
TEST(DrawBase, ListenerCallsItsOwnerOnlyWhileTheOwnerLives)
{
    size_t registered = RegisteredColorizeListeners();
    g_countingDrawChanges = 0;
    CountingDraw *draw = new CountingDraw;
    EXPECT_EQ(registered + 1, RegisteredColorizeListeners()) << "subscribed from construction";
    EXPECT_EQ(S_OK, Util::Fq::OnColorizeChanged());
    EXPECT_EQ(1, g_countingDrawChanges);

    IFqColorizeListener *listener = draw->Listener();
    listener->AddRef(); // a notification snapshot still holding it
    delete draw;
    EXPECT_EQ(registered, RegisteredColorizeListeners()) << "unsubscribed by destruction";
    EXPECT_EQ(S_OK, listener->OnColorizeChanged());
    EXPECT_EQ(1, g_countingDrawChanges) << "a late notification calls nothing";
    EXPECT_EQ(S_OK, listener->Reserved());
    listener->Release();
}

// Only the kinds that answer colorize changes subscribe to them: a brush, a text or a blend would be
// told of every change for nothing.
TEST(DrawBase, OnlyKindsThatAnswerColorizeChangesSubscribe)
{
    // The last column is how far creating one object of the kind raises the registration count;
    // releasing the object must bring the count back.
    const struct {
        const IID *iid;
        const char *kind;
        size_t subscriptions;
    } kinds[] = {{&IID_IFqShape, "shape", 1},     {&IID_IFqTexture, "texture", 1},     {&IID_IFqGifDraw, "gif", 1},
                 {&IID_IFqBrush, "brush", 0},     {&IID_IFqFontString, "text", 0},     {&IID_IFqBlendDraw, "blend", 0}};
    for (const auto &k : kinds) {
        const size_t registered = RegisteredColorizeListeners();
        IFqDraw *draw = CreateDraw<IFqDraw>(*k.iid);
        ASSERT_NE(nullptr, draw) << k.kind;
        EXPECT_EQ(registered + k.subscriptions, RegisteredColorizeListeners()) << k.kind;
        draw->Release();
        EXPECT_EQ(registered, RegisteredColorizeListeners()) << k.kind;
    }
}

TEST(DrawBase, BaseOperationsAndFlagStorage)
{
    CountingDraw draw;
    // The qualified calls run the base class bodies. Without the qualifier, the second one would
    // land in CountingDraw's override and return S_OK.
    EXPECT_EQ(E_NOTIMPL, draw.CFqDraw::Draw(1, nullptr));
    EXPECT_EQ(E_NOTIMPL, draw.CFqDraw::OnColorizeChanged());
    // 7 is neither TRUE nor FALSE, so the later comparison shows that the getter really wrote its
    // output.
    BOOL value = 7;
    EXPECT_EQ(S_OK, draw.get_colorize(&value));
    EXPECT_EQ(FALSE, value);
    EXPECT_EQ(S_OK, draw.put_colorize(5));
    EXPECT_EQ(S_OK, draw.get_colorize(&value));
    EXPECT_EQ(TRUE, value) << "stored as a flag";
    EXPECT_EQ(S_OK, draw.put_skinDraw(-1));
    EXPECT_EQ(S_OK, draw.get_skinDraw(&value));
    EXPECT_EQ(TRUE, value);
    EXPECT_EQ(S_FALSE, draw.ParseAttributes(nullptr));
}

// The references run one way: the host holds the draw object, but the draw object adds none to the
// host, so the pair forms no cycle that would keep both alive.
TEST(DrawBase, AttachingDoesNotHoldTheHost)
{
    IFqFrame *frame = nullptr;
    ASSERT_EQ(S_OK, CreateByKey(IID_IFqFrame, reinterpret_cast<void **>(&frame)));
    IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
    ASSERT_NE(nullptr, brush);

    ULONG before = RefCountOf(frame);
    EXPECT_EQ(S_OK, brush->AttachTo(frame, nullptr));
    EXPECT_EQ(before, RefCountOf(frame));
    int attached = 0;
    frame->GetAttachedCount(&attached);
    EXPECT_EQ(1, attached) << "the host keeps its draw object";
    IFqElement *host = reinterpret_cast<IFqElement *>(0x1);
    // The brush returns E_FAIL for its host even though it was attached just before.
    EXPECT_EQ(E_FAIL, brush->GetHost(&host));

    IFqElement *refusing = nullptr;
    ASSERT_EQ(S_OK, RefusingHost::_CreatorClass::CreateInstance(nullptr, IID_IFqElement, reinterpret_cast<void **>(&refusing)));
    ULONG refusingBefore = RefCountOf(refusing);
    EXPECT_EQ(S_OK, brush->AttachTo(refusing, nullptr)) << "S_OK whatever the host answered";
    EXPECT_EQ(refusingBefore, RefCountOf(refusing));

    refusing->Release();
    frame->Release(); // releases its draw object too
    brush->Release();
}

// The fill receives no attributes of its own, so its flags can change only if parsing the shape
// calls the shape's virtual setters, which forward them. Writing the base fields directly would
// leave the fill at FALSE.
TEST(DrawBase, ParseAttributesGoesThroughTheSubclassSetters)
{
    IFqShape *shape = CreateDraw<IFqShape>(IID_IFqShape);
    IFqBrush *fill = CreateDraw<IFqBrush>(IID_IFqBrush);
    ASSERT_TRUE(shape && fill);
    ASSERT_EQ(S_OK, shape->put_fill(fill));

    IJvData *node = NewNode();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(S_OK, shape->ParseAttributes(node)) << "no draw attributes: defaults stay";
    BOOL value = 7;
    fill->get_colorize(&value);
    EXPECT_EQ(FALSE, value);

    node->PutBOOL(L"colorize", TRUE);
    node->PutBOOL(L"skinDraw", TRUE);
    EXPECT_EQ(S_OK, shape->ParseAttributes(node));
    shape->get_colorize(&value);
    EXPECT_EQ(TRUE, value);
    fill->get_colorize(&value);
    EXPECT_EQ(TRUE, value) << "the shape's override passed it on";
    fill->get_skinDraw(&value);
    EXPECT_EQ(TRUE, value);

    node->Release();
    fill->Release();
    shape->Release();
}

// Adds nothing to the ColorizeTest fixture but gives these tests their own suite name.
class DrawColorize : public ColorizeTest {};

struct TripleCase {
    BOOL colorize;
    BOOL skinDraw;
    // Which triples are expected to act on the colour: none, the user's alone, or the skin's
    // followed by the user's.
    enum { Unchanged, UserOnly, SkinThenUser } shift;
};

// The colorize flag decides whether the colour is shifted at all; skinDraw then leaves out the
// skin triple. With colorize clear, skinDraw makes no difference, as the last two cases show.
TEST_F(DrawColorize, BrushColoursFollowTheFlagsAndTriples)
{
    const double user[3] = {0.4, 0.2, -0.1};
    const double skin[3] = {-0.6, 0.3, 0.1};
    Util::Fq::SetColorizeInfo(user[0], user[1], user[2]);
    Util::Fq::SetSkinColorizeInfo(skin[0], skin[1], skin[2]);
    const DWORD color = 0xFF3060C0;
    DWORD userOnly = ExpectedColorized(color, true, user, skin);
    DWORD both = ExpectedColorized(color, false, user, skin);
    // Guards the cases below: if the triples happened to give equal colours, a brush using the
    // wrong ones would still pass.
    ASSERT_NE(userOnly, both);
    ASSERT_NE(color, userOnly);

    const TripleCase cases[] = {
        {TRUE, TRUE, TripleCase::UserOnly},
        {TRUE, FALSE, TripleCase::SkinThenUser},
        {FALSE, FALSE, TripleCase::Unchanged},
        {FALSE, TRUE, TripleCase::Unchanged},
    };
    for (const TripleCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "colorize " << c.colorize << " skinDraw " << c.skinDraw);
        IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
        ASSERT_NE(nullptr, brush);
        IJvData *node = NewNode();
        node->PutBOOL(L"colorize", c.colorize);
        node->PutBOOL(L"skinDraw", c.skinDraw);
        node->PutDWORD(L"clrFrom", color);
        brush->ParseAttributes(node);
        TestCanvas canvas(4, 4);
        RECT r = {0, 0, 4, 4};
        EXPECT_EQ(S_OK, brush->Draw(canvas.Handle(), &r));
        // The colour is opaque and the default draw type is solid, so the pixel holds the shifted
        // colour itself, without gradient or premultiplication effects.
        DWORD expected = c.shift == TripleCase::Unchanged ? color : c.shift == TripleCase::UserOnly ? userOnly : both;
        EXPECT_EQ(expected, canvas.At(2, 2));
        node->Release();
        brush->Release();
    }
}

// ColorizeColorSwapped takes ARGB and keeps the alpha byte, here 0x80, while ColorizeColor takes a
// COLORREF. Both return their input unchanged until colorize is set, and both then follow the
// object's skinDraw flag.
TEST_F(DrawColorize, ColourRoutinesKeepAlphaAndByteOrder)
{
    const double user[3] = {0.3, -0.2, 0.1};
    const double skin[3] = {0.7, 0.1, 0};
    Util::Fq::SetColorizeInfo(user[0], user[1], user[2]);
    Util::Fq::SetSkinColorizeInfo(skin[0], skin[1], skin[2]);
    CountingDraw draw;
    const DWORD argb = 0x80C06030;
    EXPECT_EQ(argb, draw.ColorizeColorSwapped(argb)) << "colorize clear";
    EXPECT_EQ(static_cast<COLORREF>(RGB(1, 2, 3)), draw.ColorizeColor(RGB(1, 2, 3)));

    draw.put_colorize(TRUE);
    DWORD shifted = draw.ColorizeColorSwapped(argb);
    EXPECT_EQ(ExpectedColorized(argb, false, user, skin), shifted);
    EXPECT_EQ(0x80u, shifted >> 24) << "alpha put back";
    EXPECT_EQ(Util::Fq::Colorize(RGB(0xC0, 0x60, 0x30), FALSE), draw.ColorizeColor(RGB(0xC0, 0x60, 0x30)));
    draw.put_skinDraw(TRUE);
    EXPECT_EQ(ExpectedColorized(argb, true, user, skin), draw.ColorizeColorSwapped(argb));
    EXPECT_EQ(Util::Fq::Colorize(RGB(0xC0, 0x60, 0x30), TRUE), draw.ColorizeColor(RGB(0xC0, 0x60, 0x30)));
}

TEST_F(DrawColorize, ColorizeOfACOLORREFSwapsForTheGraphicsLibrary)
{
    const double user[3] = {0.5, 0, 0};
    const double none[3] = {0, 0, 0};
    Util::Fq::SetColorizeInfo(user[0], user[1], user[2]);
    // Pure blue as COLORREF is 0xFF0000; the library must see opaque ARGB blue 0xFF0000FF.
    DWORD argb = ExpectedColorized(0xFF0000FF, true, user, none);
    // Swaps the red and blue bytes back into COLORREF order: the lowest byte moves up to bits
    // 16-23, green stays, and red moves down. The alpha byte is dropped, since a COLORREF has
    // none.
    COLORREF expected = ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
    EXPECT_EQ(expected, Util::Fq::Colorize(RGB(0, 0, 255), TRUE));
    // This test sets no skin triple, so the comparison depends on that triple being zero when the
    // test starts.
    EXPECT_EQ(Util::Fq::Colorize(RGB(10, 200, 30), TRUE), Util::Fq::Colorize(RGB(10, 200, 30), FALSE))
        << "a zero skin triple adds nothing";
}

// The first listener is registered twice and is told once per registration. Its calls go 2 after
// the first notification, 3 after one registration is removed, and 4 when SetColorizeInfo notifies
// by itself.
TEST_F(DrawColorize, RegistryNotifiesASnapshotAndCountsDuplicates)
{
    TestListener a, b;
    EXPECT_EQ(E_FAIL, Util::Fq::AddColorizeListener(nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::DelColorizeListener(&a)) << "not registered";

    ASSERT_EQ(S_OK, Util::Fq::AddColorizeListener(&a));
    ASSERT_EQ(S_OK, Util::Fq::AddColorizeListener(&a));
    ASSERT_EQ(S_OK, Util::Fq::AddColorizeListener(&b));
    // The first listener removes the second while the notification is still running. The second is
    // told anyway, because the round works from a copy of the list made beforehand. The callback
    // runs twice, and its second removal finds nothing left to remove.
    a.onChange = [&]() { Util::Fq::DelColorizeListener(&b); };
    Util::Fq::OnColorizeChanged();
    EXPECT_EQ(2, a.calls) << "added twice, told twice";
    EXPECT_EQ(1, b.calls) << "removed during the notification, still told in it";

    a.onChange = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::DelColorizeListener(&a));
    Util::Fq::OnColorizeChanged();
    EXPECT_EQ(3, a.calls) << "one registration left";
    EXPECT_EQ(1, b.calls);

    // Values outside -1 to 1 are clamped when stored: 2.0 becomes 1.0 and -3.0 becomes -1.0, while
    // 0.5 passes unchanged.
    Util::Fq::SetColorizeInfo(2.0, -3.0, 0.5);
    EXPECT_EQ(4, a.calls) << "a triple change tells the listeners";
    double h = 0, s = 0, l = 0;
    Util::Fq::GetColorizeInfo(h, s, l);
    EXPECT_EQ(1.0, h);
    EXPECT_EQ(-1.0, s);
    EXPECT_EQ(0.5, l);
    // The last registration must go before the test ends, because the listener lives on the stack
    // and the registry outlasts it.
    EXPECT_EQ(S_OK, Util::Fq::DelColorizeListener(&a));
    EXPECT_EQ(1, a.ref);
    EXPECT_EQ(1, b.ref);
}

} // namespace
