// The stack panel's coclass; it also answers IFqItemContainer, through which menus and lists sort it.
#pragma once

#include "CFqStackPanel.h"
#include "FqCoPanelT.h"

class CFqCoStackPanel : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoStackPanel>,
                        public IFqPanelImpl<CFqCoStackPanel, IFqStackPanel, &IID_IFqStackPanel>,
                        public atl::IDispatchImpl<IFqItemContainer, &IID_IFqItemContainer, &LIBID_FqProxyLib>,
                        public IFqMsgHookSupporterImpl<CFqCoStackPanel>,
                        public IFqFrameMsgHandlerImpl<CFqCoStackPanel>,
                        public IFqCalcSizeSupporterImpl<CFqCoStackPanel>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoStackPanel> {
public:
    BEGIN_COM_MAP(CFqCoStackPanel)
        FQ_PANEL_COM_ENTRIES(CFqCoStackPanel, IFqStackPanel)
        COM_INTERFACE_ENTRY(IFqItemContainer)
    END_COM_MAP()

    FQ_PANEL_COCLASS_BODY(CFqCoStackPanel, CFqStackPanel, IFqStackPanel)

    STDMETHOD(get_orientation)(int *value) override { return m_impl.get_orientation(value); }
    STDMETHOD(put_orientation)(int value) override { return m_impl.put_orientation(value); }
    STDMETHOD(get_same)(BOOL *value) override { return m_impl.get_same(value); }
    STDMETHOD(put_same)(BOOL value) override { return m_impl.put_same(value); }
    STDMETHOD(GetLayoutOnInsert)(BOOL *value) override { return m_impl.GetLayoutOnInsert(value); }
    STDMETHOD(SetLayoutOnInsert)(BOOL value) override { return m_impl.SetLayoutOnInsert(value); }
    STDMETHOD(get_fillItem)(int *value) override { return m_impl.get_fillItem(value); }
    STDMETHOD(put_fillItem)(int value) override { return m_impl.put_fillItem(value); }
    STDMETHOD(GetItem)(int index, IFqFrame **item) override { return m_impl.GetItem(index, item); }
    // Both interfaces' first sorting method.
    STDMETHOD(SetSorter)(IFqElementSort *sorter) override { return m_impl.SetSorter(sorter); }
    STDMETHOD(Sort)(int) override { return m_impl.Sort(); }
    STDMETHOD(Sort)() override { return m_impl.Sort(); }
    STDMETHOD(InsertItem)(IFqFrame *frame, int index) override { return m_impl.InsertItem(frame, index); }
    STDMETHOD(MoveItem)(IFqFrame *frame, int index) override { return m_impl.MoveItem(frame, index); }
};
