/*
 * Turns agent markup into a node of typed values and a list of effect nodes, then feeds both to
 * elements. ParseAttributes fills the agent through the put_ methods; PrepareMetadata writes to an
 * element's metadata, Apply to the live element. Both, like AddElement and RemoveElement, also
 * visit the combined agents, under one shared flag that ends cycles. A theme change converts the
 * bound fields again and calls Reapply, which sends the registered elements back through the
 * manager. The type name must be set before array properties or theme bindings, because both look
 * up their field types through it.
 */
#include "CFqConfigAgent.h"

#include <cwchar>

#include "atl/ComBSTR.h"
#include "elements/base/CFqElementBase.h"
#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqLog.h"
#include "CFqCoThemeMgr.h"
#include "FqConfigNames.h"
#include "FqConfigServices.h"

namespace {

// Plain and unguarded: agents live on the window thread.
float g_liveAgents = 0;
// Only grows: StoreSharedElement adds one for each element stored, and replacing a property node
// takes nothing off.
float g_savedElements = 0;

const wchar_t kFieldKey[] = L"field";
const wchar_t kValueKey[] = L"value";
const wchar_t kThemeKey[] = L"theme";
const wchar_t kIidKey[] = L"iid";
const wchar_t kPropertiesKey[] = L"properties";
const wchar_t kChildrenKey[] = L"children";
const wchar_t kEffectNameFormat[] = L"_effect_%d";
const int kFirstEffectNumber = 100; // the first name tried is this + 1
// Still a usable number, so the names run from _effect_101 to _effect_712, which is 612 at most.
const int kLastEffectNumber = 712;
const wchar_t kPathSeparator = L'.';

// A missing key, a failed read and an empty string all come back as an empty string, so callers
// cannot tell them apart.
std::wstring ReadRawString(IJvDataRead *node, LPCWSTR key)
{
    atl::CComBSTR text;
    if (FAILED(node->GetString(key, &text)) || !text.m_str)
        return std::wstring();
    return std::wstring(text.m_str, SysStringLen(text.m_str));
}

// Builds the element a nested node describes, with the id of its "iid"; true when it was built.
// *element (empty on entry) gets the caller's reference.
bool BuildSharedElement(IJvData *description, IFqElement **element, GUID *iid)
{
    if (FAILED(Util::Metadata::TransMd2FqElement(description, element, nullptr, nullptr)) || !*element)
        return false;
    *iid = GUID_NULL;
    // The result is not checked; iid was set to GUID_NULL first so that it has a defined value
    // before the text is parsed.
    Util::Com::GuidFromString(ReadRawString(description, kIidKey).c_str(), iid);
    return true;
}

// Stores the built element under key, counted as kept.
void StoreSharedElement(IJvData *dest, LPCWSTR key, REFGUID iid, IFqElement *element)
{
    if (SUCCEEDED(dest->PutInterface(key, iid, element)))
        ++g_savedElements;
}

// One (field, value text, field type) pair into dest: a structured type becomes a live element, any
// other type a typed value. Nothing is written when the type is unknown or the conversion fails.
void ConvertPair(IFqTypedefMgr *typedefs, const std::wstring &field, const std::wstring &text, BSTR fieldType,
                 IJvData *dest)
{
    atl::CComPtr<IUnknown> typeObject;
    if (FAILED(typedefs->GetType(fieldType, &typeObject)) || !typeObject)
        return;
    atl::CComBSTR name(field.c_str()), value(text.c_str());
    // A plain type is converted straight into dest under the field's own name.
    if (!FqAsStructType(typeObject)) {
        typedefs->ConvertValue(name, value, fieldType, dest);
        return;
    }
    // A structured value first becomes a description node in a scratch node. Only the element
    // built from it reaches dest, so a failure on the way leaves the field as it was.
    atl::CComPtr<IJvData> temporary, description;
    if (FAILED(Util::Fq::CreateDataNode(&temporary)) || !temporary)
        return;
    atl::CComBSTR slot(kStructValueSlot);
    if (FAILED(typedefs->ConvertValue(slot, value, fieldType, temporary)) ||
        FAILED(temporary->GetData(kStructValueSlot, &description)) || !description)
        return;
    atl::CComPtr<IFqElement> element;
    GUID iid;
    if (BuildSharedElement(description, &element, &iid))
        StoreSharedElement(dest, field.c_str(), iid, element);
}

// The entry name a theme path ends with.
std::wstring LastPiece(const std::wstring &path)
{
    // Trailing separators are skipped first. For "colors.text." end is 10 and the separator before
    // it is at 6, so start is 7 and the result is the 4 characters "text". A path of separators
    // alone gives an empty string.
    size_t end = path.find_last_not_of(kPathSeparator);
    if (end == std::wstring::npos)
        return std::wstring();
    size_t start = path.find_last_of(kPathSeparator, end);
    start = start == std::wstring::npos ? 0 : start + 1;
    return path.substr(start, end - start + 1);
}

BOOL CALLBACK RepaintWindow(HWND hwnd, LPARAM)
{
    // RedrawWindow only invalidates here, child windows included; the painting itself comes with
    // later paint messages. Hidden windows are passed over.
    if (IsWindowVisible(hwnd))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    // TRUE keeps the enumeration going; FALSE would stop it at this window.
    return TRUE;
}

// A configuration applied again may change what any window of this thread shows, and draw objects do
// not know the frames that paint them: every visible window of the thread paints again.
void RepaintThreadWindows() { EnumThreadWindows(GetCurrentThreadId(), &RepaintWindow, 0); }

// Marks an agent as inside one of its walks over the combined agents for the guard's life.
class CComboWalk {
public:
    // Create this only after ReachedAgain returned false. The destructor clears the flag without
    // restoring an earlier value, so a nested guard on the same agent would end the outer walk's
    // protection too soon.
    explicit CComboWalk(bool &walking) : m_walking(walking) { m_walking = true; }
    ~CComboWalk() { m_walking = false; }

private:
    bool &m_walking;
};

} // namespace

