/*
 * Finds fonts for text that its own face may not cover. Init adds the base face and AddLinkFont
 * the font-map faces as records without handles; GetFontCount then appends the system-linked faces
 * to a set, and GetFont makes a record's HFONT on first request, so a set must be counted before
 * its fonts are fetched. The code-page queries tell a caller which set to ask for, and
 * GetMLangMappedFont lets MLang pick a face for a single character. The MLang object and the
 * registry links are shared by the process, while the fonts belong to the instance until Clear.
 */
#include "CFqFontLink.h"

#include <cwchar>
#include <utility>

#include "atl/ComPtr.h"

#include "mirrane/JvCore.h"

namespace {

// Interface ids of MLang (the import library carries only the class id).
const IID kIidMultiLanguage = {0x275c23e1, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};
const IID kIidMLangCodePages = {0x359f3443, 0xbd4a, 0x11d0, {0xb1, 0x88, 0x00, 0xaa, 0x00, 0x38, 0xc9, 0x69}};
const IID kIidMLangFontLink2 = {0xdccfc162, 0x2b38, 0x11d2, {0xb7, 0xec, 0x00, 0xc0, 0x4f, 0x8f, 0x5d, 0x9a}};

// The key of the set for font-map faces without a code page. The code-page queries answer the same
// value when nothing can show a character, so handing that answer to GetFontCount and GetFont
// reaches these faces.
const UINT kSetAny = 0xFFFFFFFFu;
const WCHAR kSystemLinkKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
const WCHAR kSurrogateKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\LanguagePack\\SurrogateFallback";

// Released by the dead queue at shutdown; never destroyed, so that nothing is released after that.
atl::CComPtr<IMultiLanguage> &MultiLanguage()
{
    static atl::CComPtr<IMultiLanguage> &mlang = *new atl::CComPtr<IMultiLanguage>;
    return mlang;
}

std::map<std::wstring, std::vector<std::wstring>> &SystemLinkMap()
{
    static std::map<std::wstring, std::vector<std::wstring>> links;
    return links;
}

void ReleaseMultiLanguage()
{
    MultiLanguage() = nullptr; // the field is empty before the object is released
}

void EnsureMultiLanguage()
{
    // A failed creation leaves the slot empty, so the next font link built tries again. The
    // release is queued only after a success, and so once for each object made.
    if (MultiLanguage())
        return;
    atl::CComPtr<IMultiLanguage> mlang;
    if (SUCCEEDED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kIidMultiLanguage,
                                   reinterpret_cast<void **>(&mlang))) &&
        mlang) {
        MultiLanguage() = std::move(mlang);
        Util::Misc::AddToDeadQueue(100, &ReleaseMultiLanguage);
    }
}

// Gives one of the other MLang interfaces of the shared object. Callers test the result for null
// before using it.
template <class I>
atl::CComPtr<I> QueryMLang(const IID &iid)
{
    atl::CComPtr<I> out;
    out.QueryFrom(MultiLanguage(), iid);
    return out;
}

void CopyFace(WCHAR (&dest)[LF_FACESIZE], LPCWSTR face)
{
    // wcsncpy writes no terminator when the name fills the buffer, so the last element is set by
    // hand. A name longer than 31 characters is cut.
    wcsncpy(dest, face ? face : L"", LF_FACESIZE - 1);
    dest[LF_FACESIZE - 1] = 0;
}

int CALLBACK FoundFace(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found)
{
    *reinterpret_cast<bool *>(found) = true;
    return 0; // one answer is enough
}

// A value of the key as text; empty when the key or value is missing.
std::vector<WCHAR> ReadValue(LPCWSTR keyName, LPCWSTR valueName, DWORD *type)
{
    std::vector<WCHAR> text;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return text;
    // The first query only asks for the size. The buffer gets two extra zeroed characters because
    // registry text may be stored without its terminators: 10 bytes give 5 + 2 = 7 characters.
    // When the key cannot be opened the type is left as it was, so callers must not judge by the
    // type alone.
    DWORD bytes = 0;
    if (RegQueryValueExW(key, valueName, nullptr, type, nullptr, &bytes) == ERROR_SUCCESS && bytes) {
        text.resize(bytes / sizeof(WCHAR) + 2, 0);
        if (RegQueryValueExW(key, valueName, nullptr, type, reinterpret_cast<BYTE *>(text.data()), &bytes) !=
            ERROR_SUCCESS)
            text.clear();
    }
    RegCloseKey(key);
    return text;
}

