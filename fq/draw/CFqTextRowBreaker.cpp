/*
 * Shapes a text once and reduces it to per-character arrays, from which rows and widths are then
 * answered without a device context. Prepare has to run first: it lets the layout engine put the
 * whole text on one line and turns the resulting runs into prefix sums of widths, break flags and
 * run bounds. FitRow walks the runs from a given position, while the measuring methods subtract
 * two prefix sums. Positions are indexes into the prepared text, line breaks included.
 */
#include "CFqTextRowBreaker.h"

#include <usp10.h>

#include <algorithm>

#include "FqTextChars.h"

namespace {

// Measures without drawing, and keeps ampersands as ordinary characters so that the lengths of the
// runs add up to positions in the text.
const UINT kShapeFormat = DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX;

bool IsLineBreak(wchar_t c) { return FqIsLineBreakChar(c); }

} // namespace

CFqTextRowBreaker::CFqTextRowBreaker() : m_length(0), m_prepared(false) {}

// Widths and breaks belong to the font they were shaped with, so a change drops them and Prepare
// has to run again.
void CFqTextRowBreaker::SetFont(IFqFont *font)
{
    m_font = font;
    m_layout.SetFont(font);
    Reset();
}

void CFqTextRowBreaker::Reset()
{
    m_prepared = false;
    m_length = 0;
    m_sum.clear();
    m_flags.clear();
    m_runs.clear();
    m_lineEnds.clear();
    m_charStarts.clear();
    m_layout.Reset();
}

void CFqTextRowBreaker::Prepare(HDC dc, const std::wstring &text)
{
    Reset();
    const int n = static_cast<int>(text.size());
    m_length = n;
    // One entry more than characters: widths 5, 7, 6 give 0, 5, 12, 18, and characters 1 and 2
    // together take 18 - 5 = 13.
    m_sum.assign(n + 1, 0);
    m_flags.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        if (IsLineBreak(text[i]))
            m_flags[i] = kLineBreak;
        const int end = FqLineEndLength(text.c_str(), n, i);
        if (end > 0) {
            m_lineEnds.emplace_back(i, end);
            // Steps to the last character of the line end, so a pair is recorded once. The loop
            // then passes over its second character, which is why that one is flagged here.
            i += end - 1;
            if (end == 2)
                m_flags[i] = kLineBreak;
        }
    }
    FqCharStarts(text.c_str(), n, m_charStarts);
    // One line of the whole text: its runs are the paragraphs cut by script and code page, as a layout
    // of any rest of the text cuts them.
    RECT box = {0, 0, 0, 0};
    m_layout.DrawText(dc, CJvStringW(text.c_str(), n), CJvStringW(), 0, box, kShapeFormat, 0, 0);

    std::vector<int> widths(n, 0); // per character; the prefix sums are made from it
    std::vector<int> logical;
    std::vector<SCRIPT_LOGATTR> attrs;
    int pos = 0;
    for (const CFqTextRun &run : m_layout.GetRuns()) {
        while (pos < n && IsLineBreak(text[pos]))
            ++pos; // the breaks between paragraphs are in no run
        const int length = run.Length();
        // Keeps the writes below inside arrays sized for n characters.
        if (length == 0 || pos + length > n)
            continue;
        Run placed = {pos, pos + length, run.height, false};
        logical.assign(length, 0);
        attrs.assign(length, SCRIPT_LOGATTR());
        const bool measured =
            !run.glyphs.empty() &&
            SUCCEEDED(ScriptGetLogicalWidths(&run.analysis, length, run.GlyphCount(), run.advances.data(),
                                             run.clusters.data(), run.visattrs.data(), logical.data()));
        const bool broken = measured && SUCCEEDED(ScriptBreak(run.text.c_str(), length, &run.analysis, attrs.data()));
        // The layout engine never breaks these inside: not measurable per character.
        placed.whole = !broken;
        if (measured) {
            for (int k = 0; k < length; ++k)
                widths[pos + k] = logical[k];
        } else {
            // The run's total goes on its first character and the rest stay 0, so sums are right
            // at the run's two ends but say nothing about places inside it.
            widths[pos] = run.width;
        }
        for (int k = 0; k < length && broken; ++k) {
            if (attrs[k].fSoftBreak)
                m_flags[pos + k] |= kSoftBreak;
            if (attrs[k].fWhiteSpace)
                m_flags[pos + k] |= kWhiteSpace;
        }
        m_runs.push_back(placed);
        pos += length;
    }
    for (int i = 0; i < n; ++i)
        m_sum[i + 1] = m_sum[i] + widths[i];
    m_layout.Reset(); // what it shaped is in the widths now
    m_prepared = true;
}

// The last run starting at or before pos is the only one that can hold it; a line break lies
// between runs and gives -1.
int CFqTextRowBreaker::RunAt(int pos) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), pos, [](int p, const Run &r) { return p < r.start; });
    if (it == m_runs.begin())
        return -1;
    --it;
    return pos < it->end ? static_cast<int>(it - m_runs.begin()) : -1;
}

