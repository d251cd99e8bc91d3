/*
 * Switches the running skin by mounting a folder under a fixed root and applying the sections of
 * its configuration file. LoadSkin first takes down what the previous skin left (mount, cached
 * markup, window table), then either returns to the base look or lets Apply mount the new folder
 * and hand each section to its own method. File names in the configuration pass through SkinFileOf
 * and ToSkinPath before other services get them. Listeners are told last, while the skin-changing
 * flag is still set.
 */
#include "CFqCoSkinMgr.h"

#include <wctype.h>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameworkApi.h"
#include "fq/FqObjectApi.h"
#include "fq/FqSkinApi.h"
#include "fq/FqXmlApi.h"
#include "jv/JvXmlChildren.h"
#include "mirrane/JvCore.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/image/CxImage.h"

#include "runtime/FqComClass.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqLog.h"
#include "runtime/FqSkinState.h"
#include "FqMarkupServices.h"
#include "FqXmlNodes.h"

FQ_COM_CLASS(CFqCoSkinMgr, IFqSkinMgr);

namespace {

const wchar_t kSkinRootSuffix[] = L"skin:";
const wchar_t kSkinConfigFile[] = L"skin-config.xml";
const wchar_t kReplaceFolder[] = L"ReplaceTexture\\";
const wchar_t kNodeSeparator = L'|';
const wchar_t kRootSeparator = L':';
const wchar_t kParentFolder[] = L"..";

const wchar_t kInfoSection[] = L"info";
const wchar_t kColorSection[] = L"colorinfo";
const wchar_t kConfigsSection[] = L"configs";
const wchar_t kWindowsSection[] = L"windows";
const wchar_t kConfigEntry[] = L"config";
const wchar_t kWindowEntry[] = L"xtml";

// ApplySkinConfig modes of the config-agent manager.
const long kRevertToBase = 0;
const long kApplySkin = 1;

const int kAssertLevel = 2;
// Hue bytes span half the colorize hue range: a full turn of 255 is a hue shift of 2.
const double kHueScale = 2.0;
const double kByteRange = 255.0;

// Restores the skin-changing flag on every way out.
class SkinChangingScope {
public:
    // The previous value is kept instead of assuming FALSE, so a LoadSkin started inside another
    // one leaves the flag set for the outer call.
    SkinChangingScope() : m_previous(Util::Fq::SetSkinChanging(TRUE)) {}
    ~SkinChangingScope() { Util::Fq::SetSkinChanging(m_previous); }

private:
    BOOL m_previous;
};

bool StartsWithNoCase(const std::wstring &text, const std::wstring &start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i) {
        if (towlower(text[i]) != towlower(start[i]))
            return false;
    }
    return true;
}

void LogRefused(LPCWSTR file, LPCWSTR why)
{
    LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"CFqCoSkinMgr::LoadSkin| skin file \"%s\" %s",
              file ? file : L"", why);
}

} // namespace

CFqCoSkinMgr::CFqCoSkinMgr() = default;

// The result serves as alias, as mount name and as the prefix by which cached markup is cleared,
// so these uses must agree on its spelling.
std::wstring CFqCoSkinMgr::SkinRoot()
{
    atl::CComBSTR core;
    Util::Fq::GetPlatformCoreName(&core);
    return std::wstring(core.m_str ? core.m_str : JV_PLATFORM_CORE_NAME) + kSkinRootSuffix;
}

// Splits off the node part, strips the root if it is there, checks the rest and joins the parts
// again. With the root "platformskin:", "PLATFORMSKIN:img\a.xml|main" leaves "img\a.xml" to check
// and gives "platformskin:img\a.xml|main". Rebuilding with the root's own spelling matters,
// because CFqCoMetadataMgr::ClearCache compares prefixes by case.
BOOL CFqCoSkinMgr::ToSkinPath(const std::wstring &root, LPCWSTR file, CJvStringW *out)
{
    if (!file || !*file || !out)
        return FALSE;
    std::wstring text = file;
    std::wstring node;
    const size_t separator = text.find(kNodeSeparator);
    if (separator != std::wstring::npos) {
        node = text.substr(separator);
        text = text.substr(0, separator);
    }
    std::wstring rest = StartsWithNoCase(text, root) ? text.substr(root.size()) : text;
    // Another root, a drive or a stream: nothing of it is the skin's.
    if (rest.find(kRootSeparator) != std::wstring::npos)
        return FALSE;
    // Each piece between slashes of either kind is compared whole, so "a\..\b" is refused while
    // "a..b" passes this test.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = rest.size();
        if (rest.compare(start, end - start, kParentFolder) == 0)
            return FALSE;
        start = end + 1;
    }
    const std::wstring path = root + rest;
    CJvStringW real;
    // The file system refuses what climbs out of the root (".." and the like).
    if (FS::ResolvePath(path.c_str(), real) == E_ACCESSDENIED)
        return FALSE;
    *out = CJvStringW((path + node).c_str());
    return TRUE;
}