float GetFqConfigAgentCount() { return g_liveAgents; }
float GetFqConfigAgentSaveElmCount() { return g_savedElements; }

CFqConfigAgent::CFqConfigAgent() : m_configPost(TRUE), m_walking(false) { ++g_liveAgents; }

CFqConfigAgent::~CFqConfigAgent() { --g_liveAgents; }

// The order of the reads matters. configType comes before configProp because the array form needs
// the declared field types, and configTheme comes last because setting the array drops the
// bindings and both forms of configProp start a new property node. A null node changes nothing and
// gives S_FALSE.
HRESULT CFqConfigAgent::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);

    wchar_t *text = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"configType", &text))) {
        put_configType(text);
        Util::Metadata::FreeData(text);
    }
    if (SUCCEEDED(Util::Metadata::Get(node, L"comboConfig", &text))) {
        put_comboConfig(text);
        Util::Metadata::FreeData(text);
    }
    // A missing or unreadable configPost leaves the current setting alone.
    BOOL post = TRUE;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"configPost", &post)))
        m_configPost = post;
    atl::CComPtr<IJvArray> array;
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"configProp", &array)) && array)
        put_configProp(array);
    // Released before its address is passed out again, so the reference from the previous read is
    // not overwritten.
    array.Release();
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"configEffect", &array)) && array)
        put_configEffect(array);
    // The same key is asked for a second time as a node; this is the form whose values are already
    // typed and need no configType.
    atl::CComPtr<IJvData> props;
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"configProp", &props)) && props)
        SetPropertiesFromNode(props);
    array.Release();
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"configTheme", &array)) && array)
        SetThemeBindings(array);
    return S_OK;
}

// Names are looked up on every call, so an agent that the manager gains or replaces later is found
// by the next walk. The returned pointers hold references, which keep the agents alive while the
// caller walks them.
std::vector<atl::CComPtr<IFqConfigAgent>> CFqConfigAgent::CombinedAgents()
{
    std::vector<atl::CComPtr<IFqConfigAgent>> agents;
    if (m_combined.empty())
        return agents;
    atl::CComPtr<IFqConfigAgentMgr> manager;
    if (!Util::Fq::GetConfigAgentMgr(&manager) || !manager)
        return agents;
    for (const std::wstring &name : m_combined) {
        atl::CComPtr<IFqConfigAgent> agent;
        if (SUCCEEDED(manager->GetAgent(atl::CComBSTR(name.c_str()), &agent)) && agent)
            agents.push_back(agent);
    }
    return agents;
}

