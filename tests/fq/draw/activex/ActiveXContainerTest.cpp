// The windowless ActiveX site with a control of our own: creation rules, the extent in HIMETRIC,
// in-place activation and moves, the control's view painted into a canvas, input the owner forwards,
// ambient properties through the host, the repaint rule, and what the site answers the control.
#include <docobj.h>

#include "ActiveXTestSupport.h"
#include "TestCanvas.h"
#include "atl/ComObject.h"
#include "atl/ConnectionPoint.h"
#include "draw/CActiveXContainer.h"
#include "fq/FqObjectApi.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqComClass.h"
#include "runtime/FqDrawSupport.h"

namespace {

// Drives the site through its COM interfaces against a registered test control and compares what
// the site returns with what the control recorded. A typical test goes NewSite, CreateObj, Active,
// then the calls under test, then Close. TestControl::last gives the control made most recently
// and TestControl::alive the number still existing, both shared between tests. AmbientHost stands
// on the owner's side of the site and ClickSink on the receiving side of the control's events;
// both live on the stack and merely count references. Local references to the control are dropped
// before Close, and the fixture's TearDown fails when the alive count has not come back.
const COLORREF kAmbientBack = RGB(200, 30, 40);

// Moves red from bits 16-23 to the low byte, where COLORREF keeps it, and drops alpha. 0xFFC81E28
// becomes RGB(200, 30, 40), stored as 0x00281EC8. Without alpha an untouched zero pixel and opaque
// black compare equal.
COLORREF ToColorRef(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// The returned CComPtr takes the reference on the new object. If creation fails, created stays
// null and the caller gets an empty pointer, which the tests that assert on the site catch.
atl::CComPtr<IActiveXContainer> NewSite()
{
    atl::CComObject<CActiveXContainer> *created = nullptr;
    atl::CComObject<CActiveXContainer>::CreateInstance(&created);
    return atl::CComPtr<IActiveXContainer>(created);
}

// Answers the ambient back colour and counts what it was asked.
class AmbientHost : public IActiveXHost {
public:
    int invokes = 0, names = 0;
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        // IDispatch is refused here although the class has Invoke and GetIDsOfNames, so a holder
        // has to reach them through IActiveXHost.
        if (iid == IID_IUnknown || iid == __uuidof(IActiveXHost)) {
            *out = static_cast<IActiveXHost *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    // Never deletes, because the host is a local variable of the test. The count starts at 0, so 0
    // again after use means that each reference taken was given back.
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }
    STDMETHOD(Invoke)(DISPID member, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *result, EXCEPINFO *, UINT *) override
    {
        // Counted before the member is looked at, so refused queries show up in the total too.
        ++invokes;
        if (member != DISPID_AMBIENT_BACKCOLOR || !result)
            return DISP_E_MEMBERNOTFOUND;
        // The colour travels as a 32-bit integer in COLORREF byte order. The type is overwritten
        // without a VariantClear, so the caller must not pass in a variant that owns something.
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(kAmbientBack);
        return S_OK;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *ids) override
    {
        ++names;
        // The name itself is not looked at: whatever is asked for gets the back colour's id. Just
        // the first slot is filled, which fits callers asking for a single name.
        ids[0] = DISPID_AMBIENT_BACKCOLOR;
        return S_OK;
    }
    ULONG m_refs = 0;
};

// The control's event sink.
class ClickSink : public IDispatch {
public:
    // The position starts at -1 so that a click reported at (0, 0) can be told from no click.
    int clicks = 0, x = -1, y = -1;
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        // Answers the event interface's own id with the plain IDispatch pointer, since a
        // dispinterface is called through IDispatch::Invoke and adds no methods of its own.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_TestControlEvents) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID member, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *, UINT *) override
    {
        if (member == kTestClickedEvent && params && params->cArgs == 2) {
            ++clicks;
            // Automation passes arguments last first, so x, the first argument, sits in rgvarg[1].
            // A click at (30, 25) arrives as rgvarg[0] = 25 and rgvarg[1] = 30.
            x = params->rgvarg[1].lVal;
            y = params->rgvarg[0].lVal;
        }
        return S_OK;
    }
    ULONG m_refs = 0;
};

} // namespace

// Walks one site through empty, filled and refused a second control, then uses fresh sites for the
// failing classes, because a site accepts a new control only while it holds none.
TEST_F(ActiveXTest, CreationRules)
{
    HostWindow host;
    RECT position = {10, 10, 110, 60};
    atl::CComPtr<IActiveXContainer> site = NewSite();
    ASSERT_TRUE(site);
    atl::CComPtr<IUnknown> control;
    EXPECT_EQ(E_NOINTERFACE, site->Active()) << "no control yet";
    EXPECT_EQ(E_UNEXPECTED, site->GetObject(&control));
    EXPECT_EQ(E_INVALIDARG, site->GetObject(nullptr));

    // Makes a handle that is not null but no longer names a window. A plain null test in CreateObj
    // would let it through, so the refusal has to come from asking whether the window exists.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    int alive = TestControl::alive;
    EXPECT_EQ(E_INVALIDARG, site->CreateObj(gone, position, CLSID_TestWindowlessControl, &control));
    EXPECT_EQ(alive, TestControl::alive) << "nothing created for a destroyed window";

    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, position, CLSID_TestWindowlessControl, &control));
    ASSERT_TRUE(control);
    TestControl *made = TestControl::last;
    atl::CComPtr<IOleClientSite> clientSite;
    // Queried as IOleClientSite before comparing, because an object may have a different address
    // for each of its interfaces; the IActiveXContainer pointer need not equal the one the control
    // stored.
    clientSite.QueryFrom(site);
    EXPECT_EQ(clientSite, made->site) << "the site became the control's client site";
    atl::CComPtr<IUnknown> again;
    // One site holds one control: the second request is refused and leaves again empty, ready for
    // GetObject to fill.
    EXPECT_EQ(E_UNEXPECTED, site->CreateObj(host.hwnd, position, CLSID_TestWindowlessControl, &again));
    EXPECT_EQ(S_OK, site->GetObject(&again));
    // Both sides are IUnknown pointers, the one interface COM requires to be the same pointer each
    // time, so equality here means the same object.
    EXPECT_EQ(control, again);
    clientSite.Release();
    again.Release();
    control.Release();

    // A control that does not describe itself is refused but held until Close.
    atl::CComPtr<IActiveXContainer> refusing = NewSite();
    atl::CComPtr<IUnknown> unnamed;
    // The failing call hands nothing to the caller, yet the site keeps the object it made, as
    // GetObject shows next. After such a failure the owner still has to call Close to let that
    // control go.
    EXPECT_EQ(E_FAIL, refusing->CreateObj(host.hwnd, position, CLSID_TestNoClassInfoControl, &unnamed));
    EXPECT_FALSE(unnamed);
    EXPECT_EQ(S_OK, refusing->GetObject(&unnamed));
    unnamed.Release();
    EXPECT_EQ(S_OK, refusing->Close());
    EXPECT_EQ(E_UNEXPECTED, refusing->GetObject(&unnamed));

    atl::CComPtr<IActiveXContainer> unknown = NewSite();
    EXPECT_EQ(E_FAIL, unknown->CreateObj(host.hwnd, position, CLSID_NULL, &unnamed));

    EXPECT_EQ(S_OK, site->Close());
    EXPECT_EQ(1, made->closeCalls);
}

