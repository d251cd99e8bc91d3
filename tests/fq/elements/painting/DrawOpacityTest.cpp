// The opacity class of draw objects, which decides whether a frame covers what lies beneath it: each
// kind of draw object through a small stand-in answering that kind's interface.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "atl/ComCoClass.h"
#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"
#include "elements/frames/FqDrawOpacity.h"

namespace {

#define TEST_DRAW_METHODS                                                          \
    CFqElement &GetImpl() { return m_impl; }                                       \
    STDMETHOD(Draw)(UINT_PTR, const RECT *) override { return S_OK; }              \
    STDMETHOD(OnColorizeChanged)() override { return S_OK; }                       \
    STDMETHOD(get_colorize)(BOOL *v) override { *v = FALSE; return S_OK; }         \
    STDMETHOD(put_colorize)(BOOL) override { return S_OK; }                        \
    STDMETHOD(get_skinDraw)(BOOL *v) override { *v = FALSE; return S_OK; }         \
    STDMETHOD(put_skinDraw)(BOOL) override { return S_OK; }                        \
    CFqElement m_impl

// This list ends in a method body, so a class uses it without a semicolon. TEST_DRAW_METHODS ends
// in the declaration of m_impl and needs one after its use.
#define TEST_ANIMATED_METHODS                                                      \
    STDMETHOD(Play)() override { return S_OK; }                                    \
    STDMETHOD(Stop)() override { return S_OK; }                                    \
    STDMETHOD(Pause)() override { return S_OK; }                                   \
    STDMETHOD(GetPlayedCount)(double *v) override { *v = 0; return S_OK; }         \
    STDMETHOD(get_playCount)(double *v) override { *v = 0; return S_OK; }          \
    STDMETHOD(put_playCount)(double) override { return S_OK; }                     \
    STDMETHOD(get_play)(BOOL *v) override { *v = FALSE; return S_OK; }             \
    STDMETHOD(put_play)(BOOL) override { return S_OK; }

// Holds one part draw object (a reference).
struct Part {
    // Null while no part is set; otherwise this pointer owns exactly one reference.
    IFqDraw *draw = nullptr;
    // Goes through Set, so a part that FinalRelease has already cleared is not released a second
    // time.
    ~Part() { Set(nullptr); }
    // Swaps the part for another one, or for none when d is null.
    void Set(IFqDraw *d)
    {
        // The new part is referenced before the old one is released. Setting the same object again
        // takes its count from 1 to 2 and back to 1; the other way round it would reach 0 and the
        // object would be gone before it is stored.
        if (d)
            d->AddRef();
        if (draw)
            draw->Release();
        draw = d;
    }
    // Hands out the part in the way of a COM getter: the caller receives a reference of its own
    // and must release it. An unset part is a success with a null pointer, so callers have to test
    // the pointer and not only the result.
    HRESULT Get(IFqDraw **out)
    {
        *out = draw;
        if (draw)
            draw->AddRef();
        return S_OK;
    }
};

// The base interfaces are all mapped through IFqBlendDraw, because the class inherits them by that
// one path. A query for IFqDraw, IFqAnimatedDraw or IDispatch therefore succeeds on the same
// object that answers as a blend.
class TestBlend : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public IFqElementImpl<TestBlend, IFqBlendDraw, &IID_IFqBlendDraw> {
public:
    BEGIN_COM_MAP(TestBlend)
        COM_INTERFACE_ENTRY(IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IFqAnimatedDraw, IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IFqElement, IFqBlendDraw)
        COM_INTERFACE_ENTRY2(IDispatch, IFqBlendDraw)
    END_COM_MAP()
    TEST_DRAW_METHODS;
    TEST_ANIMATED_METHODS
    STDMETHOD(get_foreground)(IFqDraw **v) override { return foreground.Get(v); }
    STDMETHOD(put_foreground)(IFqDraw *v) override { foreground.Set(v); return S_OK; }
    STDMETHOD(get_background)(IFqDraw **v) override { return background.Get(v); }
    STDMETHOD(put_background)(IFqDraw *v) override { background.Set(v); return S_OK; }
    // Full alpha in every test, so what varies between the checks on a blend is its two parts.
    STDMETHOD(get_alpha)(BYTE *v) override { *v = 255; return S_OK; }
    STDMETHOD(put_alpha)(BYTE) override { return S_OK; }
    STDMETHOD(get_time)(DWORD *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_time)(DWORD) override { return S_OK; }
    // Lets go of both parts when the last outside reference is gone. This cannot help a blend that
    // is its own part: the part's reference keeps the count above zero, so a test has to clear it
    // by hand.
    void FinalRelease() { foreground.Set(nullptr); background.Set(nullptr); }
    Part foreground, background;
};

// Has the background as its one part and its one piece of state. While that is unset,
// get_background still returns S_OK with a null pointer, which is the state the first check on a
// composite runs in.
class TestComposite : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public IFqElementImpl<TestComposite, IFqCanvas, &IID_IFqCanvas> {
public:
    BEGIN_COM_MAP(TestComposite)
        COM_INTERFACE_ENTRY(IFqCanvas)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqCanvas)
        COM_INTERFACE_ENTRY2(IFqElement, IFqCanvas)
        COM_INTERFACE_ENTRY2(IDispatch, IFqCanvas)
    END_COM_MAP()
    TEST_DRAW_METHODS;
    STDMETHOD(get_background)(IFqDraw **v) override { return background.Get(v); }
    STDMETHOD(put_background)(IFqDraw *v) override { background.Set(v); return S_OK; }
    Part background;
};