// If A combines B and B combines A, Apply on A sets A's flag and calls B, which calls A again.
// That second call finds the flag set, logs the name and returns, and the outer calls finish
// normally.
bool CFqConfigAgent::ReachedAgain(LPCWSTR operation)
{
    if (!m_walking)
        return false;
    LogPrintf(JV_LOG_HERE, 2, L"Assert", L"CFqConfigAgent::%s| \"%s\" combines itself (comboConfig cycle)",
              operation, m_name.GetString());
    return true;
}

// Combined agents run first and this agent's values are parsed after them, so its own values are
// the later ones. A null element or a cycle gives S_OK with nothing done.
HRESULT CFqConfigAgent::Apply(IFqElement *element, long)
{
    if (!element || ReachedAgain(L"Apply"))
        return S_OK;
    CComboWalk walk(m_walking);
    for (const atl::CComPtr<IFqConfigAgent> &agent : CombinedAgents())
        agent->Apply(element, 0);
    // With configPost FALSE the values travel through PrepareMetadata instead, and only the
    // effects are handled here.
    if (m_configPost)
        element->ParseAttributes(m_props);
    if (!m_effects.empty()) {
        atl::CComBSTR core;
        Util::Fq::GetPlatformCoreName(&core);
        for (const atl::CComPtr<IJvData> &effect : m_effects) {
            // The effect stays attached to the element through its creation.
            atl::CComPtr<IFqElement> created;
            // The result is ignored, so an effect that cannot be created does not stop the ones
            // after it.
            Util::Fq::RawCreateFqElementByMetadata(effect, &created, element, core.m_str);
        }
    }
    return S_OK;
}

// Own values go in at one of two points: merged before the combined agents run when configPost is
// FALSE, copied after them when it is TRUE. In the second case Apply parses the same values again
// on the live element. Metadata without a "properties" node takes no values, and without a
// "children" node no effects. Null metadata is still passed to the combined agents before E_FAIL
// is returned.
HRESULT CFqConfigAgent::PrepareMetadata(IJvData *metadata)
{
    if (ReachedAgain(L"PrepareMetadata"))
        return S_OK;
    CComboWalk walk(m_walking);
    if (!m_configPost && metadata && m_props) {
        atl::CComPtr<IJvData> properties;
        metadata->GetData(kPropertiesKey, &properties);
        if (properties)
            m_props->MergeInto(properties);
    }
    for (const atl::CComPtr<IFqConfigAgent> &agent : CombinedAgents())
        agent->PrepareMetadata(metadata);
    if (!metadata)
        return E_FAIL;
    if (m_props) {
        atl::CComPtr<IJvData> properties;
        metadata->GetData(kPropertiesKey, &properties);
        if (m_configPost && properties)
            m_props->CopyTo(properties);
    }
    atl::CComPtr<IJvData> children;
    metadata->GetData(kChildrenKey, &children);
    if (m_effects.empty() || !children)
        return S_OK;
    // Declared outside the loop so that each effect continues after the last number tried. If
    // _effect_101 and _effect_103 exist already, three effects become 102, 104 and 105.
    int number = kFirstEffectNumber;
    for (const atl::CComPtr<IJvData> &effect : m_effects) {
        wchar_t name[32];
        bool found = false;
        while (++number <= kLastEffectNumber) {
            swprintf(name, sizeof(name) / sizeof(name[0]), kEffectNameFormat, number);
            // Set before the call, so a name for which GetType writes nothing counts as free.
            DWORD type = JVDT_NONE;
            children->GetType(name, &type);
            if (type == JVDT_NONE) {
                found = true;
                break;
            }
        }
        if (!found)
            break; // every later effect would search past the end as well
        children->PutData(name, effect);
    }
    return S_OK;
}