// Tries two creation routes. The class entry makes the site directly, while the lookup by
// interface id must fail; any code other than S_OK is accepted for that refusal.
TEST_F(ActiveXTest, ClassIsCreatableThroughComOnly)
{
    atl::CComPtr<IActiveXContainer> site;
    EXPECT_EQ(S_OK, FqCreateComInstance(FqClass_CActiveXContainer, site));
    EXPECT_TRUE(site);
    atl::CComPtr<IActiveXContainer> registered;
    EXPECT_NE(S_OK, Util::Fq::CreateObject(__uuidof(IActiveXContainer), registered));
    atl::CComPtr<IProvideClassInfo> info;
    EXPECT_EQ(S_OK, info.QueryFrom(site));
}

TEST_F(ActiveXTest, ExtentIsGivenInHimetric)
{
    HostWindow host;
    // The expected extent depends on the screen's resolution, so it is read from the host window's
    // DC and not assumed.
    HDC dc = GetDC(host.hwnd);
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(host.hwnd, dc);
    atl::CComPtr<IActiveXContainer> site = NewSite();
    atl::CComPtr<IUnknown> control;
    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, RECT{20, 30, 220, 130}, CLSID_TestWindowlessControl, &control));
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch. The width is 220 - 20 = 200
    // pixels; at 96 dpi 200 * 2540 / 96 = 5291.67, cut to 5291, and the height of 100 gives 2645.
    // Multiplying first matters: 200 / 96 * 2540 in integers would give 5080.
    EXPECT_EQ(200 * 2540 / dpiX, TestControl::last->extent.cx);
    EXPECT_EQ(100 * 2540 / dpiY, TestControl::last->extent.cy);
    // The fixed numbers pin the rounding down independently of the formula above, but hold just
    // for 96 dpi, so other resolutions skip them.
    if (dpiX == 96 && dpiY == 96) {
        EXPECT_EQ(5291, TestControl::last->extent.cx);
        EXPECT_EQ(2645, TestControl::last->extent.cy);
    }
    control.Release();
    site->Close();
}

