// The scroll view's coclass.
#pragma once

#include "CFqScrollView.h"
#include "elements/controls/CFqCoControl.h"

class CFqCoScrollView : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoScrollView>,
                        public IFqControlImpl<CFqCoScrollView, IFqScrollView, &IID_IFqScrollView>,
                        public IFqMsgHookSupporterImpl<CFqCoScrollView>,
                        public IFqFrameMsgHandlerImpl<CFqCoScrollView>,
                        public IFqCalcSizeSupporterImpl<CFqCoScrollView>,
                        public IFqEventSupporterImpl<CFqCoScrollView>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoScrollView> {
public:
    BEGIN_COM_MAP(CFqCoScrollView)
        COM_INTERFACE_ENTRY(IFqScrollView)
        COM_INTERFACE_ENTRY2(IFqControl, IFqScrollView)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqScrollView)
        COM_INTERFACE_ENTRY2(IFqElement, IFqScrollView)
        COM_INTERFACE_ENTRY2(IDispatch, IFqScrollView)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoScrollView::QueryImplementation)
    END_COM_MAP()

    CFqCoScrollView() { m_impl.SetOwner(static_cast<IFqScrollView *>(this)); }

    CFqScrollView &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoScrollView *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(ScrollBy)(int dx, int dy) override { return m_impl.ScrollBy(dx, dy); }
    STDMETHOD(GetScrollBar)(int which, IFqScrollBar **bar) override { return m_impl.GetScrollBar(which, bar); }
    STDMETHOD(ScrollTo)(int x, int y) override { return m_impl.ScrollTo(x, y); }
    STDMETHOD(EnableBar)(int which, BOOL enable) override { return m_impl.EnableBar(which, enable); }
    STDMETHOD(GetScrollOffset)(POINT *offset) override { return m_impl.GetScrollOffset(offset); }
    STDMETHOD(GetContentRect)(RECT *rect) override { return m_impl.GetContentRect(rect); }
    STDMETHOD(GetViewRect)(RECT *rect) override { return m_impl.GetViewRect(rect); }
    STDMETHOD(SetAutoHide)(int which, BOOL autoHide) override { return m_impl.SetAutoHide(which, autoHide); }
    STDMETHOD(IsContentChild)(IFqFrame *frame, BOOL *answer) override { return m_impl.IsContentChild(frame, answer); }
    STDMETHOD(GetContentChild)(int index, IFqFrame **child) override { return m_impl.GetContentChild(index, child); }
    STDMETHOD(GetContentChildCount)(int *count) override { return m_impl.GetContentChildCount(count); }
    STDMETHOD(GetContentFrame)(IFqControl **content) override { return m_impl.GetContentFrame(content); }
    STDMETHOD(get_scrollLimit)(BOOL *value) override { return m_impl.get_scrollLimit(value); }
    STDMETHOD(put_scrollLimit)(BOOL value) override { return m_impl.put_scrollLimit(value); }
    STDMETHOD(get_enableHorz)(BOOL *value) override { return m_impl.get_enableHorz(value); }
    STDMETHOD(put_enableHorz)(BOOL value) override { return m_impl.put_enableHorz(value); }
    STDMETHOD(get_enableVert)(BOOL *value) override { return m_impl.get_enableVert(value); }
    STDMETHOD(put_enableVert)(BOOL value) override { return m_impl.put_enableVert(value); }
    STDMETHOD(get_autoHideHorz)(BOOL *value) override { return m_impl.get_autoHideHorz(value); }
    STDMETHOD(put_autoHideHorz)(BOOL value) override { return m_impl.put_autoHideHorz(value); }
    STDMETHOD(get_autoHideVert)(BOOL *value) override { return m_impl.get_autoHideVert(value); }
    STDMETHOD(put_autoHideVert)(BOOL value) override { return m_impl.put_autoHideVert(value); }
    STDMETHOD(get_unitScroll)(BOOL *value) override { return m_impl.get_unitScroll(value); }
    STDMETHOD(put_unitScroll)(BOOL value) override { return m_impl.put_unitScroll(value); }
    STDMETHOD(get_vertScrollBarDockLeft)(BOOL *value) override { return m_impl.get_vertScrollBarDockLeft(value); }
    STDMETHOD(put_vertScrollBarDockLeft)(BOOL value) override { return m_impl.put_vertScrollBarDockLeft(value); }
    STDMETHOD(get_horzScrollBarDockTop)(BOOL *value) override { return m_impl.get_horzScrollBarDockTop(value); }
    STDMETHOD(put_horzScrollBarDockTop)(BOOL value) override { return m_impl.put_horzScrollBarDockTop(value); }
    STDMETHOD(get_scrollStep)(SIZE *step) override { return m_impl.get_scrollStep(step); }
    STDMETHOD(put_scrollStep)(int horizontal, int vertical) override { return m_impl.put_scrollStep(horizontal, vertical); }
    STDMETHOD(get_horzConfig)(BSTR *name) override { return m_impl.get_horzConfig(name); }
    STDMETHOD(put_horzConfig)(BSTR name) override { return m_impl.put_horzConfig(name); }
    STDMETHOD(get_vertConfig)(BSTR *name) override { return m_impl.get_vertConfig(name); }
    STDMETHOD(put_vertConfig)(BSTR name) override { return m_impl.put_vertConfig(name); }

private:
    CFqScrollView m_impl;
};