// Code page chosen from a mask: 1252 when it comes first, else 936, 950, 1252 when present, else the
// first.
UINT ChooseCodePage(IMLangCodePages *pages, DWORD mask)
{
    // A mask can name several code pages at once. A preferred one counts only if all of its bits
    // are in the mask, which makes 936 win over 950 when a character belongs to both, unless 1252
    // came first.
    UINT first = 0;
    pages->CodePagesToCodePage(mask, 0, &first);
    if (first == 1252)
        return first;
    static const UINT preferred[] = {936, 950, 1252};
    for (UINT cp : preferred) {
        DWORD bits = 0;
        if (SUCCEEDED(pages->CodePageToCodePages(cp, &bits)) && bits && (mask & bits) == bits)
            return cp;
    }
    return first;
}

// The window context of the screen; the screen context where that is refused.
HDC GetScreenWindowDC()
{
    HDC dc = GetWindowDC(nullptr);
    return dc ? dc : GetDC(nullptr);
}

// Lends out the given context, or a screen context of its own when none was given. Only its own is
// released, so a caller's context is never given back here.
class ScreenDC {
public:
    explicit ScreenDC(HDC dc) : m_given(dc), m_own(dc ? nullptr : GetDC(nullptr)) {}
    ~ScreenDC()
    {
        if (m_own)
            ReleaseDC(nullptr, m_own);
    }
    HDC Get() const { return m_given ? m_given : m_own; }

private:
    HDC m_given;
    HDC m_own;
};

} // namespace

// The maximum metrics start at -1, so the first measured font-map face exceeds them; GetMaxMetrics
// reports -1 until then.
CFqFontLink::CFqFontLink()
    : m_size(9.0), m_weight(400), m_italic(0), m_underline(0), m_maxHeight(-1), m_maxAscent(-1)
{
    EnsureMultiLanguage();
}

CFqFontLink::~CFqFontLink() { Clear(); }

// Call it before AddLinkFont or any request for a font: CreateByHeight reads weight, italic and
// underline from the members. It does not empty the sets, so a second call adds a second face to
// set 0. If the face is not installed there is no set 0, and code pages without a set of their own
// then have no fonts.
void CFqFontLink::Init(double size, int weight, BYTE italic, BYTE underline, LPCWSTR face)
{
    m_size = size;
    m_weight = weight;
    m_italic = italic;
    m_underline = underline;
    m_face = face ? face : L"";
    if (!m_face.empty() && IsFaceInstalled(m_face.c_str()))
        AddFont(0, m_face.c_str(), size, 0);
}

BOOL CFqFontLink::AddLinkFont(UINT codePage, LPCWSTR face, double size, int extraSpacing, LPCWSTR os)
{
    // An item meant for another system is refused before it changes anything: with os "xp" on a
    // system named "vista" the answer is FALSE. TRUE means only that the item applies here, not
    // that its face is installed.
    if (os && *os && wcscmp(os, GetOSName()) != 0)
        return FALSE;
    std::wstring name = face ? face : L"";
    if (!name.empty() && IsFaceInstalled(name.c_str()))
        AddFont(codePage ? codePage : kSetAny, name.c_str(), size, extraSpacing);

    auto known = m_faceMetrics.find(name);
    if (known != m_faceMetrics.end()) {
        m_maxHeight = known->second.first;
        m_maxAscent = known->second.second;
        return TRUE;
    }
    HDC dc = GetScreenWindowDC();
    int height = 0;
    // A temporary font, made only to be measured and deleted below. GDI substitutes another face
    // if this one is missing, so the measuring does not depend on the installed check above.
    HFONT font = CreateBySize(dc, name.c_str(), static_cast<int>(size * 10), false, &height);
    if (font && dc) {
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm = {};
        if (GetTextMetricsW(dc, &tm) && tm.tmHeight > m_maxHeight) {
            m_maxHeight = tm.tmHeight;
            m_maxAscent = tm.tmAscent;
        }
        // The font must be out of the context before it is deleted.
        SelectObject(dc, old);
    }
    if (font)
        DeleteObject(font);
    if (dc)
        ReleaseDC(nullptr, dc);
    m_faceMetrics[name] = std::make_pair(m_maxHeight, m_maxAscent);
    return TRUE;
}

