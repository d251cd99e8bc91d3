/*
 * Builds a scriptable browser control out of plain COM objects and records the calls made on it
 * for tests to read back. COM reaches it through the class factory at the end, which gives a new
 * browser a fresh document. A host then sets a site, activates the browser in place through
 * DoVerb, which creates the windows, and connects a sink through Advise. From then on a test calls
 * the event methods, which pack their arguments and go through Fire to that sink. Browsers,
 * documents and frame enumerators start with a reference count of zero, so the first holder must
 * add the first reference.
 */
#include "FakeBrowser.h"

#include <algorithm>

#include "atl/ComBSTR.h"
#include "atl/ComVariant.h"
#include "TestDispatchObject.h"
#include "web/CJvWebBrowserEventsProxy.h"

FakeBrowser *FakeBrowser::last = nullptr;
int FakeBrowser::alive = 0;

namespace {

const wchar_t kTopClass[] = L"FqFakeBrowser";
const wchar_t kDocViewClass[] = L"Shell DocObject View";
const wchar_t kPageClass[] = L"Internet Explorer_Server";
const DWORD kCookie = 1;

void RegisterClasses()
{
    // Window classes belong to the process and a second registration of a name fails, so one pass
    // is enough however many browsers are activated.
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const wchar_t *name : {kTopClass, kDocViewClass, kPageClass}) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = name;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&wc);
    }
}

// The caller must cast to the wanted interface first: with several COM bases each has its own
// address, and the void pointer stored here keeps whichever one it was given. The added reference
// is the caller's.
template <class T>
HRESULT Hand(T *object, void **out)
{
    *out = object;
    object->AddRef();
    return S_OK;
}

// The same for a typed out parameter.
template <class T, class Out>
HRESULT HandOut(T *object, Out **out)
{
    *out = object;
    object->AddRef();
    return S_OK;
}

// The body's style: records the overflow values put into the document.
class FakeStyle : public TestDispatchObject<FqStubIHTMLStyle, &IID_IHTMLStyle> {
public:
    explicit FakeStyle(FakeDocument *document) : m_document(document) {}
    STDMETHOD(put_overflow)(BSTR v) override
    {
        // A null BSTR is a valid empty string, so it is recorded as empty text rather than passed
        // to the wstring constructor.
        m_document->overflows.push_back(v ? v : L"");
        return S_OK;
    }

private:
    atl::CComPtr<FakeDocument> m_document;
};

// Holds a reference on the document, as the style does, so both can still be used after the caller
// has let the document go.
class FakeBody : public TestDispatchObject<FqStubIHTMLElement, &IID_IHTMLElement> {
public:
    explicit FakeBody(FakeDocument *document) : m_document(document) {}
    STDMETHOD(get_style)(IHTMLStyle **p) override
    {
        *p = new FakeStyle(m_document); // its one reference is the caller's
        return S_OK;
    }

private:
    atl::CComPtr<FakeDocument> m_document;
};

