// The script proxies' shared templates. CFqProxyT supplies what every proxy has: IDispatch over its
// interface's type information in the module's type library, IProvideClassInfo2 for its coclass, the
// private binding interface, and the three element members. CFqProxyFrameT adds the frame members and
// the three frame events. A concrete proxy derives from one of them with its own interface and
// coclass, adds its members and its COM map (IDispatch, IProvideClassInfo, IProvideClassInfo2, its
// own interface; not the base interfaces) and registers its creator under its interface's id:
//
//     class CFqProxyWindow : public CFqProxyFrameT<CFqProxyWindow, IFqProxyWindow, &IID_IFqProxyWindow,
//                                                  &CLSID_FqProxyWindow> { ... };
//     FQ_SCRIPT_PROXY(CFqProxyWindow, IFqProxyWindow);
#pragma once

#include <ocidl.h>

#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"
#include "runtime/FqModule.h"
#include "runtime/FqRegistry.h"

#include "CFqProxyBase.h"
#include "CFqProxyEvent.h"
#include "FqFrame.h"
#include "fq/FqFrameMsg.h"
#include "FqProxyLib.h"
#include "FqScriptProxies.h"

// T is the concrete proxy, passed in so that Create can instantiate it. A proxy without an element
// is a normal state: the element members check m_element at each call, and without one a getter
// hands back a null string and a setter does nothing, both with S_OK. Failures of the element are
// not passed on either, so from these members a script gets an error only for a null out pointer.
template <class T, class Itf, const IID *piid, const CLSID *pclsid>
class CFqProxyT : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::IDispatchImpl<Itf, piid, &LIBID_FqProxyLib>,
                  public IProvideClassInfo2,
                  public IFqScriptProxyBind,
                  public CFqProxyBase {
public:
    // IProvideClassInfo2
    STDMETHOD(GetClassInfo)(ITypeInfo **info) override { return FqGetModuleClassInfo(*pclsid, info); }
    // The GUID is cleared although the call fails, so a caller that ignores the result reads
    // GUID_NULL and not leftover memory. The requested kind plays no part.
    STDMETHOD(GetGUID)(DWORD, GUID *guid) override
    {
        if (!guid)
            return E_POINTER;
        *guid = GUID_NULL; // no proxy has a source interface
        return E_FAIL;
    }

    // IFqScriptProxyBind
    STDMETHOD(SetElement)(IFqElement *element) override { return CFqProxyBase::SetElement(element); }

    // The element members
    STDMETHOD(get_name)(BSTR *value) override
    {
        // The out value is nulled before the element is asked, so an unbound proxy still yields a
        // valid BSTR: null counts as the empty string.
        if (!value)
            return E_POINTER;
        *value = nullptr;
        if (m_element)
            m_element->get_name(value);
        return S_OK;
    }
    STDMETHOD(get_config)(BSTR *value) override
    {
        if (!value)
            return E_POINTER;
        *value = nullptr;
        if (m_element)
            m_element->get_config(value);
        return S_OK;
    }
    STDMETHOD(put_config)(BSTR value) override
    {
        if (m_element)
            m_element->put_config(value);
        return S_OK;
    }

    // The framework's creator: one new proxy as its interface, unbound.
    static HRESULT Create(void **out)
    {
        // CreateInstance returns an object that nobody has a reference to yet; the AddRef below
        // makes the one the caller receives and must release. A failing FinalConstruct, such as
        // the frame proxy's, shows up here as E_FAIL and not as its own code.
        atl::CComObject<T> *object = nullptr;
        if (FAILED(atl::CComObject<T>::CreateInstance(&object)) || !object)
            return E_FAIL;
        // The cast has to name Itf, since the caller takes the untyped pointer as that interface
        // and another base could lie at a different address.
        object->AddRef();
        *out = static_cast<Itf *>(object);
        return S_OK;
    }

protected:
    // Several bases derive from IUnknown, so the conversion goes through Itf to be unambiguous.
    IUnknown *GetProxyUnknown() override { return static_cast<Itf *>(this); }
};

