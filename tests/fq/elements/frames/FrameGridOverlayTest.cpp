// The edit overlay over a grid panel: green cell lines under the frame's own outline, read back from a
// canvas. The grid itself is a test double over a real frame that answers fixed cell sizes.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "FrameTestSupport.h"
#include "FqGridPanel.h"
#include "elements/frames/CFqCoFrame.h"
#include "elements/modes/CFqCoModeEdit.h"
#include "fq/FqObjectApi.h"
#include "pentrix/Pentrix.h"

namespace {

// A real CFqFrame does the frame work here, while only the grid questions (row count, column
// count, cell size) are answered from two vectors. A test can thus choose sizes that no layout
// pass would adjust.
class CTestCoGrid : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CTestCoGrid>,
                    public IFqFrameImpl<CTestCoGrid, IFqGridPanel, &IID_IFqGridPanel>,
                    public IFqMsgHookSupporterImpl<CTestCoGrid>,
                    public IFqFrameMsgHandlerImpl<CTestCoGrid>,
                    public IFqCalcSizeSupporterImpl<CTestCoGrid> {
public:
    // The base interfaces are cast by way of IFqGridPanel, so each has one definite path through
    // the inherited interfaces.
    BEGIN_COM_MAP(CTestCoGrid)
        COM_INTERFACE_ENTRY(IFqGridPanel)
        COM_INTERFACE_ENTRY2(IFqPanel, IFqGridPanel)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqGridPanel)
        COM_INTERFACE_ENTRY2(IFqElement, IFqGridPanel)
        COM_INTERFACE_ENTRY2(IDispatch, IFqGridPanel)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
    END_COM_MAP()
    CTestCoGrid() { m_impl.SetOwner(static_cast<IFqFrame *>(this)); }
    CFqFrame &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }

    // Reports success without arranging anything, so the cell sizes stay exactly as the test set
    // them.
    STDMETHOD(DoLayout)() override { return S_OK; }
    // The calls that edit rows and columns refuse with E_NOTIMPL; a test changes the grid through
    // the public vectors instead.
    STDMETHOD(AddRow)(int, double) override { return E_NOTIMPL; }
    STDMETHOD(InsertRow)(int, int, double) override { return E_NOTIMPL; }
    STDMETHOD(RemoveRow)(int) override { return E_NOTIMPL; }
    STDMETHOD(AddColumn)(int, double) override { return E_NOTIMPL; }
    STDMETHOD(InsertColumn)(int, int, double) override { return E_NOTIMPL; }
    STDMETHOD(RemoveColumn)(int) override { return E_NOTIMPL; }
    STDMETHOD(HitTest)(int, int, int *, int *) override { return E_NOTIMPL; }
    STDMETHOD(GetRowCount)(int *count) override
    {
        *count = (int)heights.size();
        return S_OK;
    }
    STDMETHOD(GetColumnCount)(int *count) override
    {
        *count = (int)widths.size();
        return S_OK;
    }
    // The row picks the height and the column picks the width. With widths 30, 40, 50 and heights
    // 20, 70, cell (1, 2) answers 50 x 70.
    STDMETHOD(GetCellSize)(int row, int column, SIZE *size) override
    {
        // An index outside either vector fails and leaves the output untouched. With an empty
        // vector this refuses every cell.
        if (row < 0 || column < 0 || row >= (int)heights.size() || column >= (int)widths.size())
            return E_FAIL;
        *size = {widths[column], heights[row]};
        return S_OK;
    }
    STDMETHOD(SetRow)(int, int, double) override { return E_NOTIMPL; }
    STDMETHOD(SetColumn)(int, int, double) override { return E_NOTIMPL; }
    STDMETHOD(GetRows)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(SetRows)(IJvArray *) override { return E_NOTIMPL; }
    STDMETHOD(GetColumns)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(SetColumns)(IJvArray *) override { return E_NOTIMPL; }

    // Widths are indexed by column and heights by row; their lengths are the counts the grid
    // reports.
    std::vector<LONG> widths, heights;

private:
    CFqFrame m_impl;
};

