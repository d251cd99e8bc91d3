// The element side of the platform's extension points: the interface an extension agent hands out
// (IJvExtensionAgent::QueryExtension) to serve elements, and the three exports through which the
// framework's extension-logic elements, agents and hosts ask an agent for an item's properties, for a
// ready-made control, and deliver the items' events back to it.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqControl.h"
#include "mirrane/JvExtensionFramework.h"

// Implemented by extension agents. kind names what the element wants (the framework passes
// "default"); param is the extension-logic element's parameter data or null.
struct IFqElementExtension : public IDispatch {
    // 7: the item's properties: its element's markup attributes plus the fields of the item's kind.
    virtual HRESULT STDMETHODCALLTYPE GetProperties(const GUID *extId, wchar_t *kind, IJvDataRead *param,
                                                    IJvData **out) = 0;
    // 8: a control made for the parent.
    virtual HRESULT STDMETHODCALLTYPE GetControl(const GUID *extId, wchar_t *kind, IJvDataRead *param,
                                                 IFqElement *parent, IFqControl **out) = 0;
    // 9: an event of the extension's item, with its argument bag.
    virtual HRESULT STDMETHODCALLTYPE OnEvent(const GUID *extId, int eventId, IJvDataRead *args,
                                              IJvDataRead *param) = 0;
};

// {6E8A59F8-8025-43DE-95E2-77226FB45028}
__CRT_UUID_DECL(IFqElementExtension, 0x6E8A59F8, 0x8025, 0x43DE, 0x95, 0xE2, 0x77, 0x22, 0x6F, 0xB4, 0x50, 0x28)
#define IID_IFqElementExtension __uuidof(IFqElementExtension)

// The kind the framework's own elements ask for.
#define FQ_ELEMENT_EXT_KIND_DEFAULT L"default"

namespace Util {
namespace Fq {

// The item's properties, as a fresh tree without a "name" field. E_INVALIDARG for a null agent or out;
// S_OK with nothing done for an agent without an extension id. With bForceDynamic 0 and a "path" in
// the agent's configuration data the properties are the "properties" child of that markup node, read
// through the metadata manager of the agent's core (E_FAIL when any step fails); otherwise the agent's
// IFqElementExtension::GetProperties is asked (E_FAIL when it has none). S_OK also when no properties
// came; out is then untouched.
FQ_API HRESULT GetElementExtProperties(IJvExtensionAgent *agent, int bForceDynamic, wchar_t *kind,
                                       IJvDataRead *param, IJvData **out);
// The agent's GetControl. E_INVALIDARG for a null agent, parent or out; S_OK for no extension id;
// E_FAIL when the agent has no IFqElementExtension.
FQ_API HRESULT GetElementExtControl(IJvExtensionAgent *agent, wchar_t *kind, IJvDataRead *param,
                                    IFqElement *parent, IFqControl **out);
// The agent's OnEvent. E_INVALIDARG for a null agent; S_OK for no extension id; E_FAIL when the agent has
// no IFqElementExtension.
FQ_API HRESULT OnElementExtEvent(IJvExtensionAgent *agent, int eventId, IJvDataRead *args, IJvDataRead *param);

} // namespace Fq
} // namespace Util
