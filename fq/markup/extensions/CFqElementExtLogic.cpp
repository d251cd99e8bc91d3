/*
 * Drives one extension point for an owner element. put_extPointId creates the logic; AttachTo or
 * put_loaded then has it build the list, and the logic calls back through the Sink methods into
 * the kind's overrides. Calls from the point itself arrive at the OnExtension methods, which hand
 * them to the same logic only while loaded is set. Since m_loaded starts at 1, the point id must
 * be set, or loaded cleared, before AttachTo, or the attach fails.
 */
#include "CFqElementExtLogic.h"

#include "fq/FqElementExtension.h"
#include "fq/FqEventIds.h"
#include "jv/JvUtil.h"
#include "mirrane/JvCore.h"
#include "runtime/FqLog.h"

namespace {

const int kAssertLevel = 2;
const int kLogicValueAtStart = -1;
const wchar_t kForceDynamicField[] = L"bForceDynamic";

atl::CComPtr<IJvData> NewBag()
{
    atl::CComPtr<IJvData> bag;
    Util::Data::CreateJvData(&bag);
    return bag;
}

} // namespace

CFqElementExtLogic::CFqElementExtLogic() : m_events(this)
{
    m_listener.Create(this);
    m_logicSink.Create(this);
}

CFqElementExtLogic::~CFqElementExtLogic()
{
    // The sinks hold a borrowed pointer to this element and may outlive it in other hands. They
    // are reset before m_logic is released, so a call made during that release finds no owner.
    m_listener.Reset();
    m_logicSink.Reset();
    m_logic = nullptr;
}

GUID CFqElementExtLogic::ExtensionIdOf(IJvExtensionAgent *agent)
{
    GUID id = GUID_NULL;
    // A failing agent may have written part of an id, so the result is forced back to GUID_NULL,
    // the one value callers test for.
    if (!agent || FAILED(agent->GetExtensionId(&id)))
        id = GUID_NULL;
    return id;
}

CJvStringW CFqElementExtLogic::ItemName(REFGUID extId) { return Util::Com::GuidToString(extId, 0); }

// Reverses ItemName: an item that UtilGetControl named with an id's text gives that id back here,
// while a name such as "toolbar" yields GUID_NULL.
GUID CFqElementExtLogic::ExtensionIdOfName(IFqElement *item)
{
    GUID id = GUID_NULL;
    CJvBSTR name;
    if (!item || FAILED(item->get_name(&name)) || FAILED(Util::Com::GuidFromString(name.GetString(), &id)))
        id = GUID_NULL;
    return id;
}

bool CFqElementExtLogic::IsDefaultKind(LPCWSTR kind)
{
    return kind && wcscmp(kind, FQ_ELEMENT_EXT_KIND_DEFAULT) == 0;
}

atl::CComPtr<IFqElement> CFqElementExtLogic::FindOwnerItem(const CJvStringW &name)
{
    atl::CComPtr<IFqElement> item;
    if (!m_extOwner || FAILED(m_extOwner->FindElementByName(CJvBSTR(name), &item)))
        item = nullptr;
    return item;
}

void CFqElementExtLogic::LogItemFailure(LPCWSTR what, REFGUID extId, HRESULT hr)
{
    LogPrintf(JV_LOG_HERE, kAssertLevel, L"Extension",
              L"CFqElementExtLogic| %s %s failed: 0x%.8X", what, ItemName(extId).GetString(), (unsigned)hr);
}

// Queries the outer object instead of using this, so calls on the result reach the kind's
// override. The returned pointer also holds a reference for as long as the caller keeps it.
atl::CComPtr<IFqElementExtLogic> CFqElementExtLogic::OwnInterface()
{
    atl::CComPtr<IFqElementExtLogic> own;
    IUnknown *outer = GetOuter(); // borrowed
    if (outer && FAILED(own.QueryFrom(outer)))
        own = nullptr;
    return own;
}

void CFqElementExtLogic::FireItemEvent(int eventId, REFGUID extId)
{
    atl::CComPtr<IJvData> bag = NewBag();
    if (bag)
        bag->PutGUID(L"guidExtId", extId);
    m_events.FireEvent(eventId, bag);
}

HRESULT CFqElementExtLogic::AttachTo(IFqElement *owner, IJvData *creationData)
{
    if (owner != m_extOwner.p)
        m_extOwner = owner;
    if (creationData) {
        int force = 0;
        if (SUCCEEDED(creationData->GetInt(kForceDynamicField, &force)))
            m_forceDynamic = force;
    }
    // The owner has to be stored before this, since LoadExtensionList locks it and the add calls
    // made during Build may look up items in it.
    if (m_loaded && FAILED(LoadExtensionList()))
        return E_FAIL;
    HRESULT hr = CFqElement::AttachTo(owner, creationData);
    if (SUCCEEDED(hr))
        m_events.FireEvent(FQEVT_EXTCREATED, nullptr);
    return hr;
}

