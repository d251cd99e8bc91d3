// The COM side of a frame, in the coclass wrapper pattern of FqCoElementT.h: IFqFrameImpl forwards
// IFqElement and IFqFrame of an interface of the chain to the implementation (CFqFrame or a class
// derived from it); IFqFrameMsgHandlerImpl and IFqCalcSizeSupporterImpl forward the frame's own route
// steps and its padded measuring. Controls and windows build their coclasses from the same templates
// with their own primary interface and implementation class.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqFrame.h"
#include "elements/base/FqCoElementT.h"

// Private: answers the embedded CFqFrame (borrowed) of our frame objects.
extern const GUID kIidFqFrameImpl;

// The parts of a frame family coclass's interface map: the frame chain below the class's own interfaces
// with the supporters every frame has, and the end (class information, the implementation query).
#define FQ_FRAME_COM_CHAIN(itf)                                                                               \
    COM_INTERFACE_ENTRY2(IFqFrame, itf)                                                                       \
    COM_INTERFACE_ENTRY2(IFqElement, itf)                                                                     \
    COM_INTERFACE_ENTRY2(IDispatch, itf)                                                                      \
    COM_INTERFACE_ENTRY(IFqMsgHookSupporter)                                                                  \
    COM_INTERFACE_ENTRY(IFqFrameMsgHandler)                                                                   \
    COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
#define FQ_FRAME_COM_END(cls)                                                                                 \
    COM_INTERFACE_ENTRY(IProvideClassInfo)                                                                    \
    COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &cls::QueryImplementation)

// The members every frame family coclass has: the embedded implementation with its owner link, the
// accessors the templates use, and the private query for the implementation (kIidFqFrameImpl). Written
// first in the class body; what follows it is public.
#define FQ_FRAME_COCLASS_BODY(cls, impl, itf)                                                                 \
public:                                                                                                       \
    cls() { m_impl.SetOwner(static_cast<itf *>(this)); }                                                      \
    impl &GetImpl() { return m_impl; }                                                                        \
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }                             \
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)                      \
    {                                                                                                         \
        *out = static_cast<CFqFrame *>(&static_cast<cls *>(self)->m_impl);                                    \
        return S_OK;                                                                                          \
    }                                                                                                         \
                                                                                                              \
private:                                                                                                      \
    impl m_impl;                                                                                              \
                                                                                                              \
public:

