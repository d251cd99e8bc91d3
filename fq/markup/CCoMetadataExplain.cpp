/*
 * Turns a metadata node into an attached, initialised element by recursion: ExplainNode finds or
 * creates the element, declares the node's commands, applies properties and calls ExplainChildren,
 * which calls ExplainNode again for each child node. Names link the parts: an element found by
 * name in the current environment is reused, and declared commands are put there before the node
 * is attached. A failing child or command is skipped, while a failure of the node itself is
 * returned as E_FAIL.
 */
#include "CCoMetadataExplain.h"

#include <map>
#include <wchar.h>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"

#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"

#include "FqFrame.h"

FQ_COM_CLASS(CCoMetadataExplain, IFqMetadataExplain);

namespace {

const wchar_t kPlaceholderIid[] = L"00000000-0000-0000-0000-000000000000";
const int kPlaceholderLength = static_cast<int>(sizeof(kPlaceholderIid) / sizeof(kPlaceholderIid[0])) - 1;
// Stamp of a copy never prepared. The manager's count starts at 0, so 0xFFFFFFFF compares as
// modified and forces a preparation.
const DWORD kNoModifyTime = static_cast<DWORD>(-1);
const int kAssertLevel = 2;

atl::CComPtr<IFqEnvironment> CurrentEnvironment()
{
    atl::CComPtr<IFqEnvironmentMgr> environments;
    atl::CComPtr<IFqEnvironment> current;
    if (Util::Fq::GetEnvironmentMgr(&environments) && environments)
        environments->GetCurrentEnvironment(&current);
    return current;
}

// Null without an environment, an object of that name or an IFqElement on it; the caller then
// creates a new element.
atl::CComPtr<IFqElement> ElementNamed(const CJvBSTR &name)
{
    atl::CComPtr<IFqElement> element;
    atl::CComPtr<IFqEnvironment> current = CurrentEnvironment();
    atl::CComPtr<IUnknown> found;
    if (current && SUCCEEDED(current->GetObject(name.GetString(), &found)) && found)
        element.QueryFrom(found);
    return element;
}

atl::CComPtr<IJvData> NewNode()
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

} // namespace

STDMETHODIMP CCoMetadataExplain::Explain(IJvData *node, IFqElement **element)
{
    if (!node || !element)
        return E_FAIL;
    return ExplainNode(node, element);
}

void CCoMetadataExplain::DeclareCommands(IJvData *node)
{
    atl::CComPtr<IJvData> commands, declare;
    if (FAILED(node->GetData(L"commands", &commands)) || !commands ||
        FAILED(commands->GetData(L"declare", &declare)) || !declare)
        return;
    const int count = declare->GetCount();
    for (int i = 0; i < count; ++i) {
        CJvBSTR key;
        atl::CComPtr<IJvData> command;
        if (FAILED(declare->GetNameAt(i, &key)) || FAILED(declare->GetData(key, &command)) || !command)
            continue;
        atl::CComPtr<IFqElement> made;
        // A placeholder node succeeds without an element, so the pointer is tested as well as the
        // result.
        if (FAILED(ExplainNode(command, &made)) || !made)
            continue;
        CJvBSTR name;
        made->get_name(&name);
        atl::CComPtr<IFqEnvironment> current = CurrentEnvironment();
        if (current)
            current->SetObject(name.GetString(), made);
    }
}

