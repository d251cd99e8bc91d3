/*
 * Computes attribute values from data providers and hands them to the host element. Refresh walks
 * the field table and fills a new node, copying references directly and expanding templates; Push
 * passes that node to the host's ParseAttributes. Resolve finds the provider for a source name and
 * HandListenerTo registers the change listener with it, which brings later changes back through
 * OnDataChanged. While the element is locked, Refresh does nothing and Unlock makes up for it.
 */
#include "CFqDataSetter.h"

#include "fq/FqMetadataApi.h"
#include "CFqCoDataSourceMgr.h"
#include "FqDataReference.h"
#include "FqDataTemplate.h"

namespace {

const wchar_t kConfigDataField[] = L"configData";
const wchar_t kEntryField[] = L"field";
const wchar_t kEntryValue[] = L"value";
const wchar_t kEntryFormat[] = L"format";
// Leading characters the attribute reader gives a meaning to (a string-bundle key, an escape).
const wchar_t kBundleMark = L'$';
const wchar_t kEscapeMark = L'^';

std::wstring Key(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// Null when the node cannot be created; callers check for it.
atl::CComPtr<IJvData> NewNode()
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

} // namespace

CFqDataSetter::CFqDataSetter() : m_values(NewNode()) { m_listener.Create(this); }

// Covers a setter destroyed without Uninit: a provider may still hold the sink, which must not
// call a dead owner.
CFqDataSetter::~CFqDataSetter() { m_listener.Reset(); }

HRESULT CFqDataSetter::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqElement::AttachTo(host, metadata);
    // Pushes the values computed so far; attaching does not compute them anew.
    if (SUCCEEDED(hr) && m_host)
        Push();
    return hr;
}

HRESULT CFqDataSetter::Uninit()
{
    m_sources.clear();
    m_listenedTo.clear();
    m_listener.Reset(); // providers keep an inert sink
    return CFqElement::Uninit();
}

HRESULT CFqDataSetter::Unlock()
{
    // The base unlock has to come first, because Refresh returns at once while the element is
    // locked.
    CFqElement::Unlock();
    Refresh(true);
    if (m_host)
        Push();
    return S_OK;
}

HRESULT CFqDataSetter::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    atl::CComPtr<IJvArray> entries;
    if (SUCCEEDED(Util::Metadata::GetInterface(node, kConfigDataField, &entries)) && entries)
        put_configData(entries);
    return S_OK;
}

HRESULT CFqDataSetter::AddAttached(IFqElement *element, IJvData *attachParam)
{
    atl::CComPtr<IFqDataProvider> provider;
    CJvBSTR name;
    // The name is required because it is what references use before the dot.
    if (!element || FAILED(provider.QueryFrom(element)) ||
        !provider || FAILED(element->get_name(&name)) || name.IsEmpty())
        return E_FAIL;
    m_sources[Key(name)] = provider;
    return CFqElement::AddAttached(element, attachParam);
}

HRESULT CFqDataSetter::RemoveAttached(IFqElement *element)
{
    atl::CComPtr<IFqDataProvider> provider;
    if (!element || FAILED(provider.QueryFrom(element)) ||
        !provider)
        return S_FALSE;
    for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
        // Compared by COM identity, since two interface pointers to one object may differ. The
        // entry in m_listenedTo stays, so a provider attached again is not given the listener
        // twice.
        if (atl::IsSameObject(it->second, provider)) {
            m_sources.erase(it);
            break;
        }
    }
    // The attached list lets go too, so a detached source is not kept alive by the setter.
    CFqElement::RemoveAttached(element);
    return S_OK;
}

HRESULT CFqDataSetter::put_configData(IJvArray *entries)
{
    // The new table replaces the old one entirely; null entries leave it empty.
    m_fields.clear();
    const int count = entries ? entries->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> entry;
        if (FAILED(entries->GetData(i, &entry)) || !entry)
            continue;
        CJvBSTR field, value;
        entry->GetString(kEntryField, &field);
        entry->GetString(kEntryValue, &value);
        // An entry without a format is taken as a reference.
        DWORD format = FQ_DATASET_REFERENCE;
        if (FAILED(entry->GetDWORD(kEntryFormat, &format)))
            format = FQ_DATASET_REFERENCE;
        // When a field occurs twice, the later entry wins. An unknown format is stored too, but
        // Refresh skips it.
        m_fields[Key(field.GetString())] = FieldEntry{CJvStringW(value.GetString()), static_cast<int>(format)};
    }
    Refresh(true);
    if (m_host)
        Push();
    return S_OK;
}

HRESULT CFqDataSetter::SetSource(BSTR name, IFqDataProvider *provider)
{
    // Changes the table only; the values follow with the next Refresh. After a null provider,
    // Resolve turns to the manager for that name.
    if (provider)
        m_sources[Key(name)] = provider;
    else
        m_sources.erase(Key(name));
    return S_OK;
}

HRESULT CFqDataSetter::SetConfigData(BSTR field, BSTR value, long format)
{
    // Neither computes nor pushes, so several fields can be set before the next Refresh.
    m_fields[Key(field)] = FieldEntry{CJvStringW(value), static_cast<int>(format)};
    return S_OK;
}

HRESULT CFqDataSetter::OnDataChanged()
{
    Refresh(false);
    if (m_host)
        Push();
    return S_OK;
}