// Only a description is stored; the handles stay null until GetFont needs them. The first face
// added for a code page creates its set, and from then on FindSet no longer sends that code page
// to set 0.
void CFqFontLink::AddFont(UINT codePage, LPCWSTR face, double size, int extraSpacing)
{
    LinkFont font;
    font.face = face;
    font.size = size;
    font.extraSpacing = extraSpacing;
    m_sets[codePage].fonts.push_back(font);
}

CFqFontLink::FontSet *CFqFontLink::FindSet(UINT codePage)
{
    // Set 0 stands in for a code page without its own set: a request for 932 with only sets 0 and
    // 936 present gets set 0. Set 0 itself has no substitute, so null is possible.
    auto it = m_sets.find(codePage);
    if (it == m_sets.end() && codePage != 0)
        it = m_sets.find(0);
    return it == m_sets.end() ? nullptr : &it->second;
}

HRESULT CFqFontLink::GetFontCount(UINT codePage, int *count)
{
    FontSet *set = FindSet(codePage);
    if (!set)
        return E_FAIL;
    if (!set->loaded) {
        // Marked before the links are read, so the faces are appended once even if the registry
        // has none. Code pages that share set 0 share this mark too.
        set->loaded = true;
        if (!set->fonts.empty()) {
            // A copy: the map may be read for the first time now.
            std::vector<std::wstring> linked = GetSystemLinks(set->fonts.back().face);
            for (const std::wstring &face : linked) {
                // No size is stored for a linked face, since GetFont takes the height of the set's
                // first face for each index above 0.
                LinkFont font;
                font.face = face;
                set->fonts.push_back(font);
            }
        }
    }
    if (count)
        *count = static_cast<int>(set->fonts.size());
    return S_OK;
}

HRESULT CFqFontLink::GetFont(HDC dc, UINT codePage, int index, BOOL underline, HFONT *font, int *extraSpacing)
{
    // A set that GetFontCount has not loaded is refused: its list would still lack the system
    // links, and an index would not cover what the caller expects.
    FontSet *set = FindSet(codePage);
    if (!set || !set->loaded || set->fonts.empty() || index < 0 || index >= static_cast<int>(set->fonts.size()))
        return E_FAIL;
    LinkFont &first = set->fonts[0];
    LinkFont &record = set->fonts[index];
    HFONT &slot = underline ? record.underlined : record.normal;
    // The plain and the underlined handle are made separately, each on its first request. The
    // context matters only then; later calls get the same handle whatever mapping their context
    // has. When creation fails the slot stays null, the method still answers S_OK with a null
    // font, and the next call tries again.
    if (!slot) {
        if (index == 0) {
            int height = 0;
            slot = CreateBySize(dc, record.face.c_str(), static_cast<int>(record.size) * 10, underline != FALSE,
                                &height);
            record.height = height;
            record.heightKnown = true;
        } else {
            // Every fallback face matches the first face's height, even when the first was never made.
            if (!first.heightKnown) {
                first.height = HeightForSize(dc, static_cast<int>(first.size) * 10);
                first.heightKnown = true;
            }
            slot = CreateByHeight(record.face.c_str(), first.height, underline != FALSE);
        }
    }
    if (font)
        *font = slot;
    // The spacing is that of the set's first face, whichever index was asked for, so a line keeps
    // one spacing when it mixes fallback faces.
    if (extraSpacing)
        *extraSpacing = first.extraSpacing;
    return S_OK;
}

HFONT CFqFontLink::GetBaseFont(HDC dc)
{
    HFONT font = nullptr;
    int count = 0;
    // Counting comes first because GetFont refuses a set that is not loaded. Without a set for
    // 1252 both calls use set 0.
    if (FAILED(GetFontCount(1252, &count)) || FAILED(GetFont(dc, 1252, 0, FALSE, &font, nullptr)))
        return nullptr;
    return font;
}