// The answers that matter here are the kind of shape and the fill, and both setters really store.
// Border and rounding getters return constants, with a border one unit wide, so the expected class
// follows the fill even though a border is reported.
class TestShape : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public IFqElementImpl<TestShape, IFqShape, &IID_IFqShape> {
public:
    BEGIN_COM_MAP(TestShape)
        COM_INTERFACE_ENTRY(IFqShape)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqShape)
        COM_INTERFACE_ENTRY2(IFqElement, IFqShape)
        COM_INTERFACE_ENTRY2(IDispatch, IFqShape)
    END_COM_MAP()
    TEST_DRAW_METHODS;
    STDMETHOD(get_shape)(int *v) override { *v = kind; return S_OK; }
    STDMETHOD(put_shape)(int v) override { kind = v; return S_OK; }
    STDMETHOD(get_fill)(IFqDraw **v) override { return fill.Get(v); }
    STDMETHOD(put_fill)(IFqDraw *v) override { fill.Set(v); return S_OK; }
    STDMETHOD(get_clrBorder)(DWORD *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_clrBorder)(DWORD) override { return S_OK; }
    STDMETHOD(get_borderWidth)(int *v) override { *v = 1; return S_OK; }
    STDMETHOD(put_borderWidth)(int) override { return S_OK; }
    STDMETHOD(get_borderStyle)(int *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_borderStyle)(int) override { return S_OK; }
    STDMETHOD(get_roundHeight)(int *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_roundHeight)(int) override { return S_OK; }
    STDMETHOD(get_roundWidth)(int *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_roundWidth)(int) override { return S_OK; }
    // 0 is the kind the tests expect to take the class of its fill; with 1 they expect transparent
    // even over an opaque fill.
    int kind = 0;
    Part fill;
};

