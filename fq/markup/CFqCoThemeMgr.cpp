/*
 * Reads named text values from theme documents into one tree and answers dotted paths from it.
 * ParseThemeGroup walks a document through ReadGroup and ReadValue, which store each value and
 * announce it at once to its subscribers. Resolve turns a path into a node without following
 * references; GetThemeValue follows them on top of it, at the time of the question. Paths are
 * looked up in what has been read so far, so a document must be parsed before its paths can be
 * subscribed to or its groups used as a base.
 */
#include "CFqCoThemeMgr.h"

#include <set>

#include "atl/ComBSTR.h"
#include "fq/FqXmlApi.h"
#include "jv/JvXmlChildren.h"
#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"
#include "runtime/FqRegistry.h"
#include "FqXmlNodes.h"

FQ_COM_CLASS(CFqCoThemeMgr, IFqThemeMgr);

namespace {

const wchar_t kRootValue[] = L"ThemeRoot";
const wchar_t kThemeCore[] = L"platform"; // the core whose labels theme documents are written for
const wchar_t kThemeTag[] = L"Theme";
const wchar_t kGroupTag[] = L"TG";
const wchar_t kValueTag[] = L"TV";
const wchar_t kValueChildTag[] = L"Value";
const wchar_t kValueOpen[] = L"<Value>";
const wchar_t kValueClose[] = L"</Value>";
const wchar_t kReferenceType[] = L"ref";
const wchar_t kPathSeparator = L'.';

// The markup inside a "Value" child: its XML with the first "<Value>" and the first "</Value>" taken
// out; empty when either tag is not there as written.
std::wstring InnerValueText(IXMLDOMNode *child)
{
    atl::CComBSTR xml;
    if (FAILED(child->get_xml(&xml)) || !xml.m_str)
        return std::wstring();
    std::wstring text(xml.m_str, SysStringLen(xml.m_str));
    size_t open = text.find(kValueOpen);
    // The tags are matched as plain text, so an opening tag that carries attributes does not
    // match. An empty result makes ReadValue reject the entry.
    size_t close = text.find(kValueClose);
    if (open == std::wstring::npos || close == std::wstring::npos)
        return std::wstring();
    const size_t openLength = wcslen(kValueOpen), closeLength = wcslen(kValueClose);
    if (close < open) { // remove the later one first so the earlier position stays right
        text.erase(open, openLength);
        text.erase(close, closeLength);
    } else {
        text.erase(close, closeLength);
        text.erase(open, openLength);
    }
    return text;
}

std::wstring JoinPath(const std::wstring &parent, const std::wstring &name)
{
    return parent + kPathSeparator + name;
}

HRESULT Malformed(LPCWSTR file, const std::wstring &where, LPCWSTR what)
{
    LogPrintf(JV_LOG_HERE, 2, L"Assert", L"CFqCoThemeMgr::ParseThemeGroup| %s: %s %s", file,
              where.c_str(), what);
    return E_FAIL;
}

} // namespace

CFqCoThemeMgr::CFqCoThemeMgr() : m_root(kRootValue, std::wstring()) {}

CFqCoThemeMgr::~CFqCoThemeMgr() = default;

// Walks down one piece at a time, and a piece without a child ends the walk with null. "ns..group"
// reaches the same node as "ns.group", while "." holds no piece at all and gives null, not the
// root.
CFqThemeNode *CFqCoThemeMgr::Resolve(LPCWSTR path) const
{
    if (!path)
        return nullptr;
    const CFqThemeNode *node = &m_root;
    bool any = false;
    const wchar_t *piece = path;
    while (node) {
        const wchar_t *end = wcschr(piece, kPathSeparator);
        size_t length = end ? size_t(end - piece) : wcslen(piece);
        if (length) {
            node = node->FindChild(std::wstring(piece, length));
            any = true;
        }
        if (!end)
            break;
        piece = end + 1;
    }
    return any ? const_cast<CFqThemeNode *>(node) : nullptr;
}

