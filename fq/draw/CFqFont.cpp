/*
 * Holds a font description and turns it into a font link kept in a shared cache. Setters store a
 * field and mark the object dirty; the next query goes through GetFontLink, which applies the
 * "font" configuration once and then, if the object is dirty or holds no entry, looks up the entry
 * by key. A link is built just for a newly created entry, so whatever shapes a link has to be part
 * of the key. Setting a font map is the exception to the lazy scheme: it realizes the font at
 * once.
 */
#include "CFqFont.h"

#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"

#include "CFqFontEntry.h"
#include "FqResourceCaches.h"

namespace {

const UINT kSimplifiedChinese = 936;

} // namespace

// For a code page, how much smaller its font is than the Simplified Chinese one. The table is
// shared by the whole process, and BuildFontLink fills it from the first font map that yields a
// difference; later maps use those values instead of their own sizes.
std::map<UINT, double> &CFqFont::CodePageSizeTable()
{
    static std::map<UINT, double> table;
    return table;
}

CFqFont::CFqFont()
    : m_height(0), m_width(0), m_orientation(0), m_weight(400), m_italic(0), m_underline(0), m_charSet(1),
      m_facename(L"Tahoma"), m_fontMapKey(L"0"), m_lineSpaceOffset(0), m_dirty(TRUE), m_configNamed(FALSE)
{
}

CFqFont::~CFqFont()
{
    m_entry.Release();
    m_fontMap = nullptr;
}

// Runs before a field is read or changed, so that configured values arrive first and an explicit
// change made afterwards overrides them.
void CFqFont::NameConfig()
{
    if (m_configNamed)
        return;
    // First, so that the configuration applied below (which comes back through ParseAttributes) does
    // not name it again.
    m_configNamed = TRUE;
    CJvBSTR name(L"font");
    put_config(name);
}

CJvStringW CFqFont::BuildKey() const
{
    double h = m_height, w = m_width;
    // A missing dimension takes the value of the other in the key: height 12 with width 0 gives
    // the same text as 12 by 12. The fields themselves stay as they were set.
    if (h == 0)
        h = w;
    else if (w == 0)
        w = h;
    CJvStringW key;
    key.Format(L"Font%f%f%x%x%x%x%x%s", h, w, m_orientation, m_weight, m_italic, m_underline, m_charSet,
               m_facename.GetString());
    // The map by its contents: keyed by its address, a new map allocated where a freed one stood would
    // take over the old map's fonts from the released list.
    return key + m_fontMapKey;
}

void CFqFont::BuildFontLink(CFqFontLink &link)
{
    link.Clear();
    double s = m_height != 0 ? m_height : m_width;
    if (m_fontMap) {
        std::map<UINT, double> &table = CodePageSizeTable();
        // Decided once before the loop. The first difference stored makes the table non-empty, and
        // the remaining items of this map still have to be recorded.
        const bool filling = table.empty();
        double last936 = 0;
        int count = m_fontMap->GetCount();
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IJvData> item;
            if (FAILED(m_fontMap->GetData(i, &item)) || !item)
                continue;
            wchar_t *face = nullptr;
            Util::Metadata::Get(item, L"facename", &face);
            int codePage = 0;
            Util::Metadata::Get(item, L"codePage", &codePage);
            int lineSpace = 0;
            Util::Metadata::Get(item, L"lineSpace", &lineSpace);
            wchar_t *os = nullptr;
            Util::Metadata::Get(item, L"os", &os);
            double size = 0;
            UINT cp = static_cast<UINT>(codePage);
            // An item without a size gets the font's own size for Simplified Chinese and one less
            // for other code pages.
            if (FAILED(Util::Metadata::Get(item, L"fontSize", &size)))
                size = cp == kSimplifiedChinese ? s : s - 1;
            // Differences are measured against the last Simplified Chinese item seen, so items
            // listed ahead of it record nothing. With 936 at 12 followed by code page 950 at 11,
            // table[950] becomes 1.
            if (filling) {
                if (cp == kSimplifiedChinese)
                    last936 = size;
                else if (last936 > 0)
                    table[cp] = last936 - size;
            }
            // A font with a size of its own overrides the sizes in the map. If the table holds 1
            // for code page 950, a font of height 16 gives 936 a size of 16 and 950 a size of 15;
            // a code page not in the table also gets 15. With no size set, the map's sizes stand.
            if (s > 0) {
                auto known = table.find(cp);
                if (cp == kSimplifiedChinese)
                    size = s;
                else if (known != table.end())
                    size = s - known->second;
                else
                    size = s - 1;
            }
            link.AddLinkFont(cp, face ? face : L"", size, lineSpace, os ? os : L"");
            if (face)
                Util::Metadata::FreeData(face);
            if (os)
                Util::Metadata::FreeData(os);
        }
    }
    link.Init(m_height, m_weight, m_italic, m_underline, m_facename.GetString());
}

