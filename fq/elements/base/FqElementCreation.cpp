#include "fq/FqElementApi.h"

#include "atl/ComPtr.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "mirrane/JvCore.h"

#include "runtime/FqRegistry.h"

namespace {

// Runs one creation inside a fresh environment of the calling thread, with the parent linked into the
// metadata and locked meanwhile. element is in and out, as the explain service takes it.
HRESULT ExplainInFreshEnvironment(IJvData *metadata, IFqElement **element, IFqElement *parent, LPCWSTR coreName)
{
    const bool linked = parent && metadata;
    BOOL parentWasLocked = FALSE;
    if (linked) {
        metadata->PutInterface(L"parent", IID_IFqElement, parent);
        parent->IsLocked(&parentWasLocked);
        if (!parentWasLocked)
            parent->Lock();
    }

    atl::CComPtr<IFqEnvironment> environment;
    Util::Fq::CreateObject(IID_IFqEnvironment, environment);
    atl::CComPtr<IFqEnvironmentMgr> manager;
    if (!Util::Fq::GetEnvironmentMgr(&manager))
        manager.Detach();
    // Without a manager the tree is still built, only without an environment of its own.
    if (manager)
        manager->PushEnvironment(environment);

    HRESULT hr = Util::Metadata::TransMd2FqElement(metadata, element, nullptr, coreName);

    if (manager)
        manager->PopEnvironment();
    if (linked) {
        metadata->Remove(L"parent", JVDT_INTERFACE);
        if (!parentWasLocked)
            parent->Unlock();
    }
    manager = nullptr;
    environment = nullptr;
    return hr;
}

// The name of a core (the platform core for null); empty when there is none.
CJvBSTR CoreNameOf(IJvCore *core)
{
    CJvBSTR name;
    atl::CComPtr<IJvCore> held(core);
    if (!held)
        held.KeepIfSucceeded(Util::Core::GetPlatformCore(&held));
    if (held)
        held->GetName(&name);
    return name;
}

HRESULT XtmlMetadata(LPCWSTR markupName, LPCWSTR coreName, IJvData **metadata)
{
    *metadata = nullptr;
    atl::CComPtr<IFqXtmlMgr> xtml;
    if (FAILED(Util::Fq::GetService(coreName, xtml)) || !xtml)
        return E_FAIL;
    CJvBSTR name(markupName);
    atl::CComPtr<IJvData> found;
    HRESULT hr = xtml->GetXtmlMetadata(name, &found);
    xtml = nullptr;
    if (FAILED(hr) || !found)
        return E_FAIL;
    *metadata = found.Detach();
    return S_OK;
}

} // namespace