HRESULT CFqElementExtLogic::Uninit()
{
    if (m_listen)
        Listen(false);
    m_extOwner = nullptr;
    return CFqElement::Uninit();
}

// Leaves m_listen alone, so loading and clearing can switch the subscription while the choice made
// with put_listen stays. Without a point id or a core it does nothing.
void CFqElementExtLogic::Listen(bool on)
{
    if (IsEqualGUID(m_extPointId, GUID_NULL))
        return;
    atl::CComPtr<IJvCore> core;
    if (FAILED(Util::Core::GetPlatformCore(&core)) || !core)
        return;
    IUnknown *listener = static_cast<IJvExtensionPointListener *>(m_listener.Get()); // borrowed
    if (on)
        core->Subscribe(&m_extPointId, listener);
    else
        core->Unsubscribe(&m_extPointId, listener);
}

HRESULT CFqElementExtLogic::LoadExtensionList()
{
    if (IsEqualGUID(m_extPointId, GUID_NULL) || !m_logic)
        return E_FAIL;
    // Subscribed before the build, so an agent that registers while Build runs is not missed.
    if (m_listen)
        Listen(true);
    // Build runs kind code and outside agents, which may change the members. The local references
    // keep the logic alive and make Unlock go to the same owner that was locked.
    atl::CComPtr<IJvExtensionLogic> logic = m_logic;
    atl::CComPtr<IFqElement> owner = m_extOwner;
    if (owner)
        owner->Lock();
    HRESULT hr = logic->Build(0);
    if (owner)
        owner->Unlock();
    return hr;
}

HRESULT CFqElementExtLogic::ClearExtensionList()
{
    if (IsEqualGUID(m_extPointId, GUID_NULL) || !m_logic)
        return E_FAIL;
    // The subscription ends before the clear, so the point sends no updates while items are being
    // removed. m_listen keeps its value, and the next load subscribes again.
    if (m_listen)
        Listen(false);
    atl::CComPtr<IJvExtensionLogic> logic = m_logic;
    atl::CComPtr<IFqElement> owner = m_extOwner;
    if (owner)
        owner->Lock();
    HRESULT hr = logic->Clear(0);
    if (owner)
        owner->Unlock();
    return hr;
}

HRESULT CFqElementExtLogic::get_extPointId(GUID *id)
{
    if (!id)
        return E_INVALIDARG;
    *id = m_extPointId;
    return S_OK;
}

HRESULT CFqElementExtLogic::put_extPointId(const GUID *id)
{
    // Once a logic exists the point can't be changed. If creating the logic failed, m_logic is
    // still null and another id can be tried.
    if (m_logic)
        return E_PENDING;
    if (!id)
        return E_INVALIDARG;
    m_extPointId = *id;
    atl::CComPtr<IJvExtensionLogic> logic;
    if (FAILED(Util::Extension::CreateExtensionLogic(*id, &logic)) || !logic)
        return S_OK; // without a logic every other operation treats the point as not set
    m_logic = logic;
    logic->SetLimit(kLogicValueAtStart);
    logic->SetSink(m_logicSink.Get());
    return S_OK;
}

HRESULT CFqElementExtLogic::get_param(IJvDataRead **param)
{
    if (!param)
        return E_INVALIDARG;
    *param = m_param.p;
    if (m_param)
        m_param->AddRef();
    return S_OK;
}

HRESULT CFqElementExtLogic::put_param(IJvDataRead *param)
{
    // Cleared first, so a failed copy leaves no parameters rather than the old ones. Passing null
    // just clears them.
    m_param = nullptr;
    if (!param)
        return S_OK;
    atl::CComPtr<IJvData> copy;
    if (FAILED(Util::Data::CreateJvData(&copy)) || !copy || FAILED(param->CopyTo(copy)))
        return E_FAIL;
    m_param = copy;
    return S_OK;
}

HRESULT CFqElementExtLogic::put_loaded(int loaded)
{
    if (loaded == m_loaded)
        return S_OK;
    // Stored before the list changes because the listener methods test it: registrations that
    // arrive during a clear are already ignored. The result of loading or clearing is not passed
    // on, so S_OK does not prove that a list was built.
    m_loaded = loaded;
    if (loaded)
        LoadExtensionList();
    else
        ClearExtensionList();
    return S_OK;
}

HRESULT CFqElementExtLogic::get_loaded(int *loaded)
{
    if (!loaded)
        return E_INVALIDARG;
    *loaded = m_loaded;
    return S_OK;
}

HRESULT CFqElementExtLogic::SetLogicValue(int value)
{
    if (!m_logic)
        return E_INVALIDARG;
    return m_logic->SetLimit(value);
}