// The frames of a document, one pass.
class FrameEnum : public IEnumUnknown {
public:
    // Copies the list, so frames added to or removed from the document later do not disturb a
    // running enumeration, and the copied pointers keep the frames alive.
    explicit FrameEnum(const std::vector<atl::CComPtr<FakeBrowser>> &frames) : m_frames(frames) {}
    virtual ~FrameEnum() = default;
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumUnknown))
            return Hand(static_cast<IEnumUnknown *>(this), out);
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG left = --m_refs;
        if (!left)
            delete this;
        return left;
    }
    STDMETHOD(Next)(ULONG count, IUnknown **out, ULONG *fetched) override
    {
        ULONG n = 0;
        while (n < count && m_next < m_frames.size()) {
            // FakeBrowser reaches IUnknown through several bases, so a direct conversion would be
            // ambiguous. IOleObject is the base its QueryInterface uses for IUnknown, which keeps
            // the object's identity the same.
            out[n] = static_cast<IOleObject *>(m_frames[m_next++].p);
            out[n]->AddRef();
            ++n;
        }
        if (fetched)
            *fetched = n;
        // S_FALSE means fewer than asked for. With three frames, Next(2) hands out two and answers
        // S_OK, and the following Next(2) hands out one and answers S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG count) override
    {
        // The position may pass the end; Next then finds nothing to hand out until Reset.
        m_next += count;
        return m_next <= m_frames.size() ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override
    {
        m_next = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(IEnumUnknown **) override { return E_NOTIMPL; }

private:
    std::vector<atl::CComPtr<FakeBrowser>> m_frames;
    size_t m_next = 0;
    ULONG m_refs = 0;
};

} // namespace

// FakeScript

atl::CComPtr<FakeScript> FakeScript::Make(std::vector<std::wstring> functions)
{
    atl::CComPtr<FakeScript> script;
    // Attach takes over the reference the new object is born with; a plain assignment would add a
    // second one and the script would not be freed.
    script.Attach(new FakeScript(std::move(functions)));
    return script;
}

STDMETHODIMP FakeScript::GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids)
{
    if (count != 1)
        return E_INVALIDARG;
    for (size_t i = 0; i < m_functions.size(); ++i)
        if (m_functions[i] == names[0]) {
            // Ids are the index plus one, so the first function is 1. That keeps clear of 0, which
            // is DISPID_VALUE, and Invoke subtracts the one again.
            ids[0] = static_cast<DISPID>(i + 1);
            return S_OK;
        }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP FakeScript::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                                EXCEPINFO *, UINT *)
{
    // The flags must be exactly DISPATCH_METHOD; a call that also allows a property get is
    // refused.
    if (member < 1 || static_cast<size_t>(member) > m_functions.size() || flags != DISPATCH_METHOD || !params)
        return DISP_E_MEMBERNOTFOUND;
    std::wstring call = m_functions[member - 1] + L"(";
    // Arguments arrive last first, so walking down from the end restores the written order. For
    // f("a", 5), rgvarg[1] is "a" and rgvarg[0] is 5, which gives "f(a,?)": values other than
    // strings show as a question mark, and the comma is left out after index 0.
    for (UINT i = params->cArgs; i-- > 0;) {
        const VARIANT &arg = params->rgvarg[i];
        call += V_VT(&arg) == VT_BSTR ? std::wstring(V_BSTR(&arg), SysStringLen(V_BSTR(&arg))) : L"?";
        if (i)
            call += L",";
    }
    call += L")";
    // Recorded before the failure answer is looked at, so a call that is told to fail still shows
    // up in the list.
    calls.push_back(call);
    if (FAILED(invokeAnswer))
        return invokeAnswer;
    if (result) {
        // The string is newly allocated and belongs to the caller, who frees it by clearing the
        // variant.
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = SysAllocString(call.c_str());
    }
    return S_OK;
}

// FakeDocument

FakeDocument::FakeDocument() {}
// Defined here and not in the header because destroying the frames needs the full FakeBrowser
// type, which is only forward declared where FakeDocument is.
FakeDocument::~FakeDocument() {}

STDMETHODIMP FakeDocument::QueryInterface(REFIID riid, void **out)
{
    // IUnknown must give the same pointer on every query, since COM compares objects by it; here
    // that is the IHTMLDocument2 base.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IHTMLDocument) ||
        IsEqualIID(riid, IID_IHTMLDocument2))
        return Hand(static_cast<IHTMLDocument2 *>(this), out);
    if (IsEqualIID(riid, IID_IOleCommandTarget))
        return Hand(static_cast<IOleCommandTarget *>(this), out);
    if (IsEqualIID(riid, IID_IOleContainer) || IsEqualIID(riid, IID_IParseDisplayName))
        return Hand(static_cast<IOleContainer *>(this), out);
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) FakeDocument::Release()
{
    ULONG left = --m_refs;
    if (!left)
        delete this;
    return left;
}

STDMETHODIMP FakeDocument::get_Script(IDispatch **p)
{
    *p = nullptr;
    if (!script)
        return E_FAIL;
    return HandOut(static_cast<IDispatch *>(script.p), p);
}

STDMETHODIMP FakeDocument::get_body(IHTMLElement **p)
{
    *p = nullptr;
    // A document without a body still answers S_OK with a null pointer, so callers have to check
    // the pointer as well as the result.
    if (hasBody)
        *p = new FakeBody(this); // its one reference is the caller's
    return S_OK;
}

STDMETHODIMP FakeDocument::get_title(BSTR *p)
{
    *p = SysAllocString(title.c_str());
    return S_OK;
}

STDMETHODIMP FakeDocument::put_cookie(BSTR v)
{
    cookies.push_back(v ? v : L"");
    return S_OK;
}

STDMETHODIMP FakeDocument::Exec(const GUID *group, DWORD id, DWORD option, VARIANT *input, VARIANT *output)
{
    // Notes just whether input and output were passed, not their contents, and a null group
    // becomes GUID_NULL. The output variant is left untouched.
    commands.push_back({group ? *group : GUID_NULL, id, option, input != nullptr, output != nullptr});
    return commandAnswer;
}