// The setters accept a value and drop it. A test sets up a texture by writing the public fields
// file, trans, loaded and alpha on the class pointer it got from Make.
class TestTexture : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public IFqElementImpl<TestTexture, IFqTexture, &IID_IFqTexture> {
public:
    BEGIN_COM_MAP(TestTexture)
        COM_INTERFACE_ENTRY(IFqTexture)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqTexture)
        COM_INTERFACE_ENTRY2(IFqElement, IFqTexture)
        COM_INTERFACE_ENTRY2(IDispatch, IFqTexture)
    END_COM_MAP()
    TEST_DRAW_METHODS;
    STDMETHOD(get_drawMode)(int *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_drawMode)(int) override { return S_OK; }
    // A BSTR result belongs to the caller, who frees it, so a new copy is allocated for each call.
    // A null file gives a null BSTR, while an empty one gives an allocated string of length zero;
    // the table of texture cases uses both.
    STDMETHOD(get_file)(BSTR *v) override { *v = file ? SysAllocString(file) : nullptr; return S_OK; }
    STDMETHOD(put_file)(BSTR) override { return S_OK; }
    STDMETHOD(get_gray)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_gray)(BOOL) override { return S_OK; }
    STDMETHOD(get_mask)(DWORD *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_mask)(DWORD) override { return S_OK; }
    STDMETHOD(get_trans)(BOOL *v) override { *v = trans; return S_OK; }
    STDMETHOD(put_trans)(BOOL) override { return S_OK; }
    STDMETHOD(get_coordMode)(int *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_coordMode)(int) override { return S_OK; }
    STDMETHOD(get_texCoord)(FqDoubleRect *) override { return S_OK; }
    STDMETHOD(put_texCoord)(double, double, double, double) override { return S_OK; }
    STDMETHOD(get_internalMargins)(FqDoubleRect *) override { return S_OK; }
    STDMETHOD(put_internalMargins)(double, double, double, double) override { return S_OK; }
    STDMETHOD(get_smooth)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_smooth)(BOOL) override { return S_OK; }
    STDMETHOD(get_cache)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_cache)(BOOL) override { return S_OK; }
    STDMETHOD(CreateRegion)(HRGN *, const RECT *) override { return E_NOTIMPL; }
    STDMETHOD(SetImageData)(IUnknown *) override { return S_OK; }
    STDMETHOD(Reload)() override { return S_OK; }
    // Answered independently of IsLoaded: the two flags are separate fields, so a test can
    // describe an image that is not loaded and reports no alpha.
    STDMETHOD(HasAlpha)(BOOL *v) override { *v = alpha; return S_OK; }
    STDMETHOD(IsLoaded)(BOOL *v) override { *v = loaded; return S_OK; }
    // Borrowed and never freed. The tests point it at string literals, which live as long as the
    // program.
    const wchar_t *file = L"a.png";
    // Together with the file name these defaults describe the one combination that counts as
    // opaque: loaded, without alpha and without the trans option. A test changes what it needs
    // from there.
    BOOL trans = FALSE, loaded = TRUE, alpha = FALSE;
};

// Needs no setting up: it reports no file and one frame, and the tests expect it to be transparent
// just as it comes from Make.
class TestGif : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public IFqElementImpl<TestGif, IFqGifDraw, &IID_IFqGifDraw> {
public:
    BEGIN_COM_MAP(TestGif)
        COM_INTERFACE_ENTRY(IFqGifDraw)
        COM_INTERFACE_ENTRY2(IFqAnimatedDraw, IFqGifDraw)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqGifDraw)
        COM_INTERFACE_ENTRY2(IFqElement, IFqGifDraw)
        COM_INTERFACE_ENTRY2(IDispatch, IFqGifDraw)
    END_COM_MAP()
    TEST_DRAW_METHODS;
    TEST_ANIMATED_METHODS
    STDMETHOD(get_file)(BSTR *v) override { *v = nullptr; return S_OK; }
    STDMETHOD(put_file)(BSTR) override { return S_OK; }
    STDMETHOD(get_gray)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_gray)(BOOL) override { return S_OK; }
    STDMETHOD(get_smooth)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_smooth)(BOOL) override { return S_OK; }
    STDMETHOD(get_cache)(BOOL *v) override { *v = FALSE; return S_OK; }
    STDMETHOD(put_cache)(BOOL) override { return S_OK; }
    STDMETHOD(GetFrameCount)(int *v) override { *v = 1; return S_OK; }
    STDMETHOD(Reload)() override { return S_OK; }
};