// Accepts the call and does nothing with the element.
HRESULT CFqConfigAgent::Notify(IFqElement *) { return S_OK; }

// An agent that is only combined by others counts as used too, because AddElement passes each
// element on to the combined agents.
HRESULT CFqConfigAgent::IsUsed(BOOL *used)
{
    if (!used)
        return E_POINTER;
    *used = m_elements.empty() ? FALSE : TRUE;
    return S_OK;
}

// Each call adds one entry, even for an element already listed. No reference is taken, so an
// element must be removed before it is destroyed.
HRESULT CFqConfigAgent::AddElement(IFqElement *element)
{
    if (ReachedAgain(L"AddElement"))
        return S_OK;
    CComboWalk walk(m_walking);
    m_elements.push_back(element);
    for (const atl::CComPtr<IFqConfigAgent> &agent : CombinedAgents())
        agent->AddElement(element);
    return S_OK;
}

// Takes out one entry per call, so an element added twice stays registered until its second
// removal. Entries are matched by pointer value, which means the caller must pass the same
// interface pointer it gave to AddElement.
HRESULT CFqConfigAgent::RemoveElement(IFqElement *element)
{
    if (ReachedAgain(L"RemoveElement"))
        return S_OK;
    CComboWalk walk(m_walking);
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
        if (*it == element) {
            m_elements.erase(it);
            break;
        }
    }
    for (const atl::CComPtr<IFqConfigAgent> &agent : CombinedAgents())
        agent->RemoveElement(element);
    return S_OK;
}

// Goes through the manager rather than calling Apply directly. An element registered more than
// once is handled once per entry.
HRESULT CFqConfigAgent::Reapply()
{
    atl::CComPtr<IFqConfigAgentMgr> manager;
    Util::Fq::GetConfigAgentMgr(&manager);
    // A copy: applying a configuration may change which elements use this agent.
    const std::vector<IFqElement *> elements = m_elements;
    for (IFqElement *registered : elements) {
        atl::CComPtr<IFqElement> element;
        // The query also takes a reference, which keeps the element alive while its triggers are
        // detached and the configuration is applied.
        if (!registered ||
            FAILED(element.QueryFrom(registered)) || !element)
            continue;
        DetachTriggers(element);
        if (manager)
            manager->ApplyToElement(element);
    }
    return S_OK;
}

// Stores the resolved name, not the one passed in. If resolving fails the earlier type name stays.
// Values already converted are not converted again; the new type counts from the next property,
// binding or theme change on.
HRESULT CFqConfigAgent::put_configType(BSTR type)
{
    atl::CComPtr<IFqTypedefMgr> typedefs;
    if (!Util::Fq::GetTypedefMgr(&typedefs) || !typedefs)
        return E_FAIL;
    atl::CComBSTR resolved;
    HRESULT hr = typedefs->ResolveType(type, &resolved);
    if (SUCCEEDED(hr))
        m_typeName = resolved.m_str ? std::wstring(resolved.m_str, SysStringLen(resolved.m_str)) : std::wstring();
    return hr;
}

// Replaces the whole list; names are not checked here but when CombinedAgents looks them up.
HRESULT CFqConfigAgent::put_comboConfig(BSTR names)
{
    m_combined = FqSplitConfigNames(names);
    return S_OK;
}

// This class is not itself the COM listener, so the interface is asked of the owner object. The
// same identity must be used to subscribe and to unsubscribe.
atl::CComPtr<IFqThemeValueListener> CFqConfigAgent::GetSelfListener()
{
    atl::CComPtr<IFqThemeValueListener> listener;
    if (m_owner)
        listener.QueryFrom(m_owner);
    return listener;
}

