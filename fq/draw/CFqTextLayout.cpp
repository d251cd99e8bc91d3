#include "CFqTextLayout.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <iterator>
#include <string>

#include "runtime/CFqDCStateKeeper.h"

#include "CFqTextLayoutItemMemo.h"
#include "FqTextChars.h"

namespace {

const UINT kSimplifiedChinese = 936;
const UINT kWestern = 1252;
const int kEllipsisBox = 500;
const int kMaxItems = 1 << 20;
const int kMaxGlyphs = 1 << 22;
const UINT kAlignBits = DT_CENTER | DT_VCENTER | DT_BOTTOM;

int Width(const RECT &r) { return r.right - r.left; }
int Height(const RECT &r) { return r.bottom - r.top; }

bool IsBreakChar(wchar_t c) { return c == L'\r' || c == L'\n'; }

// A letter of a Latin word, or a combining mark.
bool IsLatinWordChar(wchar_t c)
{
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= 0x1E00 && c <= 0x1EFF))
        return true;
    if (c >= 0x00C0 && c <= 0x024F)
        return c != 0x00D7 && c != 0x00F7;
    WORD type3 = 0;
    return GetStringTypeW(CT_CTYPE3, &c, 1, &type3) && (type3 & C3_NONSPACING);
}

bool HasSurrogate(const wchar_t *text, int count)
{
    for (int i = 0; i < count; ++i)
        if (text[i] >= 0xD800 && text[i] <= 0xDFFF)
            return true;
    return false;
}

bool Same(const CJvStringW &text, const std::wstring &stored)
{
    return static_cast<size_t>(text.GetLength()) == stored.size() &&
           wmemcmp(text.GetString(), stored.data(), stored.size()) == 0;
}

// The end ellipsis, made once: a string per cut text was a heap block per draw.
const CJvStringW &Ellipsis()
{
    static const CJvStringW *dots = new CJvStringW(L"..."); // lives as long as the process
    return *dots;
}

// Glyphs [g0, g1) are drawn left to right at their advances with no offsets.
bool IsPlainRange(const CFqTextRun &run, int g0, int g1)
{
    if (run.analysis.fRTL || run.analysis.fLayoutRTL)
        return false;
    for (int g = g0; g < g1; ++g)
        if (run.offsets[g].du || run.offsets[g].dv)
            return false;
    return true;
}

// Moves the mnemonic positions at or after at from one run to another, rebased.
void MoveMnemonics(CFqTextRun &from, CFqTextRun &to, int at)
{
    for (auto it = from.mnemonics.lower_bound(at); it != from.mnemonics.end();)
    {
        to.mnemonics.insert(*it - at);
        it = from.mnemonics.erase(it);
    }
}

// A new run holding the characters from at on (no glyphs), the rest of run's properties copied.
CFqTextRun TailOf(CFqTextRun &run, int at)
{
    CFqTextRun tail;
    tail.analysis = run.analysis;
    tail.text = run.text.substr(at);
    tail.codePages = run.codePages;
    tail.codePage = run.codePage;
    MoveMnemonics(run, tail, at);
    run.text.resize(at);
    return tail;
}

// Font metrics and Uniscribe caches shared by every layout of the process, so that a first layout
// loads no font tables: a fresh cache per layout made each new text read the font's tables again.
// Keyed by the font's description, not its handle (a freed handle may come back for another font).
// One lock, held by DrawText through its layout and drawing (a cache serves one call at a time).
class SharedFontMetrics {
public:
    struct Entry {
        int height = 0;
        int ascent = 0;
        SCRIPT_CACHE cache = nullptr;
        // The font draws an underline or a strike-out line along all it is handed.
        bool decorated = false;
        // A space of this font leaves no ink (an empty outline, no underline or strike-out line).
        bool blankSpace = false;
    };

    static SharedFontMetrics &Instance()
    {
        static SharedFontMetrics *shared = new SharedFontMetrics(); // lives as long as the process
        return *shared;
    }

    void Lock() { EnterCriticalSection(&m_lock); }
    void Unlock() { LeaveCriticalSection(&m_lock); }

    // Of the font selected into dc: selected, when the caller knows it, else read from the DC.
    const Entry &Get(HDC dc, HGDIOBJ selected)
    {
        LOGFONTW font = {};
        if (!selected)
            selected = GetCurrentObject(dc, OBJ_FONT);
        if (!selected || !GetObjectW(selected, sizeof(font), &font))
            font = LOGFONTW();
        font.lfFaceName[LF_FACESIZE - 1] = 0;
        std::wstring key(reinterpret_cast<const wchar_t *>(&font), offsetof(LOGFONTW, lfFaceName) / sizeof(wchar_t));
        key += font.lfFaceName;
        auto found = m_entries.find(key);
        if (found != m_entries.end())
            return found->second;
        Entry &entry = m_entries[key];
        TEXTMETRICW tm = {};
        if (GetTextMetricsW(dc, &tm)) {
            entry.height = tm.tmHeight;
            entry.ascent = tm.tmHeight - tm.tmDescent;
            GLYPHMETRICS glyph = {};
            const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
            entry.decorated = tm.tmUnderlined || tm.tmStruckOut;
            entry.blankSpace =
                !entry.decorated && GetGlyphOutlineW(dc, L' ', GGO_NATIVE, &glyph, 0, nullptr, &identity) == 0;
        }
        // Made now, so that every layout holding a copy of the handle uses this one cache.
        long height = 0;
        ScriptCacheGetHeight(dc, &entry.cache, &height);
        return entry;
    }

private:
    SharedFontMetrics() { InitializeCriticalSection(&m_lock); }