TEST_F(ActiveXTest, InPlaceActivationAndMoves)
{
    HostWindow host;
    RECT position = {10, 20, 110, 80};
    atl::CComPtr<IActiveXContainer> site = NewSite();
    atl::CComPtr<IUnknown> control;
    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, position, CLSID_TestWindowlessControl, &control));
    TestControl *made = TestControl::last;
    // Starts as a value that is not null, so the null seen after the failing call proves that the
    // site cleared the output.
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(E_FAIL, site->GetControlWin(&window)) << "before ShowObject";
    EXPECT_EQ(nullptr, window);

    // Activation passes the rectangle from CreateObj to the control as both position and clip; no
    // Resize is needed first.
    ASSERT_EQ(S_OK, site->Active());
    EXPECT_TRUE(made->active);
    EXPECT_TRUE(made->windowless) << "the site lets the control activate windowless";
    EXPECT_TRUE(EqualRect(&position, &made->position));
    EXPECT_TRUE(EqualRect(&position, &made->clip));
    EXPECT_EQ(E_FAIL, site->GetControlWin(&window)) << "a windowless control has no window";

    RECT moved = {30, 40, 90, 100};
    site->Resize(moved);
    EXPECT_EQ(1, made->objectRectsCalls);
    EXPECT_TRUE(EqualRect(&moved, &made->position));
    // The width is 50 - 50 = 0, which makes the rectangle empty despite its height of 40. The
    // control's call count stays at 1 while the site keeps the new values.
    site->Resize(RECT{50, 50, 50, 90});
    EXPECT_EQ(1, made->objectRectsCalls) << "an empty position is only stored";
    atl::CComPtr<IOleInPlaceFrame> frame;
    // GetBorder serves as a reader here: it returns the rectangle the site has stored, which the
    // control cannot show when it was not told.
    frame.QueryFrom(site);
    RECT border = {};
    frame->GetBorder(&border);
    RECT empty = {50, 50, 50, 90};
    EXPECT_TRUE(EqualRect(&border, &empty));

    // The control moves its own rectangle; the site only records it.
    atl::CComPtr<IOleInPlaceSite> inPlace;
    inPlace.QueryFrom(site);
    RECT own = {0, 0, 40, 40};
    // The site must not answer this notice with SetObjectRects: the count stays at 1, so a control
    // that reports its own move is not called back about it.
    inPlace->OnPosRectChange(&own);
    frame->GetBorder(&border);
    EXPECT_TRUE(EqualRect(&border, &own));
    EXPECT_EQ(1, made->objectRectsCalls);
    frame.Release();
    inPlace.Release();
    control.Release();
    site->Close();

    // A windowed control: its window becomes known at ShowObject and follows Resize.
    atl::CComPtr<IActiveXContainer> windowed = NewSite();
    ASSERT_EQ(S_OK, windowed->CreateObj(host.hwnd, position, CLSID_TestWindowedControl, &control));
    ASSERT_EQ(S_OK, windowed->Active());
    EXPECT_FALSE(TestControl::last->windowless);
    // The same call that failed for the windowless control succeeds now. The window is owned by
    // the control; the host window is its parent.
    ASSERT_EQ(S_OK, windowed->GetControlWin(&window));
    EXPECT_EQ(TestControl::last->window, window);
    EXPECT_EQ(host.hwnd, GetParent(window));
    control.Release();
    windowed->Close();
}

