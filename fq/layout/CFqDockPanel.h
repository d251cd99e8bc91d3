// The dock panel: each child, in insertion order, takes a strip from one side of the space still free
// (its "dock" attach parameter: left, right, top, bottom) or all that is left (fill, which ends the
// pass). A minimum size can be kept for the free space; the strips give way to keep it.
#pragma once

#include <list>
#include <vector>

#include "atl/ComPtr.h"
#include "CFqPanel.h"

enum FQ_DOCK {
    FQDOCK_LEFT = 0,
    FQDOCK_RIGHT = 1,
    FQDOCK_TOP = 2,
    FQDOCK_BOTTOM = 3,
    FQDOCK_FILL = 4,
};

class CFqDockPanel : public CFqPanel {
public:
    CFqDockPanel();

    HRESULT Uninit() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;

    HRESULT get_minFillSize(SIZE *size);
    HRESULT put_minFillSize(SIZE size);

protected:
    HRESULT Arrange(IFqFrame *child) override;

private:
    struct Entry {
        atl::CComPtr<IFqFrame> child;
        int dock;
        // The child's own size, kept while the rectangle the panel gave it is squeezed by the
        // minimum fill size, so that the strip comes back when there is room again.
        SIZE natural;
        SIZE placed;
        bool wasPlaced;
    };
    void PutRect(Entry &e, RECT r);
    // Writes the sizes learnt by a pass back to the list, unless it changed meanwhile.
    void KeepPlacements(const std::vector<Entry> &entries, unsigned generation);

    std::list<Entry> m_docks; // insertion order drives the layout
    unsigned m_generation;    // changes with every insertion and removal
    SIZE m_minFillSize;
};
