// A web browser control of our own for the browser element's tests (under Wine the real one renders
// no page): registered in the apartment under the web browser's class for as long as a FakeBrowserClass
// lives. It is a windowed control whose window holds the page window's two classes ("Shell DocObject
// View", under it "Internet Explorer_Server"), records what the element asks of it (navigations, stop
// and quit, accelerator messages, UI activation) and fires the browser's events to the sink connected
// to it. Its document records the cookie, the document commands and the body's overflow style, answers
// a script object with named functions, and holds frames (more fake browsers, each with a document of
// its own title and script).
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>
#include <ocidl.h>

#include <map>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "BrowserStubs.h"
#include "TestDispatchObject.h"

// A page's script: functions by name; each call is recorded as name(arg,arg) and answers that text.
class FakeScript : public TestDispatchObject<IDispatch, &IID_IDispatch> {
public:
    static atl::CComPtr<FakeScript> Make(std::vector<std::wstring> functions);
    std::vector<std::wstring> calls;
    HRESULT invokeAnswer = S_OK;

    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override;
    STDMETHOD(Invoke)(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                      UINT *) override;

private:
    explicit FakeScript(std::vector<std::wstring> functions) : m_functions(std::move(functions)) {}
    std::vector<std::wstring> m_functions;
};

class FakeBrowser;

class FakeDocument : public FqStubIHTMLDocument2, public IOleCommandTarget, public IOleContainer {
public:
    FakeDocument();
    virtual ~FakeDocument();
    std::wstring title;
    std::vector<std::wstring> cookies; // every put_cookie
    struct Command {
        GUID group;
        DWORD id;
        DWORD option;
        bool input, output;
    };
    std::vector<Command> commands;
    HRESULT commandAnswer = S_OK;
    std::vector<std::wstring> overflows; // every body style overflow put
    atl::CComPtr<FakeScript> script;     // null: no script
    std::vector<atl::CComPtr<FakeBrowser>> frames;
    bool hasBody = true;
    bool enumFails = false;

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    // IHTMLDocument2
    STDMETHOD(get_Script)(IDispatch **p) override;
    STDMETHOD(get_body)(IHTMLElement **p) override;
    STDMETHOD(get_title)(BSTR *p) override;
    STDMETHOD(put_cookie)(BSTR v) override;

    // IOleCommandTarget
    STDMETHOD(QueryStatus)(const GUID *, ULONG, OLECMD *, OLECMDTEXT *) override { return E_NOTIMPL; }
    STDMETHOD(Exec)(const GUID *group, DWORD id, DWORD option, VARIANT *input, VARIANT *output) override;

    // IOleContainer
    STDMETHOD(ParseDisplayName)(IBindCtx *, LPOLESTR, ULONG *, IMoniker **) override { return E_NOTIMPL; }
    STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown **out) override;
    STDMETHOD(LockContainer)(BOOL) override { return S_OK; }

private:
    ULONG m_refs = 0;
};

class FakeBrowser : public FqStubIWebBrowser2,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IProvideClassInfo2,
                    public IConnectionPointContainer,
                    public IConnectionPoint {
public:
    FakeBrowser();
    virtual ~FakeBrowser();

    // The most recently created browser of the class, and how many are alive.
    static FakeBrowser *last;
    static int alive;

    atl::CComPtr<FakeDocument> document; // null: no document yet
    std::vector<std::wstring> navigations; // the URL of every Navigate2
    int stops = 0, quits = 0, closes = 0, uiActivations = 0;
    std::vector<MSG> accelerators; // every TranslateAccelerator
    HRESULT acceleratorAnswer = S_FALSE;
    RECT position = {};
    HWND window = nullptr, docView = nullptr, page = nullptr;
    atl::CComPtr<IOleClientSite> site;
    atl::CComPtr<IDispatch> sink; // the connected event sink

    // Events, as the browser fires them; pDisp null stands for this browser itself.
    VARIANT_BOOL BeforeNavigate2(LPCWSTR url, IDispatch *disp = nullptr);
    VARIANT_BOOL NavigateError(LPCWSTR url, IDispatch *disp = nullptr);
    void NavigateComplete2(LPCWSTR url, IDispatch *disp = nullptr);
    void DocumentComplete(LPCWSTR url, IDispatch *disp = nullptr);
    VARIANT_BOOL NewWindow3(LPCWSTR url);
    void DownloadBegin();
    void DownloadComplete();
    // A whole top-level load: before-navigate, an error when failing, navigate-complete, document-complete.
    void Load(LPCWSTR url, bool fail = false);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override;

    // IDispatch
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    // IWebBrowser2
    STDMETHOD(Navigate2)(VARIANT *url, VARIANT *flags, VARIANT *target, VARIANT *postData, VARIANT *headers) override;
    STDMETHOD(get_Document)(IDispatch **document) override;
    STDMETHOD(Stop)() override;
    STDMETHOD(Quit)() override;

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite *clientSite) override;
    STDMETHOD(GetClientSite)(IOleClientSite **clientSite) override;
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHOD(Close)(DWORD) override;
    STDMETHOD(SetMoniker)(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker **) override { return E_NOTIMPL; }
    STDMETHOD(InitFromData)(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject **) override { return E_NOTIMPL; }
    STDMETHOD(DoVerb)(LONG verb, LPMSG, IOleClientSite *activeSite, LONG, HWND parent, LPCRECT rect) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB **) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID *) override { return E_NOTIMPL; }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR *) override { return E_NOTIMPL; }
    STDMETHOD(SetExtent)(DWORD, SIZEL *) override { return S_OK; }
    STDMETHOD(GetExtent)(DWORD, SIZEL *) override { return E_NOTIMPL; }
    STDMETHOD(Advise)(IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA **) override { return E_NOTIMPL; }
    STDMETHOD(GetMiscStatus)(DWORD, DWORD *status) override
    {
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE *) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHOD(GetWindow)(HWND *out) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(InPlaceDeactivate)() override;
    STDMETHOD(UIDeactivate)() override { return S_OK; }
    STDMETHOD(SetObjectRects)(LPCRECT position, LPCRECT clip) override;
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
    STDMETHOD(TranslateAccelerator)(LPMSG message) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnDocWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow *, BOOL) override { return S_OK; }
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }

    // IProvideClassInfo2
    STDMETHOD(GetClassInfo)(ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetGUID)(DWORD kind, GUID *guid) override;

    // IConnectionPointContainer and its one connection point (the browser's events)
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints **) override { return E_NOTIMPL; }
    STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint **point) override;
    STDMETHOD(GetConnectionInterface)(IID *iid) override;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer **container) override;
    STDMETHOD(Advise)(IUnknown *sink, DWORD *cookie) override;
    STDMETHOD(Unadvise)(DWORD cookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections **) override { return E_NOTIMPL; }

private:
    void Fire(DISPID id, VARIANT *args, UINT count);
    IDispatch *Self() { return static_cast<FqStubIWebBrowser2 *>(this); }
    ULONG m_refs = 0;
};

// Registers the fake under the web browser's class in this apartment for as long as it lives.
class FakeBrowserClass {
public:
    FakeBrowserClass();
    ~FakeBrowserClass();
    bool Registered() const { return m_cookie != 0; }

private:
    DWORD m_cookie = 0;
};