// Paints the same view twice, before and after the ambient colour arrives, so that the change of
// pixel colour can be put down to the host's answer.
TEST_F(ActiveXTest, ViewPaintsIntoACanvasWithAmbientColour)
{
    HostWindow host;
    RECT position = {0, 0, 40, 30};
    atl::CComPtr<IActiveXContainer> site = NewSite();
    AmbientHost ambient;
    atl::CComPtr<IActiveXHost> held;
    EXPECT_EQ(E_NOINTERFACE, site->GetHost(&held));
    EXPECT_FALSE(held);
    atl::CComPtr<IUnknown> control;
    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, position, CLSID_TestWindowlessControl, &control));
    ASSERT_EQ(S_OK, site->Active());
    EXPECT_EQ(kTestControlColor, TestControl::last->color) << "no host: the ambient query changes nothing";

    atl::CComPtr<IViewObject> view;
    ASSERT_EQ(S_OK, view.QueryFrom(control));
    TestCanvas canvas(60, 50);
    // Same 40 by 30 size as the control's position but shifted by 10, so a view painted at its
    // window position instead of the given bounds would colour (5, 5), which is tested at the end.
    RECT bounds = {10, 10, 50, 40};
    Util::Fq::DrawViewObjectToCanvas(canvas.Handle(), view, &bounds);
    EXPECT_EQ(kTestControlColor, ToColorRef(canvas.At(20, 20)));

    EXPECT_EQ(S_OK, site->SetHost(&ambient));
    EXPECT_EQ(S_OK, site->GetHost(&held));
    EXPECT_EQ(static_cast<IActiveXHost *>(&ambient), held.p);
    held.Release();
    atl::CComPtr<IOleControl> oleControl;
    oleControl.QueryFrom(control);
    // Setting a host does not by itself prove that the colour is read again; this notice makes the
    // control ask through the site. The count of 1 covers both steps together.
    oleControl->OnAmbientPropertyChange(DISPID_AMBIENT_BACKCOLOR);
    EXPECT_EQ(1, ambient.invokes);
    EXPECT_EQ(kAmbientBack, TestControl::last->color);
    Util::Fq::DrawViewObjectToCanvas(canvas.Handle(), view, &bounds);
    EXPECT_EQ(kAmbientBack, ToColorRef(canvas.At(20, 20)));
    EXPECT_EQ(2, TestControl::last->draws);
    EXPECT_EQ(0u, ToColorRef(canvas.At(5, 5))) << "outside the bounds";

    // The host must be withdrawn by hand: ambient is declared after site and so is destroyed
    // first, and a site still holding it would later release a dead object.
    site->SetHost(nullptr);
    EXPECT_EQ(E_NOINTERFACE, site->GetHost(&held));
    oleControl.Release();
    view.Release();
    control.Release();
    site->Close();
    EXPECT_EQ(0u, ambient.m_refs) << "the site let the host go";
}