int CFqTextRowBreaker::FitRow(int first, int width, bool stopAtLongWord) const
{
    const int n = m_length;
    if (!m_prepared || width <= 0 || first < 0)
        return 0;
    int p = first;
    while (p < n && (m_flags[p] & kLineBreak))
        ++p; // the rest's first paragraph
    if (p >= n)
        return 0;
    int r = RunAt(p);
    if (r < 0)
        return 0;
    int x = 0, laid = 0;
    for (; r < static_cast<int>(m_runs.size()); ++r) {
        const Run &run = m_runs[r];
        const int a = std::max(run.start, p); // the rest's first run starts at p
        const int length = run.end - a;
        const int w = Width(a, run.end);
        bool rowEnds = false;
        if (x + w <= width || run.whole) {
            x += w;
            laid += length;
        } else {
            // The characters that fit, then back to the last break opportunity inside the run.
            const int limit = m_sum[a] + width - x;
            int fit = static_cast<int>(std::upper_bound(m_sum.begin() + a, m_sum.begin() + run.end + 1, limit) -
                                       (m_sum.begin() + a)) - 1;
            // The search gives -1 when a run taken whole has already pushed x past the width.
            fit = std::max(fit, 0);
            int j = 0;
            if (fit < length)
                for (int k = fit; k > 0; --k)
                    if ((m_flags[a + k] & (kSoftBreak | kWhiteSpace)) && m_charStarts[a + k]) {
                        j = k;
                        break;
                    }
            bool whole = false;
            // Only an empty row may split a word. With something already on the row, j stays 0 and
            // the run is left for the next row.
            if (x == 0 && j == 0) {
                int start = fit;
                while (start > 0 && !m_charStarts[a + start])
                    --start;
                if (start == 0 || fit == length)
                    whole = true; // not even one character fits an empty row: the run is taken
                else if (stopAtLongWord)
                    return 0;
                else
                    j = start; // a word longer than the row is split where the row ends
            }
            if (!whole) {
                // White space after the break is pulled onto this row while there is room, so that
                // the next row does not begin with it.
                int through = x + Width(a, a + j);
                while (j < length && (m_flags[a + j] & kWhiteSpace) && through + Width(a + j, a + j + 1) <= width)
                    through += Width(a + j, a + j + 1), ++j;
                while (j < length && !m_charStarts[a + j])
                    ++j; // a mark after the white space stays with it
                // If the steps above reached the run's end, nothing of it is left over and the row
                // goes on into the next run.
                whole = j >= length;
            }
            if (whole) {
                x += w;
                laid += length;
            } else {
                x += Width(a, a + j); // j == 0: the row ends before the run
                laid += j;
                rowEnds = true;
            }
        }
        // A paragraph ends the row even when there is room left. Testing against n first keeps the
        // flag lookup in range.
        if (rowEnds || run.end >= n || (m_flags[run.end] & kLineBreak))
            break;
    }
    // A run that cannot be broken is added even when too wide, and this voids the row: 20 followed
    // by such a run of 40 in a room of 50 gives 0, not the part that fitted.
    return x <= width ? laid : 0;
}

SIZE CFqTextRowBreaker::Measure(int first, int end) const
{
    const int n = m_length;
    if (end < 0 || end > n)
        end = n;
    first = std::max(first, 0);
    if (!m_prepared || first >= end)
        return SIZE{0, 0};
    int height = 0;
    bool any = false;
    // Searches by run end, unlike RunAt, so a first that lies on a line break finds the run after
    // it. A run only partly in the range still counts with its full height.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), first, [](int p, const Run &r) { return p < r.end; });
    for (; it != m_runs.end() && it->start < end; ++it) {
        height = std::max(height, it->height);
        any = true;
    }
    return any ? SIZE{Width(first, end), height} : SIZE{0, 0};
}

int CFqTextRowBreaker::WidthOf(int first, int end) const
{
    const int n = m_length;
    if (end < 0 || end > n)
        end = n;
    first = std::max(first, 0);
    return m_prepared && first < end ? Width(first, end) : 0;
}

int CFqTextRowBreaker::LineEndFrom(int from, int *length) const
{
    // Recorded lengths are at least 1, so a pair with 0 sorts before an entry at from itself, and
    // that entry is found. Starting on the second character of a two-character end finds the next
    // one.
    auto it = std::lower_bound(m_lineEnds.begin(), m_lineEnds.end(), std::make_pair(from, 0));
    *length = it == m_lineEnds.end() ? 0 : it->second;
    return it == m_lineEnds.end() ? -1 : it->first;
}

int CFqTextRowBreaker::NextCharStart(int pos) const
{
    if (pos >= m_length)
        return m_length;
    ++pos;
    while (pos < m_length && !m_charStarts[pos])
        ++pos;
    return pos;
}

// Searching for the first sum beyond the limit passes over equal sums, which takes in trailing
// zero-width characters: sums 0, 10, 20, 20, 30 with width 20 from 0 give 3, not 2. A start
// outside the text gives the text's length.
int CFqTextRowBreaker::ReachFrom(int first, int width) const
{
    const int n = m_length;
    if (!m_prepared || first < 0 || first >= n)
        return n;
    return static_cast<int>(std::upper_bound(m_sum.begin() + first, m_sum.end(), m_sum[first] + width) -
                            m_sum.begin()) - 1;
}