HRESULT CFqElementExtLogic::GetLogicValue(int *value)
{
    if (!value || !m_logic)
        return E_INVALIDARG;
    return m_logic->GetLimit(value);
}

HRESULT CFqElementExtLogic::put_listen(int listen)
{
    if (listen == m_listen)
        return S_OK;
    m_listen = listen;
    Listen(listen != 0);
    return S_OK;
}

HRESULT CFqElementExtLogic::get_listen(int *listen)
{
    if (!listen)
        return E_INVALIDARG;
    *listen = m_listen;
    return S_OK;
}

HRESULT CFqElementExtLogic::CallLogic(int a, int b)
{
    if (!m_logic) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"%s", L"必须先调用put_extPointId!");
        return E_FAIL;
    }
    atl::CComPtr<IJvExtensionLogic> logic = m_logic;
    logic->Call(a, b, 0);
    return S_OK;
}

HRESULT CFqElementExtLogic::SetLogicOptionA(int value) { return m_logic ? m_logic->SetDescending(value) : E_FAIL; }

HRESULT CFqElementExtLogic::SetLogicOptionB(int value)
{
    return m_logic ? m_logic->SetNotifyListChanged(value) : E_FAIL;
}

HRESULT CFqElementExtLogic::OnAddExtension(IJvExtensionAgent *, int *) { return S_OK; }

HRESULT CFqElementExtLogic::OnRemoveExtension(IJvExtensionAgent *) { return S_OK; }

HRESULT CFqElementExtLogic::OnUpdateExtension(IJvExtensionAgent *, LPCWSTR, IJvData *, int *respond)
{
    if (respond)
        *respond = 1;
    return S_OK;
}

HRESULT CFqElementExtLogic::OnRefreshExtension(IJvExtensionAgent *, LPCWSTR, int, int *) { return S_OK; }

// S_OK does not mean there are properties: when the agent has no id or gives nothing, *properties
// stays as the caller left it, so start it at null and test it. When it is set, the caller owns
// the reference. FQEVT_EXTPROPERTIES fires before the caller receives them.
HRESULT CFqElementExtLogic::UtilGetProperties(IJvExtensionAgent *agent, LPCWSTR kind, int forceDynamic,
                                              IJvData **properties)
{
    if (!agent || !properties)
        return E_INVALIDARG;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    atl::CComPtr<IJvData> props;
    HRESULT hr = Util::Fq::GetElementExtProperties(agent, forceDynamic, const_cast<wchar_t *>(kind), m_param, &props);
    if (FAILED(hr))
        LogItemFailure(L"properties of", extId, hr);
    if (props) {
        atl::CComPtr<IJvData> bag = NewBag();
        if (bag) {
            bag->PutString(L"strType", kind);
            bag->PutGUID(L"guidExtId", extId);
            bag->PutData(L"pProperties", props);
        }
        m_events.FireEvent(FQEVT_EXTPROPERTIES, bag);
        *properties = props.Detach();
    }
    return S_OK;
}

// Reports like UtilGetProperties: *control is written only when a control was made, and an agent's
// failure is logged but still answered with S_OK.
HRESULT CFqElementExtLogic::UtilGetControl(IJvExtensionAgent *agent, LPCWSTR kind, IFqElement *parent,
                                           IFqControl **control)
{
    if (!agent || !parent || !control)
        return E_INVALIDARG;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    IFqControl *answer = nullptr;
    HRESULT hr = Util::Fq::GetElementExtControl(agent, const_cast<wchar_t *>(kind), m_param, parent, &answer);
    atl::CComPtr<IFqControl> made;
    if (FAILED(hr))
        LogItemFailure(L"control of", extId, hr); // a failing agent's out value is not touched
    else
        made.Attach(answer);
    if (made) {
        // The name links the item back to its extension: ExtensionIdOfName reads the id from it.
        // It is put before the event, so listeners already see the named control.
        made->put_name(CJvBSTR(ItemName(extId)));
        atl::CComPtr<IJvData> bag = NewBag();
        if (bag) {
            bag->PutGUID(L"guidExtId", extId);
            bag->PutInterface(L"pControl", IID_IFqControl, made);
        }
        m_events.FireEvent(FQEVT_EXTCONTROL, bag);
        *control = made.Detach();
    }
    return S_OK;
}

// Goes from the core to the point object and asks that for the agent. If a step fails the result
// is null, even if FindAgent had written something.
atl::CComPtr<IJvExtensionAgent> CFqElementExtLogic::FindAgent(REFGUID extId)
{
    atl::CComPtr<IJvCore> core;
    atl::CComPtr<IUnknown> object;
    atl::CComPtr<IJvExtensionAgentPoint> point;
    atl::CComPtr<IJvExtensionAgent> agent;
    if (FAILED(Util::Core::GetPlatformCore(&core)) || !core ||
        FAILED(core->GetExtensionPoint(&m_extPointId, &object)) || !object ||
        FAILED(point.QueryFrom(object)) || !point ||
        FAILED(point->FindAgent(&extId, &agent)))
        agent = nullptr;
    return agent;
}