    CRITICAL_SECTION m_lock;
    std::map<std::wstring, Entry> m_entries;
};

class SharedMetricsLock {
public:
    SharedMetricsLock() { SharedFontMetrics::Instance().Lock(); }
    ~SharedMetricsLock() { SharedFontMetrics::Instance().Unlock(); }
    SharedMetricsLock(const SharedMetricsLock &) = delete;
    SharedMetricsLock &operator=(const SharedMetricsLock &) = delete;
};

} // namespace

// The fonts one DrawText selects into its DC: a font already selected is not selected again, and the
// DC's own font goes back once, at the end (selecting a font is the dearest GDI call of a layout and
// used to happen around every piece), except on the canvas of a paint pass. What is selected is read from the DC, so a call in between that
// selects something else (a font link's mapping) is noticed.
class CFqTextLayout::FontSelection {
public:
    explicit FontSelection(HDC dc) : m_dc(dc) {}
    ~FontSelection()
    {
        // A paint pass's canvas keeps the font for the next text (the pass restores its own at the end).
        if (m_changed && Util::Fq::GetSharedFontDC() != m_dc && GetCurrentObject(m_dc, OBJ_FONT) != m_original)
            SelectObject(m_dc, m_original);
    }
    FontSelection(const FontSelection &) = delete;
    FontSelection &operator=(const FontSelection &) = delete;

    // Null: the DC's own font. True when font (not null) is the DC's font now.
    bool Use(HFONT font)
    {
        if (!font) {
            if (m_changed && GetCurrentObject(m_dc, OBJ_FONT) != m_original)
                SelectObject(m_dc, m_original);
            return false;
        }
        if (GetCurrentObject(m_dc, OBJ_FONT) == font)
            return true;
        HGDIOBJ old = SelectObject(m_dc, font);
        if (!m_changed) {
            m_original = old;
            m_changed = old != nullptr;
        }
        return old != nullptr;
    }

private:
    HDC m_dc;
    HGDIOBJ m_original = nullptr;
    bool m_changed = false;
};

CFqTextLayout::CFqTextLayout()
    : m_largestFontHeight(0), m_smallestFontHeight(0), m_rect{}, m_laidOut(FALSE), m_lineGap(0),
      m_endOfFitting(m_runs.end()), m_stopAtLongWord(FALSE), m_layoutCount(0), m_minHeight(0), m_minAscent(0),
      m_clip(nullptr), m_measuredLine(false), m_prefixMode(0), m_selection(nullptr)
{
}

CFqTextLayout::~CFqTextLayout() { Reset(); }

void CFqTextLayout::SetFont(IFqFont *font) { m_font = font; }

void CFqTextLayout::Reset()
{
    m_metrics.clear(); // the caches are the shared ones
    m_runs.clear();
    m_ellipsis.reset();
    m_postfix.reset();
    m_laidOut = FALSE;
    m_measuredLine = false;
    m_endOfFitting = m_runs.end();
    m_largestFontHeight = 0;
    m_smallestFontHeight = 0;
}

int CFqTextLayout::GetLaidOutLength() const
{
    int length = 0;
    for (auto it = m_runs.begin(); it != m_runs.end() && it != m_endOfFitting; ++it)
        length += it->Length();
    return length;
}

std::vector<HFONT> CFqTextLayout::GetCharFonts() const
{
    std::vector<HFONT> fonts;
    for (const CFqTextRun &run : m_runs) {
        for (int i = 0; i < run.Length(); ++i) {
            HFONT font = nullptr;
            if (i < static_cast<int>(run.clusters.size())) {
                auto seg = run.segments.upper_bound(run.clusters[i]);
                if (seg != run.segments.begin())
                    font = std::prev(seg)->second;
            }
            fonts.push_back(font);
        }
    }
    return fonts;
}

CFqTextLayout &CFqTextLayout::SubLayout(std::unique_ptr<CFqTextLayout> &slot)
{
    if (!slot) {
        slot.reset(new CFqTextLayout());
        slot->SetFont(m_font);
    }
    return *slot;
}

int CFqTextLayout::MeasureSingle(HDC dc, std::unique_ptr<CFqTextLayout> &slot, const CJvStringW &text, int size)
{
    RECT r = {0, 0, size, size};
    SubLayout(slot).DrawText(dc, text, CJvStringW(), 0, r, DT_SINGLELINE | DT_CALCRECT, 0, 0);
    return Width(r);
}

