// The grid panel: rows and columns of fixed, proportional or automatic size; each child sits in the
// cell its "row" and "column" attach parameters name, at most one child per cell. The panel measures
// itself from the definitions and tells which cell lies under a point.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "CFqPanel.h"

enum FQ_GRID_SIZEMODE {
    FQGRID_FIXED = 0,
    FQGRID_PROPORTIONAL = 1,
    FQGRID_AUTO = 2,
};

class CFqGridPanel : public CFqPanel {
public:
    struct Definition {
        int sizeMode;
        double value;
    };

    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT AddRow(int sizeMode, double value);
    HRESULT AddColumn(int sizeMode, double value);
    HRESULT HitTest(int x, int y, int *row, int *column);
    HRESULT GetRowCount(int *count);
    HRESULT GetColumnCount(int *count);
    HRESULT GetCellSize(int row, int column, SIZE *size);
    HRESULT SetRow(int index, int sizeMode, double value);
    HRESULT SetColumn(int index, int sizeMode, double value);
    HRESULT SetRows(IJvArray *rows);
    HRESULT SetColumns(IJvArray *columns);
    // Left out: rows and columns are only added, set or replaced as a whole.
    HRESULT InsertRow(int, int, double) { return E_NOTIMPL; }
    HRESULT RemoveRow(int) { return E_NOTIMPL; }
    HRESULT InsertColumn(int, int, double) { return E_NOTIMPL; }
    HRESULT RemoveColumn(int) { return E_NOTIMPL; }
    HRESULT GetRows(IJvArray **) { return E_NOTIMPL; }
    HRESULT GetColumns(IJvArray **) { return E_NOTIMPL; }

protected:
    HRESULT Arrange(IFqFrame *child) override;

private:
    struct Cell {
        atl::CComPtr<IFqFrame> child;
        int row;
        int column;
    };
    static uint64_t Key(int row, int column)
    {
        return ((uint64_t)(uint32_t)row << 32) | (uint32_t)column;
    }
    // The extent of one definition in a client extent.
    static int Extent(const Definition &d, int clientExtent);
    // The measured extent of a definition list.
    static int Measure(const std::vector<Definition> &list);
    static void ReadDefinitions(IJvArray *array, LPCWSTR valueName, std::vector<Definition> &list);
    void RaiseAuto(const Cell &cell);

    std::map<uint64_t, Cell> m_cells;            // (row, column) -> child
    std::map<IFqFrame *, uint64_t> m_cellOf;     // child -> its key; borrowed, held by m_cells
    std::vector<Definition> m_rows;
    std::vector<Definition> m_columns;
};
