/*
 * Keeps track definitions and a map of occupied cells, and turns them into pixel rectangles.
 * m_cells and m_cellOf are two views of the same children and must change together. Arrange first
 * raises the automatic tracks to fit their children, then adds up the extents into cell edges and
 * places the children. Replacing a definition asks for a pass at once, while AddRow and AddColumn
 * leave it to the next one.
 */
#include "CFqGridPanel.h"

#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"

HRESULT CFqGridPanel::Uninit()
{
    m_cellOf.clear();
    m_cells.clear();
    return CFqFrame::Uninit();
}

void CFqGridPanel::ReadDefinitions(IJvArray *array, LPCWSTR valueName, std::vector<Definition> &list)
{
    list.clear();
    int count = array->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> node;
        // An element that cannot be fetched still yields a track, fixed with size 0, so later
        // indices keep matching the array.
        Definition d = {FQGRID_FIXED, 0.0};
        if (SUCCEEDED(array->GetData(i, &node)) && node) {
            FqAttributeReader read(node);
            read.Int(L"sizeMode", d.sizeMode);
            read.Double(valueName, d.value);
        }
        list.push_back(d);
    }
}

HRESULT CFqGridPanel::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqFrame::ParseAttributes(node);
    if (!node)
        return kFqLayoutDeferred;
    FqAttributeReader read(node);
    read.Array(L"columns", [&](IJvArray *columns) { SetColumns(columns); });
    read.Array(L"rows", [&](IJvArray *rows) { SetRows(rows); });
    return hr;
}

HRESULT CFqGridPanel::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    if (!child)
        return E_FAIL;
    if (!attachParam)
        return E_INVALIDARG;
    FqAttributeReader read(attachParam);
    const int row = read.IntOr(L"row", 0), column = read.IntOr(L"column", 0);
    uint64_t key = Key(row, column);
    // A cell holds one child and a child sits in one cell. The indices are not checked against the
    // definitions: a child beyond them is kept, and a pass places it once such a row and column
    // exist.
    if (m_cells.count(key) || m_cellOf.count(child))
        return E_FAIL;
    // Both maps are filled before the base call, so a pass started from within it would already
    // find the child. Results other than S_OK, success codes included, undo this.
    m_cells[key] = {atl::CComPtr<IFqFrame>(child), row, column};
    m_cellOf[child] = key;
    HRESULT hr = CFqFrame::InsertChild(child, nullptr);
    if (hr != S_OK) {
        // Not our child after all: the cell stays free.
        m_cellOf.erase(child);
        m_cells.erase(key);
        return hr;
    }
    DoLayout();
    return hr;
}

HRESULT CFqGridPanel::RemoveChild(IFqFrame *child)
{
    auto it = m_cellOf.find(child);
    if (it != m_cellOf.end()) {
        // The cell is freed first, since the base call may start a pass that would otherwise place
        // the child again.
        uint64_t key = it->second;
        m_cellOf.erase(it);
        m_cells.erase(key);
    }
    return CFqPanel::RemoveChild(child);
}

namespace {
// Products such as 300 x 0.6 come out a hair below the whole number in the x87 unit's extended
// precision; truncating that would lose a pixel the markup plainly asked for.
const double kFractionTolerance = 1e-7;

int TruncateFraction(double product)
{
    // The nudge points away from zero, then the cast cuts: 179.99999999 gives 180, while 179.9
    // still gives 179.
    return (int)(product < 0 ? product - kFractionTolerance : product + kFractionTolerance);
}
} // namespace

int CFqGridPanel::Extent(const Definition &d, int clientExtent)
{
    // A proportional track takes its share of the whole client extent, not of what the fixed ones
    // leave: in 400 pixels a fixed 100 and a proportional 0.5 give 100 and 200.
    switch (d.sizeMode) {
    case FQGRID_FIXED:
        return (int)d.value;
    case FQGRID_PROPORTIONAL:
        return TruncateFraction(clientExtent * d.value);
    case FQGRID_AUTO: {
        int v = (int)d.value;
        return v < 0 ? 0 : v;
    }
    default:
        return 0;
    }
}

int CFqGridPanel::Measure(const std::vector<Definition> &list)
{
    int fixed = 0;
    double fraction = 0.0;
    for (const Definition &d : list) {
        if (d.sizeMode == FQGRID_FIXED || d.sizeMode == FQGRID_AUTO)
            fixed += (int)d.value;
        else if (d.sizeMode == FQGRID_PROPORTIONAL)
            fraction += d.value;
    }
    // The total must hold the fixed part plus its own fraction: total = fixed + total * fraction.
    // A fixed 150 with 0.25 gives 200, of which 50 are proportional. From a fraction of 1 upwards
    // no total would fit, and the fixed sum alone is returned.
    if (fraction > 0.0 && fraction < 1.0)
        return (int)(fixed / (1.0 - fraction));
    return fixed;
}

HRESULT CFqGridPanel::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    size->cx = Measure(m_columns);
    size->cy = Measure(m_rows);
    return S_OK;
}

HRESULT CFqGridPanel::AddRow(int sizeMode, double value)
{
    m_rows.push_back({sizeMode, value});
    return S_OK;
}

HRESULT CFqGridPanel::AddColumn(int sizeMode, double value)
{
    m_columns.push_back({sizeMode, value});
    return S_OK;
}

HRESULT CFqGridPanel::GetRowCount(int *count)
{
    if (!count)
        return E_POINTER;
    *count = (int)m_rows.size();
    return S_OK;
}