// Both end colours have a top byte of 0xFF, which is full alpha, and yet the tests expect a brush
// to be transparent. Opaque end colours alone must not turn it into a covering object.
class TestBrush : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public IFqElementImpl<TestBrush, IFqBrush, &IID_IFqBrush> {
public:
    BEGIN_COM_MAP(TestBrush)
        COM_INTERFACE_ENTRY(IFqBrush)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqBrush)
        COM_INTERFACE_ENTRY2(IFqElement, IFqBrush)
        COM_INTERFACE_ENTRY2(IDispatch, IFqBrush)
    END_COM_MAP()
    TEST_DRAW_METHODS;
    STDMETHOD(get_clrFrom)(DWORD *v) override { *v = 0xFF000000; return S_OK; }
    STDMETHOD(put_clrFrom)(DWORD) override { return S_OK; }
    STDMETHOD(get_clrTo)(DWORD *v) override { *v = 0xFF000000; return S_OK; }
    STDMETHOD(put_clrTo)(DWORD) override { return S_OK; }
    STDMETHOD(get_clrMiddle)(DWORD *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_clrMiddle)(DWORD) override { return S_OK; }
    STDMETHOD(get_drawType)(int *v) override { *v = 0; return S_OK; }
    STDMETHOD(put_drawType)(int) override { return S_OK; }
    STDMETHOD(get_percentMiddle)(double *v) override { *v = 0.5; return S_OK; }
    STDMETHOD(put_percentMiddle)(double) override { return S_OK; }
};

// One new stand-in with one reference, as IFqDraw; *object is the class for setting it up.
template <class T>
IFqDraw *Make(T **object = nullptr)
{
    // As in ATL, CreateInstance returns an object whose reference count is still zero, so nothing
    // owns it until the AddRef below.
    atl::CComObject<T> *created = nullptr;
    if (FAILED(atl::CComObject<T>::CreateInstance(&created)) || !created)
        return nullptr;
    // Holds the object through the query. The count goes to 1 here, to 2 with the query for
    // IFqDraw and back to 1 with the Release, and that last reference is the one Detach passes to
    // the caller.
    created->AddRef();
    created->GetImpl().SetOwner(static_cast<IFqDraw *>(created));
    // This pointer carries no reference. It is good for as long as the returned IFqDraw, or
    // another reference to the object, is held.
    if (object)
        *object = created;
    atl::CComPtr<IFqDraw> draw;
    draw.QueryFrom(created);
    created->Release();
    return draw.Detach();
}

// Releases its draw objects at the end of a test.
struct Draws {
    // One owned reference per entry.
    std::vector<IFqDraw *> all;
    // Releases in the order of keeping. An object that is also a part of a later entry lives on
    // through the part's reference: the solid draw comes first in the list and goes away only when
    // the blend and the shape have let go of it.
    ~Draws()
    {
        for (IFqDraw *d : all)
            d->Release();
    }
    // Takes over the caller's reference without adding one and returns the same pointer as a
    // borrowed one, so calls can be nested in an expression. Pass no null, because the destructor
    // releases every entry unchecked.
    IFqDraw *Keep(IFqDraw *d)
    {
        all.push_back(d);
        return d;
    }
};

TEST(DrawOpacity, PlainAndLeafDrawObjects)
{
    Draws draws;
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(nullptr));
    EXPECT_EQ(FQOPACITY_OPAQUE, GetDrawOpacityClass(draws.Keep(NewSolidDraw(0xFF123456))))
        << "a draw object of no known kind fills its rectangle";
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(draws.Keep(Make<TestGif>())));
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(draws.Keep(Make<TestBrush>())));
}

