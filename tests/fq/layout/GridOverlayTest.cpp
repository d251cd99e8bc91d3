// The edit overlay over a real grid panel: its green cell lines follow the grid's own cell sizes.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "elements/modes/CFqCoModeEdit.h"
#include "fq/FqObjectApi.h"
#include "layout/CFqGridPanel.h"
#include "pentrix/Pentrix.h"

namespace {

const DWORD kGreen = 0x00FF00;

DWORD PixelAt(HPCANVAS canvas, int x, int y)
{
    PXLOCKBITS lock = {};
    if (!LockCanvasBits(canvas, &lock, 0))
        return 0xDEADBEEF;
    DWORD value = 0xDEADBEEF;
    if (x >= 0 && y >= 0 && x < lock.width && y < lock.height)
        value = reinterpret_cast<const DWORD *>(lock.bits + y * lock.pitch)[x] & 0xFFFFFF;
    UnlockCanvasBits(canvas, 0);
    return value;
}

} // namespace

// Columns 30 and a quarter of the client width (90 / 4 = 22), rows 20 and 20, padding 5.
TEST(GridOverlay, CellLinesOfARealGridPanel)
{
    atl::CComPtr<IFqModeMgr> mgr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(nullptr, mgr));
    ASSERT_EQ(S_OK, mgr->SetCurrentMode(2));
    FrameScope scope;
    atl::CComPtr<IFqGridPanel> grid = Create<IFqGridPanel>(IID_IFqGridPanel);
    scope.Keep(grid);
    grid->put_rect({0, 0, 100, 80});
    grid->put_padding({5, 5, 5, 5});
    grid->AddColumn(FQGRID_FIXED, 30);
    grid->AddColumn(FQGRID_PROPORTIONAL, 0.25);
    grid->AddRow(FQGRID_FIXED, 20);
    grid->AddRow(FQGRID_FIXED, 20);
    HPCANVAS canvas = CreateCanvas(100, 80, 0);
    EXPECT_EQ(S_OK, mgr->DrawFrameOverlay(grid, reinterpret_cast<HANDLE>(canvas)));
    mgr->SetCurrentMode(1);
    EXPECT_EQ(kGreen, PixelAt(canvas, 34, 15)); // right edge of cell (0, 0)
    EXPECT_EQ(kGreen, PixelAt(canvas, 35, 15)); // left edge of cell (0, 1)
    EXPECT_EQ(kGreen, PixelAt(canvas, 56, 15)); // right edge of cell (0, 1): 35 + 22 - 1
    EXPECT_EQ(kGreen, PixelAt(canvas, 20, 24)); // bottom edge of row 0
    EXPECT_EQ(0u, PixelAt(canvas, 20, 15));     // inside a cell
    EXPECT_EQ(0u, PixelAt(canvas, 70, 15));     // right of the last column
    DeleteCanvas(canvas);
}
