// The element extension exports (fq/FqElementExtension.h). Agents are outside code: every call into
// one holds a reference of our own, and what it hands back is checked before it is used.
#include "fq/FqElementExtension.h"

#include "atl/ComPtr.h"
#include "jv/JvString.h"
#include "FqMarkupServices.h"
#include "mirrane/JvCore.h"

namespace {

const wchar_t kPathField[] = L"path";
const wchar_t kPropertiesField[] = L"properties";
const wchar_t kNameField[] = L"name";

// The agent's extension id; GUID_NULL when it has none or cannot say.
GUID ExtensionIdOf(IJvExtensionAgent *agent)
{
    GUID id = GUID_NULL;
    if (FAILED(agent->GetExtensionId(&id)))
        id = GUID_NULL;
    return id;
}

atl::CComPtr<IFqElementExtension> ElementExtensionOf(IJvExtensionAgent *agent)
{
    atl::CComPtr<IFqElementExtension> extension;
    const IID iid = IID_IFqElementExtension;
    if (FAILED(agent->QueryExtension(&iid, reinterpret_cast<void **>(&extension))))
        extension = nullptr;
    return extension;
}

// The "path" text of the agent's configuration data; empty without one.
CJvStringW StaticPathOf(IJvExtensionAgent *agent)
{
    CJvStringW path;
    atl::CComPtr<IJvData> config;
    CJvBSTR text;
    if (SUCCEEDED(agent->GetConfigData(&config)) && config && SUCCEEDED(config->GetString(kPathField, &text)) &&
        text)
        path = static_cast<BSTR>(text);
    return path;
}

// The "properties" child of the markup node at path, read by the metadata manager of the agent's core.
HRESULT StaticProperties(IJvExtensionAgent *agent, const CJvStringW &path, atl::CComPtr<IJvData> &props)
{
    CJvBSTR coreName;
    if (FAILED(agent->GetCoreName(&coreName)))
        return E_FAIL;
    atl::CComPtr<IJvCore> core;
    if (FAILED(Util::CoreCenter::GetCore(coreName, &core)) || !core)
        return E_FAIL;
    atl::CComPtr<IUnknown> service;
    atl::CComPtr<IFqMetadataMgr> metadata;
    if (FAILED(core->GetService(IID_IFqMetadataMgr, &service)) || !service ||
        FAILED(metadata.QueryFrom(service)) || !metadata)
        return E_FAIL;
    atl::CComPtr<IJvData> node;
    if (FAILED(metadata->GetMetadata(CJvBSTR(path), &node)) || !node)
        return E_FAIL;
    if (FAILED(node->GetData(kPropertiesField, &props)) || !props)
        return E_FAIL;
    return S_OK;
}

} // namespace

namespace Util {
namespace Fq {

HRESULT GetElementExtProperties(IJvExtensionAgent *agent, int bForceDynamic, wchar_t *kind, IJvDataRead *param,
                                IJvData **out)
{
    if (!agent || !out)
        return E_INVALIDARG;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    CJvStringW path;
    if (!bForceDynamic)
        path = StaticPathOf(agent);
    atl::CComPtr<IJvData> props;
    if (path.IsEmpty()) {
        atl::CComPtr<IFqElementExtension> extension = ElementExtensionOf(agent);
        if (!extension)
            return E_FAIL;
        IJvData *answer = nullptr;
        // A failing agent's out value is not touched.
        if (SUCCEEDED(extension->GetProperties(&extId, kind, param, &answer)))
            props.Attach(answer);
    } else if (FAILED(StaticProperties(agent, path, props))) {
        return E_FAIL;
    }
    if (!props)
        return S_OK;
    // A copy: the item keeps the name the framework gives it, whatever the agent wrote.
    atl::CComPtr<IJvData> copy;
    if (FAILED(Util::Data::CreateJvData(&copy)) || !copy || FAILED(props->CopyTo(copy)))
        return E_FAIL;
    copy->Remove(kNameField, JVDT_STRING);
    *out = copy.Detach();
    return S_OK;
}

HRESULT GetElementExtControl(IJvExtensionAgent *agent, wchar_t *kind, IJvDataRead *param, IFqElement *parent,
                             IFqControl **out)
{
    if (!agent || !parent || !out)
        return E_INVALIDARG;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    atl::CComPtr<IFqElementExtension> extension = ElementExtensionOf(agent);
    if (!extension)
        return E_FAIL;
    return extension->GetControl(&extId, kind, param, parent, out);
}

HRESULT OnElementExtEvent(IJvExtensionAgent *agent, int eventId, IJvDataRead *args, IJvDataRead *param)
{
    if (!agent)
        return E_INVALIDARG;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    atl::CComPtr<IFqElementExtension> extension = ElementExtensionOf(agent);
    if (!extension)
        return E_FAIL;
    return extension->OnEvent(&extId, eventId, args, param);
}

} // namespace Fq
} // namespace Util