// Needs no control and no window: the site's IDispatch is tried first without a host and then with
// one, using the same calls.
TEST_F(ActiveXTest, AmbientDispatchGoesToTheHost)
{
    atl::CComPtr<IActiveXContainer> site = NewSite();
    atl::CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, dispatch.QueryFrom(site));
    VARIANT result;
    VariantInit(&result);
    // Marks the result with a type and value the host never writes, so that an untouched variant
    // can be recognised. Invoke without a host still returns S_OK, so the return code alone would
    // not tell.
    result.vt = VT_I2;
    result.iVal = 77;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(S_OK, dispatch->Invoke(DISPID_AMBIENT_BACKCOLOR, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                     nullptr, nullptr));
    EXPECT_EQ(VT_I2, result.vt) << "without a host nothing is written";
    EXPECT_EQ(77, result.iVal);
    LPOLESTR name = const_cast<LPOLESTR>(L"BackColor");
    DISPID id = 0;
    // Unlike Invoke, the name and type-info queries report an error while there is no host.
    EXPECT_EQ(E_UNEXPECTED, dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    UINT count = 0;
    EXPECT_EQ(E_UNEXPECTED, dispatch->GetTypeInfoCount(&count));

    AmbientHost ambient;
    site->SetHost(&ambient);
    EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    EXPECT_EQ(DISPID_AMBIENT_BACKCOLOR, id);
    EXPECT_EQ(S_OK, dispatch->Invoke(DISPID_AMBIENT_BACKCOLOR, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                     nullptr, nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              dispatch->Invoke(DISPID_AMBIENT_FONT, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr))
        << "the host's answer as it comes";
    site->SetHost(nullptr);
}

// Messages go straight to the control's windowless interface, as an owner without a child window
// has to pass them on; the results are read from the sink, the host window and the control's
// message list.
TEST_F(ActiveXTest, OwnerForwardsInputAndTheControlFiresEvents)
{
    HostWindow host;
    RECT position = {20, 20, 120, 100};
    atl::CComPtr<IActiveXContainer> site = NewSite();
    atl::CComPtr<IUnknown> control;
    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, position, CLSID_TestWindowlessControl, &control));
    ASSERT_EQ(S_OK, site->Active());
    ClickSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, atl::AtlAdvise(control, &sink, DIID_TestControlEvents, &cookie));

    atl::CComPtr<IOleInPlaceObjectWindowless> windowless;
    ASSERT_EQ(S_OK, windowless.QueryFrom(control));
    // Clears the update region first, so that an update seen afterwards comes from the click and
    // not from activation.
    host.Validate();
    LRESULT result = -1;
    // The message carries client coordinates of the host window, and the event reports them
    // relative to the control: (50, 45) minus the corner (20, 20) gives (30, 25).
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 45), &result));
    EXPECT_EQ(1, sink.clicks);
    EXPECT_EQ(30, sink.x);
    EXPECT_EQ(25, sink.y);
    EXPECT_TRUE(host.HasUpdate()) << "the control's repaint request reached the host window";

    // What the control leaves alone goes to the host window's default handling through the site.
    POINT inside = {60, 60};
    // WM_NCHITTEST carries screen coordinates, unlike the mouse button message above, so the point
    // is converted first.
    ClientToScreen(host.hwnd, &inside);
    result = -1;
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y), &result));
    EXPECT_EQ(DefWindowProcW(host.hwnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), result);
    ASSERT_EQ(2u, TestControl::last->messages.size());

    // The connection holds a reference to the sink, which is a stack object, so it has to be cut
    // before the test returns.
    EXPECT_EQ(S_OK, atl::AtlUnadvise(control, DIID_TestControlEvents, cookie));
    windowless.Release();
    control.Release();
    site->Close();
}

