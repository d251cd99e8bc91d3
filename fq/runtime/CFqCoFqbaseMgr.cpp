/*
 * Hands the file names of one configuration tree to the services that load them, and keeps a list
 * of popups in the order they were added. SetCoreName belongs before LoadPlatformConfig and
 * ParseConfig, because the parse steps look their services up under m_coreName. The popup calls
 * share no state with the parsing: AddPopup and RemovePopup change the list first and tell the
 * listeners after, while the main and the active popup are references of their own, set without a
 * look at the list.
 */
#include "CFqCoFqbaseMgr.h"

#include "fq/FqElementApi.h"
#include "fq/FqFrameworkApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvXml.h"

#include "FqComClass.h"
#include "FqDrawSupport.h"
#include "FqExtensionAgents.h"
#include "FqKeyHook.h"
#include "FqLog.h"

FQ_COM_CLASS(CFqCoFqbaseMgr, IFqbaseMgr);

namespace {

const int kAssertLevel = 2;
const wchar_t kSysResPrefix[] = L"sysres:";

// The first element of a section, or null.
atl::CComPtr<IJvData> FirstOf(IJvData *config, LPCWSTR section)
{
    atl::CComPtr<IJvArray> all;
    atl::CComPtr<IJvData> first;
    if (SUCCEEDED(config->GetArray(section, &all)) && all && all->GetCount() > 0)
        all->GetData(0, &first);
    return first;
}

// Each "file" of the section's first element's children of one tag, in order.
std::vector<CJvBSTR> FilesOf(IJvData *config, LPCWSTR section, LPCWSTR tag)
{
    std::vector<CJvBSTR> files;
    atl::CComPtr<IJvData> first = FirstOf(config, section);
    atl::CComPtr<IJvArray> entries;
    // A missing section or tag gives an empty list, so the callers' loops simply do not run.
    if (!first || FAILED(first->GetArray(tag, &entries)) || !entries)
        return files;
    const int count = entries->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> entry;
        CJvBSTR file;
        // An entry without a "file" is left out and the others keep their order: of three entries
        // with the middle one lacking it, two names come back.
        if (SUCCEEDED(entries->GetData(i, &entry)) && entry && entry->GetString(L"file", &file) == S_OK)
            files.push_back(file);
    }
    return files;
}

} // namespace

CFqCoFqbaseMgr::CFqCoFqbaseMgr() : m_baseColor(0) {}

void CFqCoFqbaseMgr::FinalRelease()
{
    Util::Fq::ClearHookKeyMsg();
    m_activePopup = nullptr;
    m_mainPopup = nullptr;
    m_popups.clear();
}

STDMETHODIMP CFqCoFqbaseMgr::SetCoreName(LPCWSTR coreName)
{
    m_coreName = coreName;
    return S_OK;
}

// The path cannot be changed: GetSysResPrefix answers with a fixed prefix.
STDMETHODIMP CFqCoFqbaseMgr::SetSysResPath(BSTR) { return E_FAIL; }

STDMETHODIMP CFqCoFqbaseMgr::GetSysResPrefix(BSTR *prefix)
{
    // The caller owns the returned string and frees it with SysFreeString.
    if (!prefix)
        return E_FAIL;
    *prefix = SysAllocString(kSysResPrefix);
    return S_OK;
}

STDMETHODIMP CFqCoFqbaseMgr::LoadPlatformConfig(BSTR path)
{
    atl::CComPtr<IJvData> config;
    if (FAILED(Util::Data::CreateJvData(&config)) || !config)
        return E_FAIL;
    CJvStringW error;
    if (!Util::Convert::ConvertXMLToJvData(path ? path : L"", error, config, L"platform")) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"装载Fq配置文件%s失败", path ? path : L"");
        // A host that goes on without its configuration must be able to tell.
        return E_FAIL;
    }
    return ParseConfig(path, config);
}

STDMETHODIMP CFqCoFqbaseMgr::ParseConfig(BSTR, IJvData *config)
{
    if (!config)
        return E_FAIL;
    // Each step stands alone: one that finds no section or no service returns quietly and the next
    // still runs, so S_OK does not mean that everything was applied.
    ParseTypedefs(config);
    ParseThemes(config);
    ParseConfigs(config);
    ParseColorInfo(config);
    ParseWindows(config);
    return S_OK;
}

