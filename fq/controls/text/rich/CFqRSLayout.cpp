/*
 * Breaks text into lines: SetText starts with one plain run, AddLinkText and AddLinkRange cut
 * plain runs into plain and link runs, and Layout flows the runs into the area. LayoutRun opens
 * lines and stores pieces, while FitLine decides how many tokens a line takes. One cursor and one
 * shrinking area pass from run to run, so a link continues the line where the text before it
 * stopped. SetText drops links and drawers, so links are added after it and Layout comes last.
 */
#include "CFqRSLayout.h"

#include "CFqRSTokenizer.h"
#include "CFqRSTextDrawer.h"
#include "draw/FqTextChars.h"

namespace {

int WidthOf(const RECT &r) { return r.right - r.left; }
int HeightOf(const RECT &r) { return r.bottom - r.top; }

bool Complete(const CFqRSDrawerSet &drawers)
{
    for (const auto &drawer : drawers)
        if (!drawer)
            return false;
    return true;
}

} // namespace

CFqRSLayout::CFqRSLayout()
    : m_area{0, 0, 0, 0}, m_lineHeight(kDefaultLineHeight), m_openArea(false), m_layoutCount(0)
{
}

CFqRSLayout::~CFqRSLayout()
{
    Clear();
}

void CFqRSLayout::Clear()
{
    m_runs.clear();
    for (auto &drawer : m_defaults)
        drawer.reset();
    for (auto &map : m_keyed)
        map.clear();
}

void CFqRSLayout::SetText(const std::wstring &text, CFqRSDrawerSet drawers)
{
    Clear();
    m_text = text;
    m_runs.push_back(std::make_unique<CFqRSRun>(std::wstring(), text, nullptr));
    m_defaults = std::move(drawers);
}

// A state outside 0 to 2 gives null, and so does a default drawer that SetText received as null;
// Measure then counts the text as zero wide.
CFqRSDrawer *CFqRSLayout::FindDrawer(const std::wstring &key, int state) const
{
    if (state < 0 || state >= kStateCount)
        return nullptr;
    if (key.empty())
        return m_defaults[state].get();
    auto found = m_keyed[state].find(key);
    return found == m_keyed[state].end() ? nullptr : found->second.get();
}

// Drawers are filed by link text, so two links with the same text share one set and the later call
// replaces the earlier drawers.
void CFqRSLayout::StoreDrawers(const std::wstring &key, CFqRSDrawerSet &drawers)
{
    for (int state = 0; state < kStateCount; ++state)
        m_keyed[state][key] = std::move(drawers[state]);
    if (CFqRSTextDrawer *normal = dynamic_cast<CFqRSTextDrawer *>(FindDrawer(key, 0)))
        normal->SetName(key);
}

bool CFqRSLayout::AddLinkText(const std::wstring &linkText, CFqRSDrawerSet drawers)
{
    if (linkText.empty() || !Complete(drawers))
        return false;
    StoreDrawers(linkText, drawers);
    std::vector<std::unique_ptr<CFqRSRun>> runs;
    std::vector<std::wstring> tokens;
    for (auto &run : m_runs) {
        if (run->key.empty())
            CFqRSTokenizer::Instance().SplitAll(run->text, linkText, tokens);
        // tokens is filled just for plain runs; the key test comes first, so a link run is not
        // judged by the tokens of a run before it.
        if (!run->key.empty() || tokens.size() < 2) {
            runs.push_back(std::move(run));
            continue;
        }
        for (const std::wstring &token : tokens)
            runs.push_back(std::make_unique<CFqRSRun>(token == linkText ? linkText : std::wstring(), token, nullptr));
    }
    m_runs = std::move(runs);
    return true;
}