// Two switches work together: with invalidate-once set, a ready mark lets one request through and
// is used up by it. The host's update region, cleared by Validate, shows which requests passed.
TEST_F(ActiveXTest, RepaintRequestsPassOncePerPaintWhenAsked)
{
    HostWindow host;
    atl::CComPtr<IActiveXContainer> site = NewSite();
    atl::CComPtr<IUnknown> control;
    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, RECT{0, 0, 50, 50}, CLSID_TestWindowlessControl, &control));
    ASSERT_EQ(S_OK, site->Active());
    TestControl *made = TestControl::last;

    // Clear: every request passes.
    for (int i = 0; i < 3; ++i) {
        host.Validate();
        made->RequestRepaint();
        EXPECT_TRUE(host.HasUpdate()) << i;
    }
    site->SetInvalidateOnce(TRUE);
    site->SetInvalidateReady(TRUE);
    host.Validate();
    made->RequestRepaint();
    EXPECT_TRUE(host.HasUpdate()) << "the first after ready";
    host.Validate();
    made->RequestRepaint();
    made->RequestRepaint();
    EXPECT_FALSE(host.HasUpdate()) << "dropped until the owner has painted";
    // Ready again without a Validate: the region is known to be empty from the check just above,
    // so the update seen next belongs to the following request.
    site->SetInvalidateReady(TRUE);
    made->RequestRepaint();
    EXPECT_TRUE(host.HasUpdate());

    // The region form follows the same rule.
    atl::CComPtr<IOleInPlaceSiteWindowless> inPlace;
    inPlace.QueryFrom(site);
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    host.Validate();
    // Dropped because the direct request before it used up the ready mark: both forms share one
    // mark.
    EXPECT_EQ(S_OK, inPlace->InvalidateRgn(region, FALSE));
    EXPECT_FALSE(host.HasUpdate());
    site->SetInvalidateReady(TRUE);
    EXPECT_EQ(S_OK, inPlace->InvalidateRgn(region, FALSE));
    EXPECT_TRUE(host.HasUpdate());
    DeleteObject(region);
    inPlace.Release();
    control.Release();
    site->Close();
}

