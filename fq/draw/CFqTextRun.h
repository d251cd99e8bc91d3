// One run of a stored text layout: a stretch of text with one script item, one code-page class and one
// starting line position, shaped into glyphs that may come from several fonts (font segments).
#pragma once

#include <windows.h>
#include <usp10.h>

#include <map>
#include <set>
#include <string>
#include <vector>

struct CFqTextRun {
    SCRIPT_ANALYSIS analysis = {};
    std::wstring text;
    bool startsLine = false;
    DWORD codePages = 0;
    UINT codePage = 0;
    int width = 0;
    int height = 0;
    int ascent = 0;
    int extraSpacing = 0;
    bool extraSet = false;
    // Glyph buffers: clusters has one entry per character (its first glyph, rebased to the run).
    std::vector<WORD> glyphs;
    std::vector<WORD> clusters;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    std::vector<SCRIPT_VISATTR> visattrs;
    // First glyph of a range -> the font that shaped it.
    std::map<int, HFONT> segments;
    // Characters (within the run) drawn underlined.
    std::set<int> mnemonics;

    int GlyphCount() const { return static_cast<int>(glyphs.size()); }
    int Length() const { return static_cast<int>(text.size()); }
};