STDMETHODIMP CFqCoThemeMgr::ParseThemeGroup(BSTR path, BSTR defaultNamespace)
{
    const DWORD start = GetTickCount();
    LPCWSTR file = path ? path : L"";
    atl::CComPtr<IXMLDOMNode> root;
    if (FAILED(Util::Fq::LoadXml(path, kThemeCore, &root)) || !root)
        return Malformed(file, L"document", L"cannot be loaded");
    if (NodeName(root) != kThemeTag)
        return Malformed(file, NodeName(root), L"is not a theme document (root \"Theme\")");

    std::wstring spaceName;
    if (!GetAttribute(root, L"namespace", &spaceName) && defaultNamespace)
        spaceName.assign(defaultNamespace, SysStringLen(defaultNamespace));
    CFqThemeNode *space = m_root.SetChild(spaceName, std::wstring(), std::wstring());

    for (const atl::CComPtr<IXMLDOMNode> &child : Util::FS::XmlChildElements(root)) {
        if (NodeName(child) != kGroupTag)
            continue;
        // A malformed element stops the parse, but what was read before it stays in the tree and
        // has already been announced.
        HRESULT hr = ReadGroup(file, child, space, spaceName);
        if (FAILED(hr))
            return hr;
    }

    LogPrintf(JV_LOG_HERE, 2, L"Perf.Summary.Startup", L"%s\t%s\t%u",
              L"CFqCoThemeMgr::ParseThemeGroup", file, (unsigned)(GetTickCount() - start));
    return S_OK;
}

HRESULT CFqCoThemeMgr::ReadGroup(LPCWSTR file, IXMLDOMNode *element, CFqThemeNode *space,
                                 const std::wstring &spacePath)
{
    std::wstring name;
    if (!GetAttribute(element, L"name", &name))
        return Malformed(file, JoinPath(spacePath, L"TG"), L"has no \"name\"");
    CFqThemeNode *group = space->SetChild(name, std::wstring(), std::wstring());
    const std::wstring groupPath = JoinPath(spacePath, name);

    // With the base "ns.light" holding "bg", the group gets a child "bg" of type "ref" and value
    // "ns.light.bg". Entries are taken as they stand now: a base that does not resolve is ignored
    // without an error, and entries it gains later are not linked. A group based on itself is
    // passed over, as its entries would refer to themselves.
    std::wstring basePath;
    if (GetAttribute(element, L"base", &basePath) && !basePath.empty()) {
        const CFqThemeNode *base = Resolve(basePath.c_str());
        if (base && base != group) {
            // Copied before any child is set: the group may be the base's own ancestor.
            std::vector<std::wstring> names;
            for (const auto &entry : base->GetChildren())
                names.push_back(entry.first);
            group->SetValue(base->GetValue());
            for (const std::wstring &entry : names)
                group->SetChild(entry, JoinPath(basePath, entry), kReferenceType)->SetSource(file);
        }
    }

    // Own entries are set after the references, so that for a name found in both the group's own
    // value is the one that stays.
    for (const atl::CComPtr<IXMLDOMNode> &child : Util::FS::XmlChildElements(element)) {
        if (NodeName(child) != kValueTag)
            continue;
        HRESULT hr = ReadValue(file, child, group, groupPath);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CFqCoThemeMgr::ReadValue(LPCWSTR file, IXMLDOMNode *element, CFqThemeNode *group,
                                 const std::wstring &groupPath)
{
    std::wstring name, type, value;
    if (!GetAttribute(element, L"name", &name))
        return Malformed(file, JoinPath(groupPath, L"TV"), L"has no \"name\"");
    const std::wstring valuePath = JoinPath(groupPath, name);
    if (!GetAttribute(element, L"type", &type))
        return Malformed(file, valuePath, L"has no \"type\"");
    if (!GetAttribute(element, L"value", &value)) {
        for (const atl::CComPtr<IXMLDOMNode> &child : Util::FS::XmlChildElements(element)) {
            if (NodeName(child) == kValueChildTag)
                value = InnerValueText(child); // the last one wins
        }
    }
    // Empty text counts as missing, so a document cannot set an entry to an empty value.
    if (value.empty())
        return Malformed(file, valuePath, L"has no value");
    CFqThemeNode *node = group->SetChild(name, value, type);
    // The source is kept so that GetThemeValue can name the document in which a reference cycle
    // closes.
    node->SetSource(file);
    Announce(node, name);
    return S_OK;
}

void CFqCoThemeMgr::Announce(const CFqThemeNode *node, const std::wstring &name)
{
    // Listeners are called on a copy: one may subscribe or unsubscribe while it is told.
    std::vector<atl::CComPtr<IFqThemeValueListener>> listeners;
    // Subscriptions match by node and not by text, so one made for "ns..group.entry" hears of
    // "ns.group.entry". References are not followed: a subscriber to an alias hears nothing when
    // only the target changes.
    for (const auto &subscription : m_subscriptions) {
        if (Resolve(subscription.first.c_str()) == node)
            listeners.push_back(subscription.second);
    }
    if (listeners.empty())
        return;
    // The strings are copied before the first call, so the listeners get the same values even if
    // one of them changes the tree. A reference is announced with the path it holds, not with the
    // value behind it.
    atl::CComBSTR entry(name.c_str()), value(node->GetValue().c_str()), type(node->GetType().c_str());
    for (const atl::CComPtr<IFqThemeValueListener> &listener : listeners)
        listener->OnThemeValueChanged(entry, value, type);
}

// On S_OK the caller owns the string; a missing node or a cycle gives E_FAIL and leaves *value as
// it was.
STDMETHODIMP CFqCoThemeMgr::GetThemeValue(BSTR path, BSTR *value)
{
    if (!value)
        return E_FAIL;
    std::set<std::wstring> visited;
    std::wstring chain;
    std::wstring current = path ? std::wstring(path, SysStringLen(path)) : std::wstring();
    const CFqThemeNode *last = nullptr; // the reference that led here
    // Each round resolves one path: "ns.g.alias" with the value "ns.g.entry" leads to a second
    // round for the latter, whose plain value is returned. The visited set ends a loop, so two
    // entries that refer to each other are logged as first, second, first again.
    for (;;) {
        if (!chain.empty())
            chain += L" -> ";
        chain += current;
        if (!visited.insert(current).second) {
            LogPrintf(JV_LOG_HERE, 2, L"Assert",
                      L"CFqCoThemeMgr::GetThemeValue| reference cycle: %s (closed in %s)", chain.c_str(),
                      last ? last->GetSource().c_str() : L"");
            return E_FAIL;
        }
        const CFqThemeNode *node = Resolve(current.c_str());
        last = node;
        if (!node)
            return E_FAIL;
        if (!node->IsReference()) {
            *value = SysAllocStringLen(node->GetValue().c_str(), (UINT)node->GetValue().size());
            return *value ? S_OK : E_OUTOFMEMORY;
        }
        current = node->GetValue();
    }
}

STDMETHODIMP CFqCoThemeMgr::Subscribe(BSTR path, IFqThemeValueListener *listener)
{
    // Resolve answers null for a null path, so path can be read below. A path must already be in
    // the tree before anyone can subscribe to it.
    if (!listener || !Resolve(path))
        return E_FAIL;
    const std::wstring key(path, SysStringLen(path));
    auto range = m_subscriptions.equal_range(key);
    // A listener may hold several paths but each path text only once, which lets Unsubscribe stop
    // at the first match.
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.p == listener)
            return E_FAIL;
    }
    m_subscriptions.emplace(key, atl::CComPtr<IFqThemeValueListener>(listener));
    return S_OK;
}