HRESULT CFqFontLink::GetMaxMetrics(int *height, int *ascent)
{
    if (!height || !ascent)
        return E_INVALIDARG;
    *height = m_maxHeight;
    *ascent = m_maxAscent;
    return S_OK;
}

// MLang chooses the face, but its font is not handed out. Face and height are read from it, it is
// returned to MLang, and a font with this object's weight, italic and underline is made and kept
// in m_mlangFonts, where Clear deletes it.
HRESULT CFqFontLink::GetMLangMappedFont(HDC dc, BOOL underline, DWORD codePages, WCHAR ch, HFONT *font)
{
    atl::CComPtr<IMLangFontLink2> link = QueryMLang<IMLangFontLink2>(kIidMLangFontLink2);
    if (!link)
        return E_NOINTERFACE;
    ScreenDC screen(dc);
    HDC hdc = screen.Get();
    // MLang maps relative to the font selected in the context, so the base font is selected for
    // the call and the previous one restored afterwards.
    HFONT base = GetBaseFont(hdc);
    HGDIOBJ old = base ? SelectObject(hdc, base) : nullptr;
    HFONT mapped = nullptr;
    HRESULT hr = link->MapFont(hdc, codePages, ch, &mapped);
    LOGFONTW lf = {};
    // The description must be read before ReleaseFont, because the handle belongs to MLang and may
    // not be used after it.
    bool haveFont = SUCCEEDED(hr) && mapped && GetObjectW(mapped, sizeof(lf), &lf) == sizeof(lf);
    if (mapped)
        link->ReleaseFont(mapped);
    if (old)
        SelectObject(hdc, old);
    link = nullptr;
    if (!haveFont)
        return FAILED(hr) ? hr : E_FAIL;

    std::wstring face = lf.lfFaceName;
    // Characters mapped to the same face and height share one record, so many characters of one
    // script cost a single font.
    for (LinkFont &record : m_mlangFonts) {
        if (record.face == face && record.height == lf.lfHeight) {
            HFONT &slot = underline ? record.underlined : record.normal;
            if (!slot)
                slot = CreateByHeight(face.c_str(), record.height, underline != FALSE);
            if (font)
                *font = slot;
            return S_OK;
        }
    }
    LinkFont record;
    record.face = face;
    record.height = lf.lfHeight;
    record.heightKnown = true;
    HFONT made = CreateByHeight(face.c_str(), lf.lfHeight, underline != FALSE);
    (underline ? record.underlined : record.normal) = made;
    m_mlangFonts.push_back(record);
    if (font)
        *font = made;
    return S_OK;
}

HRESULT CFqFontLink::GetStrCodePages(HDC dc, LPCWSTR text, int length, DWORD *codePages, UINT *codePage)
{
    // A text whose characters all have the same code pages (one script, as most texts are) has those:
    // answered from the characters' cached code pages without asking the tables for the string.
    if (text && length > 0) {
        // GetCharCodePages alone fills this cache. One character that was not looked up before, or
        // one with a different mask, sends the whole string to MLang; a text of one known
        // character is answered at once.
        auto first = m_charPages.find(text[0]);
        bool uniform = first != m_charPages.end();
        for (int i = 1; uniform && i < length; ++i) {
            auto known = m_charPages.find(text[i]);
            uniform = known != m_charPages.end() && known->second.first == first->second.first;
        }
        if (uniform) {
            if (codePages)
                *codePages = first->second.first;
            if (codePage)
                *codePage = first->second.second;
            return S_OK;
        }
    }
    atl::CComPtr<IMLangCodePages> pages = QueryMLang<IMLangCodePages>(kIidMLangCodePages);
    if (!pages)
        return E_NOINTERFACE;
    DWORD mask = 0;
    long processed = 0;
    if (text && length > 0)
        pages->GetStrCodePages(text, length, 0, &mask, &processed);
    UINT cp = mask ? ChooseCodePage(pages, mask) : 0;
    pages = nullptr;
    // A zero mask means the tables know no code page. MLang is then asked whether any font can
    // show the first character. If so, the answer stays 0 and 0, which leads to the base set; if
    // not, both values become all ones, which leads to the set of faces without a code page.
    if (!mask && !cp) {
        atl::CComPtr<IMLangFontLink2> link = QueryMLang<IMLangFontLink2>(kIidMLangFontLink2);
        HFONT mapped = nullptr;
        HRESULT hr = E_FAIL;
        if (link) {
            ScreenDC screen(dc);
            hr = link->MapFont(screen.Get(), 0, (text && length > 0) ? text[0] : 0, &mapped);
            if (mapped)
                link->ReleaseFont(mapped);
        }
        if (FAILED(hr) || !mapped) {
            mask = 0xFFFFFFFFu;
            cp = 0xFFFFFFFFu;
        }
    }
    if (codePages)
        *codePages = mask;
    if (codePage)
        *codePage = cp;
    return S_OK;
}

