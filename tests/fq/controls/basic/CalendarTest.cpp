// The month calendar's arithmetic: week days, days in a month, the 42 day cells and where a month
// starts and ends in them, hot-date keys and the cell under a point.
#include <gtest/gtest.h>

#include "controls/basic/FqCalendar.h"

using namespace FqCalendar;

namespace {

// Checks date and grid arithmetic on fixed inputs, with no window or control involved. Week days
// run from 0 for Sunday to 6 for Saturday, and the grid's seven columns follow the same order, so
// the week day of the first is also the index of its cell. Invalid input has its own answers: -1
// from WeekDay, 0 from DaysInMonth and a grid without days from BuildMonthCells.
TEST(Calendar, WeekDaysAndDaysInMonth)
{
    struct Day {
        int year, month, day, weekDay;
    } days[] = {{2010, 1, 1, 5},  {2000, 2, 29, 2}, {2026, 12, 27, 0}, {1900, 1, 1, 1},
                {2024, 3, 1, 5},  {2023, 9, 30, 6}, {-1, 1, 1, -1},    {2020, 0, 1, -1}, {2020, 13, 1, -1}};
    for (const Day &d : days)
        EXPECT_EQ(d.weekDay, WeekDay(d.year, d.month, d.day)) << d.year << "-" << d.month << "-" << d.day;
    struct Month {
        int year, month, days;
    } months[] = {{1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {2023, 4, 30},
                  {2023, 12, 31}, {2023, 0, 0},  {2023, 13, 0}};
    for (const Month &m : months)
        EXPECT_EQ(m.days, DaysInMonth(m.year, m.month)) << m.year << "-" << m.month;
}

TEST(Calendar, MonthCellsStartOnTheFirstsWeekDayAndMarkWeekends)
{
    DayCell cells[kCellCount];
    BuildMonthCells(2022, 1, cells); // 1 January 2022 is a Saturday
    EXPECT_EQ(1, cells[6].day);
    EXPECT_EQ(1, cells[6].weekend);
    EXPECT_EQ(0, cells[5].day);
    // A day stands in the first day's cell plus the day less one: 6 + 31 - 1 = 36, in the row that
    // starts at cell 35.
    EXPECT_EQ(31, cells[36].day) << "a 31-day month starting on Saturday reaches the sixth row";
    EXPECT_EQ(2, cells[7].day);
    EXPECT_EQ(1, cells[7].weekend) << "the Sunday after";
    EXPECT_EQ(0, cells[8].weekend);
    BuildMonthCells(2021, 1, cells); // a Friday: 31 days end in cell 35
    EXPECT_EQ(31, cells[35].day);
    EXPECT_EQ(0, cells[36].day) << "cells are reset";
    BuildMonthCells(2021, 13, cells);
    for (const DayCell &cell : cells)
        EXPECT_EQ(0, cell.day) << "no valid month: all empty";
}

TEST(Calendar, HotDateKeysAndHitTesting)
{
    // The key is built from decimal places: 2024 * 10000 + 2 * 100 + 29. With a day of 0 or less
    // it shrinks to 2024 * 100 + 2.
    EXPECT_EQ(20240229, HotDateKey(2024, 2, 29));
    EXPECT_EQ(202402, HotDateKey(2024, 2, 0)) << "the whole month";
    EXPECT_EQ(202402, HotDateKey(2024, 2, -3));
    // Cells are 25 wide and 18 high, so cell 8 is column 1 of row 1. Back from the point (30, 70):
    // (30 - 2) / 25 = 1 and (70 - 46) / 18 = 1, which gives 1 * 7 + 1 = 8.
    const RECT r = CellRect(2, 46, 8);
    EXPECT_EQ(2 + 25, r.left);
    EXPECT_EQ(46 + 18, r.top);
    EXPECT_EQ(8, HitTestCell(2, 46, POINT{30, 70}));
    EXPECT_EQ(-1, HitTestCell(2, 46, POINT{0, 0}));
    EXPECT_EQ(41, HitTestCell(2, 46, POINT{2 + 6 * 25 + 1, 46 + 5 * 18 + 1}));
}

} // namespace
