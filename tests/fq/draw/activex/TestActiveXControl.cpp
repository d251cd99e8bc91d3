/*
 * Implements an in-process ActiveX control that records what its host does to it, along with the
 * class factories that let COM create it. TestControlClasses registers four static factories, and
 * each builds a TestControl of a different kind, which decides what QueryInterface admits and
 * whether activation may go windowless. A host sets the client site and calls DoVerb, which
 * fetches the rectangles and ambient colour from that site; painting and mouse handling then work
 * from this stored state. The public fields hold the counts and values tests compare, and the
 * static last pointer leads from a COM creation to the object behind it.
 */
#include "TestActiveXControl.h"

#include <cwchar>

// {5C0E7A11-2B44-4F61-9D3A-7A1B2C3D4E01} and neighbours: classes of the tests only.
const CLSID CLSID_TestWindowlessControl = {0x5C0E7A11, 0x2B44, 0x4F61, {0x9D, 0x3A, 0x7A, 0x1B, 0x2C, 0x3D, 0x4E, 0x01}};
const CLSID CLSID_TestWindowedControl = {0x5C0E7A11, 0x2B44, 0x4F61, {0x9D, 0x3A, 0x7A, 0x1B, 0x2C, 0x3D, 0x4E, 0x02}};
const CLSID CLSID_TestNoClassInfoControl = {0x5C0E7A11, 0x2B44, 0x4F61, {0x9D, 0x3A, 0x7A, 0x1B, 0x2C, 0x3D, 0x4E, 0x03}};
const CLSID CLSID_TestFlashControl = {0x5C0E7A11, 0x2B44, 0x4F61, {0x9D, 0x3A, 0x7A, 0x1B, 0x2C, 0x3D, 0x4E, 0x04}};
const IID DIID_TestControlEvents = {0x5C0E7A11, 0x2B44, 0x4F61, {0x9D, 0x3A, 0x7A, 0x1B, 0x2C, 0x3D, 0x4E, 0x10}};

namespace {
const IID kFlashInterface = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// One constant is enough because Advise accepts a single sink at a time.
const DWORD kSinkCookie = 1;
// GetIDsOfNames hands out these numbers and Invoke switches on them, so both have to use the same
// enumerators.
enum FlashMember : DISPID { WMode = 1, Movie = 2, Play = 3, BackgroundColor = 4, SetVariable = 5, TCallFrame = 6 };
} // namespace

TestControl *TestControl::last = nullptr;
int TestControl::alive = 0;

// The reference count starts at 0, so the creator must take a reference before any temporary one
// is released, or that release deletes the object.
TestControl::TestControl(TestControlKind k) : kind(k)
{
    last = this;
    ++alive;
}

TestControl::~TestControl()
{
    // Covers a host that lets go of the control without deactivating it first.
    if (window)
        DestroyWindow(window);
    // With controls A and then B created, destroying A leaves last at B. Destroying B first sets
    // it to null even though A is still alive.
    if (last == this)
        last = nullptr;
    --alive;
}

STDMETHODIMP_(ULONG) TestControl::Release()
{
    // The count is copied to a local because m_refs may not be read once the object has deleted
    // itself.
    ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

// Each cast picks the base whose vtable the caller expects, and IUnknown is answered through
// IOleObject every time so that identity comparisons hold. The kind hides interfaces: Windowed
// refuses the windowless object, NoClassInfo refuses class information, and only Flash admits
// IDispatch. IConnectionPoint is not answered here; FindConnectionPoint gives it out.
STDMETHODIMP TestControl::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleObject)
        *out = static_cast<IOleObject *>(this);
    else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow)
        *out = static_cast<IOleInPlaceObject *>(this);
    else if (iid == IID_IOleInPlaceObjectWindowless && kind != TestControlKind::Windowed)
        *out = static_cast<IOleInPlaceObjectWindowless *>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx)
        *out = static_cast<IViewObjectEx *>(this);
    else if ((iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2) && kind != TestControlKind::NoClassInfo)
        *out = static_cast<IProvideClassInfo2 *>(this);
    else if (iid == IID_IConnectionPointContainer)
        *out = static_cast<IConnectionPointContainer *>(this);
    else if (iid == IID_IOleControl)
        *out = static_cast<IOleControl *>(this);
    else if (kind == TestControlKind::Flash && (iid == kFlashInterface || iid == IID_IDispatch))
        *out = static_cast<IDispatch *>(this);
    if (!*out)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP TestControl::SetClientSite(IOleClientSite *clientSite)
{
    // A null site is accepted; the methods that use the site check for it.
    site = clientSite;
    return S_OK;
}

STDMETHODIMP TestControl::GetClientSite(IOleClientSite **clientSite)
{
    if (!clientSite)
        return E_POINTER;
    return site.CopyTo(clientSite);
}

