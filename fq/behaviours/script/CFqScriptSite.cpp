/*
 * Wraps one Active Scripting engine and stands as its site. CreateEngine builds the engine in
 * locals and stores it in m_engine and m_parser only when the required steps succeeded, so the two
 * are set or empty together. Published objects wait in m_items until the engine asks for them
 * through GetItemInfo. Parse numbers each text through m_sources, and OnScriptError turns that
 * number back into a name. After Close, the calls that need the engine do nothing or answer
 * failure.
 */
#include "CFqScriptSite.h"

#include <objsafe.h>

#include <cwchar>

#include "runtime/FqLog.h"

namespace {

const CLSID kClsidJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
const CLSID kClsidVBScript = {0xb54f3741, 0x5b07, 0x11cf, {0xa4, 0xb0, 0x00, 0xaa, 0x00, 0x4a, 0x55, 0xe8}};

// Every name is visible to the script and may source events.
const DWORD kItemFlags = SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE;
// Untrusted data and a security manager that the site never supplies: the engines then refuse to
// create or bind outside objects. Untrusted callers too where the engine knows the option.
const DWORD kRequiredSafety = INTERFACESAFE_FOR_UNTRUSTED_DATA | INTERFACE_USES_SECURITY_MANAGER;
const DWORD kWantedSafety = kRequiredSafety | INTERFACESAFE_FOR_UNTRUSTED_CALLER;

// Answers true only when the engine supports both required options and accepts the setting. With
// the required mask 0xA and the wanted one 0xB, an engine supporting 0xA gets 0xA set, one
// supporting 0xB gets all three options, and one supporting 0x3 is refused because 0x3 & 0xA
// leaves 0x2.
bool MakeSafe(IActiveScript *engine)
{
    atl::CComPtr<IObjectSafety> safety;
    if (FAILED(safety.QueryFrom(engine, IID_IObjectSafety)) || !safety)
        return false;
    DWORD supported = 0, enabled = 0;
    if (FAILED(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled)) ||
        (supported & kRequiredSafety) != kRequiredSafety)
        return false;
    const DWORD options = kWantedSafety & supported;
    return SUCCEEDED(safety->SetInterfaceSafetyOptions(IID_IDispatch, options, options));
}
// The JScript version that has JSON and the other newer built-ins.
const long kInvokeVersion = 2;

const wchar_t kErrorCaption[] = L"Script";
// OnScriptError fills these in order: the failing line's text, its number, the column, then the
// exception's source, description and code. Strings take %ls, and a changed specifier needs the
// matching change in the swprintf call there.
const wchar_t kErrorFormat[] = L"脚本运行发生错误\r\nSource:%ls\nLine:%u\nChar:%d\nError:%ls\nDescription:%ls\nCode:0x%x\r\n"
                               L"是否继续运行该脚本？";

int DefaultPrompt(LPCWSTR text, LPCWSTR caption)
{
    return MessageBoxW(nullptr, text, caption, MB_YESNO | MB_ICONERROR);
}

// One prompt serves every site in the process. SetErrorPrompt keeps it from being null, so
// OnScriptError calls it unchecked.
CFqScriptSite::ErrorPrompt g_prompt = &DefaultPrompt;

LPCWSTR OrEmpty(BSTR text) { return text ? text : L""; }

} // namespace

CFqScriptSite::ErrorPrompt CFqScriptSite::SetErrorPrompt(ErrorPrompt prompt)
{
    ErrorPrompt old = g_prompt;
    g_prompt = prompt ? prompt : &DefaultPrompt;
    return old;
}

CFqScriptSite::CFqScriptSite() {}

CFqScriptSite::~CFqScriptSite() { Close(); }

