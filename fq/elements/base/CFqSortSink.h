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

// A stable merge of runs of the order (indices into a list), bottom up: every loop is bounded by the
// list, so a comparer that answers both ways or differently each time gives some order but never a read
// outside it. A consistent comparer gives its order, equal elements keeping theirs.
template <class Before>
void FqStableSortOrder(std::vector<size_t> &order, Before before)
{
    const size_t count = order.size();
    std::vector<size_t> merged(count);
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t low = 0; low < count; low += 2 * width) {
            const size_t middle = std::min(low + width, count), high = std::min(low + 2 * width, count);
            size_t left = low, right = middle, out = low;
            while (left < middle && right < high)
                merged[out++] = before(order[right], order[left]) ? order[right++] : order[left++];
            while (left < middle)
                merged[out++] = order[left++];
            while (right < high)
                merged[out++] = order[right++];
        }
        order.swap(merged);
    }
}

// Orders the elements by the comparer, stably; the comparer is held while it runs. Nothing for a null
// comparer. A failed comparison counts as "not before".
template <class T>
void SortElements(std::vector<atl::CComPtr<T>> &elements, IFqElementSort *sorter)
{
    atl::CComPtr<IFqElementSort> hold(sorter);
    if (!hold || elements.size() < 2)
        return;
    std::vector<atl::CComQIPtr<IFqElement>> asElements;
    std::vector<size_t> order;
    for (size_t i = 0; i < elements.size(); ++i) {
        asElements.emplace_back(elements[i].p);
        order.push_back(i);
    }
    FqStableSortOrder(order, [&](size_t a, size_t b) {
        BOOL before = FALSE;
        return SUCCEEDED(hold->Compare(asElements[a], asElements[b], &before)) && before;
    });
    std::vector<atl::CComPtr<T>> sorted;
    sorted.reserve(elements.size());
    for (size_t index : order)
        sorted.push_back(elements[index]);
    elements.swap(sorted);
}