STDMETHODIMP FakeDocument::EnumObjects(DWORD flags, IEnumUnknown **out)
{
    *out = nullptr;
    // The flags must equal OLECONTF_EMBEDDINGS; adding any other flag makes the call fail just as
    // enumFails does.
    if (enumFails || flags != OLECONTF_EMBEDDINGS)
        return E_FAIL;
    return HandOut(static_cast<IEnumUnknown *>(new FrameEnum(frames)), out);
}

// FakeBrowser

FakeBrowser::FakeBrowser()
{
    // Frames are browsers too, so creating one for a document also moves this pointer and raises
    // the count.
    last = this;
    ++alive;
}

FakeBrowser::~FakeBrowser()
{
    if (window)
        DestroyWindow(window);
    // Cleared only by the browser it points to. After creating A and then B, destroying A leaves
    // it at B, while destroying B makes it null even if A is still alive.
    if (last == this)
        last = nullptr;
    --alive;
}

STDMETHODIMP FakeBrowser::QueryInterface(REFIID riid, void **out)
{
    // The identity pointer comes from the IOleObject base, while IDispatch below comes from
    // IWebBrowser2. To compare two browser pointers, query both for IUnknown first.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject))
        return Hand(static_cast<IOleObject *>(this), out);
    if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IWebBrowser) || IsEqualIID(riid, IID_IWebBrowserApp) ||
        IsEqualIID(riid, IID_IWebBrowser2))
        return Hand(static_cast<IWebBrowser2 *>(this), out);
    // Both in-place interfaces derive from IOleWindow, so one has to be picked; GetWindow is the
    // same override through either.
    if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject))
        return Hand(static_cast<IOleInPlaceObject *>(this), out);
    if (IsEqualIID(riid, IID_IOleInPlaceActiveObject))
        return Hand(static_cast<IOleInPlaceActiveObject *>(this), out);
    if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
        return Hand(static_cast<IProvideClassInfo2 *>(this), out);
    if (IsEqualIID(riid, IID_IConnectionPointContainer))
        return Hand(static_cast<IConnectionPointContainer *>(this), out);
    if (IsEqualIID(riid, IID_IConnectionPoint))
        return Hand(static_cast<IConnectionPoint *>(this), out);
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) FakeBrowser::Release()
{
    ULONG left = --m_refs;
    if (!left)
        delete this;
    return left;
}

STDMETHODIMP FakeBrowser::Navigate2(VARIANT *url, VARIANT *, VARIANT *, VARIANT *, VARIANT *)
{
    // Only records the request: no event fires and the document stays as it is. A test plays the
    // load itself through Load or the single events.
    navigations.push_back(url && V_VT(url) == VT_BSTR ? V_BSTR(url) : L"?");
    return S_OK;
}

STDMETHODIMP FakeBrowser::get_Document(IDispatch **out)
{
    *out = nullptr;
    if (!document)
        return S_FALSE;
    return HandOut(static_cast<IDispatch *>(static_cast<IHTMLDocument2 *>(document.p)), out);
}

STDMETHODIMP FakeBrowser::Stop()
{
    ++stops;
    return S_OK;
}

STDMETHODIMP FakeBrowser::Quit()
{
    // Counts the call and leaves the window, site and sink alone; Close is what takes the window
    // down.
    ++quits;
    return S_OK;
}

STDMETHODIMP FakeBrowser::SetClientSite(IOleClientSite *clientSite)
{
    site = clientSite;
    return S_OK;
}

STDMETHODIMP FakeBrowser::GetClientSite(IOleClientSite **clientSite)
{
    *clientSite = site;
    if (site)
        site->AddRef();
    return site ? S_OK : E_FAIL;
}

STDMETHODIMP FakeBrowser::Close(DWORD)
{
    ++closes;
    InPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP FakeBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite *activeSite, LONG, HWND parent, LPCRECT rect)
{
    // UI activation is just counted and needs no site or window, unlike in-place activation below.
    if (verb == OLEIVERB_UIACTIVATE) {
        ++uiActivations;
        return S_OK;
    }
    if (verb != OLEIVERB_INPLACEACTIVATE)
        return E_NOTIMPL;
    if (activeSite)
        site = activeSite;
    atl::CComPtr<IOleInPlaceSite> inPlace;
    // Without a site that supports in-place activation no window is created, and the caller gets
    // E_FAIL.
    if (!site || FAILED(inPlace.QueryFrom(site)) || !inPlace)
        return E_FAIL;
    inPlace->OnInPlaceActivate();
    RegisterClasses();
    if (rect)
        position = *rect;
    // With no rectangle given, the position last set through SetObjectRects counts. Left 10 and
    // right 110 give a width of 100.
    const int w = position.right - position.left, h = position.bottom - position.top;
    // Three nested windows: the inner two fill their parent from 0,0, because child coordinates
    // are relative to the parent's client area.
    window = CreateWindowExW(0, kTopClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, position.left, position.top,
                             w, h, parent, nullptr, nullptr, nullptr);
    docView = CreateWindowExW(0, kDocViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, w, h, window, nullptr, nullptr,
                              nullptr);
    page = CreateWindowExW(0, kPageClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, w, h, docView, nullptr,
                           nullptr, nullptr);
    site->ShowObject();
    return S_OK;
}

