/*
 * Hosts the Flash control for a canvas window and paints its view on request. Each Draw goes
 * through EnsureControl, which resizes the container it has or builds a new one when the window
 * changes, and then draws the control's view if it offers one. The file name is kept in m_file, so
 * it can be set before a control exists; LoadMovie applies it on creation or on a later change.
 */
#include "CFqFlashDraw.h"

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "fq/FqFileApi.h"
#include "fq/FqMetadataApi.h"
#include "runtime/FqDrawSupport.h"

#include "CActiveXContainer.h"

const IID IID_IShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const wchar_t kFlashProgId[] = L"ShockwaveFlash.ShockwaveFlash";

namespace {

const wchar_t kTransparentMode[] = L"transparent";

DISPID MemberId(IDispatch *object, LPCWSTR name)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return DISPID_UNKNOWN;
    return id;
}

HRESULT PutString(IDispatch *object, LPCWSTR property, LPCWSTR value)
{
    DISPID id = MemberId(object, property);
    if (id == DISPID_UNKNOWN)
        return DISP_E_UNKNOWNNAME;
    // The variant merely borrows this string, which is freed when text goes out of scope. Calling
    // VariantClear on the argument as well would free it twice.
    atl::CComBSTR text(value);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = text;
    // Automation requires the new value of a property put to be passed as a named argument with
    // this id.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&argument, &named, 1, 1};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                          nullptr);
}

HRESULT CallMethod(IDispatch *object, LPCWSTR method)
{
    DISPID id = MemberId(object, method);
    if (id == DISPID_UNKNOWN)
        return DISP_E_UNKNOWNNAME;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

} // namespace

CFqFlashDraw::CFqFlashDraw() {}

CFqFlashDraw::~CFqFlashDraw() { CloseControl(); }

void CFqFlashDraw::CloseControl()
{
    // The windowless interface belongs to the control, so it is let go before the container is
    // closed.
    m_windowless = nullptr;
    if (m_container) {
        m_container->Close();
        m_container = nullptr;
    }
}

HRESULT CFqFlashDraw::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    wchar_t *file = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"file", &file))) {
        put_file(file);
        Util::Metadata::FreeData(file);
    }
    ParseAnimateAttributes(node);
    return S_OK;
}

HRESULT CFqFlashDraw::get_file(BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = SysAllocString(m_file.GetString());
    return S_OK;
}

HRESULT CFqFlashDraw::put_file(BSTR value)
{
    m_file = value ? value : L"";
    // Without a container the name is just stored, and EnsureControl loads it once the control is
    // made.
    if (m_container) {
        atl::CComPtr<IDispatch> flash = GetFlash();
        if (flash)
            LoadMovie(flash);
    }
    return S_OK;
}

atl::CComPtr<IDispatch> CFqFlashDraw::GetFlash()
{
    atl::CComPtr<IDispatch> flash;
    atl::CComPtr<IUnknown> control;
    if (m_container && SUCCEEDED(m_container->GetObject(&control)) && control)
        flash.QueryFrom(control, IID_IShockwaveFlash);
    return flash;
}

HRESULT CFqFlashDraw::LoadMovie(IDispatch *flash)
{
    CJvStringW path = Util::Fq::ToPureFilePath(m_file);
    PutString(flash, L"Movie", path.GetString());
    return CallMethod(flash, L"Play");
}

HRESULT CFqFlashDraw::EnsureControl(HWND window, const RECT &rect)
{
    // A canvas without a window never creates a control, but one that exists is still moved to
    // rect. A different window falls through: the old control is closed and a new one is made
    // there.
    if (!window || (window == m_targetWindow && m_container)) {
        if (m_container)
            m_container->Resize(rect);
        return S_FALSE;
    }
    m_targetWindow = window;
    CloseControl();

    CLSID clsid;
    if (FAILED(CLSIDFromProgID(kFlashProgId, &clsid)))
        return E_FAIL; // the Flash control is not installed
    atl::CComObject<CActiveXContainer> *created = nullptr;
    atl::CComObject<CActiveXContainer>::CreateInstance(&created);
    if (!created)
        return E_NOINTERFACE;
    m_container = created;
    if (!IsWindow(window))
        return E_INVALIDARG;
    atl::CComPtr<IUnknown> control;
    if (FAILED(m_container->CreateObj(window, rect, clsid, &control)))
        return S_FALSE;
    m_container->SetInvalidateOnce(TRUE);
    m_container->SetInvalidateReady(TRUE);

    atl::CComPtr<IDispatch> flash;
    flash.QueryFrom(control, IID_IShockwaveFlash);
    m_windowless.QueryFrom(control);
    if (!flash)
        return S_FALSE;
    // Transparent mode is requested just when the control offers the windowless interface, and
    // before it is activated or given a movie.
    if (m_windowless)
        PutString(flash, L"WMode", kTransparentMode);
    HRESULT result = m_container->Active();
    // With a file set, the outcome of loading replaces that of activation; without one, the
    // activation result is returned.
    if (!m_file.IsEmpty()) {
        result = E_FAIL;
        atl::CComPtr<IDispatch> again = GetFlash();
        if (again)
            result = LoadMovie(again);
    }
    return result;
}

HRESULT CFqFlashDraw::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!rect)
        return E_INVALIDARG;
    // The control is placed in window coordinates, so the canvas origin is subtracted: a left edge
    // of 30 with an origin of 20 becomes 10. The view is drawn below with the unshifted rect,
    // since that call takes canvas coordinates.
    POINT origin = {};
    GetWindowOrg(canvas, &origin);
    RECT windowRect = *rect;
    OffsetRect(&windowRect, -origin.x, -origin.y);
    HWND window = GetCanvasWindow(canvas);
    EnsureControl(window, windowRect);
    if (!m_container)
        return S_OK;
    atl::CComPtr<IDispatch> flash = GetFlash();
    if (flash) {
        atl::CComPtr<IViewObjectEx> view;
        if (SUCCEEDED(view.QueryFrom(flash)) && view)
            Util::Fq::DrawViewObjectToCanvas(canvas, view, rect);
    }
    // Armed again after each paint, so that the control's next repaint request can reach the
    // window.
    m_container->SetInvalidateReady(TRUE);
    return S_OK;
}
