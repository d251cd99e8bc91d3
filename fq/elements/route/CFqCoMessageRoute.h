// The message route of one native window: the window receiver cracks each native message into one
// operation here; the route builds the frame message and sends it to the root or the focus frame, and
// hands pointer, key and drop input to the input rules it shares with the message dispatcher.
//
// Everything runs on the window's thread and may re-enter through nested loops (modal popups,
// DoDragDrop): fields are re-read after every dispatch and each frame is held while it is sent to.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "CFqFrameInput.h"
#include "elements/base/FqCoElementT.h"
#include "FqControl.h"
#include "FqMessageRoute.h"
#include "FqProxyLib.h"
#include "runtime/FqClassTable.h"

class CFqCoMessageRoute : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoMessageRoute>,
                          public atl::IDispatchImpl<IFqMessageRoute, &IID_IFqMessageRoute, &LIBID_FqProxyLib>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoMessageRoute>,
                          public CFqFrameInput {
public:
    BEGIN_COM_MAP(CFqCoMessageRoute)
        COM_INTERFACE_ENTRY(IFqMessageRoute)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    STDMETHOD(SetRootFrame)(IFqFrame *frame) override;
    STDMETHOD(ClearMouseFrames)() override;
    STDMETHOD(ReleaseFrames)() override;
    STDMETHOD(OnActivate)(UINT state, HWND other, BOOL minimized, BOOL *handled) override;
    STDMETHOD(OnActivateApp)(BOOL active, DWORD threadId, BOOL *handled) override;
    STDMETHOD(OnChar)(UINT character, UINT repeat, BOOL *handled) override;
    STDMETHOD(OnClear)(BOOL *handled) override;
    STDMETHOD(OnClose)(WPARAM wParam, int *cancel, BOOL *handled) override;
    STDMETHOD(OnCommand)(UINT id, HWND control, UINT code, BOOL *handled) override;
    STDMETHOD(OnCompareItem)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnCopy)(BOOL *handled) override;
    STDMETHOD(OnCtlColor)(HDC canvas, HWND control, UINT kind, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnCut)(BOOL *handled) override;
    STDMETHOD(OnDeleteItem)(WPARAM wParam, LPARAM lParam, BOOL *handled) override;
    STDMETHOD(OnDisplayChange)(UINT bitsPerPixel, int width, int height, BOOL *handled) override;
    STDMETHOD(OnDrawItem)(WPARAM wParam, LPARAM lParam, BOOL *handled) override;
    STDMETHOD(OnEnable)(BOOL enabled, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnSizeMoveBegin)(BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnEraseBkgnd)(BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnSizeMoveEnd)(BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnFinalMessage)() override;
    STDMETHOD(OnMinMaxInfo)(MINMAXINFO *info, BOOL *handled) override;
    STDMETHOD(OnHotKey)(int id, UINT modifiers, UINT virtualKey, BOOL *handled) override;
    STDMETHOD(OnImeChar)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeComposition)(WPARAM wParam, LPARAM lParam, BOOL *handled) override;
    STDMETHOD(OnImeCompositionFull)(BOOL *handled) override;
    STDMETHOD(OnImeControl)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeEndComposition)(BOOL *handled) override;
    STDMETHOD(OnImeKeyDown)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeKeyUp)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeNotify)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeRequest)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeSelect)(WPARAM wParam, LPARAM lParam, BOOL *handled) override;
    STDMETHOD(OnImeSetContext)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeStartComposition)(BOOL *handled) override;
    STDMETHOD(OnKeyDown)(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled) override;
    STDMETHOD(OnKeyUp)(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled) override;
    STDMETHOD(OnKillFocus)(HWND other, BOOL *handled) override;
    STDMETHOD(OnLButtonDown)(BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled) override;
    STDMETHOD(OnLButtonUp)(int x, int y, UINT keyState, BOOL *handled) override;
    STDMETHOD(OnMeasureItem)(WPARAM wParam, LPARAM lParam, BOOL *handled) override;
    STDMETHOD(OnMouseActivate)(HWND topWindow, UINT hitTest, UINT mouseMessage, BOOL *handled,
                               LRESULT *result) override;
    STDMETHOD(OnMouseLeave)(BOOL *handled) override;
    STDMETHOD(OnMouseMove)(int x, int y, UINT keyState, BOOL *handled) override;
    STDMETHOD(OnMouseWheel)(int x, int y, short delta, UINT keyState, BOOL *handled) override;
    STDMETHOD(OnMove)(BOOL *handled) override;
    STDMETHOD(OnMoving)(RECT *rect, BOOL *handled) override;
    STDMETHOD(OnNcActivate)(BOOL active, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnNcCalcSize)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnNcHitTest)(int x, int y, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnNcLButtonDblClk)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcLButtonDown)(BOOL doubleClick, int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcLButtonUp)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcPaint)(HRGN region, BOOL *handled) override;
    STDMETHOD(OnNcRButtonDown)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcRButtonUp)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNotify)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnOleDragDrop)(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect) override;
    STDMETHOD(OnOleDragEnter)(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect) override;
    STDMETHOD(OnOleDragLeave)() override;
    STDMETHOD(OnOleDragOver)(DWORD keyState, int x, int y, DWORD *effect) override;
    STDMETHOD(OnPaint)(BOOL *handled) override;
    STDMETHOD(OnPaste)(BOOL *handled) override;
    STDMETHOD(OnPosChanging)(WINDOWPOS *pos, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnRButtonDown)(BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled) override;
    STDMETHOD(OnRButtonUp)(int x, int y, UINT keyState, BOOL *handled) override;
    STDMETHOD(OnSetCursor)(int x, int y, UINT hitTest, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnSetFocus)(HWND other, BOOL *handled) override;
    STDMETHOD(OnSetText)(LPCWSTR text, BOOL *handled) override;
    STDMETHOD(OnShowWindow)(BOOL shown, UINT status, BOOL *handled) override;
    STDMETHOD(OnSize)(UINT type, int width, int height, BOOL *handled) override;
    STDMETHOD(OnSysChar)(UINT character, BOOL *handled) override;
    STDMETHOD(OnSysCommand)(UINT command, int x, int y, BOOL *handled) override;
    STDMETHOD(OnSysKeyDown)(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled) override;
    STDMETHOD(OnSysKeyUp)(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled) override;
    STDMETHOD(OnUndo)(BOOL *handled, LRESULT *result) override;