STDMETHODIMP FakeBrowser::GetWindow(HWND *out)
{
    *out = window;
    return window ? S_OK : E_FAIL;
}

STDMETHODIMP FakeBrowser::InPlaceDeactivate()
{
    // Destroying the outer window destroys its children too, so all three handles are cleared
    // together. The check lets Close and a separate deactivation follow each other without harm.
    if (window) {
        DestroyWindow(window);
        window = docView = page = nullptr;
    }
    return S_OK;
}

STDMETHODIMP FakeBrowser::SetObjectRects(LPCRECT rect, LPCRECT)
{
    // Kept even when there is no window yet, so a later activation without a rectangle can use it.
    position = *rect;
    if (window)
        SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP FakeBrowser::TranslateAccelerator(LPMSG message)
{
    // The message is copied, so a test can read it after the caller's MSG is gone.
    accelerators.push_back(*message);
    return acceleratorAnswer;
}

STDMETHODIMP FakeBrowser::GetGUID(DWORD kind, GUID *guid)
{
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = kDiidDWebBrowserEvents2;
    return S_OK;
}

STDMETHODIMP FakeBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint **point)
{
    *point = nullptr;
    if (!IsEqualIID(iid, kDiidDWebBrowserEvents2))
        return CONNECT_E_NOCONNECTION;
    return HandOut(static_cast<IConnectionPoint *>(this), point);
}

STDMETHODIMP FakeBrowser::GetConnectionInterface(IID *iid)
{
    *iid = kDiidDWebBrowserEvents2;
    return S_OK;
}

STDMETHODIMP FakeBrowser::GetConnectionPointContainer(IConnectionPointContainer **container)
{
    return HandOut(static_cast<IConnectionPointContainer *>(this), container);
}

STDMETHODIMP FakeBrowser::Advise(IUnknown *newSink, DWORD *cookie)
{
    // There is room for one sink, which is why a constant cookie is enough; a second Advise is
    // refused until Unadvise clears the first.
    if (sink)
        return CONNECT_E_ADVISELIMIT;
    if (FAILED(sink.QueryFrom(newSink)) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    *cookie = kCookie;
    return S_OK;
}

STDMETHODIMP FakeBrowser::Unadvise(DWORD cookie)
{
    if (cookie != kCookie || !sink)
        return CONNECT_E_NOCONNECTION;
    sink = nullptr;
    return S_OK;
}

void FakeBrowser::Fire(DISPID id, VARIANT *args, UINT count)
{
    // With no sink the event is dropped and the caller's cancel flag keeps its starting value,
    // VARIANT_FALSE.
    if (!sink)
        return;
    // The browser passes the arguments last first.
    std::vector<VARIANT> reversed(args, args + count);
    // For BeforeNavigate2 the browser pointer moves from index 0 to index 6 and the cancel flag
    // ends up at index 0. The variants are copied bit by bit, so by-reference ones still point at
    // the caller's locals and nothing here may be cleared.
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params = {count ? reversed.data() : nullptr, nullptr, count, 0};
    // A handler may call Unadvise during the event, which empties the member; this extra reference
    // keeps the sink alive until Invoke returns.
    atl::CComPtr<IDispatch> hold = sink;
    hold->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

namespace {

// Borrows the pointer without adding a reference, so the result must not be passed to VariantClear
// and must not outlive the object.
VARIANT Disp(IDispatch *d)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = d;
    return v;
}

// Stores the address of the inner variant, which therefore has to live until the event has been
// delivered.
VARIANT ByRef(VARIANT *inner)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&v) = inner;
    return v;
}

VARIANT BoolRef(VARIANT_BOOL *b)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&v) = b;
    return v;
}

VARIANT Long(long n)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = n;
    return v;
}

} // namespace

