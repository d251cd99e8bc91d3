/*
 * Runs the code that markup or a script hands to the element, through the engine held in m_site.
 * ParseAttributes and later calls go to Load, which runs text at once when an engine exists and
 * otherwise queues it in m_pending. Init creates the engine, publishes the names, drains the queue
 * and then connects, so queued code already finds the host's tree by name. From then on the attach
 * listener publishes elements that arrive later, until Detach removes it and closes the engine.
 */
#include "CFqScript.h"

#include <cwctype>

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvUtil.h"
#include "mirrane/JvFileSystem.h"

namespace {

const wchar_t kSelfName[] = L"me";
// Names the engines know as object factories; published without an object, so a script that uses them
// reaches nothing (see CFqScriptSite for the safety options behind it).
const wchar_t *const kBareNames[] = {L"ActiveXObject", L"GetObject"};

// The match ignores case but is otherwise exact: "VBScript" is accepted, "jscript" is not. On
// false *language is left unwritten.
bool LanguageOf(BSTR name, CFqScriptSite::Language *language)
{
    if (!name)
        return false;
    std::wstring lower(name, SysStringLen(name));
    for (wchar_t &c : lower)
        c = static_cast<wchar_t>(towlower(c));
    if (lower == L"javascript")
        *language = CFqScriptSite::kJScript;
    else if (lower == L"vbscript")
        *language = CFqScriptSite::kVBScript;
    else
        return false;
    return true;
}

} // namespace

std::wstring ReadScriptFile(LPCWSTR path)
{
    if (!path)
        return std::wstring();
    atl::CComPtr<IJvFile> file;
    if (FAILED(FS::CreateFileW(path, JVFILE_SHARE_ALL, &file)) || !file)
        return std::wstring();
    std::wstring text;
    atl::CComPtr<IJvBuffer> buffer;
    if (SUCCEEDED(Util::Data::CreateJvBuffer(&buffer)) && buffer && SUCCEEDED(file->ReadAll(buffer)) &&
        buffer->GetSize() > 0) {
        CJvStringW converted = Util::Convert::Utf8ToWS(buffer->GetData(), static_cast<int>(buffer->GetSize()));
        text.assign(converted.GetString(), converted.GetLength());
    }
    file->Close();
    return text;
}

CFqScript::CFqScript()
{
    if (CFqAttachFuncSink<CFqScript> *sink = m_attachListener.Create(this))
        sink->Bind(&CFqScript::OnElementAttached, &CFqScript::OnElementDetached);
}

CFqScript::~CFqScript() { m_site.Close(); }

HRESULT CFqScript::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    // These reads fix the order: the file is loaded before the inline code, whatever the order of
    // the attributes in the markup.
    read.Text(L"language", [&](BSTR language) { put_language(language); });
    read.Text(L"file", [&](BSTR file) { LoadCodeFile(file); });
    read.Text(L"code", [&](BSTR text) {
        atl::CComBSTR code(text);
        if (!code.m_str)
            code = L""; // an empty value still queues an item
        LoadCode(code.m_str);
    });
    return hr;
}

HRESULT CFqScript::put_language(BSTR language)
{
    CFqScriptSite::Language chosen;
    if (!LanguageOf(language, &chosen))
        return E_INVALIDARG;
    if (!m_site.HasEngine())
        m_site.SetLanguage(chosen);
    return S_OK;
}