// Without a theme manager nothing is remembered and the fallback is returned. Otherwise the
// binding is recorded before the value is read, and an unreadable or empty value also gives the
// fallback.
std::wstring CFqConfigAgent::BindTheme(const std::wstring &field, const std::wstring &path,
                                       const std::wstring &fallback)
{
    atl::CComPtr<IFqThemeMgr> themes;
    if (!Util::Fq::GetThemeMgr(&themes) || !themes)
        return fallback;
    atl::CComBSTR key(path.c_str()), text;
    // Bound even when the path does not resolve yet: a later theme document may supply it.
    m_themes[field] = path;
    atl::CComPtr<IFqThemeValueListener> self = GetSelfListener();
    if (self)
        themes->Subscribe(key, self); // fails harmlessly for a pair that exists or an unknown path
    if (FAILED(themes->GetThemeValue(key, &text)) || !text.m_str || !*text.m_str)
        return fallback;
    return std::wstring(text.m_str, SysStringLen(text.m_str));
}

// UnsubscribeAll works by listener, not by path, so one call covers all fields. It is skipped when
// no field is bound, while the map is cleared in any case.
void CFqConfigAgent::DropThemeBindings()
{
    atl::CComPtr<IFqThemeMgr> themes;
    atl::CComPtr<IFqThemeValueListener> self = GetSelfListener();
    if (self && !m_themes.empty() && Util::Fq::GetThemeMgr(&themes) && themes)
        themes->UnsubscribeAll(self);
    m_themes.clear();
}

// Old bindings go first, even when the type lookup then fails or the array is null. Values already
// in the property node stay, and a bound field is converted into that same node.
void CFqConfigAgent::SetThemeBindings(IJvArray *bindings)
{
    DropThemeBindings();
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqStructType> structType;
    if (!GetConfigType(typedefs, structType))
        return;
    if (!m_props && (FAILED(Util::Fq::CreateDataNode(&m_props)) || !m_props))
        return;
    const int count = bindings ? bindings->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> entry;
        if (FAILED(bindings->GetData(i, &entry)) || !entry)
            continue;
        const std::wstring field = ReadRawString(entry, kFieldKey);
        const std::wstring path = ReadRawString(entry, kThemeKey);
        atl::CComBSTR fieldType;
        // Checked before BindTheme, so a field the type does not declare never gets a
        // subscription.
        if (field.empty() || path.empty() ||
            FAILED(structType->GetFieldType(atl::CComBSTR(field.c_str()), &fieldType)))
            continue;
        const std::wstring text = BindTheme(field, path, ReadRawString(entry, kValueKey));
        // With no theme value and no fallback the field is not written, but its binding stands and
        // OnThemeValueChanged can fill it later.
        if (!text.empty())
            ConvertPair(typedefs, field, text, fieldType, m_props);
    }
}

// The type is looked up by name on each use instead of being held. An existing type that is not
// structured counts as a failure too, since it has no fields to ask for.
bool CFqConfigAgent::GetConfigType(atl::CComPtr<IFqTypedefMgr> &typedefs, atl::CComPtr<IFqStructType> &structType)
{
    if (!Util::Fq::GetTypedefMgr(&typedefs) || !typedefs)
        return false;
    atl::CComPtr<IUnknown> typeObject;
    atl::CComBSTR typeName(m_typeName.c_str());
    if (FAILED(typedefs->GetType(typeName, &typeObject)) || !typeObject)
        return false;
    structType = FqAsStructType(typeObject);
    return structType != nullptr;
}

// The type is checked before anything is changed, so a wrong configType gives E_FAIL and keeps the
// old values and bindings. After that the list replaces all earlier values; a null array leaves an
// empty node.
HRESULT CFqConfigAgent::put_configProp(IJvArray *props)
{
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqStructType> structType;
    if (!GetConfigType(typedefs, structType))
        return E_FAIL;

    // Ended here because a binding left over from the old values would write into the new node at
    // the next theme change.
    DropThemeBindings();

    atl::CComPtr<IJvData> fresh;
    if (FAILED(Util::Fq::CreateDataNode(&fresh)) || !fresh)
        return E_FAIL;
    m_props = fresh;

    const int count = props ? props->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> entry;
        if (FAILED(props->GetData(i, &entry)) || !entry)
            continue;
        const std::wstring field = ReadRawString(entry, kFieldKey);
        const std::wstring value = ReadRawString(entry, kValueKey);
        // An entry with empty text is skipped, so a field cannot be set to an empty string this
        // way.
        if (value.empty())
            continue;
        atl::CComBSTR fieldType;
        if (SUCCEEDED(structType->GetFieldType(atl::CComBSTR(field.c_str()), &fieldType)))
            ConvertPair(typedefs, field, value, fieldType, m_props);
    }
    return S_OK;
}

