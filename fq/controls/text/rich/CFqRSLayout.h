// The rich static's text model and line breaker: the text as an ordered list of runs (plain runs and
// link runs), the drawers of each run in each of the three states, and the flow of the runs into lines
// of one fixed height inside an area. A layout gives each run its pieces (a substring and its
// rectangle); it never paints and never talks to windows: every measure goes through a drawer.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jv/JvData.h"
#include "CFqRSDrawer.h"
#include "CFqRSRun.h"

// The three drawers of one key: normal, pointer over it, left button held.
typedef std::array<std::unique_ptr<CFqRSDrawer>, 3> CFqRSDrawerSet;

class CFqRSLayout {
public:
    static const int kStateCount = 3;
    static const int kDefaultLineHeight = 15;
    // With the open-area flag, a side of exactly this length is unbounded and cut to the content.
    static const int kOpenSide = 60000;

    CFqRSLayout();
    ~CFqRSLayout();
    CFqRSLayout(const CFqRSLayout &) = delete;
    CFqRSLayout &operator=(const CFqRSLayout &) = delete;

    // Drops every run and drawer, then holds the whole text as one plain run drawn by these drawers.
    void SetText(const std::wstring &text, CFqRSDrawerSet drawers);
    // Every occurrence of the text in the plain runs becomes a link run; false (the drawers dropped)
    // for an empty text or a missing drawer.
    bool AddLinkText(const std::wstring &linkText, CFqRSDrawerSet drawers);
    // Characters first..last (inclusive) of the whole text, when they lie inside one plain run, become
    // a link run carrying the data bag; false, nothing changed, otherwise.
    bool AddLinkRange(int first, int last, CFqRSDrawerSet drawers, IJvData *data);
    // The default drawer of the state for an empty key, else the key's; null when there is none.
    CFqRSDrawer *FindDrawer(const std::wstring &key, int state) const;
    // Flows every run into the area; the canvas only reaches the drawers' measures.
    void Layout(UINT_PTR canvas);
    void Clear();

    const RECT &GetArea() const { return m_area; }
    void SetArea(const RECT &area) { m_area = area; }
    int GetLineHeight() const { return m_lineHeight; }
    void SetLineHeight(int height)
    {
        if (height >= 0)
            m_lineHeight = height;
    }
    void SetOpenArea(bool open) { m_openArea = open; }
    const std::wstring &GetText() const { return m_text; }
    const std::wstring &GetOverflowText() const { return m_overflow; }
    size_t GetRunCount() const { return m_runs.size(); }
    CFqRSRun *GetRun(size_t index) const { return index < m_runs.size() ? m_runs[index].get() : nullptr; }
    // Layouts run so far (for tests: a repaint reuses the last one).
    int GetLayoutCount() const { return m_layoutCount; }

private:
    struct Cursor {
        int x, top, right, bottom;
    };
    // A run's text split once for its lines, each token measured when a line first reaches it.
    struct RunTokens {
        std::vector<std::wstring> text;
        std::vector<int> widths;  // -1: not measured yet
        size_t lastLineEnd;       // index of the last line-end token; the count when there is none
    };
    // A line fitted from a token: the tokens placed end before end, the rest starts at next (after the
    // line end that ended the line); width, when known, of what was placed; fits is false when a token
    // wider than a whole line put the rest of the run on the line.
    struct Fit {
        size_t end;
        size_t next;
        int width;
        bool fits;
    };
    // Token widths above the room by which a rest is still measured whole (a whole may be narrower than
    // its tokens, never by this much).
    static const int kWholeRestSlack = 16;

    void StoreDrawers(const std::wstring &key, CFqRSDrawerSet &drawers);
    void LayoutRun(CFqRSRun &run, Cursor &cursor, RECT &area, UINT_PTR canvas);
    Fit FitLine(Cursor &cursor, RunTokens &tokens, size_t first, CFqRSDrawer *drawer, UINT_PTR canvas);
    int TokenWidth(RunTokens &tokens, size_t index, CFqRSDrawer *drawer, UINT_PTR canvas) const;
    int Measure(CFqRSDrawer *drawer, const std::wstring &text, UINT_PTR canvas) const;

    std::wstring m_overflow;
    std::vector<std::unique_ptr<CFqRSRun>> m_runs;
    std::map<std::wstring, std::unique_ptr<CFqRSDrawer>> m_keyed[kStateCount];
    CFqRSDrawerSet m_defaults;
    std::wstring m_text;
    RECT m_area;
    int m_lineHeight;
    bool m_openArea;
    int m_layoutCount;
};