template <class T, class Itf, const IID *piid>
class IFqFrameImpl : public IFqElementImpl<T, Itf, piid> {
    using IFqElementImpl<T, Itf, piid>::Impl;

public:
    // Through the COM Detach, so that a coclass that keeps a script proxy lets go of it.
    STDMETHOD(Destroy)() override { this->Detach(); return S_OK; }
    STDMETHOD(SetShowState)(UINT command) override { return Impl().SetShowState(command); }
    STDMETHOD(Invalidate)(RECT * rect) override { return Impl().Invalidate(rect); }
    STDMETHOD(GetRootFrame)(IFqFrame ** root) override { return Impl().GetRootFrame(root); }
    STDMETHOD(InsertChild)(IFqFrame * child, IJvData * attachParam) override { return Impl().InsertChild(child, attachParam); }
    STDMETHOD(RemoveChild)(IFqFrame * child) override { return Impl().RemoveChild(child); }
    STDMETHOD(GetChild)(int index, IFqFrame ** child) override { return Impl().GetChild(index, child); }
    STDMETHOD(GetChildCount)(int * count) override { return Impl().GetChildCount(count); }
    STDMETHOD(GetParent)(IFqFrame ** parent) override { return Impl().GetParent(parent); }
    STDMETHOD(SetParent)(IFqFrame * parent) override { return Impl().SetParent(parent); }
    STDMETHOD(PlaceInRect)(RECT container) override { return Impl().PlaceInRect(container); }
    STDMETHOD(get_clientRect)(RECT * rect) override { if (!rect) return E_FAIL; *rect = Impl().GetClientRect(); return S_OK; }
    STDMETHOD(get_localRect)(RECT * rect) override { if (!rect) return E_FAIL; *rect = Impl().GetLocalRect(); return S_OK; }
    STDMETHOD(GetRect)(RECT * rect) override { return Impl().get_rect(rect); }
    STDMETHOD(put_cursor)(BSTR name) override { return Impl().put_cursor(name); }
    STDMETHOD(UpdateAutoSize)() override { return Impl().UpdateAutoSize(); }
    STDMETHOD(InvalidateAutoSize)() override { return Impl().InvalidateAutoSize(); }
    STDMETHOD(RefreshAutoSize)() override { return Impl().RefreshAutoSize(); }
    STDMETHOD(CalcAnchoredSize)(int width, int height, SIZE * size) override { return Impl().CalcAnchoredSize(width, height, size); }
    STDMETHOD(put_drawCacheFlag)(BOOL cached) override { return Impl().put_drawCacheFlag(cached); }
    STDMETHOD(get_drawCacheFlag)(BOOL * cached) override { return Impl().get_drawCacheFlag(cached); }
    STDMETHOD(get_hidden)(BOOL * hidden) override { return Impl().get_hidden(hidden); }
    STDMETHOD(put_hidden)(BOOL hidden) override { return Impl().put_hidden(hidden); }
    STDMETHOD(IsVisible)(BOOL * visible) override { return Impl().IsVisible(visible); }
    STDMETHOD(put_enable)(BOOL enable) override { return Impl().put_enable(enable); }
    STDMETHOD(get_enable)(BOOL * enable) override { return Impl().get_enable(enable); }
    STDMETHOD(IsEnabled)(BOOL * enabled) override { return Impl().IsEnabled(enabled); }
    STDMETHOD(put_client)(BOOL client) override { return Impl().put_client(client); }
    STDMETHOD(get_client)(BOOL * client) override { return Impl().get_client(client); }
    STDMETHOD(get_autoWidth)(BOOL * value) override { return Impl().get_autoWidth(value); }
    STDMETHOD(put_autoWidth)(BOOL value) override { return Impl().put_autoWidth(value); }
    STDMETHOD(get_autoHeight)(BOOL * value) override { return Impl().get_autoHeight(value); }
    STDMETHOD(put_autoHeight)(BOOL value) override { return Impl().put_autoHeight(value); }
    STDMETHOD(put_background)(IFqDraw * draw) override { return Impl().put_background(draw); }
    STDMETHOD(get_background)(IFqDraw ** draw) override { return Impl().get_background(draw); }
    STDMETHOD(put_toolTip)(BSTR text) override { return Impl().put_toolTip(text); }
    STDMETHOD(get_toolTip)(BSTR * text) override { return Impl().get_toolTip(text); }
    STDMETHOD(put_toolTipInitialTime)(UINT ms) override { return Impl().put_toolTipInitialTime(ms); }
    STDMETHOD(get_toolTipInitialTime)(UINT * ms) override { return Impl().get_toolTipInitialTime(ms); }
    STDMETHOD(put_toolTipAutoPopTime)(UINT ms) override { return Impl().put_toolTipAutoPopTime(ms); }
    STDMETHOD(get_toolTipAutoPopTime)(UINT * ms) override { return Impl().get_toolTipAutoPopTime(ms); }
    STDMETHOD(put_reportId)(BSTR id) override { return Impl().put_reportId(id); }
    STDMETHOD(get_reportId)(BSTR * id) override { return Impl().get_reportId(id); }
    STDMETHOD(SetMarkFlag)(BOOL mark) override { return Impl().SetMarkFlag(mark); }
    STDMETHOD(GetMarkFlag)(BOOL * mark) override { return Impl().GetMarkFlag(mark); }
    STDMETHOD(get_rect)(RECT * rect) override { return Impl().get_rect(rect); }
    STDMETHOD(put_rect)(RECT rect) override { return Impl().put_rect(rect); }
    STDMETHOD(get_size)(SIZE * size) override { return Impl().get_size(size); }
    STDMETHOD(put_size)(SIZE size) override { return Impl().put_size(size); }
    STDMETHOD(get_maxAutoSize)(SIZE * size) override { return Impl().get_maxAutoSize(size); }
    STDMETHOD(put_maxAutoSize)(SIZE size) override { return Impl().put_maxAutoSize(size); }
    STDMETHOD(get_location)(POINT * location) override { return Impl().get_location(location); }
    STDMETHOD(put_location)(POINT location) override { return Impl().put_location(location); }
    STDMETHOD(get_margin)(RECT * margin) override { return Impl().get_margin(margin); }
    STDMETHOD(put_margin)(RECT margin) override { return Impl().put_margin(margin); }
    STDMETHOD(get_padding)(RECT * padding) override { return Impl().get_padding(padding); }
    STDMETHOD(put_padding)(RECT padding) override { return Impl().put_padding(padding); }
    STDMETHOD(get_anchor)(BSTR * anchor) override { return Impl().get_anchor(anchor); }
    STDMETHOD(put_anchor)(BSTR anchor) override { return Impl().put_anchor(anchor); }
    STDMETHOD(get_sizeAsParent)(BOOL * value) override { return Impl().get_sizeAsParent(value); }
    STDMETHOD(put_sizeAsParent)(BOOL value) override { return Impl().put_sizeAsParent(value); }
    STDMETHOD(get_colorizeBackground)(BOOL * value) override { return Impl().get_colorizeBackground(value); }
    STDMETHOD(put_colorizeBackground)(BOOL value) override { return Impl().put_colorizeBackground(value); }
    STDMETHOD(get_oleDrag)(BOOL * value) override { return Impl().get_oleDrag(value); }
    STDMETHOD(put_oleDrag)(BOOL value) override { return Impl().put_oleDrag(value); }
    STDMETHOD(get_oleDrop)(BOOL * value) override { return Impl().get_oleDrop(value); }
    STDMETHOD(put_oleDrop)(BOOL value) override { return Impl().put_oleDrop(value); }
    STDMETHOD(get_dragMove)(BOOL * value) override { return Impl().get_dragMove(value); }
    STDMETHOD(put_dragMove)(BOOL value) override { return Impl().put_dragMove(value); }
    STDMETHOD(get_dragSizing)(BOOL * value) override { return Impl().get_dragSizing(value); }
    STDMETHOD(put_dragSizing)(BOOL value) override { return Impl().put_dragSizing(value); }
    STDMETHOD(get_paddingDraw)(IFqDraw ** draw) override { return Impl().get_paddingDraw(draw); }
    STDMETHOD(put_paddingDraw)(IFqDraw * draw) override { return Impl().put_paddingDraw(draw); }
    STDMETHOD(get_fillPaddingDraw)(BOOL * value) override { return Impl().get_fillPaddingDraw(value); }
    STDMETHOD(put_fillPaddingDraw)(BOOL value) override { return Impl().put_fillPaddingDraw(value); }
    STDMETHOD(GetWindowRect)(RECT * rect) override { return Impl().GetWindowRect(rect); }
    STDMETHOD(GetScreenRect)(RECT * rect) override { return Impl().GetScreenRect(rect); }
    STDMETHOD(GetHwnd)(HWND * hwnd) override { return Impl().GetHwnd(hwnd); }
    STDMETHOD(GetWinHwnd)(HWND * hwnd) override { return Impl().GetWinHwnd(hwnd); }
    STDMETHOD(GetHwnd2)(HWND * hwnd) override { return Impl().GetHwnd2(hwnd); }
    STDMETHOD(get_zOrder)(int * z) override { return Impl().get_zOrder(z); }
    STDMETHOD(put_zOrder)(int z) override { return Impl().put_zOrder(z); }
    STDMETHOD(get_ncHitTest)(int * code) override { return Impl().get_ncHitTest(code); }
    STDMETHOD(put_ncHitTest)(int code) override { return Impl().put_ncHitTest(code); }
    STDMETHOD(get_doubleClick)(BOOL * value) override { return Impl().get_doubleClick(value); }
    STDMETHOD(put_doubleClick)(BOOL value) override { return Impl().put_doubleClick(value); }
    STDMETHOD(get_opaque)(BOOL * value) override { return Impl().get_opaque(value); }
    STDMETHOD(put_opaque)(BOOL value) override { return Impl().put_opaque(value); }
    STDMETHOD(get_alpha)(BYTE * alpha) override { return Impl().get_alpha(alpha); }
    STDMETHOD(put_alpha)(BYTE alpha) override { return Impl().put_alpha(alpha); }
    STDMETHOD(get_clipChild)(int * value) override { return Impl().get_clipChild(value); }
    STDMETHOD(put_clipChild)(int value) override { return Impl().put_clipChild(value); }
    STDMETHOD(IsLayoutSuspended)(BOOL * suspended) override { return Impl().IsLayoutSuspended(suspended); }
    STDMETHOD(SuspendLayout)(BOOL suspend) override { return Impl().SuspendLayout(suspend); }
    STDMETHOD(ReservedFrameQuery)(LONG_PTR reserved) override { return E_NOTIMPL; }
    STDMETHOD(SetCursorByName)(BSTR name) override { return Impl().put_cursor(name); }
    STDMETHOD(GetNotifyWindowRect)(BOOL * notify) override { return Impl().GetNotifyWindowRect(notify); }
    STDMETHOD(SetNotifyWindowRect)(BOOL notify) override { return Impl().SetNotifyWindowRect(notify); }
    STDMETHOD(get_transparent)(BOOL * value) override { return Impl().get_transparent(value); }
    STDMETHOD(put_transparent)(BOOL value) override { return Impl().put_transparent(value); }
    STDMETHOD(UpdateWindowRect)() override { return Impl().UpdateWindowRect(); }
    STDMETHOD(put_shown)(int shown) override { return Impl().put_shown(shown); }
    STDMETHOD(get_shown)(int * shown) override { return Impl().get_shown(shown); }
    STDMETHOD(put_parentEnable)(BOOL enable) override { return Impl().put_parentEnable(enable); }
    STDMETHOD(get_parentEnable)(BOOL * enable) override { return Impl().get_parentEnable(enable); }
    STDMETHOD(SetRect)(RECT rect) override { return Impl().SetRect(rect); }
    STDMETHOD(LayoutChild)(IFqFrame * child) override { return Impl().LayoutChild(child); }
    STDMETHOD(GetLayoutInfo)(tagFqLayoutInfo * info) override { return Impl().GetLayoutInfo(info); }
    STDMETHOD(OnChildLayoutChanged)(IFqFrame * child, int reason) override { return Impl().OnChildLayoutChanged(child, reason); }
    STDMETHOD(Relayout)(int reason) override { return Impl().Relayout(reason); }
};

