// The stack panel: lines its items up in an order of its own (separate from the frames' z-order) by
// orientation: 0 top to bottom, 1 left to right, 2 and 3 flowing into columns or rows that wrap at
// the edge, 4 and 5 sharing the client height or width equally. "same" gives every item the first
// present item's size; "fillItem" gives one item all the room the others leave (orientations 0, 1).
// It measures itself from its items, and code can reorder them by index or sort them by a comparer.
#pragma once

#include <climits>
#include <vector>

#include "atl/ComPtr.h"
#include "CFqPanel.h"
#include "FqLayout.h"

enum FQ_STACK_ORIENTATION {
    FQSTACK_VERTICAL = 0,
    FQSTACK_HORIZONTAL = 1,
    FQSTACK_VERTICAL_FLOW = 2,
    FQSTACK_HORIZONTAL_FLOW = 3,
    FQSTACK_VERTICAL_SPLIT = 4,
    FQSTACK_HORIZONTAL_SPLIT = 5,
};

// No fill item; -1 names the last item.
const int kFqNoFillItem = INT_MIN;
const int kFqLastFillItem = -1;

class CFqStackPanel : public CFqPanel {
public:
    CFqStackPanel();

    HRESULT Uninit() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT LayoutChild(IFqFrame *child) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    // Appended slots, in order.
    virtual HRESULT put_orientation(int value);
    virtual HRESULT get_orientation(int *value);
    virtual HRESULT put_same(BOOL value);
    virtual HRESULT get_same(BOOL *value);
    virtual HRESULT SetLayoutOnInsert(BOOL value);
    virtual HRESULT GetLayoutOnInsert(BOOL *value);
    virtual HRESULT put_fillItem(int value);
    virtual HRESULT get_fillItem(int *value);

    HRESULT GetItem(int index, IFqFrame **item);
    HRESULT SetSorter(IFqElementSort *sorter);
    HRESULT Sort();
    HRESULT Sort(int) { return Sort(); } // the panel interface's form, its argument unused
    HRESULT InsertItem(IFqFrame *frame, int index);
    HRESULT MoveItem(IFqFrame *frame, int index);

    bool IsSortPending() const { return m_sortPending; }

protected:
    HRESULT Arrange(IFqFrame *child) override;

private:
    typedef std::vector<atl::CComPtr<IFqFrame>> Items;

    // Index of the frame in the order, searched from the end (where inserts land); -1 when absent.
    int IndexOf(IFqFrame *frame) const;
    void Stack(IFqFrame *child);
    void Flow();
    void Split();
    void Fill();
    // The outer size (margins included) of an item as the measure counts it.
    static SIZE OuterSize(IFqFrame *item);
    // Flows outer sizes into columns (vertical) or rows against a limit: the sum of the column
    // widths (row heights).
    static int FlowExtent(const std::vector<SIZE> &sizes, bool vertical, int limit);
    bool TakesNoRoom(IFqFrame *child);

    int m_orientation;
    BOOL m_same;
    Items m_items;
    atl::CComPtr<IFqElementSort> m_sorter;
    BOOL m_layoutOnInsert;
    bool m_sortPending;
    int m_fillItem;
};

// Sorts by an outside comparer (Compare(a, b) answers whether a goes before b). Bottom-up merge: every
// read stays in bounds and the order stays a permutation whatever the comparer answers, even when its
// answers contradict each other; equal items keep their order.
void FqSortFrames(std::vector<atl::CComPtr<IFqFrame>> &items, IFqElementSort *sorter);