VARIANT_BOOL FakeBrowser::BeforeNavigate2(LPCWSTR url, IDispatch *disp)
{
    atl::CComVariant u(url), flags(static_cast<LONG>(0)), frame(L""), post, headers(L"");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[7] = {Disp(disp ? disp : Self()), ByRef(&u), ByRef(&flags), ByRef(&frame), ByRef(&post),
                       ByRef(&headers), BoolRef(&cancel)};
    Fire(CJvWebBrowserEventsProxy::kBeforeNavigate2, args, 7);
    // The sink writes its decision through the by-reference variant, so the local already holds it
    // once Fire returns.
    return cancel;
}

VARIANT_BOOL FakeBrowser::NavigateError(LPCWSTR url, IDispatch *disp)
{
    atl::CComVariant u(url), frame(L""), status(static_cast<LONG>(404));
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[5] = {Disp(disp ? disp : Self()), ByRef(&u), ByRef(&frame), ByRef(&status), BoolRef(&cancel)};
    Fire(CJvWebBrowserEventsProxy::kNavigateError, args, 5);
    return cancel;
}

void FakeBrowser::NavigateComplete2(LPCWSTR url, IDispatch *disp)
{
    atl::CComVariant u(url);
    VARIANT args[2] = {Disp(disp ? disp : Self()), ByRef(&u)};
    Fire(CJvWebBrowserEventsProxy::kNavigateComplete2, args, 2);
}

void FakeBrowser::DocumentComplete(LPCWSTR url, IDispatch *disp)
{
    atl::CComVariant u(url);
    VARIANT args[2] = {Disp(disp ? disp : Self()), ByRef(&u)};
    Fire(CJvWebBrowserEventsProxy::kDocumentComplete, args, 2);
}

VARIANT_BOOL FakeBrowser::NewWindow3(LPCWSTR url)
{
    IDispatch *newWindow = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    atl::CComBSTR context(L"http://example.com/opener"), target(url);
    VARIANT args[5];
    for (VARIANT &v : args)
        VariantInit(&v);
    V_VT(&args[0]) = VT_DISPATCH | VT_BYREF;
    V_DISPATCHREF(&args[0]) = &newWindow;
    args[1] = BoolRef(&cancel);
    args[2] = Long(0);
    V_VT(&args[3]) = VT_BSTR;
    // Both strings are passed by value but stay owned by the locals above, which free them on
    // return; a sink that wants to keep one must copy it.
    V_BSTR(&args[3]) = context;
    V_VT(&args[4]) = VT_BSTR;
    V_BSTR(&args[4]) = target;
    Fire(CJvWebBrowserEventsProxy::kNewWindow3, args, 5);
    return cancel;
}

void FakeBrowser::DownloadBegin() { Fire(CJvWebBrowserEventsProxy::kDownloadBegin, nullptr, 0); }
void FakeBrowser::DownloadComplete() { Fire(CJvWebBrowserEventsProxy::kDownloadComplete, nullptr, 0); }

void FakeBrowser::Load(LPCWSTR url, bool fail)
{
    // A cancelled navigation ends here with no further events. The cancel flag from NavigateError
    // is ignored, so a failed load still runs through to document-complete.
    if (BeforeNavigate2(url) != VARIANT_FALSE)
        return;
    if (fail)
        NavigateError(url);
    NavigateComplete2(url);
    DocumentComplete(url);
}

// FakeBrowserClass

namespace {

class FakeBrowserFactory : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a global object that is not deleted through its count, so fixed answers will
    // do; Release must not answer zero, which would mean the object is gone.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown *outer, REFIID riid, void **out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // This pointer brings the count from zero to one and QueryInterface adds the caller's
        // reference. If the interface is not supported, leaving the function drops the last
        // reference and destroys the browser and its document.
        atl::CComPtr<FakeBrowser> browser(new FakeBrowser);
        browser->document = new FakeDocument;
        return browser->QueryInterface(riid, out);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

FakeBrowserFactory g_factory;

} // namespace

FakeBrowserClass::FakeBrowserClass()
{
    // COM must already be initialized on this thread. If registration fails the cookie stays zero,
    // so Registered answers false and the destructor has nothing to revoke.
    if (FAILED(CoRegisterClassObject(CLSID_WebBrowser, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &m_cookie)))
        m_cookie = 0;
}

FakeBrowserClass::~FakeBrowserClass()
{
    // Has to run in the apartment that registered the class, and before COM is uninitialized
    // there.
    if (m_cookie)
        CoRevokeClassObject(m_cookie);
}
