// The browser sink fed the browser's dispatch calls by hand (arguments reversed, by-reference VARIANTs
// as the browser passes them), heard through a CJvWebBrowserEvents bound to a recording owner.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "fq/FqWebApi.h"
#include "web/CJvWebBrowserEvents.h"
#include "web/CJvWebBrowserEventsProxy.h"

namespace {

// The receiving end of the events. Each handler notes its name in calls and copies its arguments,
// since the strings belong to the caller and may be gone after the call. A null BSTR is stored as
// empty text.
struct Listener {
    std::vector<std::string> calls;
    std::wstring url, frame, headers, context;
    long status = 0, progress = 0, progressMax = 0;
    DWORD flags = 0;
    bool cancelOnNavigate = false, cancelNewWindow = false;

    // The cancel flag is written only when the test asks for it. Otherwise the caller's value
    // stays, so a changed flag can only come from this handler.
    HRESULT BeforeNavigate2(IDispatch *, BSTR u, BSTR f, VARIANT *, BSTR h, VARIANT_BOOL *cancel)
    {
        calls.push_back("BeforeNavigate2");
        url = u ? u : L"";
        frame = f ? f : L"";
        headers = h ? h : L"";
        if (cancelOnNavigate)
            *cancel = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT NavigateError(IDispatch *, BSTR u, BSTR, long code, VARIANT_BOOL *)
    {
        calls.push_back("NavigateError");
        url = u ? u : L"";
        status = code;
        return S_OK;
    }
    HRESULT DocumentComplete(IDispatch *, BSTR u)
    {
        calls.push_back("DocumentComplete");
        url = u ? u : L"";
        return S_OK;
    }
    // The flag is written before the failure code is returned. The test expects S_OK from Invoke
    // and the flag still set, so the two results travel separately.
    HRESULT NewWindow3(IDispatch **, VARIANT_BOOL *cancel, DWORD f, BSTR c, BSTR u)
    {
        calls.push_back("NewWindow3");
        flags = f;
        context = c ? c : L"";
        url = u ? u : L"";
        if (cancelNewWindow)
            *cancel = VARIANT_TRUE;
        return E_FAIL; // ignored by the sink
    }
    HRESULT DownloadBegin()
    {
        calls.push_back("DownloadBegin");
        return S_OK;
    }
    HRESULT DownloadComplete()
    {
        calls.push_back("DownloadComplete");
        return S_OK;
    }
    HRESULT ProgressChange(long p, long m)
    {
        calls.push_back("ProgressChange");
        progress = p;
        progressMax = m;
        return S_OK;
    }
};

typedef CJvWebBrowserEvents<Listener> Events;

// Ties the events to the listener's methods through member pointers. NewWindow2 gets no method
// here, so a call for it would leave no trace in the listener's calls.
Events::Bindings Bound()
{
    Events::Bindings b;
    b.beforeNavigate2 = &Listener::BeforeNavigate2;
    b.navigateError = &Listener::NavigateError;
    b.documentComplete = &Listener::DocumentComplete;
    b.newWindow3 = &Listener::NewWindow3;
    b.downloadBegin = &Listener::DownloadBegin;
    b.downloadComplete = &Listener::DownloadComplete;
    b.progressChange = &Listener::ProgressChange;
    return b;
}

// The arguments of one call, first declared first; Invoke receives them reversed.
class Args {
public:
    // Only the inner VARIANTs are cleared, because they own the strings allocated in RefBstr. The
    // entries of m_args and m_reversed merely borrow pointers from the test or from m_inner, and
    // clearing them would free strings and release interfaces that belong to others.
    ~Args()
    {
        for (VARIANT &v : m_inner)
            VariantClear(&v);
    }
    // Stores the pointer without AddRef, which matches the destructor: it never releases the
    // entries of m_args.
    Args &Dispatch(IDispatch *d)
    {
        VARIANT v;
        V_VT(&v) = VT_DISPATCH;
        V_DISPATCH(&v) = d;
        m_args.push_back(v);
        return *this;
    }
    // A BSTR inside a VARIANT passed by reference, as the browser passes URLs and names.
    Args &RefBstr(const wchar_t *text)
    {
        VARIANT &inner = Inner();
        V_VT(&inner) = VT_BSTR;
        V_BSTR(&inner) = SysAllocString(text);
        return RefVariant(&inner);
    }
    Args &RefLong(long value)
    {
        VARIANT &inner = Inner();
        V_VT(&inner) = VT_I4;
        V_I4(&inner) = value;
        return RefVariant(&inner);
    }
    // Adds a VARIANT that only points at another one. The target must stay alive and in place
    // until InvokeOn has run, whether it lies in m_inner or in the test.
    Args &RefVariant(VARIANT *inner)
    {
        VARIANT v;
        V_VT(&v) = VT_VARIANT | VT_BYREF;
        V_VARIANTREF(&v) = inner;
        m_args.push_back(v);
        return *this;
    }
    // Borrows the BSTR, so the caller keeps ownership and must hold it until the call is over.
    // This is the by-value form, unlike RefBstr.
    Args &Bstr(BSTR text)
    {
        VARIANT v;
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = text;
        m_args.push_back(v);
        return *this;
    }
    Args &Long(long value)
    {
        VARIANT v;
        V_VT(&v) = VT_I4;
        V_I4(&v) = value;
        m_args.push_back(v);
        return *this;
    }
    Args &BoolRef(VARIANT_BOOL *flag)
    {
        VARIANT v;
        V_VT(&v) = VT_BOOL | VT_BYREF;
        V_BOOLREF(&v) = flag;
        m_args.push_back(v);
        return *this;
    }
    Args &DispatchRef(IDispatch **d)
    {
        VARIANT v;
        V_VT(&v) = VT_DISPATCH | VT_BYREF;
        V_DISPATCHREF(&v) = d;
        m_args.push_back(v);
        return *this;
    }
    // IDispatch::Invoke expects the last argument first, so Long(30).Long(100) arrives as 100
    // followed by 30. The reversed copies are plain copies of the VARIANTs and own nothing more
    // than the originals did. With no arguments, a null pointer and a count of 0 are passed, as
    // for DownloadBegin.
    HRESULT InvokeOn(IDispatch *sink, DISPID id)
    {
        m_reversed.assign(m_args.rbegin(), m_args.rend());
        DISPPARAMS params = {m_reversed.empty() ? nullptr : m_reversed.data(), nullptr,
                             static_cast<UINT>(m_reversed.size()), 0};
        return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }

private:
    // Returns a reference into m_inner, whose address then goes into m_args. It holds only as long
    // as the vector does not reallocate.
    VARIANT &Inner()
    {
        m_inner.emplace_back();
        VariantInit(&m_inner.back());
        return m_inner.back();
    }
    std::vector<VARIANT> m_args, m_reversed;
    std::vector<VARIANT> m_inner; // reserved below so references stay valid
public:
    // Room for 16 inner VARIANTs is set aside before the first one is added. A seventeenth could
    // move them all and leave earlier by-reference arguments pointing at freed memory. The longest
    // call here, BeforeNavigate2, uses four.
    Args() { m_inner.reserve(16); }
};

class BrowserSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Advising a null browser is expected to fail, yet it still hands over the sink, and that
        // is all these tests need: they call Invoke on it themselves. The cookie starts at 7 so
        // that the 0 afterwards shows it was written.
        events.Attach(Events::Create(&listener, Bound()));
        atl::CComPtr<IUnknown> made;
        DWORD cookie = 7;
        EXPECT_FALSE(Util::IEEvent::AdviseWebBrowser(nullptr, events, &made.p, cookie)) << "no browser to advise";
        EXPECT_EQ(0u, cookie);
        sink.QueryFrom(made);
        ASSERT_TRUE(sink) << "the sink is handed over even when the connection fails";
    }
    // The order of these members matters. They are destroyed in reverse, so the sink goes first,
    // then the events object, and last the listener whose plain address that object was given.
    Listener listener;
    atl::CComPtr<Events> events;
    atl::CComPtr<IDispatch> sink;
};

} // namespace