HRESULT CFqFontLink::GetCharCodePages(HDC dc, WCHAR ch, DWORD *codePages, UINT *codePage)
{
    // Answers from the cache when it can. Unlike the string query, a missing code-page interface
    // is not an error here: the result is then 0 and 0 with S_OK.
    auto known = m_charPages.find(ch);
    if (known != m_charPages.end()) {
        if (codePages)
            *codePages = known->second.first;
        if (codePage)
            *codePage = known->second.second;
        return S_OK;
    }
    atl::CComPtr<IMLangCodePages> pages = QueryMLang<IMLangCodePages>(kIidMLangCodePages);
    DWORD mask = 0;
    UINT cp = 0;
    if (pages) {
        pages->GetCharCodePages(ch, &mask);
        cp = mask ? ChooseCodePage(pages, mask) : 0;
        pages = nullptr;
        // Only characters known to the tables are kept. The answers found through MapFont below
        // are worked out again on each call.
        if (mask)
            m_charPages[ch] = std::make_pair(mask, cp);
        if (!mask && !cp) {
            atl::CComPtr<IMLangFontLink2> link = QueryMLang<IMLangFontLink2>(kIidMLangFontLink2);
            HFONT mapped = nullptr;
            HRESULT hr = E_FAIL;
            if (link) {
                ScreenDC screen(dc);
                hr = link->MapFont(screen.Get(), 0, ch, &mapped);
                if (mapped)
                    link->ReleaseFont(mapped);
            }
            if (FAILED(hr) || !mapped) {
                mask = 0xFFFFFFFFu;
                cp = 0xFFFFFFFFu;
            }
        }
    }
    if (codePages)
        *codePages = mask;
    if (codePage)
        *codePage = cp;
    return S_OK;
}

void CFqFontLink::DeleteFonts(LinkFont &font)
{
    if (font.normal)
        DeleteObject(font.normal);
    if (font.underlined)
        DeleteObject(font.underlined);
    // Cleared so that a second pass over the same record cannot delete the handles twice.
    font.normal = font.underlined = nullptr;
}

// Every handle given out earlier is invalid after this, so none may still be selected in a context
// or held by a caller. The cached code pages and the measured metrics are kept, as they hold no
// handles.
void CFqFontLink::Clear()
{
    for (auto &set : m_sets)
        for (LinkFont &font : set.second.fonts)
            DeleteFonts(font);
    for (LinkFont &font : m_mlangFonts)
        DeleteFonts(font);
    m_sets.clear();
    m_mlangFonts.clear();
}

HFONT CFqFontLink::CreateByHeight(LPCWSTR face, int height, bool underline) const
{
    LOGFONTW lf = {};
    lf.lfHeight = height;
    lf.lfWeight = m_weight;
    lf.lfItalic = m_italic;
    // A description that is underlined itself gives underlined fonts even when the caller asks for
    // a plain one; the argument can add the line but not remove it.
    lf.lfUnderline = underline ? 1 : m_underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    CopyFace(lf.lfFaceName, face);
    return CreateFontIndirectW(&lf);
}

// For 9 points the caller passes 90: 90 * 10 / 72 gives 12 pixels (12.5 cut down), and with a
// one-to-one mapping the result is -12. Negative tells GDI to match the character height instead
// of the cell height.
int CFqFontLink::HeightForSize(HDC dc, int decipoints) const
{
    ScreenDC screen(dc);
    // Two points are converted and subtracted so that the origin of the context's mapping cancels
    // out and only its scale remains. The absolute value covers mappings whose y axis points up.
    POINT pts[2] = {{0, decipoints * 10 / 72}, {0, 0}};
    if (screen.Get())
        DPtoLP(screen.Get(), pts, 2);
    int d = pts[0].y - pts[1].y;
    return -(d < 0 ? -d : d);
}

