// The fallback fonts of one realised font, per code page: the face asked for, the faces of a font map,
// the faces Windows links to them (registry "SystemLink" and the surrogate-plane fallbacks) and, as a
// last resort, fonts MLang maps per character. Also answers which code page a character or a string
// belongs to. Fonts are made on first use and stay owned here: callers select them, never delete them.
//
// Code page 0 holds the base face's set; -1 collects font-map faces given without a code page. A code
// page without a set answers with set 0. A set is "loaded" (its system links appended) by its first
// GetFontCount; GetFont before that fails.
//
// One per font-cache entry; used on the painting thread only.
#pragma once

#include <windows.h>
#include <mlang.h>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CFqFontLink {
public:
    CFqFontLink();
    ~CFqFontLink();

    // size in points; the face is added to set 0 when it is installed.
    void Init(double size, int weight, BYTE italic, BYTE underline, LPCWSTR face);
    // FALSE when os is given and is not this system's name (GetOSName). Code page 0 goes to set -1.
    BOOL AddLinkFont(UINT codePage, LPCWSTR face, double size, int extraSpacing, LPCWSTR os);

    HRESULT GetFontCount(UINT codePage, int *count);
    HRESULT GetFont(HDC dc, UINT codePage, int index, BOOL underline, HFONT *font, int *extraSpacing);
    // Code page 1252, index 0, no underline; NULL when there is none.
    HFONT GetBaseFont(HDC dc);
    HRESULT GetMaxMetrics(int *height, int *ascent);
    HRESULT GetMLangMappedFont(HDC dc, BOOL underline, DWORD codePages, WCHAR ch, HFONT *font);
    HRESULT GetStrCodePages(HDC dc, LPCWSTR text, int length, DWORD *codePages, UINT *codePage);
    HRESULT GetCharCodePages(HDC dc, WCHAR ch, DWORD *codePages, UINT *codePage);

    // Deletes every font and empties the sets.
    void Clear();

    // The process-wide MLang object with a reference; E_NOINTERFACE when it does not exist.
    static HRESULT GetMultiLanguage(IMultiLanguage **out);
    // "2000", "xp" or "vista"; computed once.
    static LPCWSTR GetOSName();
    // Appends the faces of a SystemLink REG_MULTI_SZ value: what follows the last comma of each string
    // (the whole string without one). chars counts the whole buffer.
    static void AppendSystemLinkFaces(const WCHAR *multiSz, size_t chars, std::vector<std::wstring> &faces);
    // The process-wide face -> linked faces map; a face appears once its links were read.
    static bool HasSystemLinks(LPCWSTR face);
    // The linked faces of a face, read from the registry once per process.
    static const std::vector<std::wstring> &GetSystemLinks(const std::wstring &face);
    // Whether a font family of that name is installed.
    static bool IsFaceInstalled(LPCWSTR face);

private:
    CFqFontLink(const CFqFontLink &) = delete;
    CFqFontLink &operator=(const CFqFontLink &) = delete;

    struct LinkFont {
        HFONT normal = nullptr;
        HFONT underlined = nullptr;
        std::wstring face;
        double size = 0;
        int height = 0;   // lfHeight; for index 0 once known, for MLang fonts the mapped height
        bool heightKnown = false;
        int extraSpacing = 0;
    };
    struct FontSet {
        bool loaded = false;
        std::vector<LinkFont> fonts;
    };

    void AddFont(UINT codePage, LPCWSTR face, double size, int extraSpacing);
    FontSet *FindSet(UINT codePage);
    HFONT CreateByHeight(LPCWSTR face, int height, bool underline) const;
    // decipoints at a fixed 100 pixels per inch, through the context's mapping; *height gets lfHeight.
    HFONT CreateBySize(HDC dc, LPCWSTR face, int decipoints, bool underline, int *height) const;
    int HeightForSize(HDC dc, int decipoints) const;
    static void DeleteFonts(LinkFont &font);

    std::map<UINT, FontSet> m_sets;
    std::vector<LinkFont> m_mlangFonts;
    std::wstring m_face;
    double m_size;
    int m_weight;
    BYTE m_italic;
    BYTE m_underline;
    int m_maxHeight;
    int m_maxAscent;
    std::map<std::wstring, std::pair<int, int>> m_faceMetrics;
    // Code pages of each character seen (those the code-page tables know): a layout asks for every
    // character of its text, and the tables answer the same each time.
    std::unordered_map<WCHAR, std::pair<DWORD, UINT>> m_charPages;
};
