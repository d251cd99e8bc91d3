// The COM side of the window element: IFqWin (with the element, frame and control chain), the
// support interfaces of a control, IDropTarget and IFqWinFocus, each forwarded to CFqWin.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "CFqWin.h"

template <class T>
class IFqWinFocusImpl : public atl::IDispatchImpl<IFqWinFocus, &IID_IFqWinFocus, &LIBID_FqProxyLib> {
public:
    STDMETHOD(SetFocusFrame)(IFqControl *frame) override { return Win().SetFocusFrame(frame); }
    STDMETHOD(GetFocusFrame)(IFqControl **frame) override { return Win().GetFocusFrame(frame); }
    STDMETHOD(SetDefaultFrame)(IFqControl *frame) override { return Win().SetDefaultFrame(frame); }
    STDMETHOD(GetDefaultFrame)(IFqControl **frame) override { return Win().GetDefaultFrame(frame); }
    STDMETHOD(PutFocusFrame)(IFqControl *frame) override { return Win().PutFocusFrame(frame); }

private:
    decltype(auto) Win() { return static_cast<T *>(this)->GetImpl(); }
};

template <class T>
class IFqWinDropTargetImpl : public IDropTarget {
public:
    STDMETHOD(DragEnter)(IDataObject *data, DWORD keys, POINTL point, DWORD *effect) override
    {
        return Win().DragEnter(data, keys, point, effect);
    }
    STDMETHOD(DragOver)(DWORD keys, POINTL point, DWORD *effect) override { return Win().DragOver(keys, point, effect); }
    STDMETHOD(DragLeave)() override { return Win().DragLeave(); }
    STDMETHOD(Drop)(IDataObject *data, DWORD keys, POINTL point, DWORD *effect) override
    {
        return Win().Drop(data, keys, point, effect);
    }

private:
    decltype(auto) Win() { return static_cast<T *>(this)->GetImpl(); }
};

// IFqWin's own methods over a window implementation; derived windows reuse it with their primary
// interface.
template <class T, class Itf, const IID *piid>
class IFqWinImpl : public IFqControlImpl<T, Itf, piid> {
public:
    STDMETHOD(CreateWin)(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, int x, int y, int cx, int cy,
                         HMENU menuOrId, void *createParam) override
    {
        return W().CreateWin(parent, style, exStyle, name, x, y, cx, cy, menuOrId, createParam);
    }
    STDMETHOD(SetWindowRect)(RECT rect) override { return W().SetWindowRect(rect); }
    STDMETHOD(ProcessWindowMessage)(UINT m, WPARAM w, LPARAM l) override { return W().ProcessWindowMessage(m, w, l); }
    STDMETHOD(get_ownerDraw)(BOOL *v) override { return W().get_ownerDraw(v); }
    STDMETHOD(put_ownerDraw)(BOOL v) override { return W().put_ownerDraw(v); }
    STDMETHOD(get_minSize)(int *cx, int *cy) override { return W().get_minSize(cx, cy); }
    STDMETHOD(put_minSize)(int cx, int cy) override { return W().put_minSize(cx, cy); }
    STDMETHOD(get_fixSize)(BOOL *v) override { return W().get_fixSize(v); }
    STDMETHOD(put_fixSize)(BOOL v) override { return W().put_fixSize(v); }
    STDMETHOD(get_fixPosition)(BOOL *v) override { return W().get_fixPosition(v); }
    STDMETHOD(put_fixPosition)(BOOL v) override { return W().put_fixPosition(v); }
    STDMETHOD(get_border)(int *l, int *t, int *r, int *b) override { return W().get_border(l, t, r, b); }
    STDMETHOD(put_border)(int l, int t, int r, int b) override { return W().put_border(l, t, r, b); }
    STDMETHOD(get_topmost)(BOOL *v) override { return W().get_topmost(v); }
    STDMETHOD(put_topmost)(BOOL v) override { return W().put_topmost(v); }
    STDMETHOD(get_toolWindow)(BOOL *v) override { return W().get_toolWindow(v); }
    STDMETHOD(put_toolWindow)(BOOL v) override { return W().put_toolWindow(v); }
    STDMETHOD(get_fastRgn)(BOOL *v) override { return W().get_fastRgn(v); }
    STDMETHOD(put_fastRgn)(BOOL v) override { return W().put_fastRgn(v); }
    STDMETHOD(Reserved)(void *p) override { return W().Reserved(p); }
    STDMETHOD(CenterIf)(BOOL c) override { return W().CenterIf(c); }
    STDMETHOD(get_backgroundColor)(DWORD *v) override { return W().get_backgroundColor(v); }
    STDMETHOD(put_backgroundColor)(DWORD v) override { return W().put_backgroundColor(v); }
    STDMETHOD(IsOwnWindow)(BOOL *own) override { return W().IsOwnWindow(own); }
    STDMETHOD(ModifyReflect)(UINT m, BOOL add) override { return W().ModifyReflect(m, add); }
    STDMETHOD(ModifyStyle)(DWORD r, DWORD a, UINT f) override { return W().ModifyStyle(r, a, f); }
    STDMETHOD(ModifyStyleEx)(DWORD r, DWORD a, UINT f) override { return W().ModifyStyleEx(r, a, f); }
    STDMETHOD(SubclassWindow)(HWND hwnd) override { return W().SubclassWindow(hwnd); }
    STDMETHOD(SetIcon)(WPARAM kind, HICON icon) override { return W().SetIcon(kind, icon); }
    STDMETHOD(SetWindowText)(BSTR text) override { return W().SetWindowText(text); }
    STDMETHOD(SetWindowRgn)(HRGN region) override { return W().SetWindowRgn(region); }
    STDMETHOD(AnimateWindow)(DWORD time, DWORD flags) override { return W().AnimateWindow(time, flags); }
    STDMETHOD(AddShortcut)(BSTR text, IFqControl *control) override { return W().AddShortcut(text, control); }
    STDMETHOD(RemoveShortcut)(IFqControl *control) override { return W().RemoveShortcut(control); }
    STDMETHOD(FindShortcut)(WORD vk, IFqControl **control) override { return W().FindShortcut(vk, control); }
    STDMETHOD(CenterWindow)() override { return W().CenterWindow(); }
    STDMETHOD(BringWindowToTop)() override { return W().BringWindowToTop(); }
    STDMETHOD(ClearMouseFrame)() override { return W().ClearMouseFrame(); }
    STDMETHOD(ProcessWindowMessageEx)(UINT m, WPARAM w, LPARAM l, LRESULT *result, BOOL *handled) override
    {
        return W().ProcessWindowMessageEx(m, w, l, result, handled);
    }

private:
    decltype(auto) W() { return static_cast<T *>(this)->GetImpl(); }
};