HRESULT CFqGridPanel::GetColumnCount(int *count)
{
    if (!count)
        return E_POINTER;
    *count = (int)m_columns.size();
    return S_OK;
}

HRESULT CFqGridPanel::GetCellSize(int row, int column, SIZE *size)
{
    if (!size || row < 0 || column < 0 || row >= (int)m_rows.size() || column >= (int)m_columns.size())
        return E_FAIL;
    RECT client = GetClientRect();
    size->cx = Extent(m_columns[column], client.right - client.left);
    size->cy = Extent(m_rows[row], client.bottom - client.top);
    return S_OK;
}

HRESULT CFqGridPanel::SetRow(int index, int sizeMode, double value)
{
    if (index < 0 || index >= (int)m_rows.size())
        return E_FAIL;
    // For an automatic row the given value does not last: a full pass sets it to 0 and measures
    // again.
    m_rows[index] = {sizeMode, value};
    DoLayout();
    return S_OK;
}

HRESULT CFqGridPanel::SetColumn(int index, int sizeMode, double value)
{
    if (index < 0 || index >= (int)m_columns.size())
        return E_FAIL;
    m_columns[index] = {sizeMode, value};
    DoLayout();
    return S_OK;
}

HRESULT CFqGridPanel::SetRows(IJvArray *rows)
{
    if (!rows)
        return E_FAIL;
    ReadDefinitions(rows, L"height", m_rows);
    DoLayout();
    return S_OK;
}

HRESULT CFqGridPanel::SetColumns(IJvArray *columns)
{
    if (!columns)
        return E_FAIL;
    ReadDefinitions(columns, L"width", m_columns);
    DoLayout();
    return S_OK;
}

HRESULT CFqGridPanel::HitTest(int x, int y, int *row, int *column)
{
    if (!row || !column)
        return E_POINTER;
    *row = -1;
    *column = -1;
    if (m_rows.empty() || m_columns.empty())
        return E_FAIL;
    RECT client = GetClientRect();
    // The sum starts at 0, so the point counts from the client corner. With columns of 100 and 50,
    // x = 99 hits column 0, 100 hits column 1, and 150 leaves -1 although the call still succeeds.
    int sum = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        sum += Extent(m_rows[r], client.bottom - client.top);
        if (y < sum) {
            *row = (int)r;
            break;
        }
    }
    sum = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        sum += Extent(m_columns[c], client.right - client.left);
        if (x < sum) {
            *column = (int)c;
            break;
        }
    }
    return S_OK;
}

void CFqGridPanel::RaiseAuto(const Cell &cell)
{
    // The caller must have checked the cell against the definitions, as the indexing is unchecked.
    // Values can only grow here: a child 80 wide with margins of 5 lifts a column from 60 to 90,
    // and a narrower one leaves it there.
    Definition &row = m_rows[cell.row];
    Definition &column = m_columns[cell.column];
    if (row.sizeMode != FQGRID_AUTO && column.sizeMode != FQGRID_AUTO)
        return;
    SIZE size = {0, 0};
    RECT m = {0, 0, 0, 0};
    cell.child->get_size(&size);
    cell.child->get_margin(&m);
    if (column.sizeMode == FQGRID_AUTO)
        column.value = std::max(column.value, (double)(size.cx + m.left + m.right));
    if (row.sizeMode == FQGRID_AUTO)
        row.value = std::max(row.value, (double)(size.cy + m.top + m.bottom));
}

HRESULT CFqGridPanel::Arrange(IFqFrame *child)
{
    const int rows = (int)m_rows.size(), columns = (int)m_columns.size();
    auto defined = [rows, columns](const Cell &c) {
        return c.row >= 0 && c.column >= 0 && c.row < rows && c.column < columns;
    };
    if (!child) {
        // A full pass starts the automatic tracks from 0 and so lets them shrink. A pass for one
        // child can just raise them, but still places the others, because a wider track moves
        // those after it.
        for (Definition &d : m_rows)
            if (d.sizeMode == FQGRID_AUTO)
                d.value = 0.0;
        for (Definition &d : m_columns)
            if (d.sizeMode == FQGRID_AUTO)
                d.value = 0.0;
        for (auto &entry : m_cells)
            if (defined(entry.second))
                RaiseAuto(entry.second);
    } else {
        auto it = m_cellOf.find(child);
        if (it != m_cellOf.end()) {
            const Cell &cell = m_cells[it->second];
            if (defined(cell))
                RaiseAuto(cell);
        }
    }

    // Cell origins once per pass, so placing costs one step per child.
    RECT client = GetClientRect();
    // There is one edge more than tracks: columns of 100 and 50 from 0 give 0, 100, 150, so column
    // 1 spans 100 to 150.
    std::vector<int> left(columns + 1), top(rows + 1);
    left[0] = client.left;
    for (int c = 0; c < columns; ++c)
        left[c + 1] = left[c] + Extent(m_columns[c], client.right - client.left);
    top[0] = client.top;
    for (int r = 0; r < rows; ++r)
        top[r + 1] = top[r] + Extent(m_rows[r], client.bottom - client.top);

    // A snapshot: a child's size handler may change the map.
    std::vector<Cell> cells;
    cells.reserve(m_cells.size());
    for (auto &entry : m_cells)
        if (defined(entry.second))
            cells.push_back(entry.second);
    for (const Cell &cell : cells) {
        BOOL hidden = FALSE;
        cell.child->get_hidden(&hidden);
        if (hidden)
            continue;
        RECT r = {left[cell.column], top[cell.row], left[cell.column + 1], top[cell.row + 1]};
        cell.child->PlaceInRect(r);
    }
    return S_OK;
}