namespace Util {
namespace Fq {

HRESULT RawCreateFqElementByMetadata(IJvData *metadata, IFqElement **element, IFqElement *parent, LPCWSTR coreName)
{
    if (!element)
        return E_FAIL;
    // The explain service reads a non-null element as one to fill, so the tree is built into a
    // pointer of our own and handed out afterwards.
    atl::CComPtr<IFqElement> created;
    HRESULT hr = ExplainInFreshEnvironment(metadata, &created, parent, coreName);
    if (SUCCEEDED(hr))
        *element = created.Detach();
    return hr;
}

HRESULT RawInitFqElementByMetadata(IJvData *metadata, IFqElement *element, IFqElement *parent, LPCWSTR coreName)
{
    // In and out: the caller's element goes in borrowed; another one coming back holds a reference.
    IFqElement *filled = element;
    HRESULT hr = ExplainInFreshEnvironment(metadata, &filled, parent, coreName);
    atl::CComPtr<IFqElement> replaced;
    if (filled != element)
        replaced.Attach(filled);
    return hr;
}

HRESULT RawCreateFqElementByXtml(LPCWSTR markupName, IFqElement **element, IFqElement *parent, LPCWSTR coreName)
{
    atl::CComPtr<IJvData> metadata;
    if (FAILED(XtmlMetadata(markupName, coreName, &metadata)))
        return E_FAIL;
    return RawCreateFqElementByMetadata(metadata, element, parent, coreName);
}

HRESULT RawInitFqElementByXtml(LPCWSTR markupName, IFqElement *element, IFqElement *parent, LPCWSTR coreName)
{
    atl::CComPtr<IJvData> metadata;
    if (FAILED(XtmlMetadata(markupName, coreName, &metadata)))
        return E_FAIL;
    return RawInitFqElementByMetadata(metadata, element, parent, coreName);
}

HRESULT RawCreateFqElementByMetadata(IJvData *metadata, IFqElement **element, IFqElement *parent, IJvCore *core)
{
    CJvBSTR name = CoreNameOf(core);
    return RawCreateFqElementByMetadata(metadata, element, parent, static_cast<LPCWSTR>(name));
}

HRESULT RawInitFqElementByMetadata(IJvData *metadata, IFqElement *element, IFqElement *parent, IJvCore *core)
{
    CJvBSTR name = CoreNameOf(core);
    return RawInitFqElementByMetadata(metadata, element, parent, static_cast<LPCWSTR>(name));
}

HRESULT RawCreateFqElementByXtml(LPCWSTR markupName, IFqElement **element, IFqElement *parent, IJvCore *core)
{
    CJvBSTR name = CoreNameOf(core);
    return RawCreateFqElementByXtml(markupName, element, parent, static_cast<LPCWSTR>(name));
}

HRESULT RawInitFqElementByXtml(LPCWSTR markupName, IFqElement *element, IFqElement *parent, IJvCore *core)
{
    CJvBSTR name = CoreNameOf(core);
    return RawInitFqElementByXtml(markupName, element, parent, static_cast<LPCWSTR>(name));
}

HRESULT RawCreateFqObjectByName(LPCWSTR className, IFqElement **element)
{
    if (!className || !element)
        return E_FAIL;
    CJvBSTR markup(L"<");
    markup += className;
    markup += L"/>";

    atl::CComPtr<IFqTypedefMgr> typedefs;
    if (!GetTypedefMgr(&typedefs) || !typedefs)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    atl::CComPtr<IJvData> node;
    if (SUCCEEDED(Util::Data::CreateJvData(&node)) && node) {
        CJvBSTR section(L"Element");
        CJvBSTR type(className);
        atl::CComPtr<IJvData> described;
        CJvBSTR iidText;
        GUID iid;
        atl::CComPtr<IUnknown> object;
        if (SUCCEEDED(typedefs->ConvertValue(section, markup, type, node)) &&
            SUCCEEDED(node->GetData(L"Element", &described)) && described &&
            described->GetString(L"iid", &iidText) == S_OK &&
            SUCCEEDED(Util::Com::GuidFromString(iidText, &iid)) &&
            SUCCEEDED(CreateObject(iid, iid, reinterpret_cast<void **>(&object))) && object) {
            // The object comes back as its primary interface, which continues IFqElement.
            *element = reinterpret_cast<IFqElement *>(object.Detach());
            hr = S_OK;
        }
    }
    return hr;
}

HRESULT RawCreateFqObjectByName(LPCWSTR className, IFqElement **element, IJvCore *)
{
    return RawCreateFqObjectByName(className, element);
}

BOOL IsValidFqElement(IFqElement *element)
{
    if (!element)
        return FALSE;
    BOOL valid = FALSE;
    return SUCCEEDED(element->IsValid(&valid)) && valid ? TRUE : FALSE;
}

void DumpFqElementInfo(IFqElement *element)
{
    if (!element)
        return;
    // Starts null: no class writes a dump text, and a null text must not reach the debugger output.
    BSTR text = nullptr;
    element->GetDumpInfo(&text, 0);
    if (text) {
        OutputDebugStringW(text);
        SysFreeString(text);
    }
}

BOOL GetMetadataExplain(IFqMetadataExplain **out)
{
    return GetServiceForGetter(IID_IFqMetadataExplain, reinterpret_cast<void **>(out));
}

BOOL GetTypedefMgr(IFqTypedefMgr **out)
{
    return GetServiceForGetter(IID_IFqTypedefMgr, reinterpret_cast<void **>(out));
}

BOOL GetConfigAgentMgr(IFqConfigAgentMgr **out)
{
    return GetServiceForGetter(IID_IFqConfigAgentMgr, reinterpret_cast<void **>(out));
}

} // namespace Fq
} // namespace Util
