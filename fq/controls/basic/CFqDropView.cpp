/*
 * Keeps one shown date and draws its month, and lets pointer and buttons change that date. Each
 * paint rebuilds m_cells and m_grid from the year and month, and the hit test reads the same two,
 * so moves and presses are judged against what was last painted. HandleFrameMsg splits messages
 * between the view itself and its child buttons, while button clicks arrive separately through
 * m_sinks. m_repeated links the two paths: a held press that already stepped the value tells the
 * click handler not to step again. AttachTo has to create the children and the text object before
 * layout and painting do anything.
 */
#include "CFqDropView.h"

#include <cstdio>

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqPlatformString.h"

namespace {

// DT_CENTER | DT_VCENTER: every text of the view is centred in its box.
const UINT kCentred = 5;
// The step of 19 is a 16 pixel button plus a gap of 3. Two buttons side by side end at 19 + 16 =
// 35, which is why the caption inset and the left edge of the next-month button are both 35;
// change the size or step and these two must follow.
const int kEdge = 5, kButtonSize = 16, kButtonStep = 19, kCaptionInset = 35, kMonthButtonLeft = 35;
const int kHeaderLeft = 2, kHeaderTop = 26, kGridTop = 46, kGridInset = 2, kCellInset = 2, kHoverHeight = 20;

const DWORD kWeekendText = 0xFFFF8080, kWeekdayHeaderText = 0xFF2C4A89, kDayText = 0xFF000000,
            kHoverText = 0xFF000000;
const DWORD kTodayFrame = 0xFF155898, kTodayInner = 0xFFE1FFFF, kHotFill = 0xFFA8DBFF; // opaque fills

const wchar_t *const kChildConfigs[CFqDropView::kButtonCount] = {
    L"button_PreYear", L"button_NextYear", L"button_PreMonth", L"button_NextMonth", L"button_Calendar_Help",
    L"button_Calendar_Close"};
const wchar_t *const kChildTips[CFqDropView::kButtonCount] = {L"PreYear",  L"NextYear",          L"PreMonth",
                                                              L"NextMonth", L"MonthCalCtrl_Help", L"MonthCalCtrl_Close"};
// Sunday comes first because the index is the column number and also the result of
// FqCalendar::WeekDay; kFullNameKeys has to keep the same order.
const wchar_t *const kShortNameKeys[FqCalendar::kWeekDays] = {
    L"Sunday_Simple",   L"Monday_Simple", L"Tuesday_Simple", L"Wednesday_Simple",
    L"Thursday_Simple", L"Friday_Simple", L"Saturday_Simple"};
const wchar_t *const kFullNameKeys[FqCalendar::kWeekDays] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                                             L"Thursday", L"Friday", L"Saturday"};

const wchar_t kDropViewConfig[] = L"calendarDropView";

std::wstring PlatformText(LPCWSTR key)
{
    // A null result becomes an empty string, since a std::wstring must not be built from a null
    // pointer.
    LPCWSTR text = LoadPlatformString(key);
    return text ? text : L"";
}

HPCANVAS AsCanvas(HANDLE canvas)
{
    return reinterpret_cast<HPCANVAS>(canvas);
}

} // namespace

CFqDropView::CFqDropView()
    : m_showClose(1),
      m_showHelp(0),
      m_minYear(kDefaultMinYear),
      m_maxYear(kDefaultMaxYear),
      m_grid{0, 0, 0, 0},
      m_repeated(0),
      m_onlyHot(0),
      m_sinks(this),
      m_cells{}
{
    // GetSystemTime gives the UTC date. The shown date and today start out equal, and put_date and
    // put_today then change them independently.
    SYSTEMTIME now = {};
    ::GetSystemTime(&now);
    m_year = m_todayYear = now.wYear;
    m_month = m_todayMonth = now.wMonth;
    m_day = m_todayDay = now.wDay;
}

CFqDropView::~CFqDropView()
{
    Release();
}