void CFqCoFqbaseMgr::ParseTypedefs(IJvData *config)
{
    // Tested first, so that without the section the service is not even asked for.
    if (!config->HasKey(L"typedefs"))
        return;
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqTypedefLoader> loader;
    // Loading goes through a second interface of the same service; without it the section is
    // skipped.
    if (FAILED(Util::Fq::GetService(m_coreName, typedefs)) ||
        !typedefs || FAILED(loader.QueryFrom(typedefs)))
        return;
    for (const CJvBSTR &file : FilesOf(config, L"typedefs", L"typedef"))
        loader->LoadTypedefs(file);
}

void CFqCoFqbaseMgr::ParseThemes(IJvData *config)
{
    if (!config->HasKey(L"themes"))
        return;
    atl::CComPtr<IFqThemeMgr> themes;
    if (FAILED(Util::Fq::GetService(m_coreName, themes)) || !themes)
        return;
    for (const CJvBSTR &file : FilesOf(config, L"themes", L"theme"))
        themes->ParseThemeGroup(file, m_coreName);
}

void CFqCoFqbaseMgr::ParseConfigs(IJvData *config)
{
    if (!config->HasKey(L"configs"))
        return;
    atl::CComPtr<IFqConfigAgentMgr> agents;
    if (FAILED(Util::Fq::GetService(m_coreName, agents)) ||
        !agents)
        return;
    for (const CJvBSTR &file : FilesOf(config, L"configs", L"config"))
        agents->LoadBaseConfig(file, m_coreName);
}

void CFqCoFqbaseMgr::ParseColorInfo(IJvData *config)
{
    atl::CComPtr<IJvData> colorInfo = FirstOf(config, L"colorinfo");
    CJvBSTR text;
    COLORREF color = 0;
    // Parsed into a local first, so a missing or unreadable colour leaves the earlier one in
    // place, at the start the constructor's 0 (black).
    if (colorInfo && colorInfo->GetString(L"color", &text) == S_OK &&
        SUCCEEDED(Util::Fq::ParseColorValue(text, &color)))
        m_baseColor = color;
}

void CFqCoFqbaseMgr::ParseWindows(IJvData *config)
{
    atl::CComPtr<IJvData> windows = FirstOf(config, L"windows");
    if (!windows)
        return;
    atl::CComPtr<IFqXtmlMgr> xtml;
    if (FAILED(Util::Fq::GetService(m_coreName, xtml)) || !xtml)
        return;
    atl::CComPtr<IJvArray> entries;
    if (FAILED(windows->GetArray(L"xtml", &entries)) || !entries)
        return;
    const int count = entries->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> entry;
        CJvBSTR window, file;
        // Both names are needed for a table entry; one that lacks either is skipped, and the loop
        // goes on.
        if (SUCCEEDED(entries->GetData(i, &entry)) && entry && entry->GetString(L"window", &window) == S_OK &&
            entry->GetString(L"file", &file) == S_OK)
            xtml->SetXtmlWindow(window, file);
    }
}

STDMETHODIMP CFqCoFqbaseMgr::GetBaseColor(COLORREF *color)
{
    if (color)
        *color = m_baseColor;
    return S_OK;
}

STDMETHODIMP CFqCoFqbaseMgr::FindPopupByHwnd(HWND hwnd, IFqPopupWin **popup)
{
    if (!popup)
        return E_FAIL;
    // The handle is asked of each popup at the time of the call, not stored with the entry; the
    // first match wins.
    for (auto &entry : m_popups) {
        HWND own = nullptr;
        if (entry && SUCCEEDED(entry->GetHwnd(&own)) && own == hwnd) {
            entry.CopyTo(popup);
            return S_OK;
        }
    }
    return E_FAIL;
}

STDMETHODIMP CFqCoFqbaseMgr::RepaintAllWindows()
{
    for (auto &entry : m_popups) {
        HWND window = nullptr;
        if (!entry || FAILED(entry->GetHwnd(&window)) || !window)
            continue;
        for (HWND child = FindWindowExW(window, nullptr, nullptr, nullptr); child;
             child = FindWindowExW(window, child, nullptr, nullptr)) {
            // FindWindowExW can only go on from a direct child of the window, so any other handle
            // ends the walk for this popup instead of being skipped.
            if (!(GetWindowLongW(child, GWL_STYLE) & WS_CHILD) || GetParent(child) != window)
                break;
            // InvalidateRect covers the client area only, so the child's frame is asked for
            // separately with WM_NCPAINT.
            InvalidateRect(child, nullptr, FALSE);
            SendMessageW(child, WM_NCPAINT, 0, 0);
        }
        InvalidateRect(window, nullptr, TRUE);
    }
    return S_OK;
}