int CFqTextLayout::DrawText(HDC dc, const CJvStringW &text, const CJvStringW &postfix, int lineSpacing, RECT &rect,
                            UINT format, int maxRows, int indent)
{
    SharedMetricsLock shared;
    if (format & DT_SINGLELINE)
        format &= ~DT_WORDBREAK;
    else
        format |= DT_WORDBREAK;
    if ((format & DT_WORDBREAK) && rect.right <= rect.left)
        return 0;
    // A one-line layout does not depend on its rectangle: one made to measure the text (a control
    // sizing its parts) is also the one that draws it, whatever the box it is drawn in.
    const bool sized = Width(rect) == Width(m_rect) && Height(rect) == Height(m_rect);
    const bool measuredLine = m_measuredLine && (format & DT_SINGLELINE) && (format & DT_NOPREFIX) == m_prefixMode;
    if (m_laidOut && (!Same(text, m_text) || (!sized && !measuredLine) || !Same(postfix, m_postfixText)))
        Reset();
    FontSelection selection(dc);
    FontSelection *outer = m_selection;
    m_selection = &selection;
    struct Restore {
        FontSelection *&slot, *value;
        ~Restore() { slot = value; }
    } restore{m_selection, outer};

    const int x0 = rect.left + indent;
    int spaceOffset = 0;
    if (m_font)
        m_font->get_lineSpaceOffset(&spaceOffset);
    m_lineGap = lineSpacing + spaceOffset;
    if (!m_laidOut) {
        Layout(dc, text, rect, format, x0);
        m_text.assign(text.GetString(), text.GetLength());
        m_postfixText.assign(postfix.GetString(), postfix.GetLength());
        m_rect = rect;
        m_laidOut = TRUE;
        m_measuredLine = (format & DT_SINGLELINE) && (format & DT_CALCRECT);
        m_prefixMode = format & DT_NOPREFIX;
        ++m_layoutCount;
    }

    const bool measuring = (format & DT_CALCRECT) != 0;
    const RECT clipBase = m_clip ? *m_clip : rect;
    const int postfixWidth = postfix.IsEmpty() ? 0 : MeasureSingle(dc, m_postfix, postfix, 0);
    int x = x0, y = rect.top, lines = 0, widest = 0;
    Line last;
    bool any = false;
    m_endOfFitting = m_runs.end();
    for (RunIt it = m_runs.begin(); it != m_runs.end();) {
        const bool lastAllowed = maxRows > 0 && lines + 1 >= maxRows;
        Line line = CollectLine(it, lastAllowed && (format & DT_END_ELLIPSIS));
        ++lines;
        any = true;
        m_endOfFitting = line.width <= Width(rect) ? line.end : it;

        int dx = 0, dy = 0;
        if (format & DT_SINGLELINE) {
            if (format & DT_BOTTOM)
                dy = Height(rect) - line.height;
            else if (format & DT_VCENTER)
                dy = (Height(rect) - line.height) / 2;
        }
        if ((format & DT_CENTER) && !measuring)
            dx = (Width(rect) - line.width) / 2;
        y += dy;

        const int start = x;
        bool ended = false;
        if (measuring) {
            x += line.width;
        } else {
            RECT clip = clipBase;
            const bool ellipsis =
                (format & DT_END_ELLIPSIS) && NeedsEllipsis(line, lastAllowed, x, y, rect, format, postfixWidth);
            if (ellipsis)
                clip.right -= MeasureSingle(dc, m_ellipsis, Ellipsis(), kEllipsisBox) + postfixWidth;
            else
                x += dx;
            x = DrawRuns(dc, line, x, y, clip);
            if (ellipsis) {
                CFqTextLayout &dots = SubLayout(m_ellipsis);
                dots.m_minHeight = line.height;
                dots.m_minAscent = line.ascent;
                dots.m_clip = &clipBase;
                RECT box = {x, y, x + kEllipsisBox, y + kEllipsisBox};
                dots.DrawText(dc, Ellipsis(), CJvStringW(), 0, box, DT_SINGLELINE | FQDT_REPORTEND, 0, 0);
                dots.m_clip = nullptr;
                x = box.right;
                ended = true;
            }
        }
        widest = std::max(widest, ended ? x - start : line.width);
        last = line;
        if (ended || line.end == m_runs.end() || (maxRows > 0 && lines >= maxRows))
            break;
        y += line.height + m_lineGap + line.extra;
        x = rect.left;
        it = line.end;
    }
    if (any) {
        if (!postfix.IsEmpty()) {
            CFqTextLayout &tail = SubLayout(m_postfix);
            tail.m_minHeight = last.height;
            tail.m_minAscent = last.ascent;
            tail.m_clip = &clipBase;
            // One line whatever the caller's breaking: the postfix follows the text's last line.
            const UINT tailFormat = (format & ~(DT_END_ELLIPSIS | kAlignBits | DT_WORDBREAK)) | DT_SINGLELINE |
                                    (measuring ? DT_CALCRECT : FQDT_REPORTEND);
            RECT box = {x, y, x, y};
            tail.DrawText(dc, postfix, CJvStringW(), 0, box, tailFormat, 0, 0);
            tail.m_clip = nullptr;
            widest = std::max(widest, static_cast<int>(x - rect.left) + Width(box));
            x = box.right;
        }
        y += last.height;
    }
    if (format & (DT_CALCRECT | FQDT_REPORTEND)) {
        rect.right = rect.left + widest;
        rect.bottom = y;
    }
    return lines;
}