// Runs from Uninit and again from the destructor, where the second pass finds the members already
// empty. Afterwards the buttons, caption and text are null, which is what LayoutChildren,
// RefreshCaption and OnPaintMsg test before doing any work.
void CFqDropView::Release()
{
    for (FqCalendar::DayCell &cell : m_cells)
        cell = FqCalendar::DayCell{0, 0};
    m_hotDates.clear();
    m_hover.clear();
    for (int i = 0; i < FqCalendar::kWeekDays; ++i) {
        m_shortNames[i].clear();
        m_fullNames[i].clear();
    }
    for (atl::CComPtr<IFqButton> &button : m_buttons)
        button = nullptr;
    m_caption = nullptr;
    m_text = nullptr;
}

HRESULT CFqDropView::Uninit()
{
    Release();
    return CFqFloatingWnd::Uninit();
}

HRESULT CFqDropView::AttachTo(IFqElement *host, IJvData *metadata)
{
    Util::Fq::CreateObject(IID_IFqFontString, m_text);
    for (atl::CComPtr<IFqButton> &button : m_buttons)
        Util::Fq::CreateObject(IID_IFqButton, button);
    Util::Fq::CreateObject(IID_IFqStatic, m_caption);
    // The base attach runs before the creation results are tested, so a missing object and a
    // failed attach both end in E_FAIL. Whatever was created stays held until Release.
    const HRESULT attached = CFqFloatingWnd::AttachTo(host, metadata);
    for (const atl::CComPtr<IFqButton> &button : m_buttons)
        if (!button)
            return E_FAIL;
    if (!m_text || !m_caption || FAILED(attached))
        return E_FAIL;

    m_text->put_format(kCentred);
    IFqFrame *self = GetSelfFrame();
    typedef HRESULT (CFqDropView::*Handler)(IJvData *);
    // Listed in the order of the Child enum, because the loop below uses one index for the button,
    // its config and its handler.
    const Handler handlers[kButtonCount] = {&CFqDropView::OnPreYear, &CFqDropView::OnNextYear,
                                            &CFqDropView::OnPreMonth, &CFqDropView::OnNextMonth,
                                            &CFqDropView::OnHelp, &CFqDropView::OnClose};
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i]->AttachTo(self, nullptr);
        m_buttons[i]->put_config(CJvBSTR(kChildConfigs[i]));
        m_sinks.Subscribe(m_buttons[i], FQEVT_COMMAND, handlers[i]);
    }
    m_caption->AttachTo(self, nullptr);
    // A date set before the attach changed only the fields, as RefreshCaption returns without a
    // caption; this call brings the text up to date.
    RefreshCaption();
    m_caption->put_format(kCentred);
    put_config(CJvBSTR(kDropViewConfig));
    for (int i = 0; i < FqCalendar::kWeekDays; ++i) {
        m_shortNames[i] = PlatformText(kShortNameKeys[i]);
        m_fullNames[i] = PlatformText(kFullNameKeys[i]);
    }
    LayoutChildren();
    return S_OK;
}

HRESULT CFqDropView::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqFloatingWnd::ParseAttributes(node);
    FqAttributeReader read(node);
    // The flags go through their setters rather than straight into the fields, so the two button
    // flags also trigger a new layout.
    read.Bool(L"onlyHotDateCanSel", this, &CFqDropView::put_onlyHotDateCanSel);
    read.Bool(L"showHelpBtn", this, &CFqDropView::put_showHelpBtn);
    read.Bool(L"showCloseBtn", this, &CFqDropView::put_showCloseBtn);
    return S_OK;
}

HRESULT CFqDropView::get_minSize(int *cx, int *cy)
{
    if (!cx || !cy)
        return E_POINTER;
    *cx = kMinWidth;
    *cy = kMinHeight;
    return S_OK;
}

// ---- layout