template <class T>
class IFqFrameMsgHandlerImpl
    : public atl::IDispatchImpl<IFqFrameMsgHandler, &IID_IFqFrameMsgHandler, &LIBID_FqProxyLib> {
public:
    STDMETHOD(HandleFrameMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *continueRoute) override
    {
        return static_cast<T *>(this)->GetImpl().HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    STDMETHOD(PreviewFrameMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                               BOOL *continueRoute) override
    {
        return static_cast<T *>(this)->GetImpl().PreviewFrameMsg(target, record, handled, result, continueRoute);
    }
};

template <class T>
class IFqCalcSizeSupporterImpl
    : public atl::IDispatchImpl<IFqCalcSizeSupporter, &IID_IFqCalcSizeSupporter, &LIBID_FqProxyLib> {
public:
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return static_cast<T *>(this)->GetImpl().CalcSizeWithPadding(widthHint, heightHint, size);
    }
};

class CFqCoFrame : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CFqCoFrame>,
                   public CFqScriptableT<IFqFrameImpl<CFqCoFrame, IFqFrame, &IID_IFqFrame>>,
                   public IFqMsgHookSupporterImpl<CFqCoFrame>,
                   public IFqFrameMsgHandlerImpl<CFqCoFrame>,
                   public IFqCalcSizeSupporterImpl<CFqCoFrame>,
                   public CFqProvideClassInfoImpl<FqClass_CFqCoFrame> {
public:
    BEGIN_COM_MAP(CFqCoFrame)
        COM_INTERFACE_ENTRY(IFqFrame)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFrame)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoFrame::QueryImplementation)
    END_COM_MAP()

    CFqCoFrame() { m_impl.SetOwner(static_cast<IFqFrame *>(this)); }

    CFqFrame &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }

    // Answers the embedded implementation for kIidFqFrameImpl, borrowed.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoFrame *>(self)->m_impl);
        return S_OK;
    }

private:
    CFqFrame m_impl;
};
