// The slots of the tab elements that the extension logics call, as views over
// the interface each continues: those element families are built elsewhere, and these views name only
// the slots used (the numbers are the positions in the virtual table) and pad the rest. Every padded
// slot answers E_NOTIMPL, so a double need only override the named ones. When an interface is
// declared in full, its declaration replaces the view.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqControl.h"
#include "FqDraw.h"
#include "FqExtensions.h"

template <class Base, int N>
struct FqPadTag {};

// Base followed by Count slots, each answering E_NOTIMPL. The tag types differ per base, so every
// level adds slots and overrides none.
template <class Base, int Count>
struct FqSlotPad : FqSlotPad<Base, Count - 1> {
    virtual HRESULT STDMETHODCALLTYPE PadSlot(FqPadTag<Base, Count> *) { return E_NOTIMPL; }
};
template <class Base>
struct FqSlotPad<Base, 0> : Base {};

// The last slot of IFqControl.
const int kFqLastControlSlot = 180;

// The tab control: 182 removes a tab button, 217 the element holding the pages, 223/224 the page
// creator.
struct FqTabCtrlHead1 : FqSlotPad<IFqControl, 182 - (kFqLastControlSlot + 1)> {
    virtual HRESULT STDMETHODCALLTYPE RemoveTabButton(IFqControl *tab) { return E_NOTIMPL; } // 182
};
struct FqTabCtrlHead2 : FqSlotPad<FqTabCtrlHead1, 217 - 183> {
    virtual HRESULT STDMETHODCALLTYPE GetPageParent(IFqElement **parent) { return E_NOTIMPL; } // 217
};
struct FqTabCtrlView : FqSlotPad<FqTabCtrlHead2, 223 - 218> {
    virtual HRESULT STDMETHODCALLTYPE put_pageCreator(IFqTabPageCreator *creator) { return E_NOTIMPL; }  // 223
    virtual HRESULT STDMETHODCALLTYPE get_pageCreator(IFqTabPageCreator **creator) { return E_NOTIMPL; } // 224
};

// The tab button: 190 put_logoDraw, 221 get_border, 222 put_border (left, top, right, bottom).
struct FqTabButtonHead : FqSlotPad<IFqControl, 190 - (kFqLastControlSlot + 1)> {
    virtual HRESULT STDMETHODCALLTYPE put_logoDraw(IFqDraw *draw) { return E_NOTIMPL; } // 190
};
struct FqTabButtonView : FqSlotPad<FqTabButtonHead, 221 - 191> {
    virtual HRESULT STDMETHODCALLTYPE get_border(LONG *left, LONG *top, LONG *right, LONG *bottom) // 221
    {
        return E_NOTIMPL;
    }
    virtual HRESULT STDMETHODCALLTYPE put_border(LONG left, LONG top, LONG right, LONG bottom) { return E_NOTIMPL; } // 222
};

// The view of object for the interface id, or null; hold keeps the reference while the view is used.
template <class View>
View *FqPeerView(IUnknown *object, REFIID iid, atl::CComPtr<IUnknown> &hold)
{
    if (FAILED(hold.QueryFrom(object, iid)) || !hold)
        return nullptr;
    return static_cast<View *>(static_cast<IUnknown *>(hold.p)); // the interface of that id is the view
}