STDMETHODIMP TestControl::Close(DWORD)
{
    // Counted before the deactivation, and the save option is ignored. The site is kept until the
    // host sets another one.
    ++closeCalls;
    InPlaceDeactivate();
    return S_OK;
}

// Leaves color as it was when there is no site, the site has no IDispatch, the call fails or the
// value has another type. Without an answer the control therefore keeps drawing kTestControlColor.
void TestControl::ReadAmbient()
{
    atl::CComPtr<IDispatch> ambient;
    if (!site || FAILED(ambient.QueryFrom(site)) || !ambient)
        return;
    VARIANT value;
    // Needed so that VariantClear below gets a valid VARIANT even if Invoke fails without writing
    // one.
    VariantInit(&value);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_BACKCOLOR, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                  &none, &value, nullptr, nullptr)) &&
        (value.vt == VT_I4 || value.vt == VT_UI4))
        color = static_cast<COLORREF>(value.lVal);
    VariantClear(&value);
}

// In-place activation is the one verb supported. The site must be settled first, then told of the
// activation, and only then asked for the window context, which fills the rectangles that mouse
// handling relies on.
STDMETHODIMP TestControl::DoVerb(LONG verb, LPMSG, IOleClientSite *activeSite, LONG, HWND parent, LPCRECT rect)
{
    if (verb != OLEIVERB_INPLACEACTIVATE)
        return E_NOTIMPL;
    if (activeSite && activeSite != site)
        site = activeSite;
    // The windowless site interface is required even for the windowed kind, so a site without it
    // makes activation fail with E_FAIL.
    atl::CComPtr<IOleInPlaceSiteWindowless> inPlace;
    if (!site || FAILED(inPlace.QueryFrom(site)))
        return E_FAIL;
    // Compared with S_OK because S_FALSE, a refusal, would also pass SUCCEEDED. A control that
    // could go windowless falls back to a child window when the site refuses.
    if (kind != TestControlKind::Windowed && inPlace->CanWindowlessActivate() == S_OK) {
        BOOL noRedraw = TRUE;
        inPlace->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        windowless = true;
    } else {
        inPlace->OnInPlaceActivate();
        // The rectangle holds edges while the call wants a size: {10, 20, 110, 70} gives a window
        // at (10, 20) of 100 by 50. On this path rect must not be null.
        window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, rect->left, rect->top,
                                 rect->right - rect->left, rect->bottom - rect->top, parent, nullptr, nullptr, nullptr);
    }
    atl::CComPtr<IOleInPlaceFrame> frame;
    atl::CComPtr<IOleInPlaceUIWindow> document;
    // The size member has to be set before the call, since it tells the site which version of the
    // structure it is filling.
    OLEINPLACEFRAMEINFO info = {sizeof(info)};
    inPlace->GetWindowContext(&frame, &document, &position, &clip, &info);
    active = true;
    ReadAmbient();
    site->ShowObject();
    return S_OK;
}

STDMETHODIMP TestControl::SetExtent(DWORD aspect, SIZEL *size)
{
    if (aspect != DVASPECT_CONTENT || !size)
        return E_INVALIDARG;
    // Only stored and handed back by GetExtent; drawing goes by the bounds passed to Draw.
    extent = *size;
    return S_OK;
}

STDMETHODIMP TestControl::GetExtent(DWORD aspect, SIZEL *size)
{
    if (aspect != DVASPECT_CONTENT || !size)
        return E_INVALIDARG;
    *size = extent;
    return S_OK;
}

STDMETHODIMP TestControl::GetMiscStatus(DWORD, DWORD *status)
{
    if (!status)
        return E_POINTER;
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT;
    return S_OK;
}

STDMETHODIMP TestControl::GetWindow(HWND *out)
{
    // A windowless activation leaves window null, so the host gets E_FAIL just as it does before
    // activation.
    if (!out)
        return E_POINTER;
    *out = window;
    return window ? S_OK : E_FAIL;
}

STDMETHODIMP TestControl::InPlaceDeactivate()
{
    // May be called repeatedly, as Close also ends here. Clearing window keeps a later call or the
    // destructor from destroying the same handle twice.
    active = false;
    if (window) {
        DestroyWindow(window);
        window = nullptr;
    }
    return S_OK;
}

STDMETHODIMP TestControl::SetObjectRects(LPCRECT newPosition, LPCRECT newClip)
{
    // Every call counts, even one with null rectangles, which leave the stored values untouched.
    ++objectRectsCalls;
    if (newPosition)
        position = *newPosition;
    if (newClip)
        clip = *newClip;
    return S_OK;
}