private:
    // Root-bound sends of the operation table: E_FAIL for a missing handled flag (or a required result)
    // or no root; else the dispatch's HRESULT.
    HRESULT ToRoot(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute = FALSE);
    // Focus-bound sends: as ToRoot, and E_FAIL when there is no focus target.
    HRESULT ToFocus(tagBaseArg *record, BOOL *handled, LRESULT *result);
    // As ToRoot and ToFocus for the operations whose result is required: E_FAIL without one.
    HRESULT ToRootForResult(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute = FALSE);
    HRESULT ToFocusForResult(tagBaseArg *record, BOOL *handled, LRESULT *result);
    // The records of one value: the field of a new T set to value, to the root.
    template <class T, class F, class V>
    HRESULT ValueToRoot(DWORD id, F T::*field, V value, BOOL *handled);
    template <class T, class F, class V>
    HRESULT ValueToRootForResult(DWORD id, F T::*field, V value, BOOL *handled, LRESULT *result);
    // The non-client button family: position and hit-test code, to the root.
    template <class T>
    HRESULT NcButtonToRoot(DWORD id, int x, int y, UINT hitTest, BOOL *handled);
};

// The implementation behind a route made by this module's registry (null for null); the pointer must
// not come from anywhere else.
CFqCoMessageRoute *FqMessageRouteImpl(IFqMessageRoute *route);