HRESULT CCoMetadataExplain::ExplainNode(IJvData *node, IFqElement **element, IFqElement *parentGiven)
{
    // The class key read in place: it is only parsed (and named in the logs) before the node changes.
    LPCWSTR iidText = nullptr;
    int iidLength = 0;
    if (node->GetStringRef(L"iid", &iidText, &iidLength) != S_OK || !iidText) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"CCoMetadataExplain::Explain| a node without \"iid\"");
        return E_FAIL;
    }
    if (iidLength == kPlaceholderLength && wmemcmp(iidText, kPlaceholderIid, kPlaceholderLength) == 0)
        return S_OK;

    CJvBSTR name;
    atl::CComPtr<IFqElement> byName;
    if (node->GetString(L"name", &name) == S_OK)
        byName = ElementNamed(name);
    GUID iid;
    if (FAILED(Util::Com::GuidFromString(iidText, &iid))) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"CCoMetadataExplain::Explain| %s: bad iid %s",
                  name.GetString(), iidText);
        return E_FAIL;
    }
    // A given element comes first, then the one found by name, then a new object. The iid is
    // passed as both class and interface, and the pointer is kept as IFqElement, so that interface
    // has to derive from it.
    atl::CComPtr<IFqElement> built;
    if (*element) {
        atl::CComPtr<IUnknown> answer;
        if (FAILED(answer.QueryFrom(*element, iid)) || !answer)
            return E_FAIL;
        built = *element;
    } else if (byName) {
        built = byName;
    } else if (FAILED(Util::Fq::CreateObject(iid, iid, reinterpret_cast<void **>(&built))) || !built) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert",
                  L"CCoMetadataExplain::Explain| %s: no class for %s", name.GetString(), iidText);
        return E_FAIL;
    }

    DeclareCommands(node);

    atl::CComPtr<IFqElement> parent(parentGiven);
    if (!parent)
        Util::Data::GetInterface(node, L"parent", parent);

    // The config agents prepare a copy of the node ("configs") that is kept between explains.
    atl::CComPtr<IJvData> props, configs;
    node->GetData(L"properties", &props);
    CJvBSTR configNames;
    if (props && props->GetString(L"config", &configNames) == S_OK) {
        // A kept copy stamped 3 is used as it is while the manager's count is 3 and prepared again
        // once it is 4.
        DWORD modifyTime = kNoModifyTime;
        if (FAILED(node->GetData(L"configs", &configs)) || !configs)
            configs = NewNode();
        else if (FAILED(node->GetDWORD(L"ModifyTime", &modifyTime)))
            modifyTime = kNoModifyTime;
        atl::CComPtr<IFqConfigAgentMgr> agents;
        BOOL modified = FALSE;
        if (Util::Fq::GetConfigAgentMgr(&agents) && agents && SUCCEEDED(agents->IsModified(modifyTime, &modified)) &&
            modified && configs) {
            // New nodes replace the kept ones so that nothing from the last preparation remains in
            // them, and the agents work on a copy of the properties, not on the node's own.
            atl::CComPtr<IJvData> children = NewNode(), copied = NewNode();
            configs->PutData(L"children", children);
            configs->PutData(L"properties", copied);
            props->CopyTo(copied);
            agents->PrepareMetadata(configNames, configs);
            node->PutData(L"configs", configs);
        } else if (!agents) {
            configs = nullptr; // nothing prepares them: the element reads its own values
        }
    }

    atl::CComPtr<IFqFrame> frame;
    frame.QueryFrom(built);
    // Lock and the layout suspension must be undone on each way out below. LayoutChild(nullptr)
    // follows the resume, so layout waits until the children exist.
    built->Lock();
    if (frame)
        frame->SuspendLayout(TRUE);
    // Named before it is attached: the host's attach listeners (a script publishing names) see the name.
    if (!name.IsEmpty())
        built->put_name(name);
    // A given or reused element lives on after the failure and must not stay locked or suspended.
    if (FAILED(built->AttachTo(parent, node))) {
        if (frame) {
            frame->SuspendLayout(FALSE);
            frame->LayoutChild(nullptr);
        }
        built->Unlock();
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"CCoMetadataExplain::Explain| %s cannot be attached",
                  name.GetString());
        return E_FAIL;
    }
    // The prepared properties began as a copy of the node's own, so those are not parsed a second
    // time. Children supplied by the configuration are built before the node's own.
    if (configs) {
        atl::CComPtr<IJvData> configProps;
        configs->GetData(L"properties", &configProps);
        built->ParseAttributes(configProps);
        ExplainChildren(configs, built);
    } else {
        built->ParseAttributes(props);
    }
    ExplainChildren(node, built);
    built->Init();
    if (frame) {
        frame->SuspendLayout(FALSE);
        frame->LayoutChild(nullptr);
    }
    built->Unlock();
    // A given element is already the caller's; only a found or new one passes its reference out.
    if (!*element)
        *element = built.Detach();
    return S_OK;
}

// Builds the children before linking groups, so a member may precede its owner: if child 0 has
// cmd.group "edit" and child 2 has cmd.createGroup "edit", child 0 is attached to child 2 after
// the loop.
void CCoMetadataExplain::ExplainChildren(IJvData *node, IFqElement *parent)
{
    atl::CComPtr<IJvData> children;
    if (FAILED(node->GetData(L"children", &children)) || !children)
        return;
    std::map<std::wstring, std::vector<atl::CComPtr<IFqElement>>> members;
    std::map<std::wstring, atl::CComPtr<IFqElement>> owners;
    const int count = children->GetCount();
    for (int i = 0; i < count; ++i) {
        LPCWSTR key = nullptr; // in place: used before anything can change the children's node
        atl::CComPtr<IJvData> child;
        if (FAILED(children->GetNameRefAt(i, &key)) || !key || children->CheckType(key, JVDT_DATA) != S_OK ||
            FAILED(children->GetData(key, &child)) || !child)
            continue;
        atl::CComPtr<IFqElement> made;
        if (SUCCEEDED(ExplainNode(child, &made, parent)) && made) {
            CJvBSTR group, owned;
            if (child->GetString(L"cmd.group", &group) == S_OK && !group.IsEmpty())
                members[group.GetString()].push_back(made);
            // If two children create the same group, the later one becomes its owner.
            if (child->GetString(L"cmd.createGroup", &owned) == S_OK)
                owners[owned.GetString()] = made;
        }
    }
    // Members of a group nobody created stay unlinked; they are still ordinary children.
    for (auto &owner : owners) {
        auto group = members.find(owner.first);
        if (group == members.end())
            continue;
        for (auto &member : group->second)
            owner.second->AddAttached(member, nullptr);
    }
}
