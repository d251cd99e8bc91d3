/*
 * Passes property calls on a tree item to the tree's item host, together with the item's native
 * handle. The tree and the handle come either from AttachTo, which inserts a native item for
 * markup, or from SetTree and SetHandle. Forward and ForwardGet carry the property calls and ask
 * the tree for its host interface each time. For markup, AttachTo has to run before
 * ParseAttributes, which writes the attributes through the binding made there.
 */
#include "CFqTreeItem.h"

#include "elements/kit/FqAttributeReader.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvString.h"

namespace {

const DWORD kRoot = 0xFFFF0000u;
const DWORD kLast = 0xFFFF0002u; // TVI_LAST

} // namespace

// The local host pointer holds a reference for the length of the call, so the host outlives a
// callee that unbinds this item. A tree without the host interface answers noHost, and the call is
// not made.
template <class Call> HRESULT CFqTreeItem::Forward(Call call, HRESULT noHost)
{
    if (!m_tree)
        return E_FAIL;
    atl::CComQIPtr<IFqTreeItemHost> host(m_tree.p);
    if (!host)
        return noHost;
    return call(host.p);
}

// The binding is tested before the out pointer, so an unbound item answers E_FAIL even to a null
// pointer. Only the lambda writes *out; without a host it stays as the caller left it.
template <class Out, class Call> HRESULT CFqTreeItem::ForwardGet(Out *out, Call call, HRESULT noHost)
{
    if (!m_tree)
        return E_FAIL;
    if (!out)
        return E_INVALIDARG;
    return Forward(call, noHost);
}

HRESULT CFqTreeItem::AttachTo(IFqElement *host, IJvData *metadata)
{
    // A markup item under a tree, or under an item bound to one, becomes a new native item there.
    atl::CComQIPtr<IFqTreeCtrl> tree(host);
    DWORD parent = kRoot;
    if (!tree) {
        atl::CComQIPtr<IFqTreeItemBinding> parentItem(host);
        // GetTree succeeds with a null tree when the parent item is unbound, hence the separate
        // test of the pointer. Without a usable parent item, parent stays kRoot.
        if (parentItem && SUCCEEDED(parentItem->GetTree(&tree)) && tree)
            parentItem->GetHandle(&parent);
    }
    if (tree && metadata) {
        // Inserted with its text: one message to the control per item (under Wine each message that
        // names an item costs a search through all items).
        atl::CComPtr<IJvData> properties;
        metadata->GetData(L"properties", &properties);
        // The reader's callback may not run when there is no text attribute, so a text from an
        // earlier attach is cleared first.
        m_insertedText.Empty();
        if (properties)
            FqAttributeReader(properties).Text(L"text", [&](BSTR text) { m_insertedText = text ? text : L""; });
        DWORD made = 0;
        if (FAILED(tree->InsertItemEx(CJvBSTR(m_insertedText.GetString()), nullptr, nullptr, parent, kLast, &made)) ||
            !made)
            return E_FAIL;
        // The item is bound only after the insert has succeeded; a failed attach leaves the
        // earlier binding alone.
        m_handle = made;
        m_tree = tree;
        m_textInserted = true;
        return S_OK;
    }
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqTreeItem::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    FqAttributeReader read(node);
    // The flag is taken and cleared before reading, so only the first parse after the insert may
    // skip the text. An item inserted as "A" sends nothing when that parse finds "A"; a later
    // parse with "A" writes it again, since the label may have changed meanwhile.
    const bool inserted = m_textInserted;
    m_textInserted = false;
    read.Text(L"text", [&](BSTR text) {
        if (!inserted || m_insertedText.Compare(text ? text : L"") != 0)
            put_text(text);
    });
    read.Bool(L"check", this, &CFqTreeItem::put_check);
    read.Color(L"textColor", this, &CFqTreeItem::put_textColor);
    read.Draw(L"image", this, &CFqTreeItem::put_image);
    read.Draw(L"imageSel", this, &CFqTreeItem::put_imageSel);
    atl::CComPtr<IJvData> data;
    // A missing data attribute leaves the item's present data in place; it does not clear it.
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"data", &data)) && data)
        put_data(data);
    return S_OK;
}

