// The scroll bar's coclass: a control with the bar's range, layout, metrics and the twenty draw
// properties (vertical and horizontal names share the ten fields).
#pragma once

#include "CFqScrollBar.h"
#include "FqLayout.h"
#include "elements/controls/CFqCoControl.h"

class CFqCoScrollBar : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoScrollBar>,
                       public CFqScriptableT<IFqControlImpl<CFqCoScrollBar, IFqScrollBar, &IID_IFqScrollBar>>,
                       public IFqMsgHookSupporterImpl<CFqCoScrollBar>,
                       public IFqFrameMsgHandlerImpl<CFqCoScrollBar>,
                       public IFqCalcSizeSupporterImpl<CFqCoScrollBar>,
                       public IFqEventSupporterImpl<CFqCoScrollBar>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoScrollBar> {
public:
    BEGIN_COM_MAP(CFqCoScrollBar)
        COM_INTERFACE_ENTRY(IFqScrollBar)
        COM_INTERFACE_ENTRY2(IFqControl, IFqScrollBar)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqScrollBar)
        COM_INTERFACE_ENTRY2(IFqElement, IFqScrollBar)
        COM_INTERFACE_ENTRY2(IDispatch, IFqScrollBar)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoScrollBar::QueryImplementation)
    END_COM_MAP()

    CFqCoScrollBar() { m_impl.SetOwner(static_cast<IFqScrollBar *>(this)); }

    CFqScrollBar &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoScrollBar *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(SetRange)(int min, int max, int page, BOOL redraw) override { return m_impl.SetRange(min, max, page, redraw); }
    STDMETHOD(GetRange)(int *min, int *max, int *page) override { return m_impl.GetRange(min, max, page); }
    STDMETHOD(SetPos)(int pos, BOOL redraw) override { return m_impl.SetPos(pos, redraw); }
    STDMETHOD(GetPos)(int *pos) override { return m_impl.GetPos(pos); }
    STDMETHOD(UpdateLayout)(BOOL redraw) override { return m_impl.UpdateLayout(redraw); }
    STDMETHOD(SetVisibleRange)(int first, int last, int min, int max, BOOL redraw) override
    {
        return m_impl.SetVisibleRange(first, last, min, max, redraw);
    }
    STDMETHOD(get_type)(int *value) override { return m_impl.get_type(value); }
    STDMETHOD(put_type)(int value) override { return m_impl.put_type(value); }
    STDMETHOD(get_scrollStep)(int *value) override { return m_impl.get_scrollStep(value); }
    STDMETHOD(put_scrollStep)(int value) override { return m_impl.put_scrollStep(value); }
    STDMETHOD(get_scrollBarWidth)(int *value) override { return m_impl.get_scrollBarWidth(value); }
    STDMETHOD(put_scrollBarWidth)(int value) override { return m_impl.put_scrollBarWidth(value); }
    STDMETHOD(get_scrollBarHeight)(int *value) override { return m_impl.get_scrollBarHeight(value); }
    STDMETHOD(put_scrollBarHeight)(int value) override { return m_impl.put_scrollBarHeight(value); }
    STDMETHOD(get_scrollBarMinLength)(int *value) override { return m_impl.get_scrollBarMinLength(value); }
    STDMETHOD(put_scrollBarMinLength)(int value) override { return m_impl.put_scrollBarMinLength(value); }
    STDMETHOD(get_arrowUpNormal)(IFqDraw **draw) override { return m_impl.GetDraw(0, 0, draw); }
    STDMETHOD(put_arrowUpNormal)(IFqDraw *draw) override { return m_impl.PutDraw(0, 0, draw); }
    STDMETHOD(get_arrowUpHover)(IFqDraw **draw) override { return m_impl.GetDraw(0, 1, draw); }
    STDMETHOD(put_arrowUpHover)(IFqDraw *draw) override { return m_impl.PutDraw(0, 1, draw); }
    STDMETHOD(get_arrowUpDown)(IFqDraw **draw) override { return m_impl.GetDraw(0, 2, draw); }
    STDMETHOD(put_arrowUpDown)(IFqDraw *draw) override { return m_impl.PutDraw(0, 2, draw); }
    STDMETHOD(get_arrowDownNormal)(IFqDraw **draw) override { return m_impl.GetDraw(1, 0, draw); }
    STDMETHOD(put_arrowDownNormal)(IFqDraw *draw) override { return m_impl.PutDraw(1, 0, draw); }
    STDMETHOD(get_arrowDownHover)(IFqDraw **draw) override { return m_impl.GetDraw(1, 1, draw); }
    STDMETHOD(put_arrowDownHover)(IFqDraw *draw) override { return m_impl.PutDraw(1, 1, draw); }
    STDMETHOD(get_arrowDownDown)(IFqDraw **draw) override { return m_impl.GetDraw(1, 2, draw); }
    STDMETHOD(put_arrowDownDown)(IFqDraw *draw) override { return m_impl.PutDraw(1, 2, draw); }
    STDMETHOD(get_barVertNormal)(IFqDraw **draw) override { return m_impl.GetDraw(2, 0, draw); }
    STDMETHOD(put_barVertNormal)(IFqDraw *draw) override { return m_impl.PutDraw(2, 0, draw); }
    STDMETHOD(get_barVertHover)(IFqDraw **draw) override { return m_impl.GetDraw(2, 1, draw); }
    STDMETHOD(put_barVertHover)(IFqDraw *draw) override { return m_impl.PutDraw(2, 1, draw); }
    STDMETHOD(get_barVertDown)(IFqDraw **draw) override { return m_impl.GetDraw(2, 2, draw); }
    STDMETHOD(put_barVertDown)(IFqDraw *draw) override { return m_impl.PutDraw(2, 2, draw); }
    STDMETHOD(get_bkgVert)(IFqDraw **draw) override { return m_impl.GetDraw(3, 0, draw); }
    STDMETHOD(put_bkgVert)(IFqDraw *draw) override { return m_impl.PutDraw(3, 0, draw); }
    STDMETHOD(get_arrowLeftNormal)(IFqDraw **draw) override { return m_impl.GetDraw(0, 0, draw); }
    STDMETHOD(put_arrowLeftNormal)(IFqDraw *draw) override { return m_impl.PutDraw(0, 0, draw); }
    STDMETHOD(get_arrowLeftHover)(IFqDraw **draw) override { return m_impl.GetDraw(0, 1, draw); }
    STDMETHOD(put_arrowLeftHover)(IFqDraw *draw) override { return m_impl.PutDraw(0, 1, draw); }
    STDMETHOD(get_arrowLeftDown)(IFqDraw **draw) override { return m_impl.GetDraw(0, 2, draw); }
    STDMETHOD(put_arrowLeftDown)(IFqDraw *draw) override { return m_impl.PutDraw(0, 2, draw); }
    STDMETHOD(get_arrowRightNormal)(IFqDraw **draw) override { return m_impl.GetDraw(1, 0, draw); }
    STDMETHOD(put_arrowRightNormal)(IFqDraw *draw) override { return m_impl.PutDraw(1, 0, draw); }
    STDMETHOD(get_arrowRightHover)(IFqDraw **draw) override { return m_impl.GetDraw(1, 1, draw); }
    STDMETHOD(put_arrowRightHover)(IFqDraw *draw) override { return m_impl.PutDraw(1, 1, draw); }
    STDMETHOD(get_arrowRightDown)(IFqDraw **draw) override { return m_impl.GetDraw(1, 2, draw); }
    STDMETHOD(put_arrowRightDown)(IFqDraw *draw) override { return m_impl.PutDraw(1, 2, draw); }
    STDMETHOD(get_barHorzNormal)(IFqDraw **draw) override { return m_impl.GetDraw(2, 0, draw); }
    STDMETHOD(put_barHorzNormal)(IFqDraw *draw) override { return m_impl.PutDraw(2, 0, draw); }
    STDMETHOD(get_barHorzHover)(IFqDraw **draw) override { return m_impl.GetDraw(2, 1, draw); }
    STDMETHOD(put_barHorzHover)(IFqDraw *draw) override { return m_impl.PutDraw(2, 1, draw); }
    STDMETHOD(get_barHorzDown)(IFqDraw **draw) override { return m_impl.GetDraw(2, 2, draw); }
    STDMETHOD(put_barHorzDown)(IFqDraw *draw) override { return m_impl.PutDraw(2, 2, draw); }
    STDMETHOD(get_bkgHorz)(IFqDraw **draw) override { return m_impl.GetDraw(3, 0, draw); }
    STDMETHOD(put_bkgHorz)(IFqDraw *draw) override { return m_impl.PutDraw(3, 0, draw); }

private:
    CFqScrollBar m_impl;
};
