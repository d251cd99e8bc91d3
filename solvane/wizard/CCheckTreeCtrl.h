// A tree view whose state images serve as check boxes: a click on an item's check flips it, and all its
// descendants follow (greyed ones stay greyed). The keyboard never toggles a check.
#pragma once

#include "mfc/CControls.h"

class CCheckTreeCtrl : public CTreeCtrl
{
public:
    // State image values (bits 12..15 of the item state).
    enum
    {
        CHECK_NONE = 0,
        CHECK_UNCHECKED = 1,
        CHECK_CHECKED = 2,
        CHECK_GREY_UNCHECKED = 3,
        CHECK_GREY_CHECKED = 4,
        STATE_IMAGE_WIDTH = 16,
    };

    CCheckTreeCtrl();
    ~CCheckTreeCtrl() override;

    BOOL SetCheckImages(UINT bitmapId);
    int GetCheck(HTREEITEM item) const;
    void SetCheck(HTREEITEM item, int value);
    // Flips an item showing 1 or 2 and makes its descendants follow; FALSE for any other item.
    BOOL ToggleCheck(HTREEITEM item);
    BOOL WasChanged() const { return m_changed; }

protected:
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnClick(NMHDR* hdr, LRESULT* result);
    void OnTreeKeyDown(NMHDR* hdr, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    void CascadeChildren(HTREEITEM item, BOOL checked);

    UINT m_hitFlags;
    HIMAGELIST m_images;
    BOOL m_changed;
};
