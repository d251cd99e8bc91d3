/*
 * Orders two elements by passing their names, which hold extension ids, to the extension sort
 * chosen with put_sortId.
 */
#include "CFqElementExtSort.h"

#include "jv/JvString.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqElementExtSort, IFqElementExtSort);

STDMETHODIMP CFqElementExtSort::put_sortId(const GUID *id)
{
    if (!id || IsEqualGUID(*id, GUID_NULL))
        return E_FAIL;
    // The old sort is dropped before the new one is made. If creation fails, the answer is still
    // S_OK, but Compare returns E_FAIL until a later put_sortId succeeds.
    m_sort = nullptr;
    atl::CComPtr<IJvExtensionSort> sort;
    if (SUCCEEDED(Util::Extension::CreateExtensionSort(*id, &sort)))
        m_sort = sort;
    return S_OK;
}

STDMETHODIMP CFqElementExtSort::Compare(IFqElement *a, IFqElement *b, BOOL *before)
{
    if (!a || !b || !before)
        return E_INVALIDARG;
    if (!m_sort)
        return E_FAIL;
    atl::CComPtr<IFqElement> first, second;
    if (FAILED(first.QueryFrom(a)) || !first ||
        FAILED(second.QueryFrom(b)) || !second)
        return E_INVALIDARG;
    CJvBSTR nameA, nameB;
    first->get_name(&nameA);
    second->get_name(&nameB);
    int result = 0;
    HRESULT hr = m_sort->Compare(nameA.GetString(), nameB.GetString(), &result);
    *before = result;
    return hr;
}