void CFqTextLayout::Layout(HDC dc, const CJvStringW &text, const RECT &rect, UINT format, int x0)
{
    m_runs.clear();
    const wchar_t *all = text.GetString();
    const size_t size = static_cast<size_t>(text.GetLength());
    size_t pos = 0;
    bool first = true;
    while (pos < size) {
        while (pos < size && IsBreakChar(all[pos]))
            ++pos;
        if (pos >= size)
            break;
        size_t end = pos;
        while (end < size && !IsBreakChar(all[end]))
            ++end;
        CFqTextRun paragraph;
        paragraph.text.assign(all + pos, end - pos);
        paragraph.startsLine = !first && !(format & DT_SINGLELINE);
        first = false;
        pos = end;
        if (!(format & DT_NOPREFIX)) {
            size_t from = 0, amp;
            while ((amp = paragraph.text.find(L'&', from)) != std::wstring::npos) {
                paragraph.text.erase(amp, 1);
                if (amp < paragraph.text.size())
                    paragraph.mnemonics.insert(static_cast<int>(amp));
                from = amp + 1;
            }
        }
        RunIt head = m_runs.insert(m_runs.end(), std::move(paragraph));
        Itemize(head);
        for (RunIt r = head; r != m_runs.end();) {
            RunIt next = std::next(r);
            SplitByCodePage(dc, r);
            r = next;
        }
        if (format & DT_WORDBREAK)
            Break(dc, head, m_runs.end(), rect, x0);
    }
}

void CFqTextLayout::Itemize(RunIt run)
{
    const int length = run->Length();
    if (length == 0)
        return;
    CFqTextLayoutItemMemo &memo = CFqTextLayoutItemMemo::Instance();
    CFqTextLayoutItemMemo::Items known;
    std::vector<SCRIPT_ITEM> items;
    const SCRIPT_ITEM *merged = known.items;
    int count = 0;
    if (memo.Find(run->text.c_str(), length, known)) {
        count = known.count;
    } else {
        if (!ItemizeText(run->text.c_str(), length, items))
            return;
        memo.Store(run->text.c_str(), length, items.data(), static_cast<int>(items.size()));
        merged = items.data();
        count = static_cast<int>(items.size());
    }

    run->analysis = merged[0].a;
    // Split from the last item backwards, so each cut leaves the front in place.
    RunIt after = std::next(run);
    for (int i = count; i-- > 1;) {
        CFqTextRun tail = TailOf(*run, merged[i].iCharPos);
        tail.analysis = merged[i].a;
        after = m_runs.insert(after, tail);
    }
}

bool CFqTextLayout::ItemizeText(const wchar_t *text, int length, std::vector<SCRIPT_ITEM> &items)
{
    SCRIPT_CONTROL control = {};
    control.fNumericOverride = 1;
    SCRIPT_STATE state = {};
    int room = 5, count = 0;
    HRESULT hr = E_OUTOFMEMORY;
    while (hr == E_OUTOFMEMORY && room <= kMaxItems) {
        items.assign(room + 1, SCRIPT_ITEM());
        hr = ScriptItemize(text, length, room, &control, &state, items.data(), &count);
        if (hr == E_OUTOFMEMORY)
            room *= 2;
    }
    if (FAILED(hr) || count <= 0) {
        items.clear();
        return false;
    }

    // Neighbouring items of simple scripts in one direction are shaped as one.
    const SCRIPT_PROPERTIES **props = nullptr;
    int scripts = 0;
    ScriptGetProperties(&props, &scripts);
    auto complex = [&](const SCRIPT_ITEM &item) {
        return props && item.a.eScript < scripts && props[item.a.eScript]->fComplex;
    };
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept > 0 && items[kept - 1].a.fRTL == items[i].a.fRTL && !complex(items[kept - 1]) && !complex(items[i])) {
            items[kept - 1].a.eScript = SCRIPT_UNDEFINED;
            continue;
        }
        // A Latin word with a combining mark may come as two items (the part up to the mark in a script
        // of its own): a row must not end between them, so they are shaped as one, in the script that
        // shapes the mark.
        const int at = items[i].iCharPos;
        if (kept > 0 && at > 0 && items[kept - 1].a.fRTL == items[i].a.fRTL && IsLatinWordChar(text[at - 1]) &&
            IsLatinWordChar(text[at])) {
            if (complex(items[i]) && !complex(items[kept - 1]))
                items[kept - 1].a = items[i].a;
            continue;
        }
        items[kept++] = items[i];
    }
    items.resize(kept);
    for (SCRIPT_ITEM &item : items)
        item.a.fLayoutRTL = item.a.fRTL;
    return true;
}

void CFqTextLayout::SplitByCodePage(HDC dc, RunIt run)
{
    const int length = run->Length();
    std::vector<int> cuts;
    if (!run->analysis.fRTL && m_font && length > 1) {
        DWORD mask = 0;
        UINT previous = 0;
        m_font->GetCharCodePages(dc, run->text[0], &mask, &previous);
        // A surrogate pair, or a base and its marks, is shaped in one piece.
        std::vector<BYTE> starts;
        FqCharStarts(run->text.c_str(), length, starts);
        for (int i = 1; i < length; ++i) {
            if (!starts[i])
                continue;
            UINT current = 0;
            if (FAILED(m_font->GetCharCodePages(dc, run->text[i], &mask, &current)))
                current = 0;
            if ((previous == kSimplifiedChinese) != (current == kSimplifiedChinese) || previous == 0 || current == 0)
                cuts.push_back(i);
            previous = current;
        }
    }
    RunIt after = std::next(run);
    std::vector<RunIt> pieces;
    for (size_t k = cuts.size(); k-- > 0;) {
        CFqTextRun tail = TailOf(*run, cuts[k]);
        after = m_runs.insert(after, tail);
        pieces.push_back(after);
    }
    ShapePiece(dc, *run);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        ShapePiece(dc, **it);
}