void CFqDropView::LayoutChildren()
{
    // Reached from the flag setters too, which can run before AttachTo has made the buttons or
    // after Release has dropped them.
    for (const atl::CComPtr<IFqButton> &button : m_buttons)
        if (!button)
            return;
    RECT client = GetClientRect();
    const int left = client.left + kEdge, top = client.top + kEdge, right = client.right - kEdge;
    auto place = [&](int index, int x) { m_buttons[index]->put_rect(RECT{x, top, x + kButtonSize, top + kButtonSize}); };
    place(kPreYear, left);
    place(kPreMonth, left + kButtonStep);
    // The right side is filled inwards: a shown close or help button takes 19 off end, and the
    // rest is placed against what remains. With a client from 0 to 180 and both shown, right is
    // 175 and end drops to 137, so next-year spans 121 to 137, next-month 102 to 118 and the
    // caption 40 to 102.
    int end = right;
    if (m_showClose) {
        place(kClose, right - kButtonSize);
        end -= kButtonStep;
    }
    if (m_showHelp) {
        // Without a close button, help moves into its place: for right at 175 it spans 159 to 175
        // instead of 140 to 156.
        place(kHelp, (m_showClose ? right - kButtonStep : right) - kButtonSize);
        end -= kButtonStep;
    }
    // A button that is not shown is not placed; hidden, it does not stay where an earlier layout put it.
    m_buttons[kClose]->put_hidden(m_showClose ? FALSE : TRUE);
    m_buttons[kHelp]->put_hidden(m_showHelp ? FALSE : TRUE);
    place(kNextYear, end - kButtonSize);
    m_buttons[kNextMonth]->put_rect(RECT{end - kMonthButtonLeft, top, end - kButtonStep, top + kButtonSize});
    if (m_caption)
        m_caption->put_rect(RECT{left + kCaptionInset, top, end - kCaptionInset, top + kButtonSize});
}

void CFqDropView::RefreshCaption()
{
    if (!m_caption)
        return;
    wchar_t text[32] = {};
    // March 2024 gives "03  2024". The buffer length is passed as a count of characters, not
    // bytes.
    swprintf(text, sizeof text / sizeof text[0], L"%02d  %4d", m_month, m_year);
    m_caption->put_text(CJvBSTR(text));
}

// ---- properties

FQ_FIELD_PROPERTY(CFqDropView, onlyHotDateCanSel, int, m_onlyHot)
// Laid out again at once: markup sets the flags after the view was attached and sized, and a fixed
// size brings no later layout.
FQ_FIELD_PROPERTY(CFqDropView, showHelpBtn, int, m_showHelp, LayoutChildren())
FQ_FIELD_PROPERTY(CFqDropView, showCloseBtn, int, m_showClose, LayoutChildren())

HRESULT CFqDropView::ClearHotDates()
{
    m_hotDates.clear();
    return S_OK;
}

// The first node added for a date stays, because emplace does not replace an existing key; call
// ClearHotDates first to change it. A null node still makes the day hot, since IsHot only looks
// for the key.
HRESULT CFqDropView::AddHotDate(int year, int month, int day, IJvData *data)
{
    m_hotDates.emplace(FqCalendar::HotDateKey(year, month, day), atl::CComPtr<IJvData>(data));
    return S_OK;
}

// The values are stored as given, without a check against the year range. The day cells follow at
// the next paint, which rebuilds them.
HRESULT CFqDropView::put_date(int year, int month, int day)
{
    m_year = year;
    m_month = month;
    m_day = day;
    RefreshCaption();
    return S_OK;
}

HRESULT CFqDropView::get_date(int *year, int *month, int *day)
{
    // All three pointers are required, and nothing is written if one is null.
    if (!year || !month || !day)
        return E_FAIL;
    *year = m_year;
    *month = m_month;
    *day = m_day;
    return S_OK;
}

// Limits how far the year buttons go; the year now shown stays, even if it lies outside the new
// range.
HRESULT CFqDropView::put_yearRange(int minYear, int maxYear)
{
    m_minYear = minYear;
    m_maxYear = maxYear;
    return S_OK;
}

HRESULT CFqDropView::put_today(int year, int month, int day)
{
    m_todayYear = year;
    m_todayMonth = month;
    m_todayDay = day;
    return S_OK;
}