TEST(DrawOpacity, TextureByOptionsAndImage)
{
    // The order of the checks shows in the rows. An unloaded a.png is unknown, but an unloaded
    // texture with no file is transparent, so a missing file counts before the loading state. The
    // trans option makes even a loaded image without alpha transparent.
    struct Case {
        const wchar_t *file;
        BOOL trans, loaded, alpha;
        int expected;
    } cases[] = {
        {L"a.png", FALSE, TRUE, FALSE, FQOPACITY_OPAQUE},
        {L"a.png", FALSE, TRUE, TRUE, FQOPACITY_TRANSPARENT},
        {L"a.png", FALSE, FALSE, FALSE, FQOPACITY_UNKNOWN},
        {L"a.png", TRUE, TRUE, FALSE, FQOPACITY_TRANSPARENT},
        {L"", FALSE, TRUE, FALSE, FQOPACITY_TRANSPARENT},
        {nullptr, FALSE, FALSE, FALSE, FQOPACITY_TRANSPARENT},
    };
    for (const Case &c : cases) {
        TestTexture *t = nullptr;
        IFqDraw *draw = Make(&t);
        // Has to stop the test here, since the lines below write through t, which Make leaves null
        // when it fails.
        ASSERT_TRUE(draw);
        t->file = c.file;
        t->trans = c.trans;
        t->loaded = c.loaded;
        t->alpha = c.alpha;
        EXPECT_EQ(c.expected, GetDrawOpacityClass(draw))
            << "file " << (c.file ? "set" : "none") << " trans " << c.trans << " loaded " << c.loaded << " alpha "
            << c.alpha;
        // Released by hand because no Draws is used here. The check above is an EXPECT, so a
        // failing row still gets to this line and the next row still runs.
        draw->Release();
    }
}

TEST(DrawOpacity, CompositesTakeTheClassOfTheirCoveringPart)
{
    Draws draws;
    IFqDraw *solid = draws.Keep(NewSolidDraw(0xFF000000));
    TestTexture *t = nullptr;
    IFqDraw *pending = draws.Keep(Make(&t));
    // With a file set and no image loaded yet the texture's class is unknown, which makes it easy
    // to recognise when a composite passes it on.
    t->loaded = FALSE;

    // Blend: its foreground; the background does not count.
    TestBlend *blend = nullptr;
    IFqDraw *blendDraw = draws.Keep(Make(&blend));
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(blendDraw)) << "no foreground";
    // An opaque background is in place from here on, so the next two results show that it is not
    // used as a substitute, neither for a missing foreground nor for one of unknown class.
    blend->put_background(solid);
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(blendDraw));
    blend->put_foreground(pending);
    EXPECT_EQ(FQOPACITY_UNKNOWN, GetDrawOpacityClass(blendDraw));
    blend->put_foreground(solid);
    EXPECT_EQ(FQOPACITY_OPAQUE, GetDrawOpacityClass(blendDraw));

    // Composite canvas: its background.
    TestComposite *composite = nullptr;
    IFqDraw *compositeDraw = draws.Keep(Make(&composite));
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(compositeDraw));
    // Two steps of nesting: the composite asks its background, the blend, which asks its own
    // foreground, the solid draw, and opaque comes all the way back.
    composite->put_background(blendDraw);
    EXPECT_EQ(FQOPACITY_OPAQUE, GetDrawOpacityClass(compositeDraw)) << "through the blend to its foreground";

    // Shape: a plain rectangle takes its fill's class; a rounded one leaves its corners open.
    TestShape *shape = nullptr;
    IFqDraw *shapeDraw = draws.Keep(Make(&shape));
    shape->put_fill(solid);
    EXPECT_EQ(FQOPACITY_OPAQUE, GetDrawOpacityClass(shapeDraw));
    shape->put_fill(pending);
    EXPECT_EQ(FQOPACITY_UNKNOWN, GetDrawOpacityClass(shapeDraw));
    // The fill is made opaque again right after this, so the kind of shape is the one thing left
    // that can make the result transparent.
    shape->put_shape(1);
    shape->put_fill(solid);
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(shapeDraw));
}

TEST(DrawOpacity, CompositeThatContainsItselfEndsAsTransparent)
{
    TestBlend *blend = nullptr;
    IFqDraw *draw = Make(&blend);
    ASSERT_TRUE(draw);
    // The object now has two references, the one from Make and the one its own part holds.
    blend->put_foreground(draw); // a loop of references, broken below
    // The search has to notice that it goes round in a circle. Following foregrounds without a
    // limit would never return from this call.
    EXPECT_EQ(FQOPACITY_TRANSPARENT, GetDrawOpacityClass(draw));
    // Takes the count from 2 to 1, so that the Release below is the last one. Without this line
    // the object would keep itself alive for good.
    blend->put_foreground(nullptr);
    draw->Release();
}

} // namespace