HRESULT CFqScript::Init()
{
    m_site.CreateEngine();
    if (m_site.HasEngine()) {
        for (const wchar_t *name : kBareNames)
            m_site.AddBareName(name);
        atl::CComPtr<IDispatch> self;
        if (IFqElement *element = GetSelfElement())
            if (FAILED(element->GetScriptObject(&self)))
                self.Detach();
        m_site.AddNamedItem(kSelfName, self);
        if (m_host) {
            atl::CComPtr<IFqElement> host(m_host);
            // The host goes first and its tree after it. AddNamedItem keeps the first holder of a
            // name, so on a duplicate the host wins over its descendants.
            RegisterElement(host);
            RegisterAttachedTree(host);
            host->AddAttachListener(m_attachListener.Get());
        }
    }
    // Without an engine the queued items are dropped unrun.
    for (size_t i = 0; i < m_pending.size(); ++i) {
        // Code queued by a running script reaches Load while the engine exists, so it is already
        // marked done and run there; this test keeps it from running twice.
        if (m_pending[i].done)
            continue;
        m_pending[i].done = true;
        Pending item = m_pending[i]; // running may queue more
        Run(item);
    }
    // The engine stays in its initialized state until here, and text parsed in that state is held
    // back until the engine starts. Connecting before the loop would let each item run before the
    // next was parsed.
    m_site.Connect();
    return S_OK;
}

HRESULT CFqScript::Detach()
{
    if (m_host)
        atl::CComPtr<IFqElement>(m_host)->RemoveAttachListener(m_attachListener.Get());
    m_site.Close();
    return CFqElement::Detach();
}

HRESULT CFqScript::LoadCodeFile(BSTR path) { return Load(path, kFile); }

HRESULT CFqScript::LoadCode(BSTR code) { return Load(code, kCode); }

HRESULT CFqScript::Load(BSTR text, Kind kind)
{
    if (!text)
        return E_INVALIDARG;
    // The entry is marked done before it runs. Run gets the local copy, since a nested Load can
    // reallocate m_pending.
    Pending item = {std::wstring(text, SysStringLen(text)), m_site.HasEngine(), kind};
    m_pending.push_back(item);
    if (!item.done)
        return S_FALSE;
    Run(item);
    return S_OK;
}

void CFqScript::Run(const Pending &item)
{
    // A file is read when the item runs, not when it is queued; its path then names it in the
    // error log.
    if (item.kind == kFile)
        m_site.Parse(ReadScriptFile(item.text.c_str()), item.text);
    else
        m_site.Parse(item.text, L"code");
}

HRESULT CFqScript::get_bin(VARIANT *value)
{
    if (!value)
        return E_POINTER;
    VariantInit(value);
    if (atl::CComPtr<IDispatch> global = m_site.GetScriptDispatch()) {
        V_VT(value) = VT_DISPATCH;
        V_DISPATCH(value) = global.Detach();
    }
    return S_OK;
}

// The proxy is asked of the element's owner, not of the element passed in, and is published under
// the element's name. Elements without a name are skipped.
void CFqScript::RegisterElement(IFqElement *element)
{
    if (!element)
        return;
    atl::CComBSTR name;
    if (FAILED(element->get_name(&name)) || name.Length() == 0)
        return;
    atl::CComPtr<IUnknown> owner;
    if (FAILED(element->GetOwner(&owner)) || !owner) {
        owner.Detach();
        return;
    }
    atl::CComQIPtr<IFqElement> self(owner.p);
    atl::CComPtr<IDispatch> proxy;
    if (!self || FAILED(self->GetScriptObject(&proxy)) || !proxy) {
        proxy.Detach();
        return; // neither a frame nor a script element
    }
    m_site.AddNamedItem(name.m_str, proxy);
}

// Depth first, each parent before its children. An entry that cannot be fetched is skipped while
// its siblings go on.
void CFqScript::RegisterAttachedTree(IFqElement *element)
{
    int count = 0;
    if (!element || FAILED(element->GetAttachedCount(&count)))
        return;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqElement> attached;
        if (FAILED(element->GetAttached(i, &attached)) || !attached) {
            attached.Detach();
            continue;
        }
        RegisterElement(attached);
        RegisterAttachedTree(attached);
    }
}

HRESULT CFqScript::OnElementAttached(IFqElement *element, BOOL)
{
    RegisterElement(element);
    RegisterAttachedTree(element);
    return 0;
}

// Names stay published after their element left.
HRESULT CFqScript::OnElementDetached(IFqElement *, BOOL) { return 0; }