// ---- showing

HRESULT CFqDropView::ShowFloating(BOOL show, BOOL force)
{
    // A refused hide returns S_FALSE. OnPress and OnClose pass force because the pointer is
    // normally over the view at that moment and a plain hide would be refused. If the window or
    // the cursor position can't be obtained, the hide goes ahead.
    if (!show && !force) {
        HWND hwnd = nullptr;
        RECT screen = {0, 0, 0, 0};
        POINT cursor = {0, 0};
        if (SUCCEEDED(GetHwnd(&hwnd)) && hwnd && ::GetWindowRect(hwnd, &screen) && ::GetCursorPos(&cursor) &&
            ::PtInRect(&screen, cursor))
            return S_FALSE;
    }
    return CFqFloatingWnd::ShowFloating(show, force);
}

// ---- pointer

bool CFqDropView::IsHot(int day) const
{
    return m_hotDates.count(FqCalendar::HotDateKey(m_year, m_month, day)) != 0;
}

// Asks for the current cursor position instead of taking one from the message. Before the first
// paint all cells hold day 0, so a hit then leads to no day.
int CFqDropView::HitTestCell() const
{
    HWND hwnd = nullptr;
    POINT cursor = {0, 0};
    if (FAILED(const_cast<CFqDropView *>(this)->GetHwnd(&hwnd)) || !hwnd || !::GetCursorPos(&cursor) ||
        !::ScreenToClient(hwnd, &cursor))
        return -1;
    return FqCalendar::HitTestCell(m_grid.left, m_grid.top, cursor);
}

std::wstring CFqDropView::HoverDate(int day) const
{
    // A negative weekday would be an invalid index into m_fullNames; the name is left out then and
    // the text starts with the comma.
    const int weekDay = FqCalendar::WeekDay(m_year, m_month, day);
    return (weekDay >= 0 ? m_fullNames[weekDay] : L"") + L", " + FqCalendar::DateText(m_year, m_month, day);
}

void CFqDropView::SetHover(const std::wstring &text)
{
    // Moves within one cell produce the same text, so this test spares a repaint for each of them.
    if (text == m_hover)
        return;
    m_hover = text;
    Invalidate(nullptr);
}

void CFqDropView::OnMouseMove()
{
    const int cell = HitTestCell();
    const int day = cell >= 0 ? m_cells[cell].day : 0;
    SetHover(day > 0 ? HoverDate(day) : L"");
    // A day's own key, or the month's key over an empty cell.
    ::SetCursor(::LoadCursorW(nullptr, cell >= 0 && IsHot(day) ? IDC_HAND : IDC_ARROW));
}

void CFqDropView::OnPress()
{
    const int cell = HitTestCell();
    const int day = cell >= 0 ? m_cells[cell].day : 0;
    if (day <= 0 || (m_onlyHot && !IsHot(day)))
        return;
    // Set before the hide and the event, so a listener that calls get_date reads the day just
    // picked.
    m_day = day;
    // Kept through the hide and the listeners.
    atl::CComPtr<IFqFrame> keep = GetSelfFrame();
    auto hot = m_hotDates.find(FqCalendar::HotDateKey(m_year, m_month, day));
    // Held in a local pointer, so the event can still deliver the node if m_hotDates is cleared
    // during the hide. It is null for a day that is not hot.
    atl::CComPtr<IJvData> data = hot != m_hotDates.end() ? hot->second : nullptr;
    ShowFloating(FALSE, TRUE);
    FireEvent(FQEVT_CALENDARDATESELECTED, data);
}

// Compares object identity, because the frame and the button are different interface pointers that
// may belong to one object. Other frames, such as the caption, give -1.
int CFqDropView::ChildIndex(IFqFrame *frame) const
{
    for (int i = 0; i < kButtonCount; ++i)
        if (frame && m_buttons[i] && atl::IsSameObject(frame, m_buttons[i]))
            return i;
    return -1;
}