HFONT CFqFontLink::CreateBySize(HDC dc, LPCWSTR face, int decipoints, bool underline, int *height) const
{
    int h = HeightForSize(dc, decipoints);
    if (height)
        *height = h;
    return CreateByHeight(face, h, underline);
}

HRESULT CFqFontLink::GetMultiLanguage(IMultiLanguage **out)
{
    if (!out)
        return E_POINTER;
    if (!MultiLanguage())
        return E_NOINTERFACE;
    return MultiLanguage().CopyTo(out);
}

LPCWSTR CFqFontLink::GetOSName()
{
    // Worked out on the first call and kept for the process. The high bit of GetVersion marks the
    // Windows 9x family, which is treated as "2000". Every 6.x version answers "vista", so
    // font-map items for that name apply to 6.1 as well.
    static LPCWSTR name = [] {
        if (GetVersion() & 0x80000000u)
            return L"2000";
        OSVERSIONINFOW info = {};
        info.dwOSVersionInfoSize = sizeof(info);
        if (!GetVersionExW(&info))
            return L"xp";
        if (info.dwMajorVersion == 4)
            return L"2000";
        if (info.dwMajorVersion == 5)
            return info.dwMinorVersion == 0 ? L"2000" : L"xp";
        if (info.dwMajorVersion == 6)
            return L"vista";
        return L"xp";
    }();
    return name;
}

// For "A.TTC,Foo", "Bar" and the closing empty string, the first item ends at index 9 and yields
// Foo; reading goes on at 10, yields Bar, and stops at the zero at index 14. The limit keeps the
// scan inside the buffer when the closing zeros are missing.
void CFqFontLink::AppendSystemLinkFaces(const WCHAR *multiSz, size_t chars, std::vector<std::wstring> &faces)
{
    if (!multiSz)
        return;
    size_t i = 0;
    while (i < chars && multiSz[i]) {
        size_t end = i;
        while (end < chars && multiSz[end])
            ++end;
        std::wstring item(multiSz + i, end - i);
        size_t comma = item.rfind(L',');
        faces.push_back(comma == std::wstring::npos ? item : item.substr(comma + 1));
        i = end + 1;
    }
}

// True also for a face whose links were read and found to be none.
bool CFqFontLink::HasSystemLinks(LPCWSTR face)
{
    return face && SystemLinkMap().count(face) != 0;
}

const std::vector<std::wstring> &CFqFontLink::GetSystemLinks(const std::wstring &face)
{
    auto &links = SystemLinkMap();
    auto found = links.find(face);
    if (found != links.end())
        return found->second;
    std::vector<std::wstring> faces;
    DWORD type = 0;
    std::vector<WCHAR> value = ReadValue(kSystemLinkKey, face.c_str(), &type);
    // A missing value leaves the type 0 and the text empty, so nothing is added.
    if (type == REG_MULTI_SZ)
        AppendSystemLinkFaces(value.data(), value.size(), faces);
    // The fallbacks for the surrogate planes 1 to 3 follow the links of each face, so they come
    // last in the list. The empty check is needed because the type may still be that of an earlier
    // read.
    for (int plane = 1; plane <= 3; ++plane) {
        WCHAR name[16];
        swprintf(name, 16, L"Plane%d", plane);
        std::vector<WCHAR> text = ReadValue(kSurrogateKey, name, &type);
        if (!text.empty() && text[0] && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ))
            faces.push_back(text.data());
    }
    // An empty list is stored as well, which spares a face without links further registry reads.
    // The reference stays valid as later faces are added, since map nodes do not move.
    return links.emplace(face, faces).first->second;
}

bool CFqFontLink::IsFaceInstalled(LPCWSTR face)
{
    if (!face || !*face)
        return false;
    HDC dc = GetScreenWindowDC();
    if (!dc)
        return false;
    // With the default character set and a face name, GDI reports that family in every character
    // set it supports; the callback stops at the first report.
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    CopyFace(lf.lfFaceName, face);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}