void CFqCoFqbaseMgr::NotifyPopupListeners(IFqPopupWin *popup, bool added)
{
    // Told after the walk: a listener may change the extensions it was found among.
    std::vector<atl::CComPtr<IUnknown>> agents =
        FqCollectServiceAgents(SID_JvPopupListener, nullptr, IID_IJvPopupListenerAgent);
    for (IUnknown *agent : agents) { // borrowed from the list
        // The cast relies on the IID passed to FqCollectServiceAgents above; change the two
        // together.
        auto *listener = static_cast<IJvPopupListenerAgent *>(agent);
        if (added)
            listener->OnPopupAdded(popup);
        else
            listener->OnPopupRemoved(popup);
    }
}

STDMETHODIMP CFqCoFqbaseMgr::AddPopup(IFqPopupWin *popup)
{
    // Listed before the listeners hear of it, so one that asks for the popups finds the new one.
    // Duplicates are not filtered: a popup added twice takes two RemovePopup calls to go.
    m_popups.emplace_back(popup);
    NotifyPopupListeners(popup, true);
    return S_OK;
}

STDMETHODIMP CFqCoFqbaseMgr::RemovePopup(IFqPopupWin *popup)
{
    // Comes before the search, so the active reference is dropped even when the popup is not in
    // the list and the answer is S_FALSE.
    if (m_activePopup && m_activePopup == popup)
        m_activePopup = nullptr;
    for (auto it = m_popups.begin(); it != m_popups.end(); ++it) {
        if (*it == popup) {
            // The local reference keeps the popup alive for the listeners once its entry is gone.
            // The erase ends the use of the iterator, hence the return right after.
            atl::CComPtr<IFqPopupWin> removed = *it;
            m_popups.erase(it);
            NotifyPopupListeners(removed, false);
            return S_OK;
        }
    }
    return S_FALSE;
}

STDMETHODIMP CFqCoFqbaseMgr::GetPopups(IJvArray **popups)
{
    if (!popups)
        return E_FAIL;
    // Filled as a local and handed over by Detach at the end. The array is a snapshot: popups
    // added or removed later do not change it.
    atl::CComPtr<IJvArray> array;
    if (FAILED(Util::Data::CreateJvArray(&array)) || !array)
        return E_FAIL;
    for (auto &entry : m_popups)
        array->AddInterface(IID_IFqPopupWin, entry);
    *popups = array.Detach();
    return S_OK;
}

STDMETHODIMP CFqCoFqbaseMgr::GetPopupAt(int index, IFqPopupWin **popup)
{
    // The range tests stand before the element is read. With three popups, 0 to 2 are valid; -1
    // and 3 give E_FAIL.
    if (!popup || index < 0 || index >= static_cast<int>(m_popups.size()) || !m_popups[index])
        return E_FAIL;
    m_popups[index].CopyTo(popup);
    return S_OK;
}

STDMETHODIMP CFqCoFqbaseMgr::ForwardToActiveWindow(int value)
{
    // Widened through INT_PTR, so the sign survives in a 64-bit pointer: -1 becomes all one bits.
    void *reserved = reinterpret_cast<void *>(static_cast<INT_PTR>(value));
    if (m_activePopup) {
        HWND window = nullptr;
        // GetActiveWindow knows only the calling thread's windows and may be null, so a null
        // handle must not count as a match. When the active popup does not hold the activation,
        // the main popup gets the value.
        if (SUCCEEDED(m_activePopup->GetHwnd(&window)) && window && window == GetActiveWindow())
            return m_activePopup->PopupReserved(reserved);
    }
    if (m_mainPopup)
        return m_mainPopup->PopupReserved(reserved);
    return S_FALSE;
}

STDMETHODIMP CFqCoFqbaseMgr::SetMainPopup(IFqPopupWin *popup)
{
    if (m_mainPopup != popup)
        m_mainPopup = popup;
    return S_OK;
}

STDMETHODIMP CFqCoFqbaseMgr::SetActivePopup(IFqPopupWin *popup)
{
    if (m_activePopup != popup)
        m_activePopup = popup;
    return S_OK;
}

namespace Util {
namespace Fq {

BOOL GetFqbaseMgr(IFqbaseMgr **out) { return GetServiceForGetter(IID_IFqbaseMgr, reinterpret_cast<void **>(out)); }

} // namespace Fq
} // namespace Util