// Returns a grid holding one reference that the caller must release, or null when creation fails.
CTestCoGrid *NewGrid(RECT rect, std::vector<LONG> widths, std::vector<LONG> heights)
{
    atl::CComObject<CTestCoGrid> *grid = nullptr;
    if (FAILED(atl::CComObject<CTestCoGrid>::CreateInstance(&grid)) || !grid)
        return nullptr;
    // CreateInstance hands the object over with a reference count of zero, so the reference is
    // taken before any other use.
    grid->AddRef();
    grid->widths = widths;
    grid->heights = heights;
    static_cast<IFqFrame *>(grid)->put_rect(rect);
    return grid;
}

// Only a cast: no reference is added, so the result must not be released separately.
IFqFrame *AsFrame(CTestCoGrid *grid) { return static_cast<IFqFrame *>(grid); }

// A canvas whose logical coordinates are the local ones of a root frame at the window's origin.
struct Canvas {
    HPCANVAS canvas;
    explicit Canvas(int w, int h) : canvas(CreateCanvas(w, h, 0)) {}
    ~Canvas() { DeleteCanvas(canvas); }
    HANDLE Handle() const { return reinterpret_cast<HANDLE>(canvas); }
    // Returns the colour without its top byte. A failed lock or a point outside the canvas gives
    // 0xDEADBEEF, whose top byte is set, so it can never equal a masked colour.
    DWORD At(int x, int y) const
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
    // Gives -1 when the canvas can't be locked, which the "> 0" checks below read as colour not
    // found.
    int Count(DWORD rgb) const
    {
        PXLOCKBITS lock = {};
        if (!LockCanvasBits(canvas, &lock, 0))
            return -1;
        int n = 0;
        // The row offset is added before the cast to DWORD, so the pitch is not mistaken for a
        // number of pixels.
        for (int y = 0; y < lock.height; ++y)
            for (int x = 0; x < lock.width; ++x)
                n += (reinterpret_cast<const DWORD *>(lock.bits + y * lock.pitch)[x] & 0xFFFFFF) == rgb;
        UnlockCanvasBits(canvas, 0);
        return n;
    }
};

const DWORD kGreen = 0x00FF00, kDarkRed = 0x800000;

// Fetches mode 2 without making it current. The caller owns the returned reference; the result is
// null if the manager or the mode is not available.
IFqMode *EditMode()
{
    IFqModeMgr *mgr = nullptr;
    Util::Fq::GetService(IID_IFqModeMgr, nullptr, reinterpret_cast<void **>(&mgr));
    IFqMode *edit = nullptr;
    if (mgr) {
        mgr->GetMode(2, &edit);
        mgr->Release();
    }
    return edit;
}

// Passes one option in a data object of its own. A failed ASSERT here leaves only this helper, not
// the test that called it.
void SetEditAttr(IFqMode *edit, LPCWSTR name, int value)
{
    IJvData *data = nullptr;
    Util::Data::CreateJvData(&data);
    ASSERT_TRUE(data);
    data->PutInt(name, value);
    edit->SetAttr(data);
    data->Release();
}

} // namespace

// A 100 x 80 grid with padding 5: client 5..95 x 5..75. Columns 30, 40, 50 (the last runs past the
// client area), rows 20 and 70 (the second runs past it).
TEST(FrameGridOverlay, CellLinesInGreenUnderTheOutlineClippedToTheClientArea)
{
    // Through the manager, as painting asks it, with the edit mode current.
    IFqModeMgr *mgr = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqModeMgr, nullptr, reinterpret_cast<void **>(&mgr)));
    ASSERT_EQ(S_OK, mgr->SetCurrentMode(2));
    // Counted from the client corner (5, 5), the columns start at 5, 35 and 75 and the last would
    // end at 125, so it is cut at 95. The rows start at 5 and 25, and the second would end at 95,
    // so it is cut at 75. Right and bottom edges are exclusive: cell (0,0) has its last column of
    // pixels at 34, beside the next cell's first at 35.
    CTestCoGrid *grid = NewGrid({0, 0, 100, 80}, {30, 40, 50}, {20, 70});
    AsFrame(grid)->put_padding({5, 5, 5, 5});

    Canvas c(100, 80);
    EXPECT_EQ(S_OK, mgr->DrawFrameOverlay(AsFrame(grid), c.Handle()));
    // Mode 1 is set again before the pixels are checked, so a failed expectation can't leave edit
    // mode on.
    mgr->SetCurrentMode(1);
    struct Pixel {
        int x, y;
        DWORD rgb;
        const char *what;
    } pixels[] = {
        {34, 15, kGreen, "right edge of cell (0,0)"},
        {35, 15, kGreen, "left edge of cell (0,1)"},
        {75, 15, kGreen, "left edge of cell (0,2)"},
        {20, 24, kGreen, "bottom edge of row 0"},
        {20, 25, kGreen, "top edge of row 1"},
        {50, 50, 0, "inside a cell"},
        {20, 15, 0, "inside a cell"},
        {20, 5, kDarkRed, "the outline is drawn over the cells' top edges"},
        {5, 15, kDarkRed, "and over their left edges"},
        {94, 15, kDarkRed, "the clipped last column ends on the outline"},
        {97, 5, 0, "nothing in the padding ring: cells are clipped to the client area"},
        {20, 77, 0, "nor below the client area"},
        {2, 2, 0, "the cells start at the client area, not at the frame's corner"},
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(p.rgb, c.At(p.x, p.y)) << p.what << " at " << p.x << "," << p.y;

    // Detached while the test's own reference still keeps the grid alive.
    AsFrame(grid)->Detach();
    grid->Release();
    mgr->Release();
}