void TestControl::Fire(int x, int y)
{
    // Without a connected sink the event is dropped.
    if (!m_sink)
        return;
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_I4; // arguments go in reverse order
    args[0].lVal = y;
    args[1].vt = VT_I4;
    args[1].lVal = x;
    // Two positional arguments and no named ones. VT_I4 values own no memory, so the array needs
    // no clearing afterwards.
    DISPPARAMS params = {args, nullptr, 2, 0};
    m_sink->Invoke(kTestClickedEvent, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                   nullptr);
}

// A null rectangle stands for the whole object and FALSE skips erasing. This only asks the site;
// draws rises when the host later calls Draw.
void TestControl::RequestRepaint()
{
    atl::CComPtr<IOleInPlaceSiteWindowless> inPlace;
    if (site && SUCCEEDED(inPlace.QueryFrom(site)))
        inPlace->InvalidateRect(nullptr, FALSE);
}

STDMETHODIMP TestControl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // Recorded before any handling, so the list also shows messages that are passed back to the
    // host.
    messages.push_back(message);
    atl::CComPtr<IOleInPlaceSiteWindowless> inPlace;
    if (site)
        inPlace.QueryFrom(site);
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The cast to short keeps the sign: a low word of 0xFFFB becomes -5, not 65531. Positions
        // left of or above the host window need this.
        int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (inPlace)
            inPlace->SetCapture(TRUE);
        // The event carries positions relative to the control. With position at (10, 20), a press
        // at (35, 47) fires Clicked(25, 27).
        Fire(x - position.left, y - position.top);
        RequestRepaint();
        if (result)
            *result = 0;
        return S_OK;
    }
    default:
        // What the control does not handle goes back to the host window's default handling.
        if (inPlace)
            return inPlace->OnDefWindowMessage(message, wParam, lParam, result);
        // Reached only without a usable site; S_FALSE tells the caller that the message was not
        // handled.
        return S_FALSE;
    }
}

STDMETHODIMP TestControl::Draw(DWORD aspect, LONG, void *, DVTARGETDEVICE *, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                               BOOL(STDMETHODCALLTYPE *)(ULONG_PTR), ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT || !dc || !bounds)
        return E_INVALIDARG;
    // Counts accepted calls only; one with another aspect, no device context or no bounds returns
    // before this.
    ++draws;
    RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return S_OK;
}

STDMETHODIMP TestControl::GetViewStatus(DWORD *status)
{
    // The opaque flags match Draw, which fills the whole of its bounds with one colour, so a host
    // need not paint behind the control.
    if (!status)
        return E_POINTER;
    *status = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    return S_OK;
}