HRESULT CFqTreeItem::SetTree(IFqTreeCtrl *tree)
{
    m_tree = tree;
    return S_OK;
}

// The caller receives a reference of its own and must release it. An unbound item gives null with
// S_OK.
HRESULT CFqTreeItem::GetTree(IFqTreeCtrl **tree)
{
    if (!tree)
        return E_INVALIDARG;
    *tree = m_tree;
    if (*tree)
        (*tree)->AddRef();
    return S_OK;
}

HRESULT CFqTreeItem::SetHandle(DWORD handle)
{
    m_handle = handle;
    return S_OK;
}

HRESULT CFqTreeItem::GetHandle(DWORD *handle)
{
    if (!handle)
        return E_INVALIDARG;
    *handle = m_handle;
    return S_OK;
}

HRESULT CFqTreeItem::GetState(UINT *state, UINT mask)
{
    return ForwardGet(state, [&](IFqTreeItemHost *h) { return h->GetItemState(m_handle, state, mask); });
}

HRESULT CFqTreeItem::SetState(UINT state, UINT mask)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetItemState(m_handle, state, mask); });
}

HRESULT CFqTreeItem::SortChildren(BOOL recurse, IFqElementSort *comparer)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SortChildren(m_handle, recurse, comparer); });
}

HRESULT CFqTreeItem::get_text(BSTR *value)
{
    return ForwardGet(value, [&](IFqTreeItemHost *h) { return h->GetItemText(m_handle, value); });
}

HRESULT CFqTreeItem::put_text(BSTR value)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetItemText(m_handle, value); });
}

HRESULT CFqTreeItem::get_image(IFqDraw **value)
{
    return ForwardGet(value, [&](IFqTreeItemHost *h) { return h->GetItemImage(m_handle, value); });
}

HRESULT CFqTreeItem::put_image(IFqDraw *value)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetItemImage(m_handle, value); });
}

HRESULT CFqTreeItem::get_imageSel(IFqDraw **value)
{
    return ForwardGet(value, [&](IFqTreeItemHost *h) { return h->GetItemSelImage(m_handle, value); });
}

HRESULT CFqTreeItem::put_imageSel(IFqDraw *value)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetItemSelImage(m_handle, value); });
}

HRESULT CFqTreeItem::get_data(IJvData **value)
{
    return ForwardGet(value, [&](IFqTreeItemHost *h) { return h->GetItemData(m_handle, value); });
}

HRESULT CFqTreeItem::put_data(IJvData *value)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetItemData(m_handle, value); });
}

// Passes E_FAIL for a missing host, so the caller never gets a success with the check value
// unwritten.
HRESULT CFqTreeItem::get_check(int *value)
{
    return ForwardGet(value, [&](IFqTreeItemHost *h) { return h->GetCheck(m_handle, value); }, E_FAIL);
}

HRESULT CFqTreeItem::put_check(BOOL value)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetCheck(m_handle, value); }, E_FAIL);
}

HRESULT CFqTreeItem::get_gray(BOOL *value)
{
    return ForwardGet(value, [&](IFqTreeItemHost *h) { return h->GetItemGray(m_handle, value); });
}

HRESULT CFqTreeItem::put_gray(BOOL value)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetItemGray(m_handle, value); });
}

HRESULT CFqTreeItem::get_textColor(DWORD *value)
{
    return ForwardGet(value, [&](IFqTreeItemHost *h) { return h->GetItemTextColor(m_handle, value); });
}

HRESULT CFqTreeItem::put_textColor(DWORD value)
{
    return Forward([&](IFqTreeItemHost *h) { return h->SetItemTextColor(m_handle, value); });
}
