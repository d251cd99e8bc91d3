/*
 * Makes a button for an extension and turns the button's events into agent events. CreateItem
 * chooses the button type from the properties, names it after the extension id, applies the stored
 * configuration and hooks up the one listener all buttons share. OnButtonEvent then relies on the
 * sender's name to find the extension. Configurations are read only in CreateItem, so
 * SetItemConfig has to come first.
 */
#include "CFqToolbarExtLogic.h"

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "FqButton.h"
#include "FqComboButton.h"

namespace {

const wchar_t kDropMenuField[] = L"dropMenu";
const wchar_t kButtonKind[] = L"Button";
const wchar_t kComboButtonKind[] = L"ComboButton";

} // namespace

CFqToolbarExtLogic::CFqToolbarExtLogic()
{
    m_mode = FQ_CONTAINER_EXT_ITEMS;
    m_listener.Create(this)->Bind(&CFqToolbarExtLogic::OnButtonEvent);
}

CFqToolbarExtLogic::~CFqToolbarExtLogic() { m_listener.Reset(); }

HRESULT CFqToolbarExtLogic::SetItemConfig(LPCWSTR kind, LPCWSTR config)
{
    if (!kind || !config)
        return E_INVALIDARG;
    // A second call for a kind replaces its configuration. Any kind is accepted, but CreateItem
    // looks up only the two names above.
    m_itemConfigs[kind] = config;
    return S_OK;
}

HRESULT CFqToolbarExtLogic::CreateItem(IJvExtensionAgent *agent, IFqElement *owner, IJvData *properties,
                                       IFqElement **item)
{
    // Cleared first because the failure paths below also return S_OK; the caller has to test the
    // item, not the result.
    if (item)
        *item = nullptr;
    const GUID extId = ExtensionIdOf(agent);
    if (!agent || !owner || !properties || !item || IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    int dropMenu = 0;
    if (FAILED(properties->GetInt(kDropMenuField, &dropMenu)))
        dropMenu = 0;
    const GUID &key = dropMenu ? IID_IFqComboButton : IID_IFqButton;
    LPCWSTR kind = dropMenu ? kComboButtonKind : kButtonKind;
    atl::CComPtr<IFqElement> button;
    if (FAILED(Util::Fq::CreateObject(key, button)) || !button) {
        LogItemFailure(dropMenu ? L"combo button of" : L"button of", extId, E_FAIL);
        return S_OK;
    }
    button->put_name(CJvBSTR(ItemName(extId)));
    button->AttachTo(owner, nullptr);
    auto config = m_itemConfigs.find(kind);
    if (config != m_itemConfigs.end())
        button->put_config(CJvBSTR(config->second.c_str()));
    atl::CComQIPtr<IFqEventSupporter> events(button);
    if (events) {
        const int plainEvents[] = {FQEVT_COMMAND, FQEVT_BUTTON_PUSHEDCHANGE, FQEVT_LBUTTONDOWN};
        const int comboEvents[] = {FQEVT_COMBOBUTTON_CLICK, FQEVT_COMBOBUTTON_DROPDOWN, FQEVT_LBUTTONDOWN};
        // Both arrays must keep the same length: with different sizes the conditional would yield
        // a pointer, which a range-based for cannot walk.
        for (int id : dropMenu ? comboEvents : plainEvents)
            events->AddEventListener(id, m_listener.Get());
    }
    *item = button.Detach();
    return S_OK;
}

HRESULT CFqToolbarExtLogic::OnButtonEvent(int eventId, IFqEventSupporter *sender, IJvData *)
{
    atl::CComQIPtr<IFqElement> element(sender);
    const GUID extId = ExtensionIdOfName(element);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    atl::CComQIPtr<IFqButton> button(sender);
    atl::CComPtr<IUnknown> combo;
    // From here on a null button means the sender is a combo button.
    if (!button && FAILED(combo.QueryFrom(sender, IID_IFqComboButton)))
        return S_OK;
    atl::CComPtr<IJvData> bag;
    Util::Data::CreateJvData(&bag);
    atl::CComQIPtr<IFqFrame> frame(sender);
    // Without a bag the event is still sent, just with no arguments.
    if (bag)
        bag->PutInterface(L"pSourceFrame", IID_IFqFrame, frame);
    int agentEvent = FQ_EXTAGENT_MAIN;
    // A press is told apart first, for both button types. Otherwise a plain button's command or
    // pushed change gives MAIN, a combo button's click gives MAIN and its drop-down gives
    // SECONDARY.
    if (eventId == FQEVT_LBUTTONDOWN)
        agentEvent = FQ_EXTAGENT_PRESS;
    else if (!button && eventId != FQEVT_COMBOBUTTON_CLICK)
        agentEvent = FQ_EXTAGENT_SECONDARY;
    FireExtEvent(&extId, agentEvent, bag);
    return S_OK;
}