bool CFqScriptSite::CreateEngine()
{
    if (m_engine || m_parser)
        return m_engine != nullptr;
    atl::CComPtr<IActiveScript> engine;
    atl::CComPtr<IActiveScriptParse32> parser;
    const CLSID &cls = m_language == kJScript ? kClsidJScript : kClsidVBScript;
    if (FAILED(CoCreateInstance(cls, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                                reinterpret_cast<void **>(&engine))) ||
        !engine) {
        engine.Detach();
        return false;
    }
    // No engine at all rather than one that could reach outside objects.
    if (!MakeSafe(engine)) {
        LogPrintf(JV_LOG_HERE, 2, L"Script", L"CFqScriptSite| the engine refuses the safety options");
        return false;
    }
    // Set for JScript alone, before InitNew and the first text. The result is ignored, so an
    // engine that refuses the property is still used.
    if (m_language == kJScript) {
        atl::CComQIPtr<IActiveScriptProperty> property(engine.p);
        if (property) {
            VARIANT version;
            VariantInit(&version);
            V_VT(&version) = VT_I4;
            V_I4(&version) = kInvokeVersion;
            property->SetProperty(SCRIPTPROP_INVOKEVERSIONING, nullptr, &version);
        }
    }
    // By the time a step here fails the engine may hold a pointer to this uncounted site, so it is
    // closed and not just released.
    if (FAILED(engine.QueryInterface(&parser)) || !parser || FAILED(engine->SetScriptSite(this)) ||
        FAILED(parser->InitNew())) {
        parser = nullptr;
        engine->Close();
        return false;
    }
    m_engine = engine;
    m_parser = parser;
    return true;
}

void CFqScriptSite::Close()
{
    // Closing makes the engine let go of the site and its items before the proxies are released
    // below. m_sources is kept, so cookies go on counting if another engine is created.
    if (m_engine)
        m_engine->Close();
    m_parser = nullptr;
    m_engine = nullptr;
    std::map<std::wstring, atl::CComPtr<IDispatch>> items;
    items.swap(m_items); // a released proxy may reach back into the element
    items.clear();
}

HRESULT CFqScriptSite::Connect() { return m_engine ? m_engine->SetScriptState(SCRIPTSTATE_CONNECTED) : E_FAIL; }

HRESULT CFqScriptSite::Disconnect()
{
    return m_engine ? m_engine->SetScriptState(SCRIPTSTATE_DISCONNECTED) : E_FAIL;
}

void CFqScriptSite::AddBareName(LPCWSTR name)
{
    if (m_engine && name && !HasName(name))
        m_engine->AddNamedItem(name, kItemFlags);
}

bool CFqScriptSite::AddNamedItem(LPCWSTR name, IDispatch *object)
{
    if (!name || !*name || !object || !m_engine || HasName(name))
        return false;
    // Stored before the engine hears the name, because it may ask GetItemInfo for the object
    // during AddNamedItem; a refusal takes the entry out again.
    m_items[name] = object;
    if (FAILED(m_engine->AddNamedItem(name, kItemFlags))) {
        m_items.erase(name);
        return false;
    }
    return true;
}

bool CFqScriptSite::HasName(LPCWSTR name) const { return name && m_items.count(name) != 0; }

void CFqScriptSite::Parse(const std::wstring &text, const std::wstring &source)
{
    if (!m_engine || !m_parser || text.empty())
        return;
    SCRIPTSTATE state;
    if (FAILED(m_engine->GetScriptState(&state)))
        return;
    // The source is stored before parsing, since an error can be reported from inside
    // ParseScriptText. The cookie is the new size, so the first text gets 1 and sits at index 0.
    m_sources.push_back(source);
    const DWORD cookie = static_cast<DWORD>(m_sources.size());
    EXCEPINFO excep = {};
    m_parser->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, cookie, 0, SCRIPTTEXT_ISVISIBLE, nullptr,
                              &excep);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
}

atl::CComPtr<IDispatch> CFqScriptSite::GetScriptDispatch()
{
    atl::CComPtr<IDispatch> global;
    if (!m_engine || FAILED(m_engine->GetScriptDispatch(nullptr, &global)))
        global.Detach();
    return global;
}