// The interface map of a window coclass below its own leading entries: IFqWin, the control chain, the
// supporters, drag and drop, the window focus, the class information and the implementation query.
#define FQ_WIN_COM_ENTRIES(cls, itf)                                                                          \
    COM_INTERFACE_ENTRY2(IFqWin, itf)                                                                         \
    COM_INTERFACE_ENTRY2(IFqControl, itf)                                                                     \
    FQ_FRAME_COM_CHAIN(itf)                                                                                   \
    COM_INTERFACE_ENTRY(IFqEventSupporter)                                                                    \
    COM_INTERFACE_ENTRY(IDropTarget)                                                                          \
    COM_INTERFACE_ENTRY(IFqWinFocus)                                                                          \
    FQ_FRAME_COM_END(cls)

class CFqCoWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                 public atl::CComCoClass<CFqCoWin>,
                 public CFqScriptableT<IFqWinImpl<CFqCoWin, IFqWin, &IID_IFqWin>>,
                 public IFqMsgHookSupporterImpl<CFqCoWin>,
                 public IFqFrameMsgHandlerImpl<CFqCoWin>,
                 public IFqCalcSizeSupporterImpl<CFqCoWin>,
                 public IFqEventSupporterImpl<CFqCoWin>,
                 public IFqWinDropTargetImpl<CFqCoWin>,
                 public IFqWinFocusImpl<CFqCoWin>,
                 public CFqProvideClassInfoImpl<FqClass_CFqCoWin> {
public:
    BEGIN_COM_MAP(CFqCoWin)
        COM_INTERFACE_ENTRY(IFqWin)
        COM_INTERFACE_ENTRY2(IFqControl, IFqWin)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqWin)
        COM_INTERFACE_ENTRY2(IFqElement, IFqWin)
        COM_INTERFACE_ENTRY2(IDispatch, IFqWin)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IDropTarget)
        COM_INTERFACE_ENTRY(IFqWinFocus)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoWin::QueryImplementation)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoWin, CFqWin, IFqWin)
};

// The window implementation behind a window COM object of ours, or null.
CFqWin *FqWinImpl(IUnknown *window);