// Replaces the earlier list; null or an empty array leaves no effects. Entries that are not nodes
// are dropped.
HRESULT CFqConfigAgent::put_configEffect(IJvArray *effects)
{
    m_effects.clear();
    const int count = effects ? effects->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> effect;
        if (SUCCEEDED(effects->GetData(i, &effect)) && effect)
            m_effects.push_back(effect);
    }
    return S_OK;
}

HRESULT CFqConfigAgent::get_configPost(BOOL *post)
{
    if (!post)
        return E_POINTER;
    *post = m_configPost;
    return S_OK;
}

HRESULT CFqConfigAgent::put_configPost(BOOL post)
{
    m_configPost = post;
    return S_OK;
}

// Copies everything first, then swaps nested nodes for the elements they describe. The loop reads
// names from markup and edits only m_props, so removing an entry does not shift the index.
void CFqConfigAgent::SetPropertiesFromNode(IJvData *markup)
{
    atl::CComPtr<IJvData> fresh;
    if (FAILED(Util::Fq::CreateDataNode(&fresh)) || !fresh)
        return;
    m_props = fresh;
    const int count = markup->GetCount();
    markup->CopyTo(m_props);
    for (int i = 0; i < count; ++i) {
        atl::CComBSTR key;
        if (FAILED(markup->GetNameAt(i, &key)) || !key.m_str || markup->CheckType(key, JVDT_DATA) != S_OK)
            continue;
        atl::CComPtr<IJvData> description;
        if (FAILED(markup->GetData(key, &description)) || !description)
            continue;
        // Built once here, shared by every element that takes the configuration.
        atl::CComPtr<IFqElement> element;
        GUID iid;
        // A nested node that builds no element stays in the copy as plain data.
        if (!BuildSharedElement(description, &element, &iid))
            continue;
        // The copied description is removed before the element takes over its key.
        m_props->Remove(key, JVDT_DATA);
        StoreSharedElement(m_props, key, iid, element);
    }
}

// A change to "text" concerns every field whose path ends in that piece, so fields bound to
// "colors.text" and "menu.text" are both looked at, each through its own full path. E_FAIL means
// that no field was converted for the entry, and then nothing is applied or repainted.
HRESULT CFqConfigAgent::OnThemeValueChanged(BSTR name, BSTR value, BSTR)
{
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqStructType> structType;
    if (!GetConfigType(typedefs, structType))
        return E_FAIL;
    const std::wstring entry = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    atl::CComPtr<IFqThemeMgr> themes;
    Util::Fq::GetThemeMgr(&themes);
    bool bound = false;
    for (const auto &binding : m_themes) {
        if (LastPiece(binding.second) != entry)
            continue;
        // The announcement names the entry only; the bound path says which one, after references.
        atl::CComBSTR text;
        // The announced text is used only when the full path cannot be read.
        if (!themes || FAILED(themes->GetThemeValue(atl::CComBSTR(binding.second.c_str()), &text)))
            text = value;
        // An empty theme value leaves the field with what it had.
        if (!text.m_str || !*text.m_str)
            continue;
        atl::CComBSTR fieldType;
        if (!m_props || FAILED(structType->GetFieldType(atl::CComBSTR(binding.first.c_str()), &fieldType)))
            continue;
        ConvertPair(typedefs, binding.first, std::wstring(text.m_str, SysStringLen(text.m_str)), fieldType,
                    m_props);
        bound = true;
    }
    if (!bound)
        return E_FAIL;
    // Runs once, after all matching fields are converted, so elements never take a half-updated
    // node. The repaint follows because it has to show the new values.
    Reapply();
    RepaintThreadWindows();
    return S_OK;
}