STDMETHODIMP TestControl::GetGUID(DWORD guidKind, GUID *guid)
{
    if (!guid || guidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = DIID_TestControlEvents;
    return S_OK;
}

// The control is its own connection point, so the result is another interface on the same object
// and needs its own reference.
STDMETHODIMP TestControl::FindConnectionPoint(REFIID iid, IConnectionPoint **point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    if (iid != DIID_TestControlEvents)
        return CONNECT_E_NOCONNECTION;
    *point = static_cast<IConnectionPoint *>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP TestControl::GetConnectionInterface(IID *iid)
{
    if (!iid)
        return E_POINTER;
    *iid = DIID_TestControlEvents;
    return S_OK;
}

STDMETHODIMP TestControl::GetConnectionPointContainer(IConnectionPointContainer **container)
{
    if (!container)
        return E_POINTER;
    *container = static_cast<IConnectionPointContainer *>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP TestControl::Advise(IUnknown *sink, DWORD *cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    // A second sink is refused until the first one is removed with Unadvise.
    if (m_sink)
        return CONNECT_E_ADVISELIMIT;
    // The sink is kept as IDispatch because Fire reaches it through Invoke; one without that
    // interface cannot connect.
    if (FAILED(m_sink.QueryFrom(sink)))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = kSinkCookie;
    return S_OK;
}

STDMETHODIMP TestControl::Unadvise(DWORD cookie)
{
    if (cookie != kSinkCookie || !m_sink)
        return CONNECT_E_NOCONNECTION;
    m_sink = nullptr;
    return S_OK;
}

STDMETHODIMP TestControl::OnAmbientPropertyChange(DISPID)
{
    // Any property change leads to a fresh read of the back colour, so the DISPID does not matter.
    ReadAmbient();
    return S_OK;
}

STDMETHODIMP TestControl::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP TestControl::GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids)
{
    // Names are looked up one at a time, so a request that also includes parameter names is
    // refused.
    if (!names || !ids || count != 1)
        return E_INVALIDARG;
    static const struct {
        const wchar_t *name;
        DISPID id;
    } members[] = {{L"WMode", WMode},
                   {L"Movie", Movie},
                   {L"Play", Play},
                   {L"BackgroundColor", BackgroundColor},
                   {L"SetVariable", SetVariable},
                   {L"TCallFrame", TCallFrame}};
    // The comparison ignores case, so "movie" finds Movie and yields 2.
    for (const auto &member : members)
        if (_wcsicmp(member.name, names[0]) == 0) {
            ids[0] = member.id;
            return S_OK;
        }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP TestControl::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                                 EXCEPINFO *, UINT *)
{
    // The flags are tested as bits because a caller may combine them, such as method with property
    // get. put covers string values only, which is why BackgroundColor checks for VT_I4 itself.
    bool put = (flags & DISPATCH_PROPERTYPUT) && params && params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR;
    bool get = (flags & DISPATCH_PROPERTYGET) && result;
    bool twoArgs = (flags & DISPATCH_METHOD) && params && params->cArgs == 2; // reversed
    switch (member) {
    case BackgroundColor:
        if (get) {
            // The result is overwritten without being cleared, so the caller must pass a VARIANT
            // that owns nothing.
            V_VT(result) = VT_I4;
            V_I4(result) = backgroundColor;
            return S_OK;
        }
        if ((flags & DISPATCH_PROPERTYPUT) && params && params->cArgs == 1 && params->rgvarg[0].vt == VT_I4) {
            backgroundColor = params->rgvarg[0].lVal;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case SetVariable:
        if (!twoArgs || params->rgvarg[0].vt != VT_BSTR || params->rgvarg[1].vt != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        // Arguments arrive last first: SetVariable("score", "7") has "score" in rgvarg[1] and "7"
        // in rgvarg[0], and is stored as "score=7".
        variables.push_back(std::wstring(params->rgvarg[1].bstrVal) + L"=" + params->rgvarg[0].bstrVal);
        return S_OK;
    case TCallFrame:
        if (!twoArgs || params->rgvarg[1].vt != VT_BSTR || params->rgvarg[0].vt != VT_I4)
            return DISP_E_TYPEMISMATCH;
        frameCalls.push_back(std::wstring(params->rgvarg[1].bstrVal) + L":" + std::to_wstring(params->rgvarg[0].lVal));
        return S_OK;
    case WMode:
        if (!put)
            return DISP_E_TYPEMISMATCH;
        // A null BSTR is a valid empty string, but std::wstring cannot be assigned from a null
        // pointer.
        wmode = params->rgvarg[0].bstrVal ? params->rgvarg[0].bstrVal : L"";
        return S_OK;
    case Movie:
        if (get) {
            V_VT(result) = VT_BSTR;
            // The caller owns the new string and frees it, usually through VariantClear.
            V_BSTR(result) = SysAllocString(movie.c_str());
            return S_OK;
        }
        if (!put)
            return DISP_E_TYPEMISMATCH;
        movie = params->rgvarg[0].bstrVal ? params->rgvarg[0].bstrVal : L"";
        return S_OK;
    case Play:
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        ++plays;
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

namespace {

// Instances are static and outlive their COM references, so AddRef and Release return fixed
// nonzero counts and nothing is ever deleted.
class Factory : public IClassFactory {
public:
    explicit Factory(TestControlKind kind) : m_kind(kind) {}
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown *outer, REFIID iid, void **out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The local pointer holds the first reference and QueryInterface adds the caller's. When
        // the local goes, the count falls from 2 to 1, or from 1 to 0 if the interface was
        // refused, which deletes the control.
        atl::CComPtr<IOleObject> control(static_cast<IOleObject *>(new TestControl(m_kind)));
        return control->QueryInterface(iid, out);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

private:
    TestControlKind m_kind;
};

Factory g_windowless(TestControlKind::Windowless), g_windowed(TestControlKind::Windowed),
    g_noClassInfo(TestControlKind::NoClassInfo), g_flash(TestControlKind::Flash);

} // namespace

// COM must already be initialised on this thread. A class that fails to register is skipped
// silently, and only creating it later will show that.
TestControlClasses::TestControlClasses()
{
    const struct {
        const CLSID *clsid;
        Factory *factory;
    } classes[] = {{&CLSID_TestWindowlessControl, &g_windowless},
                   {&CLSID_TestWindowedControl, &g_windowed},
                   {&CLSID_TestNoClassInfoControl, &g_noClassInfo},
                   {&CLSID_TestFlashControl, &g_flash}};
    for (const auto &c : classes) {
        DWORD cookie = 0;
        if (SUCCEEDED(CoRegisterClassObject(*c.clsid, c.factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
            m_cookies.push_back(cookie);
    }
}

// Has to run before COM is uninitialised on the thread that registered the classes.
TestControlClasses::~TestControlClasses()
{
    for (DWORD cookie : m_cookies)
        CoRevokeClassObject(cookie);
}