void CFqTextLayout::ShapePiece(HDC dc, CFqTextRun &run)
{
    run.glyphs.clear();
    run.advances.clear();
    run.offsets.clear();
    run.visattrs.clear();
    run.segments.clear();
    run.clusters.assign(run.text.size(), 0);
    run.width = 0;
    int fontCount = 0;
    if (m_font) {
        DWORD mask = 0;
        UINT codePage = 0;
        if (SUCCEEDED(m_font->GetStrCodePages(dc, run.text.c_str(), run.Length(), &mask, &codePage)) && mask != 0) {
            run.codePages = mask;
            run.codePage = codePage;
            if (FAILED(m_font->GetFontCount(codePage, &fontCount)))
                fontCount = 0;
        }
    }
    Shape(dc, run, 0, run.Length(), 0, FALSE, 0, fontCount);
    int height = 0, ascent = 0;
    if (m_font && SUCCEEDED(m_font->GetMaxMetrics(&height, &ascent))) {
        run.height = std::max(run.height, height);
        run.ascent = std::max(run.ascent, ascent);
    }
    for (auto it = run.segments.begin(); it != run.segments.end();)
        it = it->second ? std::next(it) : run.segments.erase(it);
}

CFqTextLayout::Metrics &CFqTextLayout::MetricsOf(HDC dc, HFONT font, bool selected, int extra)
{
    auto found = m_metrics.find(font);
    if (found != m_metrics.end())
        return found->second;
    Metrics &m = m_metrics[font];
    const SharedFontMetrics::Entry &entry = SharedFontMetrics::Instance().Get(dc, selected ? font : nullptr);
    m.height = entry.height;
    m.ascent = entry.ascent;
    m.cache = entry.cache;
    m.decorated = entry.decorated;
    m.blankSpace = entry.blankSpace;
    m.extra = extra;
    return m;
}

bool CFqTextLayout::Shape(HDC dc, CFqTextRun &run, int first, int count, int fallback, BOOL underline, int depth,
                          int fontCount)
{
    if (count <= 0)
        return false;
    HFONT font = nullptr;
    int extra = 0;
    if (fontCount > 0) {
        if (fallback >= fontCount || !m_font ||
            FAILED(m_font->GetFont(dc, run.codePage, fallback, underline, &font, &extra)))
            return false;
    } else {
        if (fallback > 0)
            return false;
        // Without a mapped font the font object's base font shapes the piece, so its glyphs are still
        // drawn (in the base face's default glyph where it lacks them).
        if (m_font && (FAILED(m_font->GetMLangMappedFont(dc, underline, 0, run.text[first], &font)) || !font))
            m_font->GetHFont(&font);
    }
    const bool selected = UseFont(font);
    Metrics &metrics = MetricsOf(dc, font, selected, extra);

    SCRIPT_ANALYSIS analysis = run.analysis;
    // Character codes stand for glyphs only where each character is one: not for surrogate pairs.
    if (run.codePage == kWestern && !analysis.fRTL && !(count == 1 && run.text[first] == L'\t') &&
        !HasSurrogate(run.text.c_str() + first, count))
        analysis.fNoGlyphIndex = 1;
    std::vector<WORD> glyphs, clusters(count);
    std::vector<SCRIPT_VISATTR> visattrs;
    int room = std::max(1, count * 3 / 2), made = 0;
    HRESULT hr;
    for (;;) {
        glyphs.assign(room, 0);
        visattrs.assign(room, SCRIPT_VISATTR());
        hr = ScriptShape(dc, &metrics.cache, run.text.c_str() + first, count, room, &analysis, glyphs.data(),
                         clusters.data(), visattrs.data(), &made);
        if (hr == E_OUTOFMEMORY && room < kMaxGlyphs) {
            room *= 2;
            continue;
        }
        if (hr == USP_E_SCRIPT_NOT_IN_FONT && analysis.eScript != SCRIPT_UNDEFINED) {
            analysis.eScript = SCRIPT_UNDEFINED;
            continue;
        }
        break;
    }
    if (FAILED(hr) || made <= 0)
        return false;
    glyphs.resize(made);
    visattrs.resize(made);
    if (depth == 0)
        run.analysis = analysis;

    // Characters drawn as characters are never missing: without a mnemonic among them the piece is
    // placed whole, with no work per cluster.
    if (analysis.fNoGlyphIndex &&
        (depth != 0 || run.mnemonics.lower_bound(first) == run.mnemonics.lower_bound(first + count))) {
        Place(dc, run, font, metrics.extra, glyphs, visattrs, clusters.data(), first, count, 0, made, analysis);
        return true;
    }

    SCRIPT_FONTPROPERTIES properties = {};
    properties.cBytes = sizeof(properties);
    ScriptGetFontProperties(dc, &metrics.cache, &properties);

    // Clusters in glyph order (logical order, or backwards for right-to-left).
    struct Cluster {
        int a, b, g0, g1;
    };
    std::vector<Cluster> order;
    for (int i = 0; i < count;) {
        int j = i + 1;
        while (j < count && clusters[j] == clusters[i])
            ++j;
        order.push_back({i, j, clusters[i], 0});
        i = j;
    }
    std::sort(order.begin(), order.end(), [](const Cluster &l, const Cluster &r) { return l.g0 < r.g0; });
    for (size_t k = 0; k < order.size(); ++k)
        order[k].g1 = k + 1 < order.size() ? order[k + 1].g0 : made;

    auto isMissing = [&](const Cluster &c) { return !analysis.fNoGlyphIndex && glyphs[c.g0] == properties.wgDefault; };
    auto isMnemonic = [&](const Cluster &c) { return depth == 0 && run.mnemonics.count(first + c.a) != 0; };
    int pending = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const Cluster &c = order[k];
        if (c.g0 >= c.g1 || c.g0 < pending)
            continue;
        const bool missing = isMissing(c);
        const bool mnemonic = isMnemonic(c);
        if (!missing && !mnemonic)
            continue;
        if (c.g0 > pending)
            Place(dc, run, font, metrics.extra, glyphs, visattrs, clusters.data(), first, count, pending, c.g0,
                  analysis);
        // A stretch of missing clusters in reading order (a text in another script than the font's)
        // goes to the next fallback font in one piece, not one cluster at a time.
        Cluster span = c;
        while (missing && !mnemonic && k + 1 < order.size()) {
            const Cluster &next = order[k + 1];
            if (next.g0 != span.g1 || next.a != span.b || next.g0 >= next.g1 || !isMissing(next) || isMnemonic(next))
                break;
            span.b = next.b;
            span.g1 = next.g1;
            ++k;
        }
        const bool done = Shape(dc, run, first + span.a, span.b - span.a, missing ? fallback + 1 : fallback,
                                missing ? underline : TRUE, depth + 1, fontCount);
        pending = done ? span.g1 : span.g0;
    }
    if (pending < made)
        Place(dc, run, font, metrics.extra, glyphs, visattrs, clusters.data(), first, count, pending, made, analysis);
    return true;
}

