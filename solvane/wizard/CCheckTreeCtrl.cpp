/*
 * Keeps each item's check value in the item's own state-image bits, so no separate list is needed.
 * A mouse press is hit-tested, selects the item and, on the state icon, flips it with ToggleCheck,
 * which hands the new value down the subtree through CascadeChildren. The press leaves its hit
 * flags and outcome in members, and OnClick uses them to answer the notification and tell the
 * parent.
 */
#include "CCheckTreeCtrl.h"

#include "WizardConstants.h"

#include "mfc/CWinApp.h"

BEGIN_MESSAGE_MAP(CCheckTreeCtrl, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_NOTIFY_REFLECT(NM_CLICK, &CCheckTreeCtrl::OnClick)
ON_NOTIFY_REFLECT(TVN_KEYDOWN, &CCheckTreeCtrl::OnTreeKeyDown)
END_MESSAGE_MAP()

namespace {
const UINT kStateImageMask = TVIS_STATEIMAGEMASK;
const int kStateImageShift = 12;
}  // namespace

CCheckTreeCtrl::CCheckTreeCtrl() : m_hitFlags(0), m_images(nullptr), m_changed(FALSE) {}

CCheckTreeCtrl::~CCheckTreeCtrl()
{
    // The tree view does not destroy a state image list itself, so the control releases the one it
    // loaded.
    if (m_images)
        ImageList_Destroy(m_images);
}

BOOL CCheckTreeCtrl::SetCheckImages(UINT bitmapId)
{
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = ImageList_LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId), STATE_IMAGE_WIDTH, 1,
                                    RGB(255, 255, 255), IMAGE_BITMAP, LR_DEFAULTCOLOR);
    if (!m_images)
        return FALSE;
    SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, LPARAM(m_images));
    return TRUE;
}

int CCheckTreeCtrl::GetCheck(HTREEITEM item) const
{
    const UINT state = UINT(SendMessage(TVM_GETITEMSTATE, WPARAM(item), kStateImageMask));
    // The image index sits in bits 12 to 15: a state of 0x2000 gives 2, CHECK_CHECKED.
    return int((state & kStateImageMask) >> kStateImageShift);
}

void CCheckTreeCtrl::SetCheck(HTREEITEM item, int value)
{
    TVITEMW it = {};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = item;
    it.stateMask = kStateImageMask;
    it.state = INDEXTOSTATEIMAGEMASK(value);
    SendMessage(TVM_SETITEMW, 0, LPARAM(&it));
}

void CCheckTreeCtrl::CascadeChildren(HTREEITEM item, BOOL checked)
{
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
    {
        switch (GetCheck(child))
        {
        case CHECK_UNCHECKED:
        case CHECK_CHECKED:
            SetCheck(child, checked ? CHECK_CHECKED : CHECK_UNCHECKED);
            break;
        case CHECK_GREY_UNCHECKED:
        case CHECK_GREY_CHECKED:
            SetCheck(child, checked ? CHECK_GREY_CHECKED : CHECK_GREY_UNCHECKED);
            break;
        default:
            break;
        }
        // The descent goes on below a child without a check image too, so checks deeper down still
        // follow.
        CascadeChildren(child, checked);
    }
}

BOOL CCheckTreeCtrl::ToggleCheck(HTREEITEM item)
{
    const int state = item ? GetCheck(item) : CHECK_NONE;
    if (state != CHECK_UNCHECKED && state != CHECK_CHECKED)
        return FALSE;
    const BOOL checked = state == CHECK_UNCHECKED;
    SetCheck(item, checked ? CHECK_CHECKED : CHECK_UNCHECKED);
    CascadeChildren(item, checked);
    return TRUE;
}

void CCheckTreeCtrl::OnLButtonDown(UINT flags, CPoint pt)
{
    // Reset at each press, so a click beside a check is reported to the parent as no change.
    m_changed = FALSE;
    TVHITTESTINFO hit = {};
    hit.pt = pt;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, LPARAM(&hit)));
    m_hitFlags = hit.flags;
    if (item)
        SelectItem(item);
    if (item && (hit.flags & TVHT_ONITEMSTATEICON))
        m_changed = ToggleCheck(item);
    // Comes last because the default handling can send NM_CLICK before it returns, and OnClick
    // needs both members set by then.
    CTreeCtrl::OnLButtonDown(flags, pt);
}

// A result of 1 on the state icon stops the tree's default click processing; elsewhere 0 lets it
// run.
void CCheckTreeCtrl::OnClick(NMHDR*, LRESULT* result)
{
    *result = (m_hitFlags & TVHT_ONITEMSTATEICON) ? 1 : 0;
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_CHECKTREE_CLICK, WPARAM(m_changed), 0);
}

void CCheckTreeCtrl::OnTreeKeyDown(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CCheckTreeCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_SPACE)
        return;
    CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}