TEST_F(BrowserSink, BeforeNavigate2ReachesTheListenerAndItsCancelIsWrittenBack)
{
    VARIANT postData;
    VariantInit(&postData);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    listener.cancelOnNavigate = true;
    Args a;
    // The seven arguments in declared order: the browser object, URL, flags, frame name, post
    // data, headers and cancel flag. The listener's method has no parameter for the flags, so only
    // the other six reach it.
    a.Dispatch(nullptr).RefBstr(L"about:blank").RefLong(0).RefBstr(L"_self").RefVariant(&postData)
        .RefBstr(L"X-Test: 1").BoolRef(&cancel);
    ASSERT_EQ(S_OK, a.InvokeOn(sink, CJvWebBrowserEventsProxy::kBeforeNavigate2));
    ASSERT_EQ(std::vector<std::string>{"BeforeNavigate2"}, listener.calls);
    EXPECT_EQ(L"about:blank", listener.url);
    EXPECT_EQ(L"_self", listener.frame);
    EXPECT_EQ(L"X-Test: 1", listener.headers);
    EXPECT_EQ(VARIANT_TRUE, cancel);
}

TEST_F(BrowserSink, EventsWithTheirArguments)
{
    VARIANT_BOOL cancel = VARIANT_FALSE;
    {
        Args a;
        // The status arrives as a VT_I4 inside a by-reference VARIANT, and the listener must get
        // it as a plain long. The frame name is empty text, which counts as a valid string.
        a.Dispatch(nullptr).RefBstr(L"http://example.test/missing").RefBstr(L"").RefLong(404).BoolRef(&cancel);
        ASSERT_EQ(S_OK, a.InvokeOn(sink, CJvWebBrowserEventsProxy::kNavigateError));
        EXPECT_EQ(404, listener.status);
    }
    {
        atl::CComBSTR context(L"http://example.test/"), url(L"http://example.test/popup");
        IDispatch *window = nullptr;
        listener.cancelNewWindow = true;
        Args a;
        // Flags, context and URL are passed by value here, unlike the URL of BeforeNavigate2. The
        // two strings are declared before the arguments and so outlive them.
        a.DispatchRef(&window).BoolRef(&cancel).Long(6).Bstr(context).Bstr(url);
        // The argument holds the flag's address and not its value, so resetting the flag after
        // building the arguments still takes effect for the call.
        cancel = VARIANT_FALSE;
        ASSERT_EQ(S_OK, a.InvokeOn(sink, CJvWebBrowserEventsProxy::kNewWindow3));
        EXPECT_EQ(VARIANT_TRUE, cancel) << "the listener's answer is ignored, its write-back is not";
        EXPECT_EQ(6u, listener.flags);
        EXPECT_EQ(L"http://example.test/popup", listener.url);
        EXPECT_EQ(L"http://example.test/", listener.context);
    }
    {
        Args a;
        a.Long(30).Long(100);
        ASSERT_EQ(S_OK, a.InvokeOn(sink, CJvWebBrowserEventsProxy::kProgressChange));
        EXPECT_EQ(30, listener.progress);
        EXPECT_EQ(100, listener.progressMax);
    }
    {
        Args begin, complete, title;
        EXPECT_EQ(S_OK, begin.InvokeOn(sink, CJvWebBrowserEventsProxy::kDownloadBegin));
        EXPECT_EQ(S_OK, complete.InvokeOn(sink, CJvWebBrowserEventsProxy::kDownloadComplete));
        title.Bstr(nullptr);
        EXPECT_EQ(S_OK, title.InvokeOn(sink, 113)) << "the title change is accepted and not heard";
    }
    // One listener served all the blocks above, so its list shows the calls in order. The title
    // change returned S_OK but adds no sixth entry.
    EXPECT_EQ((std::vector<std::string>{"NavigateError", "NewWindow3", "ProgressChange", "DownloadBegin",
                                        "DownloadComplete"}),
              listener.calls);
}