STDMETHODIMP CFqScriptSite::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_INVALIDARG;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IActiveScriptSite))) {
        *out = static_cast<IActiveScriptSite *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CFqScriptSite::GetLCID(LCID *lcid)
{
    if (!lcid)
        return E_INVALIDARG;
    *lcid = GetUserDefaultLCID();
    return S_OK;
}

STDMETHODIMP CFqScriptSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown **unknown, ITypeInfo **info)
{
    if (!name)
        return E_INVALIDARG;
    if (mask & SCRIPTINFO_IUNKNOWN) {
        if (!unknown)
            return E_POINTER;
        *unknown = nullptr;
    }
    if (mask & SCRIPTINFO_ITYPEINFO) {
        if (!info)
            return E_POINTER;
        *info = nullptr;
    }
    auto found = m_items.find(name);
    if (found == m_items.end() || !found->second)
        return TYPE_E_ELEMENTNOTFOUND;
    // Both answers are made before either is handed over, so a failure hands nothing out.
    atl::CComPtr<IDispatch> dispatch;
    if ((mask & SCRIPTINFO_IUNKNOWN) && (FAILED(dispatch.QueryFrom(found->second)) || !dispatch))
        return TYPE_E_ELEMENTNOTFOUND;
    atl::CComPtr<ITypeInfo> typeInfo;
    if (mask & SCRIPTINFO_ITYPEINFO) {
        atl::CComQIPtr<IProvideClassInfo2> classInfo(found->second.p);
        if (!classInfo || FAILED(typeInfo.KeepIfSucceeded(classInfo->GetClassInfo(&typeInfo))))
            return TYPE_E_ELEMENTNOTFOUND;
        *info = typeInfo.Detach();
    }
    if (mask & SCRIPTINFO_IUNKNOWN)
        *unknown = dispatch.Detach();
    return S_OK;
}

std::wstring CFqScriptSite::SourceOf(DWORD cookie) const
{
    // Cookie 2 gives m_sources[1]; 0 or a number past the end gives the fallback name.
    return cookie >= 1 && cookie <= m_sources.size() ? m_sources[cookie - 1] : std::wstring(L"code");
}

STDMETHODIMP CFqScriptSite::OnScriptError(IActiveScriptError *error)
{
    if (!error)
        return S_OK;
    EXCEPINFO excep = {};
    error->GetExceptionInfo(&excep);
    // An engine may leave the exception's strings unfilled until this callback is called, so it
    // runs before they are read.
    if (excep.pfnDeferredFillIn)
        excep.pfnDeferredFillIn(&excep);
    DWORD cookie = 0;
    ULONG line = 0;
    LONG column = 0;
    error->GetSourcePosition(&cookie, &line, &column);
    BSTR lineText = nullptr;
    error->GetSourceLineText(&lineText);

    // Lines count from 1 for the reader; the engines count from the starting line 0.
    const ULONG shownLine = line + 1;
    // The 256 characters are for the fixed text and the numbers, and the strings are measured:
    // with lengths of 40, 20 and 30 the buffer holds 346. If the text still did not fit, swprintf
    // would answer a negative value and the message would become empty.
    const size_t size = 256 + SysStringLen(lineText) + SysStringLen(excep.bstrSource) +
                        SysStringLen(excep.bstrDescription);
    std::wstring text(size, L'\0');
    int written = swprintf(&text[0], size, kErrorFormat, OrEmpty(lineText), static_cast<unsigned>(shownLine),
                           static_cast<int>(column), OrEmpty(excep.bstrSource), OrEmpty(excep.bstrDescription),
                           static_cast<unsigned>(excep.wCode));
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);

    const std::wstring source = SourceOf(cookie);
    LogPrintf(JV_LOG_HERE, 2, L"Script", L"CFqScriptSite| %s line %u: %s (%s)", source.c_str(),
              static_cast<unsigned>(shownLine), OrEmpty(excep.bstrDescription), OrEmpty(lineText));

    SysFreeString(lineText);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);

    // The prompt is asked first and m_engine tested after it: a message box pumps messages, so
    // Close can run while it is open.
    if (g_prompt(text.c_str(), kErrorCaption) != IDYES && m_engine)
        m_engine->SetScriptState(SCRIPTSTATE_DISCONNECTED);
    return S_OK;
}