void CFqDataSetter::Push()
{
    // Local references keep the host and the node alive while the host's code runs, which may
    // detach the setter or replace m_values.
    atl::CComPtr<IFqElement> host = m_host;
    atl::CComPtr<IJvData> values = m_values;
    if (host && values)
        host->ParseAttributes(values);
}

void CFqDataSetter::Refresh(bool registerListener)
{
    if (CheckLocked())
        return; // the unlock catches up
    // A new node each time: a field whose reference no longer resolves is missing from it instead
    // of keeping its old value.
    atl::CComPtr<IJvData> values = NewNode();
    if (!values)
        return;
    // The loop goes on with the local pointer, so a nested Refresh that replaces m_values does not
    // mix its results into this node.
    m_values = values;
    // A copy of the table: a provider called below may change it.
    std::map<std::wstring, FieldEntry> fields = m_fields;
    for (auto &entry : fields) {
        LPCWSTR field = entry.first.c_str();
        if (entry.second.format == FQ_DATASET_REFERENCE)
            CopyReference(entry.second.value, field, values, registerListener);
        else if (entry.second.format == FQ_DATASET_TEMPLATE)
            values->PutString(field, Expand(entry.second.value, registerListener));
        else
            continue;
        // The attribute reader takes a leading "$" as a string-bundle key and strips a leading "^":
        // such a value is escaped so that it reaches the host as it is.
        if (values->CheckType(field, JVDT_STRING) == S_OK) {
            CJvBSTR text;
            if (SUCCEEDED(values->GetString(field, &text)) && !text.IsEmpty() &&
                (text.GetString()[0] == kBundleMark || text.GetString()[0] == kEscapeMark)) {
                // For example, "$5.00" is stored as "^$5.00" and "^x" as "^^x"; the reader strips
                // the first "^" and the host gets the original text.
                CJvStringW escaped(L"^");
                escaped += text.GetString();
                values->PutString(field, escaped);
            }
        }
    }
}

atl::CComPtr<IFqDataProvider> CFqDataSetter::Resolve(const CJvStringW &source)
{
    // Sources that were attached or set come before the manager's, so they can stand in for a
    // registered source of the same name.
    auto found = m_sources.find(Key(source));
    if (found != m_sources.end())
        return found->second;
    atl::CComPtr<IFqDataProvider> provider;
    atl::CComPtr<IFqDataSourceMgr> manager;
    atl::CComPtr<IUnknown> object;
    if (!Util::Fq::GetDataSourceMgr(&manager) || !manager || FAILED(manager->GetSource(CJvBSTR(source), &object)) ||
        !object || FAILED(provider.QueryFrom(object)))
        return nullptr;
    // Kept so that the manager is asked once per name; the entry lasts until it is removed or
    // Uninit clears the table.
    m_sources[Key(source)] = provider;
    return provider;
}

void CFqDataSetter::HandListenerTo(IFqDataProvider *provider)
{
    IFqDataChangeListener *listener = m_listener.Get(); // borrowed
    // After Uninit there is no sink to hand out, but values can still be read.
    if (!listener)
        return;
    for (auto &known : m_listenedTo)
        if (atl::IsSameObject(known, provider))
            return; // once per provider
    atl::CComPtr<IUnknown> identity;
    identity.QueryFrom(provider);
    // Recorded before the call, so a Refresh set off from within AddListener finds the provider
    // listed and does not register again.
    m_listenedTo.push_back(identity);
    provider->AddListener(listener);
}

HRESULT CFqDataSetter::CopyReference(LPCWSTR reference, LPCWSTR field, IJvData *destination, bool registerListener)
{
    CJvStringW source, path;
    if (!FqSplitDataReference(reference, source, path))
        return E_FAIL;
    atl::CComPtr<IFqDataProvider> provider = Resolve(source);
    if (!provider)
        return E_FAIL;
    // Reached only for a resolved provider, and before the copy: a provider that has no value yet
    // can still report one later.
    if (registerListener)
        HandListenerTo(provider);
    return FqCopyProviderField(provider, path, field, destination);
}

HRESULT CFqDataSetter::ReferenceText(LPCWSTR reference, bool registerListener, CJvStringW &text)
{
    // Emptied first, so a reference that cannot be copied leaves no old text behind.
    text.Empty();
    atl::CComPtr<IJvData> temp = NewNode();
    if (!temp || FAILED(CopyReference(reference, kFqDataTempField, temp, registerListener)))
        return E_FAIL;
    return FqDataValueText(temp, kFqDataTempField, text);
}

// Plain segments are taken as they are and references replaced by their text: if user.name is
// "Ann", "Hi $user.name$!" becomes "Hi Ann!".
CJvStringW CFqDataSetter::Expand(LPCWSTR text, bool registerListener)
{
    CJvStringW result;
    for (const FqTemplateSegment &segment : FqSplitTemplate(text)) {
        if (!segment.reference) {
            result += segment.text;
            continue;
        }
        // A reference needs a "." after its first character.
        LPCWSTR dot = wcschr(segment.text.GetString(), L'.');
        // "total" has no dot and ".total" begins with one, so both add nothing to the result.
        if (!dot || dot == segment.text.GetString())
            continue;
        CJvStringW value;
        // The result can be ignored: a reference that cannot be resolved leaves value empty and
        // the rest of the template is still expanded.
        ReferenceText(segment.text, registerListener, value);
        result += value;
    }
    return result;
}