BOOL CFqCoSkinMgr::SkinFileOf(IXMLDOMNode *entry, const std::wstring &root, CJvStringW *out)
{
    std::wstring file;
    // A missing attribute ends here without a log line; only a refused path is logged.
    if (!GetAttribute(entry, L"file", &file))
        return FALSE;
    if (!ToSkinPath(root, file.c_str(), out)) {
        LogRefused(file.c_str(), L"leaves the skin folder: refused");
        return FALSE;
    }
    return TRUE;
}

STDMETHODIMP CFqCoSkinMgr::LoadSkin(BSTR path)
{
    SkinChangingScope changing;
    const std::wstring root = SkinRoot();
    atl::CComBSTR core;
    Util::Fq::GetPlatformCoreName(&core);

    // Skins share one root name, so the old alias and mount go before Apply adds new ones. Cached
    // trees go too, because the next skin may hold a file of the same name and would be answered
    // with the old tree.
    RemovePathAlias(root.c_str());
    FS::RemoveFileSystem(root.c_str());
    atl::CComPtr<IFqMetadataMgr> metadata;
    if (SUCCEEDED(Util::Fq::GetService(core, metadata)) && metadata)
        metadata->ClearCache(atl::CComBSTR(root.c_str()));
    atl::CComPtr<IFqXtmlMgr> xtml;
    if (SUCCEEDED(Util::Fq::GetService(core, xtml)) && xtml)
        xtml->ClearSkinWindows();

    // A null or empty path ends the skin: the colorize shift goes to zero and the config agents
    // revert to their base. Apply is not entered, so nothing is mounted.
    if (!path || !*path) {
        Util::Fq::SetSkinColorizeInfo(0, 0, 0);
        atl::CComPtr<IFqConfigAgentMgr> configs;
        if (Util::Fq::GetConfigAgentMgr(&configs) && configs)
            configs->ApplySkinConfig(kRevertToBase);
        m_listeners.NotifyAll(&IFqSkinChangeListener::OnSkinChanged);
        return S_OK;
    }
    // Listeners hear only of a skin that Apply accepted; a failure goes back to the caller.
    HRESULT hr = Apply(path, root, core);
    if (FAILED(hr))
        return hr;
    m_listeners.NotifyAll(&IFqSkinChangeListener::OnSkinChanged);
    return S_OK;
}

HRESULT CFqCoSkinMgr::Apply(const std::wstring &path, const std::wstring &root, BSTR core)
{
    // The alias and the mount come before the read, since the configuration file is opened by its
    // path under the root.
    const CJvStringW folder = Util::Fq::ToPureFilePath(CJvStringW(path.c_str()));
    AddPathAlias(root.c_str(), folder.GetString());
    FS::AddFileSystem(FILESYSTEM_AUTO, folder.GetString(), root.c_str(), 1, 0, 1);

    const std::wstring config = root + kSkinConfigFile;
    atl::CComPtr<IXMLDOMNode> document;
    if (FAILED(Util::Fq::LoadXml(config.c_str(), core, &document)) || !document) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert",
                  L"CFqCoSkinMgr::LoadSkin| %s: no readable %s, the skin is not applied", path.c_str(),
                  kSkinConfigFile);
        return E_FAIL;
    }
    for (const atl::CComPtr<IXMLDOMNode> &section : Util::FS::XmlChildElements(document)) {
        const std::wstring name = NodeName(section);
        if (name == kColorSection)
            ApplyColorInfo(section);
        else if (name == kConfigsSection)
            ApplyConfigs(section, root, core);
        else if (name == kWindowsSection)
            ApplyWindows(section, root, core);
        // "info" describes the skin; anything else is not ours.
    }
    return S_OK;
}

