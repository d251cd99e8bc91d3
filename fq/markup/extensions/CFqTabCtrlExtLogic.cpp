/*
 * Keeps one tab button in the owning tab control for an extension and carries calls between that
 * control and the extension's agent. Add and refresh read the properties with PropertiesOf, build
 * a missing button with CreateTabButton and then let ParseAttributes apply what is left; removal
 * goes through RemoveTab. The class keeps no table of its tabs: the name ItemName makes from the
 * extension id is the link, and CreatePage and both event handlers turn it back into the id. That
 * name must therefore survive every step.
 */
#include "CFqTabCtrlExtLogic.h"

#include "fq/FqElementExtension.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "FqButton.h"
#include "FqDraw.h"
#include "FqTabCtrl.h"

namespace {

const wchar_t kFlashField[] = L"b_flashTabctrl_btn";
const wchar_t kTextureField[] = L"texture";
const wchar_t kCloseButtonField[] = L"bShowCloseButton";
const wchar_t kNameField[] = L"name";
const wchar_t kPushedField[] = L"bPushed";
const wchar_t kCloseAnchor[] = L"RIGHTCENTER";
const wchar_t kCloseConfig[] = L"SmallCloseButton";
const LONG kCloseBorderWidening = 11;
const RECT kCloseMargin = {0, 7, 0, 0};


} // namespace

// The sink exists from construction on, because AttachTo hands it to the tab control and Uninit
// needs the same object to take it back.
CFqTabCtrlExtLogic::CFqTabCtrlExtLogic() : m_eventMap(this) { m_pageCreator.Create(this); }

// The sink only borrows its owner, so it has to let go before this object is gone; once unbound it
// answers CreatePage with S_OK and no page.
CFqTabCtrlExtLogic::~CFqTabCtrlExtLogic() { m_pageCreator.Reset(); }

HRESULT CFqTabCtrlExtLogic::put_buttonConfig(LPCWSTR config)
{
    if (!config)
        return E_INVALIDARG;
    // Read when a button is created, so a new value does not reach buttons that already exist.
    m_buttonConfig = config;
    return S_OK;
}

HRESULT CFqTabCtrlExtLogic::AttachTo(IFqElement *owner, IJvData *creationData)
{
    atl::CComQIPtr<IFqTabCtrl> tabs(owner);
    if (!tabs)
        return E_INVALIDARG;
    int flash = 0;
    if (creationData && SUCCEEDED(creationData->GetInt(kFlashField, &flash)))
        m_flashButtons = flash;
    // Registered ahead of the base call, so a page requested while that call runs already finds
    // its provider.
    tabs->AddPageProvider(m_pageCreator.Get());
    return CFqElementExtLogic::AttachTo(owner, creationData);
}

HRESULT CFqTabCtrlExtLogic::Uninit()
{
    // Runs before the base Uninit because it depends on m_extOwner; without a tab control there
    // the step is skipped.
    if (atl::CComQIPtr<IFqTabCtrl> tabs = atl::CComQIPtr<IFqTabCtrl>(m_extOwner))
        tabs->RemovePageProvider(m_pageCreator.Get());
    return CFqElementExtLogic::Uninit();
}

// The HRESULT is ignored: a null result is the one sign that the extension has no properties.
// OnAddExtension passes 0 for forceDynamic, OnRefreshExtension 1.
atl::CComPtr<IJvData> CFqTabCtrlExtLogic::PropertiesOf(IJvExtensionAgent *agent, int forceDynamic)
{
    atl::CComPtr<IJvData> props;
    UtilGetProperties(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, forceDynamic, &props);
    // The callers run ParseAttributes after the tab is named, and a "name" left in here could
    // replace the name that leads back to the extension id.
    if (props)
        props->Remove(kNameField, JVDT_STRING);
    return props;
}