STDMETHODIMP CFqCoThemeMgr::Unsubscribe(BSTR path, IFqThemeValueListener *listener)
{
    if (!listener)
        return E_FAIL;
    // The path must be spelled as it was for Subscribe, since the table is keyed by text.
    auto range = m_subscriptions.equal_range(path ? std::wstring(path, SysStringLen(path)) : std::wstring());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.p == listener) {
            m_subscriptions.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

STDMETHODIMP CFqCoThemeMgr::UnsubscribeAll(IFqThemeValueListener *listener)
{
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        // A null listener removes nothing and still gives S_OK.
        if (listener && it->second.p == listener)
            it = m_subscriptions.erase(it);
        else
            ++it;
    }
    return S_OK;
}

STDMETHODIMP CFqCoThemeMgr::ClearSubscriptions(BSTR path)
{
    // Erases the listeners of this exact text; paths below it keep theirs.
    m_subscriptions.erase(path ? std::wstring(path, SysStringLen(path)) : std::wstring());
    return S_OK;
}

STDMETHODIMP CFqCoThemeMgr::Reserved() { return S_OK; }

namespace Util {
namespace Fq {

BOOL GetThemeMgr(IFqThemeMgr **out)
{
    if (!out)
        return FALSE;
    return GetServiceForGetter(IID_IFqThemeMgr, reinterpret_cast<void **>(out));
}

} // namespace Fq
} // namespace Util