HRESULT CFqElementExtLogic::FireExtEvent(const GUID *extId, int eventId, IJvDataRead *args)
{
    if (!extId)
        return E_INVALIDARG;
    // The agent is looked up by id for each event instead of being stored, so an extension that
    // the point no longer finds gives E_FAIL.
    atl::CComPtr<IJvExtensionAgent> agent = FindAgent(*extId);
    if (!agent)
        return E_FAIL;
    return Util::Fq::OnElementExtEvent(agent, eventId, args, m_param);
}

HRESULT CFqElementExtLogic::OnExtensionRegister(IJvExtensionAgent *agent)
{
    // Being unloaded is a normal state and answers S_OK; being loaded without a logic is an error.
    if (!m_loaded)
        return S_OK;
    if (!agent || !m_logic)
        return E_FAIL;
    atl::CComPtr<IJvExtensionLogic> logic = m_logic;
    return logic->OnRegister(agent, 0);
}

HRESULT CFqElementExtLogic::OnExtensionUnregister(IJvExtensionAgent *agent)
{
    if (!m_loaded)
        return S_OK;
    if (!agent || !m_logic)
        return E_FAIL;
    atl::CComPtr<IJvExtensionLogic> logic = m_logic;
    return logic->OnUnregister(agent, 0);
}

// An update passes two gates before it reaches the logic. The kind can refuse by setting respond
// to 0, and then a listener of FQEVT_EXTUPDATE can refuse through bRespond in the bag. For
// example, when the kind leaves respond at 1 and a listener writes 0, still reads 0 and Update is
// not called.
HRESULT CFqElementExtLogic::OnExtensionUpdate(IJvExtensionAgent *agent, LPCWSTR type, IJvData *info)
{
    if (!m_loaded)
        return S_OK;
    if (!agent || !m_logic)
        return E_FAIL;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    const GUID extId = ExtensionIdOf(agent);
    if (IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    int respond = 1;
    atl::CComPtr<IFqElementExtLogic> own = OwnInterface();
    if (!own)
        return E_FAIL;
    own->OnUpdateExtension(agent, type, info, &respond);
    if (!respond)
        return S_OK;
    atl::CComPtr<IJvData> bag = NewBag();
    if (!bag)
        return E_FAIL;
    bag->PutString(L"bsType", type ? type : L"");
    bag->PutGUID(L"guidExtId", extId);
    if (info)
        bag->PutData(L"pUpdateInfo", info);
    bag->PutInt(L"bRespond", 1);
    m_events.FireEvent(FQEVT_EXTUPDATE, bag);
    int still = 0;
    if (FAILED(bag->GetInt(L"bRespond", &still)) || !still)
        return S_OK;
    atl::CComPtr<IJvExtensionLogic> logic = m_logic;
    return logic->Update(agent, type, info, 0);
}

HRESULT CFqElementExtLogic::SinkAddExtension(IJvExtensionAgent *agent, int *added)
{
    if (!agent || !added)
        return E_INVALIDARG;
    atl::CComPtr<IFqElementExtLogic> own = OwnInterface();
    if (!own)
        return E_FAIL;
    atl::CComPtr<IJvExtensionAgent> hold(agent); // the kind's work may drop every other reference
    HRESULT hr = own->OnAddExtension(agent, added);
    // A kind's failure is logged and becomes added = 0 with S_OK, so the logic sees an item that
    // was not added rather than an error.
    if (FAILED(hr)) {
        LogItemFailure(L"item of", ExtensionIdOf(agent), hr);
        *added = 0;
    }
    return S_OK;
}

HRESULT CFqElementExtLogic::SinkRemoveExtension(IJvExtensionAgent *agent)
{
    if (!agent)
        return E_INVALIDARG;
    atl::CComPtr<IFqElementExtLogic> own = OwnInterface();
    if (!own)
        return E_FAIL;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    own->OnRemoveExtension(agent);
    return S_OK;
}

HRESULT CFqElementExtLogic::SinkRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int value, int *done)
{
    if (!agent || !done)
        return E_INVALIDARG;
    atl::CComPtr<IFqElementExtLogic> own = OwnInterface();
    if (!own)
        return E_FAIL;
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    HRESULT hr = own->OnRefreshExtension(agent, kind, value, done);
    if (FAILED(hr))
        LogItemFailure(L"refresh of", ExtensionIdOf(agent), hr);
    return S_OK;
}

HRESULT CFqElementExtLogic::SinkListChanged()
{
    m_events.FireEvent(FQEVT_EXTLISTCHANGED, nullptr);
    return S_OK;
}