void CFqCoSkinMgr::ApplyColorInfo(IXMLDOMNode *section)
{
    std::wstring text;
    COLORREF color = 0;
    // A colour that is absent or does not parse leaves the skin colour set earlier in force, and
    // the shift below is computed from that one.
    if (GetAttribute(section, L"color", &text) && SUCCEEDED(Util::Fq::ParseColorValue(text.c_str(), &color)))
        Util::Fq::SetSkinColor(color);
    COLORREF base = 0;
    atl::CComPtr<IFqbaseMgr> framework;
    if (Util::Fq::GetFqbaseMgr(&framework) && framework)
        framework->GetBaseColor(&base);
    framework = nullptr;
    // Before any skin gave a colour, the base colour stands for it.
    COLORREF skin = base;
    Util::Fq::GetSkinColor(&skin);

    // Each result is skin minus base, so it can be negative, and equal colours give 0, 0, 0. Hue
    // bytes 170 and 85 give 85 * 2 / 255, about 0.67; saturation bytes 204 and 255 give -51 / 255
    // = -0.2.
    const RGBQUAD skinHsl = CxImage::RGBtoHSL(CxImage::RGBtoRGBQUAD(skin));
    const RGBQUAD baseHsl = CxImage::RGBtoHSL(CxImage::RGBtoRGBQUAD(base));
    // RGBtoHSL answers hue, saturation and lightness in the red, green and blue bytes.
    const double hue = (static_cast<int>(skinHsl.rgbRed) - static_cast<int>(baseHsl.rgbRed)) * kHueScale / kByteRange;
    const double saturation = (static_cast<int>(skinHsl.rgbGreen) - static_cast<int>(baseHsl.rgbGreen)) / kByteRange;
    const double lightness = (static_cast<int>(skinHsl.rgbBlue) - static_cast<int>(baseHsl.rgbBlue)) / kByteRange;
    Util::Fq::SetSkinColorizeInfo(hue, saturation, lightness);
}

void CFqCoSkinMgr::ApplyConfigs(IXMLDOMNode *section, const std::wstring &root, BSTR core)
{
    atl::CComPtr<IFqConfigAgentMgr> configs;
    if (!Util::Fq::GetConfigAgentMgr(&configs) || !configs)
        return;
    // The revert comes before the loading, and the loaded files take effect together in the last
    // call. An entry with a refused file is skipped and the others still load.
    configs->ApplySkinConfig(kRevertToBase);
    for (const atl::CComPtr<IXMLDOMNode> &entry : Util::FS::XmlChildElements(section)) {
        CJvStringW file;
        if (NodeName(entry) == kConfigEntry && SkinFileOf(entry, root, &file))
            configs->LoadSkinConfig(atl::CComBSTR(file.GetString()), core);
    }
    configs->ApplySkinConfig(kApplySkin);
}

void CFqCoSkinMgr::ApplyWindows(IXMLDOMNode *section, const std::wstring &root, BSTR core)
{
    atl::CComPtr<IFqXtmlMgr> xtml;
    if (FAILED(Util::Fq::GetService(core, xtml)) || !xtml)
        return;
    for (const atl::CComPtr<IXMLDOMNode> &entry : Util::FS::XmlChildElements(section)) {
        std::wstring window;
        CJvStringW file;
        // The tests run left to right, so a refused file is logged only for an "xtml" entry that
        // names its window. A window listed twice ends up with the later accepted file.
        if (NodeName(entry) == kWindowEntry && GetAttribute(entry, L"window", &window) &&
            SkinFileOf(entry, root, &file))
            xtml->SetSkinWindow(atl::CComBSTR(window.c_str()), atl::CComBSTR(file.GetString()));
    }
}

STDMETHODIMP CFqCoSkinMgr::GetReplaceTexture(BSTR file, BSTR *out)
{
    if (!file || !out)
        return S_FALSE;
    // Only the file name counts: "img\bg.png" looks for "platformskin:ReplaceTexture\bg.png", so
    // images of one name in different folders share a replacement. S_FALSE means there is none and
    // leaves *out untouched; on S_OK the caller frees the string.
    const CJvStringW name = Util::FS::GetFileName(file);
    if (name.IsEmpty())
        return S_FALSE;
    const std::wstring candidate = SkinRoot() + kReplaceFolder + name.GetString();
    if (!Util::Fq::FileExists(CJvStringW(candidate.c_str())))
        return S_FALSE;
    *out = SysAllocString(candidate.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CFqCoSkinMgr::AddListener(IFqSkinChangeListener *listener) { return m_listeners.Add(listener); }

STDMETHODIMP CFqCoSkinMgr::RemoveListener(IFqSkinChangeListener *listener) { return m_listeners.Remove(listener); }