// Blocks in its own loop until the button is released. With waits of 50 ms the steps fall at about
// 50, 200 and 350 ms; a release before the first check returns FALSE and leaves the single step to
// the click handler.
BOOL CFqDropView::AutoRepeat(int *value, bool decrease, int min, int max)
{
    BOOL stepped = FALSE;
    HWND hwnd = nullptr;
    GetHwnd(&hwnd);
    for (int wait = 0;; ++wait) {
        ::Sleep(kRepeatWaitMs);
        // The high bit reports that the button is down right now.
        if (!(::GetAsyncKeyState(VK_LBUTTON) & 0x8000))
            break;
        if (wait % kWaitsPerStep != 0)
            continue;
        if (decrease && min >= 0 && *value > min)
            --*value;
        else if (!decrease && max >= 0 && *value < max)
            ++*value;
        RefreshCaption();
        Invalidate(nullptr);
        // The loop handles no messages, so the paint has to be forced here for each step to become
        // visible while the button is held.
        if (hwnd)
            ::UpdateWindow(hwnd);
        // Set even when the value already stands at its bound, so the click after a long hold
        // changes nothing more.
        stepped = TRUE;
    }
    Invalidate(nullptr);
    return stepped;
}

// The months stop at 1 and 12 and do not carry into the year. Help, close and frames that are no
// button leave m_repeated as it was.
void CFqDropView::OnChildPress(int child)
{
    switch (child) {
    case kPreYear:
    case kNextYear:
        m_repeated = AutoRepeat(&m_year, child == kPreYear, m_minYear, m_maxYear);
        break;
    case kPreMonth:
    case kNextMonth:
        m_repeated = AutoRepeat(&m_month, child == kPreMonth, 1, 12);
        break;
    default:
        break;
    }
}

// ---- the buttons' clicks

HRESULT CFqDropView::MoveYear(int delta)
{
    // The hold has already moved the year, so the click only clears the flag and reports the
    // change. The event is also fired when the range keeps the year in place, unlike in MoveMonth.
    if (m_repeated) {
        m_repeated = 0;
    } else {
        const int year = m_year + delta;
        if (year >= m_minYear && year <= m_maxYear)
            m_year = year;
        RefreshCaption();
        Invalidate(nullptr);
    }
    FireEvent(FQEVT_CALENDARYEARCHANGED, nullptr);
    return S_OK;
}

HRESULT CFqDropView::MoveMonth(int delta)
{
    if (m_repeated) {
        m_repeated = 0;
        FireEvent(FQEVT_CALENDARMONTHCHANGED, nullptr);
        return S_OK;
    }
    // From December a step forward gives 13 and returns without an event; there is no roll-over
    // into January.
    const int month = m_month + delta;
    if (month < 1 || month > 12)
        return S_OK;
    m_month = month;
    RefreshCaption();
    Invalidate(nullptr);
    FireEvent(FQEVT_CALENDARMONTHCHANGED, nullptr);
    return S_OK;
}

HRESULT CFqDropView::OnPreYear(IJvData *) { return MoveYear(-1); }
HRESULT CFqDropView::OnNextYear(IJvData *) { return MoveYear(1); }
HRESULT CFqDropView::OnPreMonth(IJvData *) { return MoveMonth(-1); }
HRESULT CFqDropView::OnNextMonth(IJvData *) { return MoveMonth(1); }
HRESULT CFqDropView::OnHelp(IJvData *) { return FireEvent(FQEVT_CALENDARHELP, nullptr); }
HRESULT CFqDropView::OnClose(IJvData *) { return ShowFloating(FALSE, TRUE); }

// ---- painting

void CFqDropView::DrawWeekdayHeader(HANDLE canvas, const RECT &view)
{
    for (int i = 0; i < FqCalendar::kWeekDays; ++i) {
        // kHeaderLeft and kGridInset are both 2, which lines the names up with the day columns
        // below them.
        RECT cell = FqCalendar::CellRect(view.left + kHeaderLeft, view.top + kHeaderTop, i);
        m_text->put_color(i == 0 || i == FqCalendar::kWeekDays - 1 ? kWeekendText : kWeekdayHeaderText);
        m_text->put_text(CJvBSTR(m_shortNames[i].c_str()));
        m_text->Draw(reinterpret_cast<UINT_PTR>(canvas), &cell);
    }
}