bool CFqTextLayout::UseFont(HFONT font)
{
    // Shaping, placing and drawing run inside DrawText, which holds the selection.
    return m_selection->Use(font);
}

void CFqTextLayout::Place(HDC dc, CFqTextRun &run, HFONT font, int extra, const std::vector<WORD> &glyphs,
                          const std::vector<SCRIPT_VISATTR> &visattrs, const WORD *clusters, int first, int count,
                          int g0, int g1, SCRIPT_ANALYSIS analysis)
{
    const int n = g1 - g0;
    ABC abc = {};
    const bool selected = UseFont(font);
    Metrics &metrics = MetricsOf(dc, font, selected, extra);
    const int base = run.GlyphCount();
    run.glyphs.insert(run.glyphs.end(), glyphs.begin() + g0, glyphs.begin() + g1);
    run.visattrs.insert(run.visattrs.end(), visattrs.begin() + g0, visattrs.begin() + g1);
    run.advances.resize(base + n, 0);
    run.offsets.resize(base + n, GOFFSET());
    // Characters drawn as characters take no glyph positioning of a script (there are no glyphs to
    // adjust): without a script the call gives their advances without looking for any.
    if (analysis.fNoGlyphIndex)
        analysis.eScript = SCRIPT_UNDEFINED;
    if (FAILED(ScriptPlace(dc, &metrics.cache, glyphs.data() + g0, n, visattrs.data() + g0, &analysis,
                           run.advances.data() + base, run.offsets.data() + base, &abc))) {
        abc = ABC();
        std::fill(run.advances.begin() + base, run.advances.end(), 0);
        std::fill(run.offsets.begin() + base, run.offsets.end(), GOFFSET());
    }
    for (int i = 0; i < count; ++i)
        if (clusters[i] >= g0 && clusters[i] < g1)
            run.clusters[first + i] = static_cast<WORD>(base + clusters[i] - g0);
    run.width += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    if (metrics.height > m_largestFontHeight)
        m_largestFontHeight = metrics.height;
    if (m_smallestFontHeight == 0 || metrics.height < m_smallestFontHeight)
        m_smallestFontHeight = metrics.height;
    run.height = std::max(run.height, metrics.height);
    run.ascent = std::max(run.ascent, metrics.ascent);
    if (!run.extraSet || metrics.extra > run.extraSpacing) {
        run.extraSpacing = metrics.extra;
        run.extraSet = true;
    }
    // A range that continues the previous one's font extends its segment: one drawing call for both.
    if (run.segments.empty() || std::prev(run.segments.end())->second != font)
        run.segments[base] = font;
}

