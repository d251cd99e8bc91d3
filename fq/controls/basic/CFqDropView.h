// The calendar view of the month calendar: a floating window that paints one month as a grid of day
// numbers under a weekday header, with year and month buttons (held down they step on their own), an
// optional help and close button, a caption with month and year and a line naming the date under the
// pointer. Hot dates carry a data node each; picking a day hides the view and reports the date.
#pragma once

#include <map>
#include <string>

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "FqButton.h"
#include "FqCalendar.h"
#include "FqDropView.h"
#include "FqFontString.h"
#include "FqStatic.h"

class CFqDropView : public CFqFloatingWnd {
public:
    // The size the month calendar gives the view.
    static const int kMinWidth = 180, kMinHeight = 179;
    static const int kDefaultMinYear = 1900, kDefaultMaxYear = 9999;
    // Held, a navigation button waits this long between checks and steps on every third one.
    static const DWORD kRepeatWaitMs = 50;
    static const int kWaitsPerStep = 3;

    // The children the view makes, in the order their configs and tips are listed.
    enum Child { kPreYear, kNextYear, kPreMonth, kNextMonth, kHelp, kClose, kButtonCount };

    CFqDropView();
    ~CFqDropView();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT get_minSize(int *cx, int *cy) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;
    // A hide without force is refused while the pointer is over the view.
    HRESULT ShowFloating(BOOL show, BOOL force) override;

    HRESULT get_onlyHotDateCanSel(int *value);
    HRESULT put_onlyHotDateCanSel(int value);
    HRESULT get_showHelpBtn(int *value);
    HRESULT put_showHelpBtn(int value);
    HRESULT get_showCloseBtn(int *value);
    HRESULT put_showCloseBtn(int value);
    HRESULT ClearHotDates();
    HRESULT AddHotDate(int year, int month, int day, IJvData *data);
    HRESULT put_date(int year, int month, int day);
    HRESULT get_date(int *year, int *month, int *day);
    HRESULT put_yearRange(int minYear, int maxYear);
    HRESULT put_today(int year, int month, int day);

    // Steps value by one towards min (decrease) or max every third wait while the left button is held;
    // a negative bound stops that direction. TRUE when a step time came.
    BOOL AutoRepeat(int *value, bool decrease, int min, int max);

private:
    void LayoutChildren();
    void RefreshCaption();
    void SetHover(const std::wstring &text);
    // The full weekday name, ", " and the date in the user's form.
    std::wstring HoverDate(int day) const;
    // The cell under the pointer, or -1.
    int HitTestCell() const;
    bool IsHot(int day) const;
    int ChildIndex(IFqFrame *frame) const;
    void OnPaintMsg(HANDLE canvas);
    void DrawWeekdayHeader(HANDLE canvas, const RECT &view);
    void DrawDayCells(HANDLE canvas);
    void OnMouseMove();
    void OnPress();
    void OnChildPress(int child);
    HRESULT MoveYear(int delta);
    HRESULT MoveMonth(int delta);
    HRESULT OnPreYear(IJvData *args);
    HRESULT OnNextYear(IJvData *args);
    HRESULT OnPreMonth(IJvData *args);
    HRESULT OnNextMonth(IJvData *args);
    HRESULT OnHelp(IJvData *args);
    HRESULT OnClose(IJvData *args);
    void Release();

    atl::CComPtr<IFqButton> m_buttons[kButtonCount];
    atl::CComPtr<IFqStatic> m_caption;
    int m_showClose;
    int m_showHelp;
    atl::CComPtr<IFqFontString> m_text;
    std::wstring m_shortNames[FqCalendar::kWeekDays];
    std::wstring m_fullNames[FqCalendar::kWeekDays];
    int m_year, m_month, m_day;
    int m_todayYear, m_todayMonth, m_todayDay;
    int m_minYear, m_maxYear;
    RECT m_grid;
    std::wstring m_hover;
    int m_repeated;
    std::map<long long, atl::CComPtr<IJvData>> m_hotDates;
    int m_onlyHot;
    CFqEventSinkMap<CFqDropView> m_sinks;
    FqCalendar::DayCell m_cells[FqCalendar::kCellCount];
};