// Which outlines appear, by the frame kind and the options: the grid lines follow the visibility rules
// of the outline but not "bShowRedLine".
TEST(FrameGridOverlay, GridLinesFollowTheOverlayOptions)
{
    // The mode is called directly in this test, so the current mode is not changed.
    IFqMode *edit = EditMode();
    ASSERT_TRUE(edit);
    struct Case {
        bool grid;
        bool hidden;
        int showRedLine, showHideFrame;
        bool green, darkRed;
    } cases[] = {
        {true, false, 1, 1, true, true},
        {false, false, 1, 1, false, true}, // a plain frame has no cells
        {true, false, 0, 1, true, false},  // cell lines without the outline
        {true, true, 0, 1, true, true},    // hidden: both, dotted
        {true, true, 1, 0, false, false},  // hidden frames not shown: nothing at all
    };
    for (const Case &k : cases) {
        // Both options are set for each case, so none depends on what the case before it left
        // behind.
        SetEditAttr(edit, L"bShowRedLine", k.showRedLine);
        SetEditAttr(edit, L"bShowHideFrame", k.showHideFrame);
        // The "plain frame" case is still a grid panel, but with no widths it reports zero columns
        // and so has no cells. Otherwise three columns of 20 and two rows of 20 fill the 60 x 40
        // frame exactly.
        CTestCoGrid *grid = NewGrid({0, 0, 60, 40}, k.grid ? std::vector<LONG>{20, 20, 20} : std::vector<LONG>{},
                                    {20, 20});
        AsFrame(grid)->put_hidden(k.hidden);
        // A new canvas for each case keeps earlier lines out of the counts.
        Canvas c(60, 40);
        edit->DrawFrameOverlay(AsFrame(grid), c.Handle());
        int green = c.Count(kGreen), red = c.Count(kDarkRed);
        EXPECT_EQ(k.green, green > 0) << k.grid << k.hidden << k.showRedLine << k.showHideFrame;
        EXPECT_EQ(k.darkRed, red > 0) << k.grid << k.hidden << k.showRedLine << k.showHideFrame;
        // The inner cell line at x 20: solid, or dotted when the frame is hidden.
        int onLine = 0;
        // Rows 2 to 17 give 16 samples inside the first grid row, clear of the horizontal lines at
        // its top and bottom.
        for (int y = 2; y < 18; ++y)
            onLine += c.At(20, y) == kGreen;
        // Skipped when no green is expected: onLine would then be 0, which the next check would
        // take for a dotted line.
        if (k.green) {
            EXPECT_EQ(k.hidden, onLine < 16) << onLine;
        }
        // Fewer than 16 green pixels could also mean no line at all, so a dotted one must show at
        // least one.
        if (k.hidden && k.green) {
            EXPECT_GT(onLine, 0);
        }
        AsFrame(grid)->Detach();
        grid->Release();
    }
    // The last case leaves "bShowHideFrame" at 0, so both options are set to 1 again before the
    // mode is released.
    SetEditAttr(edit, L"bShowRedLine", 1);
    SetEditAttr(edit, L"bShowHideFrame", 1);
    edit->Release();
}