// VARIANT_BOOL in both directions: nonzero reads as VARIANT_TRUE; only VARIANT_TRUE sets TRUE.
inline VARIANT_BOOL FqToVariantBool(BOOL value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
// VARIANT_TRUE is -1, so a caller passing 1 gets FALSE here, while FqToVariantBool turns a BOOL of
// 1 into -1.
inline BOOL FqFromVariantBool(VARIANT_BOOL value) { return value == VARIANT_TRUE ? TRUE : FALSE; }

// Property calls go from script to element: Frame() is asked anew at each call, and without a
// frame the getters give zero or VARIANT_FALSE and the setters do nothing. Events go the other
// way, from OnFrameMsg to the handlers kept in the three event objects.
template <class T, class Itf, const IID *piid, const CLSID *pclsid>
class CFqProxyFrameT : public CFqProxyT<T, Itf, piid, pclsid> {
    using Base = CFqProxyT<T, Itf, piid, pclsid>;

public:
    // The event accessors and OnFrameMsg use these objects without a null check, so construction
    // must fail unless all three exist.
    HRESULT FinalConstruct()
    {
        m_onSize = CFqProxyEvent::Create();
        m_onMouseEnter = CFqProxyEvent::Create();
        m_onMouseLeave = CFqProxyEvent::Create();
        return m_onSize && m_onMouseEnter && m_onMouseLeave ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHOD(get_locationX)(long *value) override { return PointField(value, &POINT::x); }
    STDMETHOD(get_locationY)(long *value) override { return PointField(value, &POINT::y); }
    // Both coordinates go over in one call; to move along one axis, a script passes the current
    // value of the other.
    STDMETHOD(put_location)(long x, long y) override
    {
        if (atl::CComPtr<IFqFrame> frame = Frame())
            frame->put_location(POINT{x, y});
        return S_OK;
    }
    STDMETHOD(get_sizeX)(long *value) override { return SizeField(value, &SIZE::cx); }
    STDMETHOD(get_sizeY)(long *value) override { return SizeField(value, &SIZE::cy); }
    STDMETHOD(put_size)(long cx, long cy) override
    {
        if (atl::CComPtr<IFqFrame> frame = Frame())
            frame->put_size(SIZE{cx, cy});
        return S_OK;
    }
    // Each edge is read by its own call to the frame, so four calls are not one snapshot if the
    // layout changes between them.
    STDMETHOD(GetClientLeft)(long *value) override { return ClientField(value, &RECT::left); }
    STDMETHOD(GetClientTop)(long *value) override { return ClientField(value, &RECT::top); }
    STDMETHOD(GetClientRight)(long *value) override { return ClientField(value, &RECT::right); }
    STDMETHOD(GetClientBottom)(long *value) override { return ClientField(value, &RECT::bottom); }
    STDMETHOD(get_enable)(VARIANT_BOOL *value) override { return FlagField(value, &IFqFrame::get_enable); }
    STDMETHOD(put_enable)(VARIANT_BOOL value) override
    {
        if (atl::CComPtr<IFqFrame> frame = Frame())
            frame->put_enable(FqFromVariantBool(value));
        return S_OK;
    }
    STDMETHOD(get_hidden)(VARIANT_BOOL *value) override { return FlagField(value, &IFqFrame::get_hidden); }
    STDMETHOD(put_hidden)(VARIANT_BOOL value) override
    {
        if (atl::CComPtr<IFqFrame> frame = Frame())
            frame->put_hidden(FqFromVariantBool(value));
        return S_OK;
    }
    STDMETHOD(get_OnSize)(VARIANT *value) override { return m_onSize->GetAsVariant(value); }
    STDMETHOD(put_OnSize)(VARIANT value) override { return m_onSize->attachEvent(value); }
    STDMETHOD(get_OnMouseEnter)(VARIANT *value) override { return m_onMouseEnter->GetAsVariant(value); }
    STDMETHOD(put_OnMouseEnter)(VARIANT value) override { return m_onMouseEnter->attachEvent(value); }
    STDMETHOD(get_OnMouseLeave)(VARIANT *value) override { return m_onMouseLeave->GetAsVariant(value); }
    STDMETHOD(put_OnMouseLeave)(VARIANT value) override { return m_onMouseLeave->attachEvent(value); }

protected:
    // The frame events of a message aimed at the element itself.
    HRESULT OnFrameMsg(IFqFrame *, tagBaseArg *record) override
    {
        // The id tells which larger record begins with this common header, so each cast below
        // holds only inside its own case.
        switch (record->dwMsgId) {
        case FQMSG_SIZECHANGE: {
            const tagSizeChangeArg *change = reinterpret_cast<const tagSizeChangeArg *>(record);
            VARIANT args[2];
            IntArgs(args, change->nNewWidth, change->nNewHeight);
            m_onSize->Fire(args, 2);
            break;
        }
        case FQMSG_MOUSEENTER: {
            const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
            VARIANT args[2];
            IntArgs(args, mouse->x, mouse->y);
            m_onMouseEnter->Fire(args, 2);
            break;
        }
        // Leave handlers get no arguments, whereas enter handlers receive x and y.
        case FQMSG_MOUSELEAVE:
            m_onMouseLeave->Fire();
            break;
        default:
            break;
        }
        return 0;
    }

    // The base class depends on the template arguments, so both this-> and the template keyword
    // are needed for ElementAs to be found and parsed. The returned smart pointer keeps the frame
    // alive for the length of the caller's statement.
    atl::CComPtr<IFqFrame> Frame() const { return this->template ElementAs<IFqFrame>(); }

    // Sets type and value of both entries, so the caller's array may start uninitialised. VT_I4
    // values own nothing, so no VariantClear is needed after the event has fired.
    static void IntArgs(VARIANT *args, int first, int second)
    {
        V_VT(&args[0]) = VT_I4;
        V_I4(&args[0]) = first;
        V_VT(&args[1]) = VT_I4;
        V_I4(&args[1]) = second;
    }

private:
    // The member pointer chooses the coordinate, so one body serves both getters: for a location
    // of (30, 40), &POINT::x gives 30 and &POINT::y gives 40.
    HRESULT PointField(long *value, LONG POINT::*field)
    {
        if (!value)
            return E_POINTER;
        POINT point = {};
        if (atl::CComPtr<IFqFrame> frame = Frame())
            frame->get_location(&point);
        *value = point.*field;
        return S_OK;
    }
    HRESULT SizeField(long *value, LONG SIZE::*field)
    {
        if (!value)
            return E_POINTER;
        // Starts at zero, which is what the script reads when there is no frame.
        SIZE size = {};
        if (atl::CComPtr<IFqFrame> frame = Frame())
            frame->get_size(&size);
        *value = size.*field;
        return S_OK;
    }
    HRESULT ClientField(long *value, LONG RECT::*field)
    {
        if (!value)
            return E_POINTER;
        RECT rect = {};
        if (atl::CComPtr<IFqFrame> frame = Frame())
            frame->get_clientRect(&rect);
        *value = rect.*field;
        return S_OK;
    }
    // The calling convention is part of the getter's type and must match that of the IFqFrame
    // methods passed in.
    HRESULT FlagField(VARIANT_BOOL *value, HRESULT (STDMETHODCALLTYPE IFqFrame::*getter)(BOOL *))
    {
        if (!value)
            return E_POINTER;
        BOOL flag = FALSE;
        // The raw pointer is used because the smart pointer offers -> but not the ->* that a
        // member pointer needs.
        if (atl::CComPtr<IFqFrame> frame = Frame())
            (frame.p->*getter)(&flag);
        *value = FqToVariantBool(flag);
        return S_OK;
    }

    atl::CComPtr<CFqProxyEvent> m_onSize;
    atl::CComPtr<CFqProxyEvent> m_onMouseEnter;
    atl::CComPtr<CFqProxyEvent> m_onMouseLeave;
};

// Registers the proxy class's creator under its interface's id, the key CreateScriptProxy asks for.
#define FQ_SCRIPT_PROXY(cls, itf) \
    static const int s_fqScriptProxy_##cls = Util::Fq::RegisterObjectCreator(IID_##itf, &cls::Create)
