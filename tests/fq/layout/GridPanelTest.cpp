// The grid panel: fixed, proportional and automatic rows and columns as tables of cells and measured
// sizes, automatic sizes that only grow until the next full pass, hit testing, refused cells, the
// definition arrays of markup and code, and RemoveChild's answer.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "fq/FqMetadataApi.h"
#include "layout/CFqGridPanel.h"

namespace {

// value is read by mode: pixels for a fixed row or column, a fraction of the client size for a
// proportional one, a starting size for an automatic one.
struct Def {
    int mode;
    double value;
};

atl::CComPtr<IFqGridPanel> NewGrid(RECT rect, std::vector<Def> columns, std::vector<Def> rows, FrameScope &scope)
{
    atl::CComPtr<IFqGridPanel> grid = Create<IFqGridPanel>(IID_IFqGridPanel);
    grid->put_rect(rect);
    for (const Def &d : columns)
        grid->AddColumn(d.mode, d.value);
    for (const Def &d : rows)
        grid->AddRow(d.mode, d.value);
    scope.Keep(grid);
    return grid;
}

SIZE Measure(IFqFrame *grid)
{
    SIZE s = {0, 0};
    FqFrameImpl(grid)->CalcSize(-1, -1, &s);
    return s;
}

// Starts at -1 so that a failed call cannot pass for a real cell size of 0.
SIZE Cell(IFqGridPanel *grid, int row, int column)
{
    SIZE s = {-1, -1};
    grid->GetCellSize(row, column, &s);
    return s;
}

// One node per definition, in order. The mode has the same key for both directions, while the
// value goes under "width" for columns and "height" for rows, so valueName must suit the setter
// that gets the array.
atl::CComPtr<IJvArray> Definitions(LPCWSTR valueName, std::vector<Def> defs)
{
    atl::CComPtr<IJvArray> array;
    Util::Data::CreateJvArray(&array);
    for (const Def &d : defs) {
        atl::CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node);
        Util::Metadata::Put(node, L"sizeMode", d.mode);
        Util::Metadata::Put(node, valueName, d.value);
        array->AddData(node);
    }
    return array;
}

} // namespace

