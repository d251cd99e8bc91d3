// The font object: a font description (face, size in points, weight, italic, underline, and an optional
// font map of fallback faces per code page) whose fonts live in the process-wide font cache. Objects
// with equal descriptions and the same font-map array share one cache entry. Not a draw object.
//
// Every getter and setter first gives the element the config name "font" (once), so the configuration
// of that name applies before the object's own values. Setters mark the description dirty; the next
// operation that needs fonts realises it (put_fontMap realises at once).
#pragma once

#include <windows.h>

#include <map>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "jv/JvString.h"

#include "elements/base/CFqElement.h"
#include "CFqCacheEntryPtr.h"
#include "CFqFontLink.h"
#include "FqFont.h"

class CFqFont : public CFqElement {
public:
    CFqFont();
    ~CFqFont();

    // "height", "width", "orientation", "weight", "italic", "underline", "charSet", "facename",
    // "lineSpaceOffset", "fontMap". 1 for a NULL node, else 0. The element's own attributes are not read.
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT GetHFont(HFONT *font);
    HRESULT GetMultiLanguage(IMultiLanguage **mlang);
    HRESULT GetStrCodePages(HDC dc, LPCWSTR text, int length, DWORD *codePages, UINT *codePage);
    HRESULT GetCharCodePages(HDC dc, WCHAR ch, DWORD *codePages, UINT *codePage);
    HRESULT GetFontCount(UINT codePage, int *count);
    HRESULT GetFont(HDC dc, UINT codePage, int index, BOOL underline, HFONT *font, int *extraLineSpace);
    HRESULT GetMaxMetrics(int *height, int *ascent);
    HRESULT GetMLangMappedFont(HDC dc, BOOL underline, DWORD codePages, WCHAR ch, HFONT *font);

    HRESULT get_height(double *value);
    HRESULT put_height(double value);
    HRESULT get_width(double *value);
    HRESULT put_width(double value);
    HRESULT get_orientation(int *value);
    HRESULT put_orientation(int value);
    HRESULT get_weight(int *value);
    HRESULT put_weight(int value);
    HRESULT get_italic(BOOL *value);
    HRESULT put_italic(BOOL value);
    HRESULT get_underline(BOOL *value);
    HRESULT put_underline(BOOL value);
    HRESULT get_charSet(BYTE *value);
    HRESULT put_charSet(BYTE value);
    HRESULT get_facename(BSTR *value);
    HRESULT put_facename(BSTR value);
    HRESULT get_fontMap(IJvArray **value);
    HRESULT put_fontMap(IJvArray *value);
    HRESULT get_lineSpaceOffset(int *value);
    HRESULT put_lineSpaceOffset(int value);

    // The cache key of the current description.
    CJvStringW BuildKey() const;
    // For tests and diagnostics: the entry's fonts, realising first when dirty; null without an entry.
    CFqFontLink *GetFontLink();

    // Process-wide: code page -> points a font-map face of that code page is drawn smaller than the
    // object's size. Filled by the first font map realised in the process.
    static std::map<UINT, double> &CodePageSizeTable();

private:
    // The map's items as text, for the cache key (empty for no map).
    static CJvStringW DescribeFontMap(IJvArray *map);
    void NameConfig();
    // Realises when dirty; the entry's font link, or null when no entry could be had.
    CFqFontLink *Realized();
    void Realize();
    void BuildFontLink(CFqFontLink &link);

    double m_height;
    double m_width;
    int m_orientation;
    int m_weight;
    BYTE m_italic;
    BYTE m_underline;
    BYTE m_charSet;
    CJvStringW m_facename;
    atl::CComPtr<IJvArray> m_fontMap;
    CJvStringW m_fontMapKey; // the map's contents, part of the cache key
    int m_lineSpaceOffset;
    CFqCacheEntryPtr m_entry;
    BOOL m_dirty;
    BOOL m_configNamed;
};

// A new font object (one reference) through the object registry; FALSE when none could be made.
BOOL CreateFontObject(IFqFont **font);
