/*
 * Computes dates and grid positions for a month view and keeps no state of its own. WeekDay and
 * DaysInMonth feed BuildMonthCells, which places the days in the grid. HitTestCell searches the
 * rectangles that CellRect gives, so both agree on where a cell lies.
 */
#include "FqCalendar.h"

#include "jv/JvString.h"
#include "mirrane/JvNls.h"

namespace FqCalendar {

namespace {

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

int WeekDay(int year, int month, int day)
{
    if (year < 0 || month < 1 || month > 12)
        return -1;
    int y = year;
    if (month < 3) { // January and February count as months 13 and 14 of the year before
        month += 12;
        y -= 1;
    }
    // The sum counts Monday as 0, and the line below shifts it to Sunday as 0. For 1 January 2024,
    // y is 2023 and month 13; the sum is 2548, the remainder 0 and the result 1, Monday.
    const int w = (y + y / 4 + (3 * month + 3) / 5 + y / 400 + 2 * month + day - y / 100) % 7;
    return ((w % 7) + 7 + 1) % 7;
}

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

void BuildMonthCells(int year, int month, DayCell (&cells)[kCellCount])
{
    for (DayCell &cell : cells)
        cell = DayCell{0, 0};
    const int first = WeekDay(year, month, 1);
    const int days = DaysInMonth(year, month);
    if (first < 0 || days == 0)
        return;
    // The longest case, 31 days starting on a Saturday, ends at index 36, within the 42 cells.
    for (int d = 1; d <= days && first + d - 1 < kCellCount; ++d) {
        const int weekDay = (first + d - 1) % kWeekDays;
        cells[first + d - 1] = DayCell{d, weekDay == 0 || weekDay == 6 ? 1 : 0};
    }
}

long long HotDateKey(int year, int month, int day)
{
    if (day > 0)
        return static_cast<long long>(year) * 10000 + month * 100 + day;
    return static_cast<long long>(year) * 100 + month;
}

RECT CellRect(int left, int top, int index)
{
    const int x = left + (index % kWeekDays) * kCellWidth, y = top + (index / kWeekDays) * kCellHeight;
    return RECT{x, y, x + kCellWidth, y + kCellHeight};
}

int HitTestCell(int left, int top, POINT point)
{
    for (int i = 0; i < kCellCount; ++i) {
        // PtInRect leaves out the right and bottom edges, so a point on a shared edge belongs to
        // the next cell only.
        const RECT r = CellRect(left, top, i);
        if (PtInRect(&r, point))
            return i;
    }
    return -1;
}

std::wstring DateText(int year, int month, int day)
{
    SYSTEMTIME date = {};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    CJvStringW text;
    if (FAILED(NLS::GetDate(text, date, 0, nullptr)))
        return L"";
    return static_cast<LPCWSTR>(text);
}

} // namespace FqCalendar