void CFqTextLayout::Break(HDC dc, RunIt begin, RunIt end, const RECT &rect, int x0)
{
    int x = x0;
    std::vector<BYTE> starts;
    for (RunIt r = begin; r != end;) {
        CFqTextRun &run = *r;
        if (x + run.width <= rect.right) {
            x += run.width;
            ++r;
            continue;
        }
        const int length = run.Length();
        std::vector<int> widths(length, 0);
        std::vector<SCRIPT_LOGATTR> attrs(length, SCRIPT_LOGATTR());
        if (length == 0 || run.glyphs.empty() ||
            FAILED(ScriptGetLogicalWidths(&run.analysis, length, run.GlyphCount(), run.advances.data(),
                                          run.clusters.data(), run.visattrs.data(), widths.data())) ||
            FAILED(ScriptBreak(run.text.c_str(), length, &run.analysis, attrs.data()))) {
            x += run.width;
            ++r;
            continue;
        }
        // A row ends between whole characters only: never inside a surrogate pair, never between a
        // base and its marks.
        FqCharStarts(run.text.c_str(), length, starts);
        int fit = 0, used = x;
        while (fit < length && used + widths[fit] <= rect.right)
            used += widths[fit++];
        int j = 0;
        if (fit < length) {
            for (int k = fit; k > 0; --k) {
                if ((attrs[k].fSoftBreak || attrs[k].fWhiteSpace) && starts[k]) {
                    j = k;
                    break;
                }
            }
        }
        const bool emptyLine = x == rect.left;
        if (emptyLine && j == 0) {
            int whole = fit;
            while (whole > 0 && !starts[whole])
                --whole;
            if (whole == 0 || fit == length) {
                x += run.width;
                ++r;
                continue;
            }
            if (m_stopAtLongWord)
                return;
            j = whole;
        }
        int through = x;
        for (int k = 0; k < j; ++k)
            through += widths[k];
        while (j < length && attrs[j].fWhiteSpace && through + widths[j] <= rect.right)
            through += widths[j++];
        while (j < length && !starts[j])
            ++j; // a mark after the white space stays with it
        if (j >= length) {
            x += run.width;
            ++r;
            continue;
        }
        if (j == 0) {
            run.startsLine = true;
            x = rect.left;
            continue;
        }
        // Right-to-left glyphs run against their characters: each part is shaped again on its own.
        r = run.analysis.fRTL ? SplitRunShaped(dc, r, j) : SplitRun(r, j, widths);
        x = rect.left;
    }
}

CFqTextLayout::RunIt CFqTextLayout::SplitRunShaped(HDC dc, RunIt r, int at)
{
    CFqTextRun &run = *r;
    CFqTextRun tail = TailOf(run, at);
    tail.startsLine = true;
    ShapePiece(dc, run);
    RunIt next = m_runs.insert(std::next(r), std::move(tail));
    ShapePiece(dc, *next);
    return next;
}

CFqTextLayout::RunIt CFqTextLayout::SplitRun(RunIt r, int at, const std::vector<int> &widths)
{
    CFqTextRun &run = *r;
    const int g = run.clusters[at];
    CFqTextRun tail;
    tail.analysis = run.analysis;
    tail.text = run.text.substr(at);
    tail.startsLine = true;
    tail.codePages = run.codePages;
    tail.codePage = run.codePage;
    tail.height = run.height;
    tail.ascent = run.ascent;
    tail.extraSpacing = run.extraSpacing;
    tail.extraSet = run.extraSet;
    tail.glyphs.assign(run.glyphs.begin() + g, run.glyphs.end());
    tail.advances.assign(run.advances.begin() + g, run.advances.end());
    tail.offsets.assign(run.offsets.begin() + g, run.offsets.end());
    tail.visattrs.assign(run.visattrs.begin() + g, run.visattrs.end());
    for (int c = at; c < run.Length(); ++c)
        tail.clusters.push_back(static_cast<WORD>(run.clusters[c] - g));
    auto active = run.segments.upper_bound(g);
    if (active != run.segments.begin())
        tail.segments[0] = std::prev(active)->second;
    for (auto it = run.segments.lower_bound(g); it != run.segments.end();) {
        tail.segments[it->first - g] = it->second;
        it = run.segments.erase(it);
    }
    MoveMnemonics(run, tail, at);
    int head = 0, rest = 0;
    for (int c = 0; c < run.Length(); ++c)
        (c < at ? head : rest) += widths[c];
    run.width = head;
    tail.width = rest;
    run.text.resize(at);
    run.clusters.resize(at);
    run.glyphs.resize(g);
    run.advances.resize(g);
    run.offsets.resize(g);
    run.visattrs.resize(g);
    return m_runs.insert(std::next(r), tail);
}

CFqTextLayout::Line CFqTextLayout::CollectLine(RunIt first, bool takeAll) const
{
    Line line;
    std::vector<RunIt> logical;
    RunIt it = first;
    do {
        logical.push_back(it);
        ++it;
    } while (it != m_runs.end() && (takeAll || !it->startsLine));
    line.end = it;
    const int n = static_cast<int>(logical.size());
    std::vector<BYTE> levels;
    for (RunIt r : logical)
        levels.push_back(static_cast<BYTE>(r->analysis.s.uBidiLevel));
    std::vector<int> visual(n);
    if (FAILED(ScriptLayout(n, levels.data(), visual.data(), nullptr)))
        for (int i = 0; i < n; ++i)
            visual[i] = i;
    bool extraSet = false;
    for (int i = 0; i < n; ++i) {
        const CFqTextRun &run = *logical[visual[i]];
        line.runs.push_back(logical[visual[i]]);
        line.width += run.width;
        line.height = std::max(line.height, run.height);
        line.ascent = std::max(line.ascent, run.ascent);
        if (run.extraSet && (!extraSet || run.extraSpacing > line.extra)) {
            line.extra = run.extraSpacing;
            extraSet = true;
        }
    }
    line.height = std::max(line.height, m_minHeight);
    line.ascent = std::max(line.ascent, m_minAscent);
    return line;
}

bool CFqTextLayout::NeedsEllipsis(const Line &line, bool lastRowAllowed, int x, int y, const RECT &rect, UINT format,
                                  int postfixWidth) const
{
    const int width = line.width + postfixWidth;
    if (format & DT_SINGLELINE)
        return x + width > rect.right;
    if (line.end == m_runs.end())
        return x + width > rect.right;
    if (lastRowAllowed)
        return true;
    const int below = y + line.height + line.extra + m_lineGap;
    if (below + m_largestFontHeight <= rect.bottom)
        return false;
    if (below + m_smallestFontHeight > rect.bottom)
        return true;
    return below + CollectLine(line.end, false).height > rect.bottom;
}

