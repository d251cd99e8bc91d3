// Breaks one text into rows one at a time, each row from where the last one ended, the way
// CFqTextLayout breaks the first line of the rest of the text (DT_WORDBREAK, one row): the text is
// shaped once, and a row is then a walk over its own characters' widths and break opportunities.
// Laying the rest out again for every row made a text's rows cost about the cube of its length.
//
// Rows follow the layout engine's rules: line feeds and carriage returns end a paragraph and take no
// room; a stretch of one script and code page breaks only inside itself, at a soft break or white
// space; white space that still fits stays on the row; a word longer than an empty row is split where
// the row ends, between whole characters (or, when asked to stop at long words, nothing is placed); a row wider than its room
// places nothing.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "atl/ComPtr.h"
#include "FqFont.h"

#include "CFqTextLayout.h"

class CFqTextRowBreaker {
public:
    CFqTextRowBreaker();

    void SetFont(IFqFont *font);
    // Forgets the shaped text (a new font or text shapes again).
    void Reset();
    // Shapes text with the font (the DC's own font when there is none); the rows and measures answer
    // for it until the next Reset.
    void Prepare(HDC dc, const std::wstring &text);
    bool IsPrepared() const { return m_prepared; }

    // How many characters from first go on a row width pixels wide, counted as the layout engine's
    // laid-out length counts them (the line breaks skipped at the start of the rest are not counted);
    // 0 when nothing fits. stopAtLongWord: a first word wider than the room places nothing (instead of
    // being split where the room ends).
    int FitRow(int first, int width, bool stopAtLongWord) const;
    // Width and height of characters [first, end) on one line (end -1: to the end): line breaks take
    // no room; no character but line breaks: 0 x 0.
    SIZE Measure(int first, int end) const;
    // The width alone (end -1: to the end), without looking at the runs.
    int WidthOf(int first, int end) const;
    // The first line end (a line feed, a lone carriage return, or both) at or after from, and in
    // length its characters; -1 (length 0) when there is none.
    int LineEndFrom(int from, int *length) const;
    // Where the whole character after the one at pos starts (a pair and a base with its marks are one).
    int NextCharStart(int pos) const;
    // The end of the characters from first that lie within width pixels, and the zero-width ones right
    // after them.
    int ReachFrom(int first, int width) const;

private:
    enum Flag : BYTE {
        kLineBreak = 1,  // a line feed or carriage return: in no run, no room
        kSoftBreak = 2,  // a row may break before it
        kWhiteSpace = 4,
    };
    struct Run {
        int start;
        int end;
        int height;
        bool whole; // not broken inside (right to left, no glyphs, or not measurable)
    };

    int Width(int first, int end) const { return m_sum[end] - m_sum[first]; }
    int RunAt(int pos) const; // index of the run holding pos, or -1

    CFqTextLayout m_layout;
    atl::CComPtr<IFqFont> m_font;
    int m_length;
    bool m_prepared;
    std::vector<int> m_sum; // m_sum[i]: the width of the characters before i
    std::vector<BYTE> m_flags;
    std::vector<Run> m_runs;
    std::vector<std::pair<int, int>> m_lineEnds; // position, characters
    std::vector<BYTE> m_charStarts;              // FqCharStarts of the text
};
