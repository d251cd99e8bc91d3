// The grid panel's coclass; the six slots of IFqGridPanel that the grid leaves out answer E_NOTIMPL.
#pragma once

#include "CFqGridPanel.h"
#include "FqCoPanelT.h"

class CFqCoGridPanel : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoGridPanel>,
                       public IFqPanelImpl<CFqCoGridPanel, IFqGridPanel, &IID_IFqGridPanel>,
                       public IFqMsgHookSupporterImpl<CFqCoGridPanel>,
                       public IFqFrameMsgHandlerImpl<CFqCoGridPanel>,
                       public IFqCalcSizeSupporterImpl<CFqCoGridPanel>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoGridPanel> {
public:
    BEGIN_COM_MAP(CFqCoGridPanel)
        FQ_PANEL_COM_ENTRIES(CFqCoGridPanel, IFqGridPanel)
    END_COM_MAP()

    FQ_PANEL_COCLASS_BODY(CFqCoGridPanel, CFqGridPanel, IFqGridPanel)

    STDMETHOD(AddRow)(int sizeMode, double value) override { return m_impl.AddRow(sizeMode, value); }
    STDMETHOD(InsertRow)(int, int, double) override { return E_NOTIMPL; }
    STDMETHOD(RemoveRow)(int) override { return E_NOTIMPL; }
    STDMETHOD(AddColumn)(int sizeMode, double value) override { return m_impl.AddColumn(sizeMode, value); }
    STDMETHOD(InsertColumn)(int, int, double) override { return E_NOTIMPL; }
    STDMETHOD(RemoveColumn)(int) override { return E_NOTIMPL; }
    STDMETHOD(HitTest)(int x, int y, int *row, int *column) override { return m_impl.HitTest(x, y, row, column); }
    STDMETHOD(GetRowCount)(int *count) override { return m_impl.GetRowCount(count); }
    STDMETHOD(GetColumnCount)(int *count) override { return m_impl.GetColumnCount(count); }
    STDMETHOD(GetCellSize)(int row, int column, SIZE *size) override { return m_impl.GetCellSize(row, column, size); }
    STDMETHOD(SetRow)(int index, int sizeMode, double value) override { return m_impl.SetRow(index, sizeMode, value); }
    STDMETHOD(SetColumn)(int index, int sizeMode, double value) override
    {
        return m_impl.SetColumn(index, sizeMode, value);
    }
    STDMETHOD(GetRows)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(SetRows)(IJvArray *rows) override { return m_impl.SetRows(rows); }
    STDMETHOD(GetColumns)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(SetColumns)(IJvArray *columns) override { return m_impl.SetColumns(columns); }
};