void CFqFont::Realize()
{
    BOOL created = FALSE;
    CFqCacheEntry *entry = m_entry.Realize(FqFontCache(), BuildKey(), &CFqFontEntry::Create, &created);
    // An entry found in the cache already had its link built by the font that created it under the
    // same key, so it is left alone.
    if (entry && created)
        BuildFontLink(static_cast<CFqFontEntry *>(entry)->GetFontLink());
    // Cleared whether or not an entry was obtained; Realized also tests m_entry, so an empty
    // holder leads to another attempt.
    m_dirty = FALSE;
}

// The returned pointer lies inside the cache entry held by m_entry. Don't keep it across a setter,
// because the next query may move this font to another entry.
CFqFontLink *CFqFont::Realized()
{
    if (m_dirty || !m_entry.Get())
        Realize();
    CFqFontEntry *entry = m_entry.GetAs<CFqFontEntry>();
    return entry ? &entry->GetFontLink() : nullptr;
}

CFqFontLink *CFqFont::GetFontLink()
{
    NameConfig();
    return Realized();
}

HRESULT CFqFont::ParseAttributes(IJvData *node)
{
    // The value 1 is S_FALSE, a success code: a missing node changes nothing and is no failure.
    if (!node)
        return 1;
    double d = 0;
    int i = 0;
    BOOL b = FALSE;
    BYTE byte = 0;
    // Called before each assignment, not after: applying the configuration re-enters this method
    // and may set the same field, and the value from this node has to win.
    auto changed = [this] {
        NameConfig();
        m_dirty = TRUE;
    };
    if (SUCCEEDED(Util::Metadata::Get(node, L"height", &d))) {
        changed();
        m_height = d;
    }
    if (SUCCEEDED(Util::Metadata::Get(node, L"width", &d))) {
        changed();
        m_width = d;
    }
    if (SUCCEEDED(Util::Metadata::Get(node, L"orientation", &i))) {
        changed();
        m_orientation = i;
    }
    if (SUCCEEDED(Util::Metadata::Get(node, L"weight", &i))) {
        changed();
        m_weight = i;
    }
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"italic", &b))) {
        changed();
        m_italic = b ? 1 : 0;
    }
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"underline", &b))) {
        changed();
        m_underline = b ? 1 : 0;
    }
    if (SUCCEEDED(Util::Metadata::Get(node, L"charSet", &byte))) {
        changed();
        m_charSet = byte;
    }
    wchar_t *face = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"facename", &face)) && face) {
        changed();
        m_facename = face;
        Util::Metadata::FreeData(face);
    }
    // The offset is not part of the key, so storing it neither marks the font dirty nor applies
    // the configuration.
    if (SUCCEEDED(Util::Metadata::Get(node, L"lineSpaceOffset", &i)))
        m_lineSpaceOffset = i;
    // Handled last because put_fontMap realizes the font immediately, and the key should by then
    // include the other attributes of this node.
    atl::CComPtr<IJvArray> map;
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"fontMap", &map)) && map)
        put_fontMap(map);
    return 0;
}

HRESULT CFqFont::GetHFont(HFONT *font)
{
    if (!font)
        return E_POINTER;
    // When there is no link the call still returns S_OK with a null handle, so callers have to
    // test the handle as well.
    CFqFontLink *link = GetFontLink();
    *font = link ? link->GetBaseFont(nullptr) : nullptr;
    return S_OK;
}

HRESULT CFqFont::GetMultiLanguage(IMultiLanguage **mlang)
{
    // Called for its effect alone, to apply the configuration and realize the font; the static
    // call below needs no link.
    GetFontLink();
    return CFqFontLink::GetMultiLanguage(mlang);
}

HRESULT CFqFont::GetStrCodePages(HDC dc, LPCWSTR text, int length, DWORD *codePages, UINT *codePage)
{
    // This query and those after it follow one pattern: bring the link up to date, forward the
    // call to it, and answer E_FAIL if there is none.
    CFqFontLink *link = GetFontLink();
    return link ? link->GetStrCodePages(dc, text, length, codePages, codePage) : E_FAIL;
}

HRESULT CFqFont::GetCharCodePages(HDC dc, WCHAR ch, DWORD *codePages, UINT *codePage)
{
    CFqFontLink *link = GetFontLink();
    return link ? link->GetCharCodePages(dc, ch, codePages, codePage) : E_FAIL;
}

HRESULT CFqFont::GetFontCount(UINT codePage, int *count)
{
    CFqFontLink *link = GetFontLink();
    return link ? link->GetFontCount(codePage, count) : E_FAIL;
}

HRESULT CFqFont::GetFont(HDC dc, UINT codePage, int index, BOOL underline, HFONT *font, int *extraLineSpace)
{
    CFqFontLink *link = GetFontLink();
    return link ? link->GetFont(dc, codePage, index, underline, font, extraLineSpace) : E_FAIL;
}

HRESULT CFqFont::GetMaxMetrics(int *height, int *ascent)
{
    CFqFontLink *link = GetFontLink();
    return link ? link->GetMaxMetrics(height, ascent) : E_FAIL;
}