// The order of the fills matters: today's frame covers the whole cell, the inner fill leaves a
// border of 2 pixels, and the hot fill covers only the inner part. A hot today therefore keeps its
// frame, and the number is drawn last, on top.
void CFqDropView::DrawDayCells(HANDLE canvas)
{
    const bool todaysMonth = m_year == m_todayYear && m_month == m_todayMonth;
    for (int i = 0; i < FqCalendar::kCellCount; ++i) {
        const FqCalendar::DayCell &cell = m_cells[i];
        if (cell.day <= 0)
            continue;
        RECT r = FqCalendar::CellRect(m_grid.left, m_grid.top, i);
        RECT inner = {r.left + kCellInset, r.top + kCellInset, r.right - kCellInset, r.bottom - kCellInset};
        if (todaysMonth && cell.day == m_todayDay) {
            ::FillSolidRect(AsCanvas(canvas), Util::Fq::Premultiply(kTodayFrame), &r);
            ::FillSolidRect(AsCanvas(canvas), Util::Fq::Premultiply(kTodayInner), &inner);
        }
        if (IsHot(cell.day))
            ::FillSolidRect(AsCanvas(canvas), Util::Fq::Premultiply(kHotFill), &inner);
        m_text->put_color(cell.weekend ? kWeekendText : kDayText);
        m_text->put_text(CJvBSTR(std::to_wstring(cell.day).c_str()));
        m_text->Draw(reinterpret_cast<UINT_PTR>(canvas), &inner);
    }
}

void CFqDropView::OnPaintMsg(HANDLE canvas)
{
    if (!canvas || !m_text)
        return;
    const RECT view = GetWindowRectInternal();
    DrawWeekdayHeader(canvas, view);
    // The cells and m_grid must be set before DrawDayCells, which reads both.
    FqCalendar::BuildMonthCells(m_year, m_month, m_cells);
    m_grid = RECT{view.left + kGridInset, view.top + kGridTop, view.right - kGridInset, view.bottom - kGridInset};
    DrawDayCells(canvas);
    RECT hover = {m_grid.left, m_grid.bottom - kHoverHeight, m_grid.right, m_grid.bottom};
    m_text->put_color(kHoverText);
    m_text->put_text(CJvBSTR(m_hover.c_str()));
    m_text->Draw(reinterpret_cast<UINT_PTR>(canvas), &hover);
}

// ---- messages

HRESULT CFqDropView::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    if (record && target && atl::IsSameObject(target, GetSelfFrame())) {
        switch (record->dwMsgId) {
        case FQMSG_PAINT:
            // The record is only read as a paint record once its size shows that it is large
            // enough to hold one.
            if (record->dwSize >= sizeof(tagPaintArg))
                OnPaintMsg(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
            break;
        case FQMSG_MOUSEMOVE:
            OnMouseMove();
            break;
        case FQMSG_LBUTTONDOWN:
            OnPress();
            break;
        case FQMSG_SIZECHANGE:
            LayoutChildren();
            break;
        default:
            break;
        }
    } else if (record && target) {
        // Is -1 for a frame that is not one of the buttons; entering it sets no tip, but leaving
        // it still clears the hover line.
        const int child = ChildIndex(target);
        switch (record->dwMsgId) {
        case FQMSG_MOUSEENTER:
            if (child >= 0)
                SetHover(PlatformText(kChildTips[child]));
            break;
        case FQMSG_MOUSELEAVE:
            SetHover(L"");
            break;
        case FQMSG_LBUTTONDOWN:
            OnChildPress(child);
            break;
        default:
            break;
        }
    }
    // The base class sees each message as well, including those acted on above.
    return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
}
