// The calendar arithmetic of the month calendar's drop view: week days, days in a month, the 42 day
// cells of a shown month (six weeks of seven days, Sunday first) and the keys of hot dates.
#pragma once

#include <windows.h>

#include <string>

namespace FqCalendar {

const int kCellCount = 42, kWeekDays = 7;
const int kCellWidth = 25, kCellHeight = 18;

struct DayCell {
    int day;     // 0 for an empty cell
    int weekend; // 1 for Sunday and Saturday
};

// 0 Sunday to 6 Saturday; -1 for a negative year or a month outside 1..12.
int WeekDay(int year, int month, int day);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// The cells of the month; all empty for a month that is not valid.
void BuildMonthCells(int year, int month, DayCell (&cells)[kCellCount]);
// year * 10000 + month * 100 + day for a day above 0, else the whole month's key year * 100 + month.
long long HotDateKey(int year, int month, int day);
// Cell i of a grid whose top left corner is (left, top).
RECT CellRect(int left, int top, int index);
// The cell under the point (grid coordinates as CellRect's), or -1.
int HitTestCell(int left, int top, POINT point);
// The date in the user's form (NLS::GetDate, flags 0, no format); empty for a date the system refuses.
std::wstring DateText(int year, int month, int day);

} // namespace FqCalendar
