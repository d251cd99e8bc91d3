// The binding objects through which an element hears the browser: CJvWebBrowserEvents answers the
// typed browser events, CIEHostSink the browser container's host calls. Each forwards an operation to
// the owner member bound for it; an operation without owner or binding answers S_OK and does nothing.
// The owner creates both in its constructor and, before it goes away, calls Unbind and releases them,
// so that a late call from the browser does nothing.
#pragma once

#include <windows.h>

#include "FqWeb.h"
#include "runtime/CFqRefSink.h"

// The common part of both sinks: a reference-counted object that knows its owner by a plain
// pointer and calls the owner's members through Call. The browser side may hold references longer
// than the owner lives, so the owner must call Unbind before it is destroyed; the sink itself can
// then stay until its last reference is released.
template <class Owner, class Interface, const IID *InterfaceId>
class CFqBoundSink : public CFqRefSink<Interface, InterfaceId> {
public:
    // Clears the owner; every later call answers S_OK.
    void Unbind() { m_owner = nullptr; }
    Owner *GetOwner() const { return m_owner; } // borrowed

protected:
    explicit CFqBoundSink(Owner *owner) : m_owner(owner) {}

    // The arguments are passed on by value. Pointers still reach the caller's variables, so an
    // owner can set an out parameter such as cancel. A REFIID, however, arrives as a reference to
    // a copy that lives only for this call. When nothing is bound, out parameters stay as the
    // caller left them.
    template <class Member, class... Args>
    HRESULT Call(Member member, Args... args)
    {
        if (!m_owner || !member)
            return S_OK;
        // No member is used after this call, so the owner may call Unbind from inside its own
        // handler.
        return (m_owner->*member)(args...);
    }

    Owner *m_owner; // not held: the owner holds this object
};

// An owner fills in a Bindings with the events it wants and passes it to Create. Each event method
// hands its arguments to Call along with the matching member pointer.
template <class Owner>
class CJvWebBrowserEvents
    : public CFqBoundSink<Owner, IJvWebBrowserEvents, &IID_IJvWebBrowserEvents> {
public:
    // Every pointer starts as null, so an owner names only the events it handles. The signatures
    // must match the event methods below, as Call applies the arguments to them directly.
    struct Bindings {
        HRESULT (Owner::*beforeNavigate2)(IDispatch *, BSTR, BSTR, VARIANT *, BSTR, VARIANT_BOOL *) = nullptr;
        HRESULT (Owner::*navigateError)(IDispatch *, BSTR, BSTR, long, VARIANT_BOOL *) = nullptr;
        HRESULT (Owner::*documentComplete)(IDispatch *, BSTR) = nullptr;
        HRESULT (Owner::*navigateComplete2)(IDispatch *, BSTR) = nullptr;
        HRESULT (Owner::*newWindow2)(IDispatch **, VARIANT_BOOL *) = nullptr;
        HRESULT (Owner::*newWindow3)(IDispatch **, VARIANT_BOOL *, DWORD, BSTR, BSTR) = nullptr;
        HRESULT (Owner::*downloadBegin)() = nullptr;
        HRESULT (Owner::*downloadComplete)() = nullptr;
        HRESULT (Owner::*progressChange)(long, long) = nullptr;
    };

    // One reference, the caller's.
    static CJvWebBrowserEvents *Create(Owner *owner, const Bindings &bindings)
    {
        return new CJvWebBrowserEvents(owner, bindings);
    }
    // Hides the base version, which is not virtual. A call through a base pointer would clear only
    // the owner, which is still enough to silence the sink, since Call tests the owner first.
    void Unbind()
    {
        CFqBoundSink<Owner, IJvWebBrowserEvents, &IID_IJvWebBrowserEvents>::Unbind();
        m_bindings = Bindings();
    }

    STDMETHOD(BeforeNavigate2)(IDispatch *pDisp, BSTR url, BSTR frame, VARIANT *postData, BSTR headers,
                               VARIANT_BOOL *cancel) override
    {
        // Without a binding *cancel is not touched, so the sink does not stop the navigation.
        return this->Call(m_bindings.beforeNavigate2, pDisp, url, frame, postData, headers, cancel);
    }
    STDMETHOD(NavigateError)(IDispatch *pDisp, BSTR url, BSTR frame, long status, VARIANT_BOOL *cancel) override
    {
        return this->Call(m_bindings.navigateError, pDisp, url, frame, status, cancel);
    }
    STDMETHOD(DocumentComplete)(IDispatch *pDisp, BSTR url) override
    {
        return this->Call(m_bindings.documentComplete, pDisp, url);
    }
    STDMETHOD(NavigateComplete2)(IDispatch *pDisp, BSTR url) override
    {
        return this->Call(m_bindings.navigateComplete2, pDisp, url);
    }
    STDMETHOD(NewWindow2)(IDispatch **ppDisp, VARIANT_BOOL *cancel) override
    {
        // The owner answers through both pointers: a browser object for the new window in ppDisp,
        // or a cancel. Without a binding neither is changed.
        return this->Call(m_bindings.newWindow2, ppDisp, cancel);
    }
    STDMETHOD(NewWindow3)(IDispatch **ppDisp, VARIANT_BOOL *cancel, DWORD flags, BSTR context, BSTR url) override
    {
        return this->Call(m_bindings.newWindow3, ppDisp, cancel, flags, context, url);
    }
    STDMETHOD(DownloadBegin)() override { return this->Call(m_bindings.downloadBegin); }
    STDMETHOD(DownloadComplete)() override { return this->Call(m_bindings.downloadComplete); }
    STDMETHOD(ProgressChange)(long progress, long progressMax) override
    {
        return this->Call(m_bindings.progressChange, progress, progressMax);
    }
    // The reserved operations have no binding; they answer S_OK whether or not an owner is set.
    STDMETHOD(Reserved10)() override { return S_OK; }
    STDMETHOD(Reserved11)() override { return S_OK; }
    STDMETHOD(Reserved12)() override { return S_OK; }
    STDMETHOD(Reserved13)() override { return S_OK; }
    STDMETHOD(Reserved14)() override { return S_OK; }
    STDMETHOD(Reserved15)() override { return S_OK; }
    STDMETHOD(Reserved16)() override { return S_OK; }

private:
    // Private, so that objects come only from Create, on the heap, as reference counting needs.
    CJvWebBrowserEvents(Owner *owner, const Bindings &bindings)
        : CFqBoundSink<Owner, IJvWebBrowserEvents, &IID_IJvWebBrowserEvents>(owner), m_bindings(bindings)
    {
    }
    // A copy, so the Bindings given to Create may be a temporary.
    Bindings m_bindings;
};