bool CFqRSLayout::AddLinkRange(int first, int last, CFqRSDrawerSet drawers, IJvData *data)
{
    if (last < first || static_cast<long long>(m_text.size()) < static_cast<long long>(last) - first + 1 ||
        !Complete(drawers))
        return false;
    long long offset = 0;
    size_t index = 0;
    for (; index < m_runs.size(); ++index) {
        const CFqRSRun &run = *m_runs[index];
        const long long length = static_cast<long long>(run.text.size());
        if (run.key.empty() && first >= offset && last < offset + length)
            break;
        offset += length;
    }
    if (index == m_runs.size())
        return false;
    const std::wstring text = m_runs[index]->text;
    // In "Read the manual now" the range 9 to 14 gives begin 9 and count 6, so the parts are "Read
    // the ", "manual" and " now". A later range 16 to 18 finds " now" at offset 15: begin is 1,
    // count 3 and the third part is empty.
    const size_t begin = static_cast<size_t>(first - offset);
    const size_t count = static_cast<size_t>(last - first + 1);
    const std::wstring middle = text.substr(begin, count);
    const std::wstring tokens[] = {text.substr(0, begin), middle, text.substr(begin + count)};
    std::vector<std::unique_ptr<CFqRSRun>> replacement;
    for (const std::wstring &token : tokens) {
        const bool link = token == middle;
        replacement.push_back(
            std::make_unique<CFqRSRun>(link ? middle : std::wstring(), token, link ? data : nullptr));
    }
    m_runs.erase(m_runs.begin() + index);
    m_runs.insert(m_runs.begin() + index, std::make_move_iterator(replacement.begin()),
                  std::make_move_iterator(replacement.end()));
    StoreDrawers(middle, drawers);
    return true;
}

int CFqRSLayout::Measure(CFqRSDrawer *drawer, const std::wstring &text, UINT_PTR canvas) const
{
    SIZE size = {0, 0};
    if (drawer)
        drawer->CalcTextSize(text, &size, canvas);
    return size.cx;
}

void CFqRSLayout::Layout(UINT_PTR canvas)
{
    ++m_layoutCount;
    RECT area = m_area;
    // A line with no room left: the first run opens a line.
    Cursor cursor = {area.left, area.top, area.left, area.bottom};
    m_overflow.clear();
    for (auto &run : m_runs)
        run->pieces.clear();
    for (auto &run : m_runs)
        LayoutRun(*run, cursor, area, canvas);
    // The cut is written to m_area itself, so the next Layout starts from the cut side unless
    // SetArea is called again. With an open height, two lines of 15 from top 0 leave area.top at
    // 30 and bottom at 31.
    if (m_openArea) {
        if (WidthOf(m_area) == kOpenSide)
            m_area.right = cursor.x + 1;
        if (HeightOf(m_area) == kOpenSide)
            m_area.bottom = area.top + 1;
    }
    for (auto &run : m_runs) {
        auto &pieces = run->pieces;
        // Going backwards keeps the indexes still to be visited valid. A zero-width piece arises
        // when a line ends before a token was placed on it.
        for (size_t i = pieces.size(); i-- > 0;)
            if (WidthOf(pieces[i].rect) == 0)
                pieces.erase(pieces.begin() + i);
    }
    // Empty runs, such as those AddLinkRange leaves at a run's border, go only now, so run indexes
    // can shift across a Layout.
    for (size_t i = m_runs.size(); i-- > 0;)
        if (m_runs[i]->text.empty() && m_runs[i]->pieces.empty())
            m_runs.erase(m_runs.begin() + i);
}

namespace {

// The characters of tokens [first, end) as one string.
std::wstring Join(const std::vector<std::wstring> &tokens, size_t first, size_t end)
{
    size_t length = 0;
    for (size_t i = first; i < end; ++i)
        length += tokens[i].size();
    std::wstring text;
    text.reserve(length);
    for (size_t i = first; i < end; ++i)
        text += tokens[i];
    return text;
}

bool IsLineEnd(const std::wstring &token) { return FqIsLineBreakChar(token[0]); }

} // namespace

