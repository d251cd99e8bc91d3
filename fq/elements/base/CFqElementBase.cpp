/*
 * Holds what an element has even without a tree: a borrowed owner, a config name and a place in
 * the live count. Agent membership follows the name: ChangeConfigName leaves the old agent, joins
 * the new one and records the pointer it used, with which the destructor leaves again. Questions
 * to the owner go through SelfAnswer, which keeps the answer until SetOwner resets it. SetOwner
 * must therefore come before the config is parsed, since without an element there is nothing to
 * register.
 */
#include "CFqElementBase.h"

#include <map>
#include <utility>
#include <vector>

#include "atl/ComPtr.h"

#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"

#include "FqElementIids.h"

namespace {

// Plain and unguarded: elements live on the window thread.
unsigned int g_liveElements = 0;

HRESULT ReadAttachParam(IJvData *metadata, IJvData **param)
{
    *param = nullptr;
    // AttachTo ignores this result: without metadata the element is still attached, with a null
    // param.
    if (!metadata)
        return S_FALSE;
    return Util::Metadata::GetInterface(metadata, L"attachParam", param);
}

// The elements process-lived owners hold, by COM identity, with their number of holds.
std::map<IUnknown *, unsigned int> &KeptElements()
{
    static std::map<IUnknown *, unsigned int> kept;
    return kept;
}

} // namespace

unsigned int GetFqElementCount() { return g_liveElements; }

// Counts distinct elements, not holds: one element held twice counts as 1.
unsigned int GetFqKeptElementCount() { return static_cast<unsigned int>(KeptElements().size()); }

namespace Util {
namespace Fq {
// Querying for IUnknown gives one pointer per object, whichever interface the caller passes. Two
// keeps make the count 2, the first drop leaves 1 and the entry stays, the second reaches 0 and
// erases it. The map takes no reference, so the last drop must come while the element can still be
// queried.
void KeepElementForProcess(IUnknown *element, BOOL keep)
{
    atl::CComPtr<IUnknown> identity;
    if (!element || FAILED(identity.QueryFrom(element)) || !identity)
        return;
    std::map<IUnknown *, unsigned int> &kept = KeptElements();
    if (keep) {
        ++kept[identity.p];
        return;
    }
    auto found = kept.find(identity.p);
    if (found != kept.end() && --found->second == 0)
        kept.erase(found);
}
} // namespace Fq
} // namespace Util

bool RegisterWithConfigAgent(IFqElement *element, BSTR name)
{
    if (!name || !element)
        return false;
    atl::CComPtr<IFqConfigAgentMgr> manager;
    if (!Util::Fq::GetConfigAgentMgr(&manager) || !manager)
        return false;
    atl::CComPtr<IFqConfigAgent> agent;
    if (FAILED(manager->GetAgent(name, &agent)) || !agent)
        return false;
    agent->AddElement(element);
    return true;
}

void UnregisterFromConfigAgent(IFqElement *element, BSTR name)
{
    if (!name || !element)
        return;
    atl::CComPtr<IFqConfigAgentMgr> manager;
    if (!Util::Fq::GetConfigAgentMgr(&manager) || !manager)
        return;
    atl::CComPtr<IFqConfigAgent> agent;
    // Uses FindAgent, not GetAgent: leaving must not make an agent just to remove something from
    // it.
    if (SUCCEEDED(manager->FindAgent(name, &agent)) && agent)
        agent->RemoveElement(element);
}

BOOL DetachTriggers(IFqElement *frame)
{
    if (!frame)
        return FALSE;
    std::vector<atl::CComPtr<IFqElement>> triggers;
    int count = 0;
    frame->GetAttachedCount(&count);
    // Triggers are collected before one is detached, because Detach takes the trigger out of the
    // frame's list and shifts the indices. With triggers at 0 and 1, detaching the first at once
    // would move the second to 0, and the loop would go on at 1 and miss it.
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqElement> attached;
        if (FAILED(frame->GetAttached(i, &attached)) || !attached)
            continue;
        atl::CComPtr<IUnknown> marker;
        if (SUCCEEDED(marker.QueryFrom(attached, kIidFqTriggerBase)) && marker)
            triggers.push_back(std::move(attached));
    }
    frame->Lock();
    for (atl::CComPtr<IFqElement> &trigger : triggers) {
        trigger->Detach();
        // Released one by one, so a trigger's final release happens while the frame is still
        // locked.
        trigger = nullptr;
    }
    frame->Unlock();
    return TRUE;
}

namespace {
// Never a real interface pointer (COM pointers are at least 4-byte aligned).
char g_notAsked;
} // namespace

// Null cannot mark an unasked slot, because null is itself a kept answer: the owner was asked and
// refused.
IUnknown *const CFqElementBase::kNotAsked = reinterpret_cast<IUnknown *>(&g_notAsked + 1);

CFqElementBase::CFqElementBase()
    : m_owner(nullptr), m_selfElement(kNotAsked), m_selfFrame(kNotAsked), m_selfHooks(kNotAsked),
      m_selfFrameMsgHandler(kNotAsked), m_agentElement(nullptr)
{
    ++g_liveElements;
}

CFqElementBase::~CFqElementBase()
{
    // Only an element that joined an agent leaves one (so no manager is made at teardown); the
    // pointer is only compared by the agent, never called.
    if (m_agentElement)
        UnregisterFromConfigAgent(m_agentElement, m_config);
    --g_liveElements;
}