HRESULT CFqFont::GetMLangMappedFont(HDC dc, BOOL underline, DWORD codePages, WCHAR ch, HFONT *font)
{
    CFqFontLink *link = GetFontLink();
    return link ? link->GetMLangMappedFont(dc, underline, codePages, ch, font) : E_FAIL;
}

// Generates a getter and setter pair. Both apply the configuration first, so a getter reports
// configured values and a setter's value is not overwritten later. The last argument is an
// expression over the setter's parameter, which must therefore be named value: put_italic(5)
// stores 1.
#define FQ_FONT_FIELD(getter, setter, type, field, stored)                                                   \
    HRESULT CFqFont::getter(type *value)                                                                    \
    {                                                                                                        \
        NameConfig();                                                                                        \
        if (!value)                                                                                          \
            return E_POINTER;                                                                                \
        *value = static_cast<type>(field);                                                                   \
        return S_OK;                                                                                         \
    }                                                                                                        \
    HRESULT CFqFont::setter(type value)                                                                     \
    {                                                                                                        \
        NameConfig();                                                                                        \
        field = stored;                                                                                      \
        m_dirty = TRUE;                                                                                      \
        return S_OK;                                                                                         \
    }

FQ_FONT_FIELD(get_height, put_height, double, m_height, value)
FQ_FONT_FIELD(get_width, put_width, double, m_width, value)
FQ_FONT_FIELD(get_orientation, put_orientation, int, m_orientation, value)
FQ_FONT_FIELD(get_weight, put_weight, int, m_weight, value)
FQ_FONT_FIELD(get_italic, put_italic, BOOL, m_italic, static_cast<BYTE>(value ? 1 : 0))
FQ_FONT_FIELD(get_underline, put_underline, BOOL, m_underline, static_cast<BYTE>(value ? 1 : 0))
FQ_FONT_FIELD(get_charSet, put_charSet, BYTE, m_charSet, value)

#undef FQ_FONT_FIELD

HRESULT CFqFont::get_facename(BSTR *value)
{
    NameConfig();
    if (!value)
        return E_POINTER;
    *value = SysAllocString(m_facename.GetString());
    return S_OK;
}

HRESULT CFqFont::put_facename(BSTR value)
{
    NameConfig();
    m_facename = value ? value : L"";
    m_dirty = TRUE;
    return S_OK;
}

HRESULT CFqFont::get_fontMap(IJvArray **) { return E_NOTIMPL; }

CJvStringW CFqFont::DescribeFontMap(IJvArray *map)
{
    // The same text as the constructor's default, so a font given a null map shares entries with
    // one that was never given a map.
    if (!map)
        return CJvStringW(L"0");
    CJvStringW text = L"|map";
    const int count = map->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> item;
        if (FAILED(map->GetData(i, &item)) || !item) {
            // An unreadable item still leaves a mark, which keeps maps with and without it apart
            // in the key.
            text += L"|-";
            continue;
        }
        wchar_t *face = nullptr, *os = nullptr;
        int codePage = 0, lineSpace = 0;
        double size = 0;
        Util::Metadata::Get(item, L"facename", &face);
        Util::Metadata::Get(item, L"codePage", &codePage);
        Util::Metadata::Get(item, L"lineSpace", &lineSpace);
        Util::Metadata::Get(item, L"os", &os);
        // A missing size is written as -1, distinct from an explicit 0. Item 0 with face Tahoma,
        // code page 936, no line space, no os and no size adds "|0:Tahoma:936:0::-1.000000".
        const bool sized = SUCCEEDED(Util::Metadata::Get(item, L"fontSize", &size));
        CJvStringW one;
        one.Format(L"|%d:%s:%d:%d:%s:%f", i, face ? face : L"", codePage, lineSpace, os ? os : L"", sized ? size : -1.0);
        text += one;
        if (face)
            Util::Metadata::FreeData(face);
        if (os)
            Util::Metadata::FreeData(os);
    }
    return text;
}

HRESULT CFqFont::put_fontMap(IJvArray *value)
{
    NameConfig();
    m_fontMap = value;
    // Has to precede Realize, whose key includes this text. The description is taken now, so a
    // later change inside the same map object goes unnoticed until the map is set again.
    m_fontMapKey = DescribeFontMap(value);
    Realize();
    return S_OK;
}

HRESULT CFqFont::get_lineSpaceOffset(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_lineSpaceOffset;
    return S_OK;
}

HRESULT CFqFont::put_lineSpaceOffset(int value)
{
    m_lineSpaceOffset = value;
    return S_OK;
}

// On success the caller owns the one reference handed out and must release it. On failure the
// output pointer is left untouched.
BOOL CreateFontObject(IFqFont **font)
{
    if (!font)
        return FALSE;
    atl::CComPtr<IFqFont> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqFont, made)) || !made)
        return FALSE;
    *font = made.Detach();
    return TRUE;
}
