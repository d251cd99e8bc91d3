// An element comparer bound to a member of its owner, held through CComSinkPtr: once unbound (the
// holder went) a comparison does nothing and answers 0. SortElements orders a list of elements with any
// comparer.
#pragma once

#include <algorithm>
#include <vector>

#include "atl/ComPtr.h"
#include "runtime/CFqRefSink.h"
#include "FqLayout.h"

template <class Owner>
class CFqSortSink : public CFqDispatchSink<IFqElementSort, &IID_IFqElementSort> {
public:
    typedef HRESULT (Owner::*Handler)(IFqElement *left, IFqElement *right, BOOL *before);

    void SetOwner(Owner *owner) { m_owner = owner; }
    void Bind(Handler handler) { m_handler = handler; }
    void Unbind()
    {
        m_owner = nullptr;
        m_handler = nullptr;
    }

    STDMETHOD(Compare)(IFqElement *left, IFqElement *right, BOOL *before) override
    {
        if (!m_owner || !m_handler)
            return 0;
        return (m_owner->*m_handler)(left, right, before);
    }

private:
    Owner *m_owner = nullptr; // borrowed: the holder unbinds before the owner goes
    Handler m_handler = nullptr;
};

// Orders the elements by the comparer (not stable); the comparer is held while it runs. Nothing for a
// null comparer.
template <class T>
void SortElements(std::vector<atl::CComPtr<T>> &elements, IFqElementSort *sorter)
{
    atl::CComPtr<IFqElementSort> hold(sorter);
    if (!hold)
        return;
    std::sort(elements.begin(), elements.end(), [&](const atl::CComPtr<T> &a, const atl::CComPtr<T> &b) {
        BOOL before = FALSE;
        atl::CComQIPtr<IFqElement> left(a.p), right(b.p);
        return SUCCEEDED(hold->Compare(left, right, &before)) && before;
    });
}
