// One item of a tree control as a light element: a native item handle and its tree, every property
// read and written through the tree's item host. Releasing it leaves the native item in place. Placed in
// markup under a tree (or under such an item), it inserts a native item of its own there as it
// attaches, so its attributes and its child items apply to that item.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "jv/JvString.h"
#include "FqTree.h"

class CFqTreeItem : public CFqElement {
public:
    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT ParseAttributes(IJvData *node) override;

    // IFqTreeItemBinding.
    HRESULT SetTree(IFqTreeCtrl *tree);
    HRESULT GetTree(IFqTreeCtrl **tree);
    HRESULT SetHandle(DWORD handle);
    HRESULT GetHandle(DWORD *handle);

    // IFqTreeItem.
    HRESULT GetState(UINT *state, UINT mask);
    HRESULT SetState(UINT state, UINT mask);
    HRESULT SortChildren(BOOL recurse, IFqElementSort *comparer);
    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_image(IFqDraw **value);
    HRESULT put_image(IFqDraw *value);
    HRESULT get_imageSel(IFqDraw **value);
    HRESULT put_imageSel(IFqDraw *value);
    HRESULT get_data(IJvData **value);
    HRESULT put_data(IJvData *value);
    HRESULT get_check(int *value);
    HRESULT put_check(BOOL value);
    HRESULT get_gray(BOOL *value);
    HRESULT put_gray(BOOL value);
    HRESULT get_textColor(DWORD *value);
    HRESULT put_textColor(DWORD value);

private:
    // The host method's answer; E_FAIL unbound, S_OK without a host (fallback for the rest).
    template <class Call> HRESULT Forward(Call call, HRESULT noHost = S_OK);
    template <class Out, class Call> HRESULT ForwardGet(Out *out, Call call, HRESULT noHost = S_OK);

    atl::CComPtr<IFqTreeCtrl> m_tree;
    DWORD m_handle = 0;
    // The text a markup item was inserted with, which its attributes need not set again.
    CJvStringW m_insertedText;
    bool m_textInserted = false;
};