IUnknown *CFqElementBase::GetOuter() { return m_owner; }

HRESULT CFqElementBase::AttachTo(IFqElement *host, IJvData *metadata)
{
    if (!host)
        return S_FALSE;
    atl::CComPtr<IJvData> param;
    ReadAttachParam(metadata, &param);
    return host->AddAttached(GetSelfElement(), param);
}

HRESULT CFqElementBase::Init() { return S_OK; }
HRESULT CFqElementBase::Detach() { return S_OK; }
HRESULT CFqElementBase::Uninit() { return S_OK; }
HRESULT CFqElementBase::Lock() { return S_OK; }
HRESULT CFqElementBase::Unlock() { return S_OK; }

HRESULT CFqElementBase::IsLocked(BOOL *locked)
{
    if (locked)
        *locked = FALSE;
    return S_OK;
}

BOOL CFqElementBase::CheckValid() { return TRUE; }

HRESULT CFqElementBase::IsValid(BOOL *valid)
{
    if (valid)
        *valid = TRUE;
    return S_OK;
}

HRESULT CFqElementBase::GetHost(IFqElement **) { return E_NOTIMPL; }

HRESULT CFqElementBase::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CJvBSTR config;
    // Compared with S_OK, not SUCCEEDED: on S_FALSE the current name and agent stay.
    if (node->GetString(L"config", &config) == S_OK)
        ChangeConfigName(config);
    return S_OK;
}

HRESULT CFqElementBase::ReservedOperation(LONG_PTR) { return E_NOTIMPL; }
HRESULT CFqElementBase::AddAttached(IFqElement *, IJvData *) { return E_NOTIMPL; }
HRESULT CFqElementBase::RemoveAttached(IFqElement *) { return E_NOTIMPL; }
HRESULT CFqElementBase::GetAttached(int, IFqElement **) { return E_NOTIMPL; }
HRESULT CFqElementBase::FindElementByName(BSTR, IFqElement **) { return E_NOTIMPL; }
HRESULT CFqElementBase::GetAttachedCount(int *) { return E_NOTIMPL; }
HRESULT CFqElementBase::AddDetachListener(IFqDestroyListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::RemoveDetachListener(IFqDestroyListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::OnAttachedAdded(IFqElement *) { return E_NOTIMPL; }
HRESULT CFqElementBase::OnAttachedRemoved(IFqElement *) { return E_NOTIMPL; }
HRESULT CFqElementBase::AddAttachListener(IFqAttachListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::RemoveAttachListener(IFqAttachListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::GetScriptObject(IDispatch **) { return E_NOTIMPL; }

HRESULT CFqElementBase::SetOwner(IUnknown *owner)
{
    // No reference is taken, as the owner embeds this object. The kept answers belong to the
    // previous owner and are forgotten with it.
    m_owner = owner;
    m_selfElement = m_selfFrame = m_selfHooks = m_selfFrameMsgHandler = kNotAsked;
    return S_OK;
}

HRESULT CFqElementBase::GetOwner(IUnknown **owner)
{
    if (!owner)
        return E_FAIL;
    return atl::CComPtr<IUnknown>(m_owner).CopyTo(owner);
}

// A name that was never set comes back as an empty string, not as null.
HRESULT CFqElementBase::get_config(BSTR *config)
{
    if (!config)
        return E_FAIL;
    *config = m_config.m_str ? m_config.Copy() : SysAllocString(L"");
    return S_OK;
}

namespace {
// The owner's answer for Itf, borrowed (the owner outlives every call that uses the pointer), asked only
// while kept is kNotAsked.
template <class Itf>
Itf *SelfAnswer(IUnknown *owner, IUnknown *&kept, IUnknown *notAsked)
{
    if (!owner)
        return nullptr;
    // The query's reference is dropped at the end of the block; only the bare pointer stays. A
    // refusal is kept as null, so it costs one query as well.
    if (kept == notAsked) {
        atl::CComPtr<Itf> answer;
        if (FAILED(answer.QueryFrom(owner)))
            answer = nullptr;
        kept = answer.p;
    }
    return static_cast<Itf *>(kept);
}
} // namespace

IFqElement *CFqElementBase::GetSelfElement() { return SelfAnswer<IFqElement>(m_owner, m_selfElement, kNotAsked); }

IFqMsgHookSupporter *CFqElementBase::GetSelfHooks()
{
    return SelfAnswer<IFqMsgHookSupporter>(m_owner, m_selfHooks, kNotAsked);
}

IFqFrameMsgHandler *CFqElementBase::GetSelfFrameMsgHandler()
{
    return SelfAnswer<IFqFrameMsgHandler>(m_owner, m_selfFrameMsgHandler, kNotAsked);
}

void CFqElementBase::ChangeConfigName(BSTR name)
{
    // The pointer the agent already knows is preferred, since the agent finds the element by
    // comparing it.
    IFqElement *self = m_agentElement ? m_agentElement : GetSelfElement();
    // Must run before m_config changes, as the old name finds the old agent. Going from "a" to "b"
    // leaves a's agent, then joins b's. If b has none, m_agentElement stays null and the
    // destructor has nothing to leave.
    UnregisterFromConfigAgent(self, m_config);
    m_agentElement = nullptr;
    m_config = name;
    if (RegisterWithConfigAgent(self, m_config))
        m_agentElement = self;
}