// Returns a named, attached and subscribed button, or null after logging. It consumes "texture" in
// flash mode, so callers must run ParseAttributes on the same properties afterwards, not before.
atl::CComPtr<IFqElement> CFqTabCtrlExtLogic::CreateTabButton(IJvExtensionAgent *agent, IJvData *properties)
{
    const GUID extId = ExtensionIdOf(agent);
    atl::CComPtr<IFqElement> tab;
    atl::CComPtr<IFqTabButton> view;
    if (FAILED(Util::Fq::CreateObject(IID_IFqTabButton, view)) || !view ||
        FAILED(tab.QueryFrom(view)) || !tab) {
        LogItemFailure(L"tab button of", extId, E_FAIL);
        return nullptr;
    }
    if (m_flashButtons && properties) {
        CJvBSTR texture;
        properties->GetString(kTextureField, &texture);
        atl::CComPtr<IFqBlendDraw> blend;
        atl::CComPtr<IFqTexture> image;
        Util::Fq::CreateObject(IID_IFqBlendDraw, blend);
        Util::Fq::CreateObject(IID_IFqTexture, image);
        if (blend && image) {
            image->put_file(texture);
            blend->put_foreground(image);
            view->put_logoDraw(blend);
        }
        // Already used for the blend's foreground, so it is taken out before the caller's
        // ParseAttributes can apply it a second time.
        properties->Remove(kTextureField, JVDT_STRING);
    }
    const CJvBSTR name(ItemName(extId));
    // Named before it is attached, so anything the attach sets off already sees the name that
    // identifies the extension.
    tab->put_name(name);
    tab->AttachTo(m_extOwner, nullptr);
    tab->put_config(CJvBSTR(m_buttonConfig));

    int showClose = 0;
    if (properties && SUCCEEDED(properties->GetInt(kCloseButtonField, &showClose)) && showClose) {
        RECT border = {0, 0, 0, 0};
        // Makes room on the right edge, where the close button is anchored: a border of 2, 0, 4, 0
        // becomes 2, 0, 15, 0. If the border cannot be read it stays as it is.
        if (SUCCEEDED(view->get_border(&border)))
            view->put_border(border.left, border.top, border.right + kCloseBorderWidening, border.bottom);
        atl::CComPtr<IFqButton> close;
        if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqButton, close)) && close) {
            close->AttachTo(tab, nullptr);
            // The same name as the tab's, because OnCloseButtonCommand reads the extension id from
            // the button that sent the command.
            close->put_name(name);
            close->put_anchor(CJvBSTR(kCloseAnchor));
            close->put_margin(kCloseMargin);
            close->put_autoWidth(TRUE);
            close->put_autoHeight(TRUE);
            close->put_config(CJvBSTR(kCloseConfig));
            m_eventMap.SubscribeEx(close, FQEVT_COMMAND, &CFqTabCtrlExtLogic::OnCloseButtonCommand);
        }
    }
    atl::CComQIPtr<IFqFrame> tabFrame(tab);
    m_eventMap.SubscribeEx(tabFrame, FQEVT_TAB_PUSHEDCHANGE, &CFqTabCtrlExtLogic::OnTabButtonEvent);
    return tab;
}

HRESULT CFqTabCtrlExtLogic::OnAddExtension(IJvExtensionAgent *agent, int *added)
{
    if (!agent)
        return S_OK;
    // Cleared early, so an extension without properties (S_OK) and a failed button (E_FAIL) both
    // report 0.
    if (added)
        *added = 0;
    atl::CComPtr<IJvData> props = PropertiesOf(agent, 0);
    if (!props)
        return S_OK;
    atl::CComPtr<IFqElement> tab = CreateTabButton(agent, props);
    if (!tab)
        return E_FAIL;
    tab->ParseAttributes(props);
    if (added)
        *added = 1;
    // Sent last, when the new tab already has its attributes.
    FireItemEvent(FQEVT_EXTITEMADDED, ExtensionIdOf(agent));
    return S_OK;
}