// Puts questions to the site as a control would, through the interfaces it can query. Active is
// not called, so these answers hold from CreateObj on.
TEST_F(ActiveXTest, WhatTheSiteAnswersTheControl)
{
    HostWindow host;
    RECT position = {5, 6, 55, 66};
    atl::CComPtr<IActiveXContainer> site = NewSite();
    atl::CComPtr<IUnknown> control;
    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, position, CLSID_TestWindowlessControl, &control));

    atl::CComPtr<IOleClientSite> client;
    atl::CComPtr<IOleInPlaceSiteWindowless> inPlace;
    atl::CComPtr<IOleInPlaceFrame> frame;
    atl::CComPtr<IOleCommandTarget> commands;
    client.QueryFrom(site);
    inPlace.QueryFrom(site);
    frame.QueryFrom(site);
    commands.QueryFrom(site);
    ASSERT_TRUE(client && inPlace && frame && commands);

    IMoniker *moniker = reinterpret_cast<IMoniker *>(1);
    EXPECT_EQ(E_NOTIMPL, client->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, &moniker));
    EXPECT_EQ(nullptr, moniker);
    EXPECT_EQ(E_UNEXPECTED, client->RequestNewObjectLayout());
    atl::CComPtr<IOleContainer> container;
    EXPECT_EQ(S_OK, client->GetContainer(&container));
    EXPECT_EQ(E_NOTIMPL, container->EnumObjects(OLECONTF_EMBEDDINGS, nullptr));
    EXPECT_EQ(E_FAIL, commands->QueryStatus(nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, commands->Exec(nullptr, 0, 0, nullptr, nullptr));
    HWND window = nullptr;
    EXPECT_EQ(S_OK, frame->GetWindow(&window));
    EXPECT_EQ(host.hwnd, window);
    EXPECT_EQ(S_OK, inPlace->GetWindow(&window));
    EXPECT_EQ(host.hwnd, window);
    BORDERWIDTHS widths = {};
    EXPECT_EQ(E_FAIL, frame->RequestBorderSpace(&widths));
    EXPECT_EQ(E_FAIL, frame->SetBorderSpace(&widths));
    EXPECT_EQ(E_NOTIMPL, frame->InsertMenus(nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, frame->TranslateAccelerator(nullptr, 0));
    EXPECT_EQ(S_OK, inPlace->CanWindowlessActivate());
    // S_OK from GetCapture and GetFocus means yes, and it is given although the control never
    // asked for either.
    EXPECT_EQ(S_OK, inPlace->GetCapture());
    EXPECT_EQ(S_OK, inPlace->GetFocus());
    EXPECT_EQ(S_FALSE, inPlace->ScrollRect(1, 1, nullptr, nullptr));
    RECT adjust = {};
    EXPECT_EQ(S_FALSE, inPlace->AdjustRect(&adjust));
    EXPECT_EQ(E_NOTIMPL, inPlace->Scroll(SIZE{1, 1}));
    BOOL noRedraw = TRUE;
    EXPECT_EQ(S_OK, inPlace->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS));
    EXPECT_FALSE(noRedraw);

    HDC dc = nullptr;
    EXPECT_EQ(S_OK, inPlace->GetDC(nullptr, OLEDC_NODRAW, &dc));
    // The DC must belong to the host window itself, since a windowless control has no surface of
    // its own. It is handed back through the site as well, in a pair with GetDC.
    EXPECT_EQ(host.hwnd, WindowFromDC(dc));
    EXPECT_EQ(S_OK, inPlace->ReleaseDC(dc));

    atl::CComPtr<IOleInPlaceFrame> contextFrame;
    atl::CComPtr<IOleInPlaceUIWindow> document;
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    // A marker value, so that a site writing to the record would be noticed.
    info.cb = 12345;
    EXPECT_EQ(S_OK, inPlace->GetWindowContext(&contextFrame, &document, &pos, &clip, &info));
    EXPECT_EQ(frame, contextFrame);
    // In OLE a null document window tells the control that document and frame are the same window.
    EXPECT_FALSE(document);
    EXPECT_TRUE(EqualRect(&pos, &position));
    EXPECT_TRUE(EqualRect(&clip, &position));
    EXPECT_EQ(12345u, info.cb) << "the frame-info record is left as it was";

    // These pointers, contextFrame included, each keep the site alive, so they are dropped along
    // with the control before Close.
    client.Release();
    inPlace.Release();
    frame.Release();
    commands.Release();
    container.Release();
    contextFrame.Release();
    control.Release();
    site->Close(); // the control holds the site as its client site until then
}

TEST_F(ActiveXTest, ReleasingTheSiteClosesItsControl)
{
    HostWindow host;
    atl::CComPtr<IActiveXContainer> site = NewSite();
    atl::CComPtr<IUnknown> control;
    ASSERT_EQ(S_OK, site->CreateObj(host.hwnd, RECT{0, 0, 20, 20}, CLSID_TestWindowlessControl, &control));
    ASSERT_EQ(S_OK, site->Active());
    // The site's reference has to be the last one, otherwise Close could not bring the alive count
    // down by one.
    control.Release();
    int alive = TestControl::alive;
    EXPECT_EQ(S_OK, site->Close());
    EXPECT_EQ(alive - 1, TestControl::alive) << "closed, its client site withdrawn, and let go";
    EXPECT_EQ(S_OK, site->Close()) << "nothing left to close";
    site.Release();
}