// Works like CJvWebBrowserEvents, but for the calls CIEActiveXContainer makes to its host. Here
// the S_OK of an unbound operation has an effect of its own, since the container passes some
// answers on to the browser.
template <class Owner>
class CIEHostSink : public CFqBoundSink<Owner, IIEHost, &IID_IIEHost> {
public:
    // Leaving showContextMenu or showMessage null does not bring back the browser's own menu or
    // message box; see those methods.
    struct Bindings {
        HRESULT (Owner::*invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) = nullptr;
        HRESULT (Owner::*getIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) = nullptr;
        HRESULT (Owner::*onDocumentComplete)() = nullptr;
        HRESULT (Owner::*showContextMenu)(DWORD, POINT *, IUnknown *, IDispatch *) = nullptr;
        HRESULT (Owner::*onBrowserMouseDown)() = nullptr;
        HRESULT (Owner::*showMessage)() = nullptr;
        HRESULT (Owner::*onRefresh)() = nullptr;
        HRESULT (Owner::*getDropTarget)(IDropTarget *, IDropTarget **) = nullptr;
        HRESULT (Owner::*onScriptError)() = nullptr;
    };

    static CIEHostSink *Create(Owner *owner, const Bindings &bindings) { return new CIEHostSink(owner, bindings); }
    void Unbind()
    {
        CFqBoundSink<Owner, IIEHost, &IID_IIEHost>::Unbind();
        m_bindings = Bindings();
    }

    // Also answers IActiveXHost, the container's view of its host.
    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        // IActiveXHost is a base of IIEHost, so the same object serves both. The container can be
        // given the one and later query it for the other.
        if (out && IsEqualIID(riid, IID_IActiveXHost)) {
            *out = static_cast<IActiveXHost *>(this);
            this->AddRef();
            return S_OK;
        }
        return CFqBoundSink<Owner, IIEHost, &IID_IIEHost>::QueryInterface(riid, out);
    }

    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *exception, UINT *argumentError) override
    {
        return this->Call(m_bindings.invoke, member, riid, locale, flags, params, result, exception, argumentError);
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) override
    {
        return this->Call(m_bindings.getIDsOfNames, riid, names, count, locale, ids);
    }
    STDMETHOD(OnDocumentComplete)() override { return this->Call(m_bindings.onDocumentComplete); }
    STDMETHOD(ShowContextMenu)(DWORD id, POINT *point, IUnknown *target, IDispatch *element) override
    {
        // The container returns this result to the browser, so an unbound S_OK means no context
        // menu appears at all. An owner that wants the browser's menu must bind a member that
        // returns S_FALSE.
        return this->Call(m_bindings.showContextMenu, id, point, target, element);
    }
    STDMETHOD(OnBrowserMouseDown)() override { return this->Call(m_bindings.onBrowserMouseDown); }
    // As with the context menu, S_OK without a binding suppresses the page's message box.
    STDMETHOD(ShowMessage)() override { return this->Call(m_bindings.showMessage); }
    STDMETHOD(OnRefresh)() override { return this->Call(m_bindings.onRefresh); }
    STDMETHOD(GetDropTarget)(IDropTarget *browserTarget, IDropTarget **target) override
    {
        // Without a binding *target stays null, and the container then uses its own target, which
        // refuses drops.
        return this->Call(m_bindings.getDropTarget, browserTarget, target);
    }
    // The container ignores this result; the script error is already answered as handled.
    STDMETHOD(OnScriptError)() override { return this->Call(m_bindings.onScriptError); }

private:
    CIEHostSink(Owner *owner, const Bindings &bindings)
        : CFqBoundSink<Owner, IIEHost, &IID_IIEHost>(owner), m_bindings(bindings)
    {
    }
    Bindings m_bindings;
};