// Brings the tab in line with the agent's present answer: no properties removes it, a missing tab
// is created, an existing one gets its attributes parsed again. For another kind or a null id it
// returns S_OK and leaves done untouched.
HRESULT CFqTabCtrlExtLogic::OnRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int, int *done)
{
    if (!agent)
        return E_FAIL;
    const GUID extId = ExtensionIdOf(agent);
    if (!IsDefaultKind(kind) || IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    if (done)
        *done = 0;
    const CJvStringW name = ItemName(extId);
    atl::CComPtr<IJvData> props = PropertiesOf(agent, 1);
    if (!props) {
        RemoveTab(name);
        return S_OK;
    }
    atl::CComPtr<IFqElement> tab = FindOwnerItem(name);
    if (!tab) {
        tab = CreateTabButton(agent, props);
        if (!tab)
            return E_FAIL;
        FireItemEvent(FQEVT_EXTITEMADDED, extId);
    }
    if (done)
        *done = 1;
    tab->ParseAttributes(props);
    return S_OK;
}

HRESULT CFqTabCtrlExtLogic::OnRemoveExtension(IJvExtensionAgent *agent)
{
    if (!agent)
        return E_FAIL;
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    // The result is not looked at, so the event below goes out even when there was no tab to
    // remove.
    RemoveTab(ItemName(extId));
    FireItemEvent(FQEVT_EXTITEMREMOVED, extId);
    return S_OK;
}

// Takes away both halves of a tab, the button and the page found under the same name. A missing
// button counts as success, and a missing page is normal because pages are made only on request.
HRESULT CFqTabCtrlExtLogic::RemoveTab(const CJvStringW &name)
{
    atl::CComQIPtr<IFqTabCtrl> tabs(m_extOwner);
    if (!tabs)
        return E_FAIL;
    atl::CComPtr<IFqElement> tab = FindOwnerItem(name);
    if (!tab)
        return S_OK;
    tabs->RemoveItem(atl::CComQIPtr<IFqFrame>(tab.p));
    atl::CComPtr<IFqFrame> area;
    if (SUCCEEDED(tabs->get_pageContainer(&area)) && area) {
        atl::CComPtr<IFqElement> page;
        atl::CComQIPtr<IFqElement> pages(area.p);
        if (SUCCEEDED(pages->FindElementByName(CJvBSTR(name), &page)) && page)
            page->Detach();
    }
    return S_OK;
}

// Reached through the page sink when the tab control wants a page. The tab's name gives the id,
// the id the agent, and the agent's control becomes the page, its reference passing to the caller.
// If the agent gives no control the result is still S_OK and page is not written.
HRESULT CFqTabCtrlExtLogic::CreatePage(IFqControl *tab, IFqElement *parent, IFqControl **page)
{
    if (!tab || !parent || !page)
        return E_INVALIDARG;
    const GUID extId = ExtensionIdOfName(tab);
    if (IsEqualGUID(extId, GUID_NULL) || !OwnInterface())
        return E_FAIL;
    atl::CComPtr<IJvExtensionAgent> agent = FindAgent(extId);
    if (!agent)
        return E_FAIL;
    atl::CComPtr<IFqControl> control;
    UtilGetControl(agent, FQ_ELEMENT_EXT_KIND_DEFAULT, parent, &control);
    if (control)
        *page = control.Detach();
    return S_OK;
}

HRESULT CFqTabCtrlExtLogic::OnTabButtonEvent(int eventId, IFqEventSupporter *sender, IJvData *args)
{
    int pushed = 0;
    atl::CComQIPtr<IFqFrame> frame(sender);
    // Only a tab becoming pushed counts. When the user goes from tab A to tab B, A's change
    // carries 0 and is dropped, B's carries 1 and reaches B's agent.
    if (eventId != FQEVT_TAB_PUSHEDCHANGE || !args || !frame ||
        FAILED(args->GetInt(kPushedField, &pushed)) || !pushed)
        return S_OK;
    const GUID extId = ExtensionIdOfName(frame);
    if (!IsEqualGUID(extId, GUID_NULL))
        FireExtEvent(&extId, FQ_EXTAGENT_MAIN, nullptr);
    return S_OK;
}

// Only tells the agent; the tab itself stays until OnRemoveExtension or a refresh without
// properties takes it away.
HRESULT CFqTabCtrlExtLogic::OnCloseButtonCommand(int, IFqEventSupporter *sender, IJvData *)
{
    atl::CComQIPtr<IFqElement> element(sender);
    const GUID extId = ExtensionIdOfName(element);
    if (!IsEqualGUID(extId, GUID_NULL))
        FireExtEvent(&extId, FQ_EXTAGENT_SECONDARY, nullptr);
    return S_OK;
}