// The run is split into tokens once and each line is fitted from the token where the last one ended:
// fitting the whole rest of the run again for every line (splitting and measuring it) made a long
// text's layout cost the cube of its length.
void CFqRSLayout::LayoutRun(CFqRSRun &run, Cursor &cursor, RECT &area, UINT_PTR canvas)
{
    CFqRSDrawer *drawer = FindDrawer(run.key, 0);
    RunTokens tokens;
    CFqRSTokenizer::Instance().SplitWords(run.text, tokens.text);
    tokens.widths.assign(tokens.text.size(), -1);
    tokens.lastLineEnd = tokens.text.size();
    for (size_t i = tokens.text.size(); i-- > 0;)
        if (IsLineEnd(tokens.text[i])) {
            tokens.lastLineEnd = i;
            break;
        }
    const size_t count = tokens.text.size();
    size_t first = 0;
    for (;;) {
        // In an area 40 high with lines of 15, lines open at 0 and 15, and the 10 left are too low
        // for a third. The width test also ends the loop at line height 0, where the height would
        // never run out.
        if (cursor.right - cursor.x < 1) {
            // An area without width has no room on any line: nothing more is placed.
            if (HeightOf(area) < m_lineHeight || WidthOf(area) < 1) {
                m_overflow = Join(tokens.text, first, count);
                return;
            }
            const int y = area.top;
            area.top = y + m_lineHeight;
            cursor = Cursor{area.left, y, area.right, y + m_lineHeight};
            continue;
        }
        const int oldX = cursor.x;
        const Fit fit = FitLine(cursor, tokens, first, drawer, canvas);
        if (cursor.x != oldX) {
            CFqRSPiece piece;
            int width = fit.width;
            if (fit.end == first + 1)
                width = TokenWidth(tokens, first, drawer, canvas); // the same text, measured once
            piece.text = Join(tokens.text, first, fit.end);
            if (width < 0)
                width = Measure(drawer, piece.text, canvas);
            // The right edge comes from the measured width, because FitLine moves the cursor to
            // the line's edge when the line is full.
            piece.rect = RECT{oldX, cursor.top, oldX + width, cursor.bottom};
            run.pieces.push_back(std::move(piece));
        }
        // When not even the first token had room, next equals first and the loop retries it on a
        // new line. That line has the full width of m_area, which such a token does not exceed, so
        // the loop advances.
        if (fit.next >= count || !fit.fits)
            return;
        first = fit.next;
    }
}

int CFqRSLayout::TokenWidth(RunTokens &tokens, size_t index, CFqRSDrawer *drawer, UINT_PTR canvas) const
{
    int &width = tokens.widths[index];
    if (width < 0)
        width = Measure(drawer, tokens.text[index], canvas);
    return width;
}

CFqRSLayout::Fit CFqRSLayout::FitLine(Cursor &cursor, RunTokens &tokens, size_t first, CFqRSDrawer *drawer,
                                      UINT_PTR canvas)
{
    const size_t count = tokens.text.size();
    const int room = cursor.right - cursor.x;
    Fit fit = {count, count, -1, true};
    if (first > tokens.lastLineEnd || tokens.lastLineEnd == count) {
        // No line end in the rest: it goes whole when it fits. Only a rest whose tokens come near the
        // room is measured as a whole; the tokens of a longer one already pass it.
        long long sum = 0;
        size_t i = first;
        // For a room of 100 the limit is 216: tokens of 60, 60 and 60 sum to 180 and are measured
        // as one string, while a fourth makes 240 and leaves the work to the loop below.
        for (; i < count && sum <= 2LL * room + kWholeRestSlack; ++i)
            sum += TokenWidth(tokens, i, drawer, canvas);
        if (i == count && sum <= 2LL * room + kWholeRestSlack) {
            const int width = count - first == 1 ? static_cast<int>(sum)
                                                  : Measure(drawer, Join(tokens.text, first, count), canvas);
            if (width <= room) {
                cursor.x += width;
                fit.width = width;
                return fit;
            }
        }
    }
    size_t stop = count;
    bool lineEnd = false;
    for (size_t i = first; i < count; ++i) {
        // A line end fills the line by moving the cursor to the edge, and next steps over its
        // token, so it appears in no piece.
        if (IsLineEnd(tokens.text[i])) {
            cursor.x = cursor.right;
            stop = i;
            lineEnd = true;
            break;
        }
        const int width = TokenWidth(tokens, i, drawer, canvas);
        if (width <= cursor.right - cursor.x) {
            cursor.x += width;
            continue;
        }
        if (width > WidthOf(m_area)) {
            // Wider than a whole line: the rest of the run goes on this line and runs past its edge.
            cursor.x += 1;
            // The cursor's step of one is enough for LayoutRun to store a piece, whose width it
            // works out itself because -1 is handed back.
            return Fit{count, count, -1, false};
        }
        // With 100 of room and tokens of 60 and 50, stop is the index of the second, which starts
        // the next line.
        cursor.x = cursor.right;
        stop = i;
        break;
    }
    return Fit{stop, stop + (lineEnd ? 1 : 0), -1, true};
}