int CFqTextLayout::DrawRuns(HDC dc, const Line &line, int x, int y, const RECT &clip)
{
    // Positions first, then the pieces grouped by font: selecting a font is the dearest step of a
    // redraw, and mixed text alternates between two faces.
    struct Piece {
        HFONT font;
        const CFqTextRun *run;
        int g, count, x;
    };
    std::vector<Piece> pieces;
    for (RunIt r : line.runs) {
        const CFqTextRun &run = *r;
        const int n = run.GlyphCount();
        if (n == 0)
            continue;
        int end = 0, reach = x;
        while (end < n && reach + run.advances[end] <= clip.right)
            reach += run.advances[end++];
        int pen = x;
        for (int g = 0; g < end;) {
            auto next = run.segments.upper_bound(g);
            const int stop = std::min(end, next == run.segments.end() ? n : next->first);
            HFONT font = next != run.segments.begin() ? std::prev(next)->second : nullptr;
            if (font)
                pieces.push_back({font, &run, g, stop - g, pen});
            for (int k = g; k < stop; ++k)
                pen += run.advances[k];
            g = stop;
        }
        x = pen;
        if (end < n)
            break;
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.font < b.font; });
    std::vector<WORD> &glyphs = m_drawGlyphs;
    std::vector<int> &steps = m_drawSteps;
    // Clipping to a rectangle that holds all the DC would draw into anyway changes no pixel, and GDI
    // draws positioned text noticeably faster without it.
    RECT drawable = {};
    const bool clipped = GetClipBox(dc, &drawable) == ERROR || drawable.left < clip.left || drawable.top < clip.top ||
                         drawable.right > clip.right || drawable.bottom > clip.bottom;
    const UINT clipping = clipped ? ETO_CLIPPED : 0;
    // Spaces are left out of the drawing calls where they leave no ink (a transparent background, the
    // text placed from its left edge, no space added per character), their advance added to the
    // character before: GDI's cost of positioned text grows with every character it is handed.
    const bool skipSpaces = GetBkMode(dc) == TRANSPARENT && (GetTextAlign(dc) & (TA_UPDATECP | TA_CENTER)) == 0 &&
                            (GetLayout(dc) & LAYOUT_RTL) == 0 && GetTextCharacterExtra(dc) == 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece &p = pieces[i];
        Metrics &metrics = m_metrics[p.font];
        UseFont(p.font);
        const CFqTextRun &run = *p.run;
        const int top = y + line.ascent - metrics.ascent;
        if (IsPlainRange(run, p.g, p.g + p.count)) {
            // Left-to-right glyphs without offsets: what ScriptTextOut would do, without its overhead.
            // Pieces of one font and one glyph kind go out in one call, the gap between two pieces
            // added to the last step of the first; not in a font that underlines or strikes out, whose
            // line would run on under the gap.
            const bool chars = run.analysis.fNoGlyphIndex != 0;
            glyphs.assign(run.glyphs.begin() + p.g, run.glyphs.begin() + p.g + p.count);
            steps.assign(run.advances.begin() + p.g, run.advances.begin() + p.g + p.count);
            int end = p.x;
            for (int k = 0; k < p.count; ++k)
                end += steps[k];
            while (i + 1 < pieces.size()) {
                const Piece &q = pieces[i + 1];
                if (q.font != p.font || (q.run->analysis.fNoGlyphIndex != 0) != chars ||
                    !IsPlainRange(*q.run, q.g, q.g + q.count) || (metrics.decorated && q.x != end))
                    break;
                steps.back() += q.x - end;
                glyphs.insert(glyphs.end(), q.run->glyphs.begin() + q.g, q.run->glyphs.begin() + q.g + q.count);
                steps.insert(steps.end(), q.run->advances.begin() + q.g, q.run->advances.begin() + q.g + q.count);
                end = q.x;
                for (int k = 0; k < q.count; ++k)
                    end += q.run->advances[q.g + k];
                ++i;
            }
            int left = p.x;
            if (chars && skipSpaces && metrics.blankSpace)
                left = DropSpaces(left);
            const UINT options = clipping | (chars ? 0 : ETO_GLYPH_INDEX);
            if (!glyphs.empty())
                ExtTextOutW(dc, left, top, options, &clip, reinterpret_cast<LPCWSTR>(glyphs.data()),
                            static_cast<UINT>(glyphs.size()), steps.data());
        } else {
            ScriptTextOut(dc, &metrics.cache, p.x, top, clipping, &clip, &run.analysis, nullptr, 0,
                          run.glyphs.data() + p.g, p.count, run.advances.data() + p.g, nullptr,
                          run.offsets.data() + p.g);
        }
    }
    return x;
}

int CFqTextLayout::DropSpaces(int left)
{
    std::vector<WORD> &glyphs = m_drawGlyphs;
    std::vector<int> &steps = m_drawSteps;
    size_t kept = 0;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (glyphs[k] != L' ') {
            glyphs[kept] = glyphs[k];
            steps[kept++] = steps[k];
        } else if (kept > 0) {
            steps[kept - 1] += steps[k];
        } else {
            left += steps[k];
        }
    }
    glyphs.resize(kept);
    steps.resize(kept);
    return left;
}