TEST_F(BrowserSink, ArgumentsThatDoNotFitReachNoListener)
{
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // Each row spoils the arguments of one event in one way: a wrong type, a value where a
    // reference is needed, or an argument left out. The lambdas capture nothing, so they convert
    // to plain function pointers and get the cancel flag as a parameter.
    struct Case {
        const char *what;
        DISPID id;
        void (*fill)(Args &, VARIANT_BOOL *);
    } cases[] = {
        {"URL given as a number", CJvWebBrowserEventsProxy::kDocumentComplete,
         [](Args &a, VARIANT_BOOL *) { a.Dispatch(nullptr).Long(5); }},
        {"one argument short", CJvWebBrowserEventsProxy::kDocumentComplete,
         [](Args &a, VARIANT_BOOL *) { a.Dispatch(nullptr); }},
        {"cancel flag by value", CJvWebBrowserEventsProxy::kNavigateError,
         [](Args &a, VARIANT_BOOL *) { a.Dispatch(nullptr).RefBstr(L"u").RefBstr(L"").RefLong(1).Long(0); }},
        {"status code as text", CJvWebBrowserEventsProxy::kNavigateError,
         [](Args &a, VARIANT_BOOL *c) { a.Dispatch(nullptr).RefBstr(L"u").RefBstr(L"").RefBstr(L"404").BoolRef(c); }},
        {"window pointer by value", CJvWebBrowserEventsProxy::kNewWindow2,
         [](Args &a, VARIANT_BOOL *c) { a.Dispatch(nullptr).BoolRef(c); }},
        {"progress missing", CJvWebBrowserEventsProxy::kProgressChange, [](Args &a, VARIANT_BOOL *) { a.Long(1); }},
    };
    for (const Case &c : cases) {
        Args a;
        c.fill(a, &cancel);
        // A missing argument is reported with the same code as a wrong type. The null DISPPARAMS
        // below is treated alike, so the sink must check before it reads.
        EXPECT_EQ(DISP_E_TYPEMISMATCH, a.InvokeOn(sink, c.id)) << c.what;
    }
    EXPECT_TRUE(sink->Invoke(CJvWebBrowserEventsProxy::kDocumentComplete, IID_NULL, 0, DISPATCH_METHOD, nullptr,
                             nullptr, nullptr, nullptr) == DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(BrowserSink, DispatchFaceAndUnbinding)
{
    atl::CComPtr<IUnknown> face;
    // The sink answers for the browser's event interface but not for IID_IJvWebBrowserEvents. That
    // side belongs to the separate binding object, which the sink calls.
    EXPECT_EQ(S_OK, face.QueryFrom(sink, kDiidDWebBrowserEvents2));
    EXPECT_EQ(E_NOINTERFACE, face.QueryFrom(sink, GUID_NULL));
    EXPECT_EQ(E_NOINTERFACE, face.QueryFrom(sink, IID_IJvWebBrowserEvents));
    UINT count = 9;
    EXPECT_EQ(E_NOTIMPL, sink->GetTypeInfoCount(&count));
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"BeforeNavigate2");
    EXPECT_EQ(E_NOTIMPL, sink->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));

    // Unbound, the binding object answers S_OK to everything and reaches no one.
    events->Unbind();
    // The arguments fit the event, so S_OK here shows that the sink still accepts and forwards the
    // call although nobody listens behind the binding object.
    Args a;
    a.Dispatch(nullptr).RefBstr(L"about:blank");
    EXPECT_EQ(S_OK, a.InvokeOn(sink, CJvWebBrowserEventsProxy::kDocumentComplete));
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(S_OK, events->BeforeNavigate2(nullptr, nullptr, nullptr, nullptr, nullptr, &cancel));
    EXPECT_EQ(S_OK, events->DownloadBegin());
    EXPECT_EQ(S_OK, events->Reserved16());
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(VARIANT_FALSE, cancel);

    // The sink holds the listener until its last reference goes.
    events->AddRef();
    const ULONG held = events->Release();
    sink = nullptr;
    events->AddRef();
    EXPECT_EQ(held - 1, events->Release());
}
