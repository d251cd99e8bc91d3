// A text layout engine that lays out and draws like DrawText, with its own line breaking, per-character
// font fallback through a font object, mnemonic underlines, an end ellipsis that respects a row limit,
// and a postfix drawn right after the text that stays visible when the text is cut. Shaping and drawing
// go through Uniscribe. The last layout is kept and reused while text, postfix and rectangle size stay.
//
// Honoured format bits: DT_CENTER, DT_VCENTER and DT_BOTTOM (with DT_SINGLELINE), DT_WORDBREAK (set
// unless DT_SINGLELINE), DT_SINGLELINE, DT_CALCRECT, DT_NOPREFIX, DT_END_ELLIPSIS and FQDT_REPORTEND.
#pragma once

#include <windows.h>
#include <usp10.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvString.h"
#include "FqFont.h"

#include "CFqTextRun.h"

// Draw, and also write the pen's end position into the rectangle's right and bottom.
#define FQDT_REPORTEND 0x10000000

class CFqTextLayout {
public:
    CFqTextLayout();
    ~CFqTextLayout();

    void SetFont(IFqFont *font);
    // Lays out (or reuses the stored layout) and draws or measures; the number of lines processed.
    // maxRows <= 0: no limit. indent is added to the left for the start of the first line.
    int DrawText(HDC dc, const CJvStringW &text, const CJvStringW &postfix, int lineSpacing, RECT &rect, UINT format,
                 int maxRows, int indent);
    void Reset();
    void SetStopAtLongWord(BOOL stop) { m_stopAtLongWord = stop; }
    // Characters of the runs before the end of the fitting lines (after maxRows 1: what fits on row one).
    int GetLaidOutLength() const;

    // For tests: the stored runs and how many layouts were built.
    const std::list<CFqTextRun> &GetRuns() const { return m_runs; }
    int GetLayoutCount() const { return m_layoutCount; }
    // Faces (GetObject of each segment's font) that drew the characters of the stored layout, in order:
    // one entry per character.
    std::vector<HFONT> GetCharFonts() const;

private:
    typedef std::list<CFqTextRun>::iterator RunIt;

    struct Metrics {
        int height = 0;
        int ascent = 0;
        int extra = 0;
        SCRIPT_CACHE cache = nullptr; // borrowed from the process's shared font metrics
        bool decorated = false;       // the font underlines or strikes out
        bool blankSpace = false;      // a space of the font draws nothing
    };
    struct Line {
        std::vector<RunIt> runs; // visual order
        RunIt end;               // the first run after the line
        int width = 0;
        int height = 0;
        int ascent = 0;
        int extra = 0;
    };

    void Layout(HDC dc, const CJvStringW &text, const RECT &rect, UINT format, int x0);
    void Itemize(RunIt run);
    // The merged script items of text; false when it cannot be itemized.
    static bool ItemizeText(const wchar_t *text, int length, std::vector<SCRIPT_ITEM> &items);
    void SplitByCodePage(HDC dc, RunIt run);
    void ShapePiece(HDC dc, CFqTextRun &run);
    bool Shape(HDC dc, CFqTextRun &run, int first, int count, int fallback, BOOL underline, int depth, int fontCount);
    // Places glyphs [g0, g1) of a shaped piece (chars first.. first + count) with font at the run's end.
    void Place(HDC dc, CFqTextRun &run, HFONT font, int extra, const std::vector<WORD> &glyphs,
               const std::vector<SCRIPT_VISATTR> &visattrs, const WORD *clusters, int first, int count, int g0, int g1,
               SCRIPT_ANALYSIS analysis);
    // Metrics of font, which selected says is the DC's font now (else the DC's own font is read).
    Metrics &MetricsOf(HDC dc, HFONT font, bool selected, int extra);
    // Selects font into the DC of the running DrawText (null: the DC's own font); true when font is
    // the DC's font now.
    bool UseFont(HFONT font);
    void Break(HDC dc, RunIt begin, RunIt end, const RECT &rect, int x0);
    RunIt SplitRun(RunIt run, int at, const std::vector<int> &widths);
    // Splits a run whose glyphs are not in character order, shaping both parts again.
    RunIt SplitRunShaped(HDC dc, RunIt run, int at);

    Line CollectLine(RunIt first, bool takeAll) const;
    bool NeedsEllipsis(const Line &line, bool lastRowAllowed, int x, int y, const RECT &rect, UINT format,
                       int postfixWidth) const;
    int DrawRuns(HDC dc, const Line &line, int x, int y, const RECT &clip);
    // Takes the spaces out of the characters of one drawing call that starts at left, each space's
    // step added to the character before it; the left edge of the first character kept.
    int DropSpaces(int left);
    CFqTextLayout &SubLayout(std::unique_ptr<CFqTextLayout> &slot);
    // Width of text laid out on one line by the sub-layout in slot, measured in a size x size rectangle.
    int MeasureSingle(HDC dc, std::unique_ptr<CFqTextLayout> &slot, const CJvStringW &text, int size);

    atl::CComPtr<IFqFont> m_font;
    std::list<CFqTextRun> m_runs;
    std::unique_ptr<CFqTextLayout> m_ellipsis;
    std::unique_ptr<CFqTextLayout> m_postfix;
    std::map<HFONT, Metrics> m_metrics;
    int m_largestFontHeight;
    int m_smallestFontHeight;
    // What the stored layout was made of (short texts are kept without a heap block).
    std::wstring m_text;
    std::wstring m_postfixText;
    RECT m_rect;
    BOOL m_laidOut;
    int m_lineGap;
    RunIt m_endOfFitting;
    BOOL m_stopAtLongWord;
    int m_layoutCount;
    // Floor of the line height and ascent (a sub-layout drawing inside its parent's line).
    int m_minHeight;
    int m_minAscent;
    // A sub-layout draws clipped to its parent's rectangle, not to its own.
    const RECT *m_clip; // borrowed for one DrawText
    // The stored layout was made to measure one line (DT_CALCRECT | DT_SINGLELINE), with this DT_NOPREFIX.
    bool m_measuredLine;
    UINT m_prefixMode;
    class FontSelection;
    FontSelection *m_selection; // of the running DrawText
    // Kept between draws: the characters or glyphs of one drawing call and their steps.
    std::vector<WORD> m_drawGlyphs;
    std::vector<int> m_drawSteps;
};