TEST(GridPanel, CellSizesAndMeasure)
{
    struct Case {
        const char *name;
        std::vector<Def> columns;
        RECT padding;
        // Fractions are taken of the client width, after the padding: with 10 and 90 taken off,
        // 300 leaves 200, so 0.25 gives 50 and 0.5 gives 100.
        std::vector<LONG> widths; // in a panel 300 wide
        // The width at which the fixed part fits beside the fractions: 100 / (1 - 0.5) = 200.
        // Fractions adding up to 1 leave nothing to divide by and are ignored, so 40.7 gives 40.
        // Each value is truncated before adding: 10.9 and 20.9 give 30, not 31. Padding is not
        // included.
        LONG measured;
    } cases[] = {
        {"fixed and a half", {{FQGRID_FIXED, 100}, {FQGRID_PROPORTIONAL, 0.5}}, {0, 0, 0, 0}, {100, 150}, 200},
        {"fractions inside the padding", {{FQGRID_PROPORTIONAL, 0.25}, {FQGRID_PROPORTIONAL, 0.5}},
         {10, 0, 90, 0}, {50, 100}, 0},
        {"fractions of 1 or more count nothing", {{FQGRID_FIXED, 40.7}, {FQGRID_PROPORTIONAL, 0.6},
                                                  {FQGRID_PROPORTIONAL, 0.4}}, {0, 0, 0, 0}, {40, 180, 120}, 40},
        {"auto and fixed truncate each on their own", {{FQGRID_AUTO, 10.9}, {FQGRID_FIXED, 20.9}},
         {0, 0, 0, 0}, {10, 20}, 30},
        {"a negative auto value gives 0; an unknown mode gives nothing", {{FQGRID_AUTO, -5}, {7, 50}},
         {0, 0, 0, 0}, {0, 0}, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameScope scope;
        // No children: the auto values keep what they were given.
        atl::CComPtr<IFqGridPanel> grid = NewGrid({0, 0, 300, 100}, c.columns, {{FQGRID_FIXED, 10}}, scope);
        grid->put_padding(c.padding);
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(c.widths[i], Cell(grid, 0, (int)i).cx) << i;
        EXPECT_EQ(c.measured, Measure(grid).cx);
        // The one fixed row of 10, whatever the columns are.
        EXPECT_EQ(10, Measure(grid).cy);
    }
}

TEST(GridPanel, PlacesChildrenInTheirCells)
{
    FrameScope scope;
    atl::CComPtr<IFqGridPanel> grid =
        NewGrid({0, 0, 300, 200}, {{FQGRID_FIXED, 100}, {FQGRID_PROPORTIONAL, 0.5}},
                {{FQGRID_FIXED, 30}, {FQGRID_PROPORTIONAL, 0.5}}, scope);
    grid->put_padding({5, 6, 5, 6});
    // The cell starts at the padding (5, 6) and the margin adds (1, 2), so the child lies at (6,
    // 8) with its own size.
    IFqFrame *topLeft = scope.Child({0, 0, 10, 10}, {1, 2, 0, 0});
    IFqFrame *stretched = scope.Child({0, 0, 10, 10});
    // Anchored at both corners, the child takes the size of its cell instead of keeping 10 by 10.
    stretched->put_anchor(CJvBSTR(L"TOPLEFT,BOTTOMRIGHT"));
    IFqFrame *outside = scope.Child({1, 1, 11, 11});
    ASSERT_EQ(S_OK, grid->InsertChild(topLeft, Params({{L"row", 0}, {L"column", 0}})));
    ASSERT_EQ(S_OK, grid->InsertChild(stretched, Params({{L"row", 1}, {L"column", 1}})));
    // There is no row 5, yet the insertion succeeds; the child just keeps its rectangle.
    ASSERT_EQ(S_OK, grid->InsertChild(outside, Params({{L"row", 5}, {L"column", 0}})));
    EXPECT_EQ((RECT{6, 8, 16, 18}), RectOf(topLeft));
    // Client 290 x 188: column 1 is 145 wide from 105, row 1 94 high from 36.
    EXPECT_EQ((RECT{105, 36, 250, 130}), RectOf(stretched));
    EXPECT_EQ((RECT{1, 1, 11, 11}), RectOf(outside));
}

TEST(GridPanel, AutoSizesGrowUntilTheNextFullPass)
{
    FrameScope scope;
    atl::CComPtr<IFqGridPanel> grid = NewGrid({0, 0, 300, 200}, {{FQGRID_AUTO, 0}, {FQGRID_AUTO, 0}},
                                              {{FQGRID_AUTO, 0}, {FQGRID_FIXED, 50}}, scope);
    // Row 0 becomes 35, the taller of 20 and 35. Column 1 becomes 60, the wider of 15 plus a
    // margin of 5 and 60. Together with column 0 at 30 and the fixed row of 50 this measures 90 by
    // 85. The insertions alone must bring this about, as no DoLayout comes before the checks.
    IFqFrame *shortOne = scope.Child({0, 0, 30, 20});
    IFqFrame *tall = scope.Child({0, 0, 15, 35}, {0, 0, 5, 0});
    IFqFrame *wideBelow = scope.Child({0, 0, 60, 5});
    grid->InsertChild(shortOne, Params({{L"row", 0}, {L"column", 0}}));
    grid->InsertChild(tall, Params({{L"row", 0}, {L"column", 1}}));
    grid->InsertChild(wideBelow, Params({{L"row", 1}, {L"column", 1}}));
    EXPECT_EQ(35, Cell(grid, 0, 0).cy);
    EXPECT_EQ(30, Cell(grid, 0, 0).cx);
    EXPECT_EQ(60, Cell(grid, 1, 1).cx); // the widest child of the column, whatever its row
    EXPECT_EQ((SIZE{90, 85}).cy, Measure(grid).cy);
    EXPECT_EQ(90, Measure(grid).cx);

    tall->put_rect({30, 0, 45, 10}); // shrinks: its own pass only raises
    EXPECT_EQ(35, Cell(grid, 0, 0).cy);
    // The full pass starts the automatic sizes afresh: row 0 is now the larger of 20 and 10, and
    // row 1 moves up to 20.
    grid->DoLayout();
    EXPECT_EQ(20, Cell(grid, 0, 0).cy);
    EXPECT_EQ((RECT{0, 20, 60, 25}).top, RectOf(wideBelow).top);

    // A hidden child is not placed but still counts.
    wideBelow->put_hidden(TRUE);
    grid->DoLayout();
    // If the hidden child were left out, the column would shrink to 15 + 5 = 20.
    EXPECT_EQ(60, Cell(grid, 1, 1).cx);
}

TEST(GridPanel, HitTest)
{
    FrameScope scope;
    atl::CComPtr<IFqGridPanel> grid = NewGrid({0, 0, 300, 200}, {{FQGRID_FIXED, 50}, {FQGRID_FIXED, 70}},
                                              {{FQGRID_FIXED, 20}, {FQGRID_FIXED, 30}, {FQGRID_FIXED, 40}}, scope);
    // The columns end at 50 and 120, the rows at 20, 50 and 90, and an end belongs to the next
    // cell: 49 is column 0, 50 is column 1. Past the last end the index is -1 for that direction
    // alone, and the call still succeeds. Negative points count as the first cell.
    struct Case {
        int x, y, row, column;
    } cases[] = {
        {0, 0, 0, 0}, {49, 19, 0, 0}, {50, 20, 1, 1}, {119, 89, 2, 1}, {120, 10, 0, -1}, {10, 90, -1, 0},
        {-1, -1, 0, 0},
    };
    for (const Case &c : cases) {
        // 9 is no valid answer here, so an output left unwritten would show.
        int row = 9, column = 9;
        EXPECT_EQ(S_OK, grid->HitTest(c.x, c.y, &row, &column));
        EXPECT_EQ(c.row, row) << c.x << "," << c.y;
        EXPECT_EQ(c.column, column) << c.x << "," << c.y;
    }
    // Without columns the call fails and both outputs are -1, although the point lies within the
    // one row.
    atl::CComPtr<IFqGridPanel> empty = NewGrid({0, 0, 10, 10}, {}, {{FQGRID_FIXED, 5}}, scope);
    int row = 9, column = 9;
    EXPECT_EQ(E_FAIL, empty->HitTest(1, 1, &row, &column));
    EXPECT_EQ(-1, row);
    EXPECT_EQ(-1, column);
}

TEST(GridPanel, RefusedInsertionsAndIndices)
{
    FrameScope scope;
    atl::CComPtr<IFqGridPanel> grid = NewGrid({0, 0, 300, 200}, {{FQGRID_FIXED, 50}}, {{FQGRID_FIXED, 20}}, scope);
    IFqFrame *first = scope.Child({0, 0, 5, 5});
    IFqFrame *second = scope.Child({0, 0, 5, 5});
    EXPECT_EQ(E_FAIL, grid->InsertChild(nullptr, Params({})));
    // Unlike the dock panel, the grid does not take a child without parameters. Empty parameters
    // are accepted and mean row 0, column 0, which is why second is then refused at that cell.
    EXPECT_EQ(E_INVALIDARG, grid->InsertChild(first, nullptr));
    EXPECT_EQ(S_OK, grid->InsertChild(first, Params({})));
    EXPECT_EQ(E_FAIL, grid->InsertChild(second, Params({{L"row", 0}, {L"column", 0}})));
    // A refused child must be left as it was: without a parent and not counted.
    atl::CComPtr<IFqFrame> parent;
    second->GetParent(&parent);
    EXPECT_EQ(nullptr, parent.p);
    int count = 0;
    grid->GetChildCount(&count);
    EXPECT_EQ(1, count);

    SIZE size = {};
    // One step outside the only cell in each direction.
    for (auto rc : {std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(1, 0), std::make_pair(0, 1)})
        EXPECT_EQ(E_FAIL, grid->GetCellSize(rc.first, rc.second, &size));
    EXPECT_EQ(E_FAIL, grid->SetRow(1, FQGRID_FIXED, 1));
    EXPECT_EQ(E_FAIL, grid->SetColumn(-1, FQGRID_FIXED, 1));
    EXPECT_EQ(E_FAIL, grid->SetRows(nullptr));
    EXPECT_EQ(E_FAIL, grid->SetColumns(nullptr));
    EXPECT_EQ(E_NOTIMPL, grid->InsertRow(0, 0, 1));
    EXPECT_EQ(E_NOTIMPL, grid->RemoveRow(0));
    EXPECT_EQ(E_NOTIMPL, grid->InsertColumn(0, 0, 1));
    EXPECT_EQ(E_NOTIMPL, grid->RemoveColumn(0));
    // E_NOTIMPL even for a null pointer, so these answer before looking at their argument.
    EXPECT_EQ(E_NOTIMPL, grid->GetRows(nullptr));
    EXPECT_EQ(E_NOTIMPL, grid->GetColumns(nullptr));
}

// RemoveChild answers what the frame's removal answered, and the cell is free again.
TEST(GridPanel, RemoveChildPassesItsResultOn)
{
    // S_FALSE means the frame was no child of the grid, be it a stranger or one already removed.
    // The last insertion goes to cell (0, 0) and would be refused if the removal had left the cell
    // taken.
    FrameScope scope;
    atl::CComPtr<IFqGridPanel> grid = NewGrid({0, 0, 300, 200}, {{FQGRID_FIXED, 50}}, {{FQGRID_FIXED, 20}}, scope);
    IFqFrame *child = scope.Child({0, 0, 5, 5});
    IFqFrame *stranger = scope.Child({0, 0, 5, 5});
    grid->InsertChild(child, Params({}));
    EXPECT_EQ(S_FALSE, grid->RemoveChild(stranger));
    EXPECT_EQ(S_OK, grid->RemoveChild(child));
    EXPECT_EQ(S_FALSE, grid->RemoveChild(child));
    EXPECT_EQ(S_OK, grid->InsertChild(stranger, Params({})));
}

TEST(GridPanel, DefinitionsFromArraysAndMarkup)
{
    FrameScope scope;
    // Starts with one column and no row, so the counts of 2 and 1 below show that the setters
    // replace the list instead of adding to it.
    atl::CComPtr<IFqGridPanel> grid = NewGrid({0, 0, 300, 200}, {{FQGRID_FIXED, 1}}, {}, scope);
    EXPECT_EQ(S_OK, grid->SetColumns(Definitions(L"width", {{FQGRID_FIXED, 40}, {FQGRID_PROPORTIONAL, 0.5}})));
    EXPECT_EQ(S_OK, grid->SetRows(Definitions(L"height", {{FQGRID_FIXED, 25}})));
    int rows = 0, columns = 0;
    grid->GetRowCount(&rows);
    grid->GetColumnCount(&columns);
    EXPECT_EQ(1, rows);
    EXPECT_EQ(2, columns);
    EXPECT_EQ(150, Cell(grid, 0, 1).cx);
    EXPECT_EQ(25, Cell(grid, 0, 1).cy);

    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    Util::Metadata::PutInterface(node, L"rows", Definitions(L"height", {{FQGRID_FIXED, 7}, {FQGRID_FIXED, 8}}));
    EXPECT_EQ(S_OK, grid->ParseAttributes(node));
    grid->GetRowCount(&rows);
    grid->GetColumnCount(&columns);
    EXPECT_EQ(2, rows);
    EXPECT_EQ(2, columns); // a missing attribute leaves its list as it was
    EXPECT_EQ(8, Cell(grid, 1, 0).cy);
    // Passes for any answer other than S_OK.
    EXPECT_EQ(1, FqFrameImpl(grid)->ParseAttributes(nullptr) == S_OK ? 0 : 1);
}
