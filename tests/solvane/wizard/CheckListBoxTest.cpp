// The check list box in a window of its own: item records that follow their items, the check styles
// under mouse and keys with the parent's CLBN_CHKCHANGE, read-only lists, and how items are drawn.
#include "CListBoxEx.h"
#include "WizardResource.h"
#include "WizardTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const UINT kListId = 1079;
// LBS_HASSTRINGS makes the owner-drawn list keep its texts, so they can be read back.
// LBS_NOINTEGRALHEIGHT keeps the window at its full height, which leaves room under a few items
// for ClickBelowLast.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS |
                         LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;

// The list's parent: counts the check notifications.
class HostWnd : public CWnd
{
public:
    int checkChanges = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // WM_COMMAND carries the notification code in the high word and the control id in the low
        // word. The message still goes to the base class, so its usual handling is not cut off.
        if (HIWORD(wParam) == CLBN_CHKCHANGE && LOWORD(wParam) == kListId)
            ++checkChanges;
        return CWnd::OnCommand(wParam, lParam);
    }
};

class CheckListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CheckListBoxTestHost";
        // Runs for each test; after the first one the class exists already and the call fails
        // without harm, so the result is not tested.
        RegisterClassW(&wc);
        ASSERT_TRUE(m_host.CreateEx(0, L"CheckListBoxTestHost", L"host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 360, 300,
                                    nullptr, nullptr));
        HWND list = CreateWindowExW(0, L"LISTBOX", L"", kListStyle, 10, 10, 300, 240, m_host.m_hWnd,
                                    HMENU(UINT_PTR(kListId)), nullptr, nullptr);
        ASSERT_TRUE(list);
        SendMessageW(list, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        // An ordinary list box is created first and then taken over by the control, while it is
        // still empty. Items are added only after this, through the control.
        ASSERT_TRUE(m_list.SubclassWindow(list));
        ASSERT_TRUE(m_list.SetCheckImages(IDB_RADIO_OFF, IDB_RADIO_ON, IDB_RADIO_ON, RGB(255, 0, 255)));
        m_list.ShowCheckImages(TRUE);
    }
    void TearDown() override
    {
        // The list goes first, while its parent still exists; destroying the host first would take
        // the child window with it.
        m_list.DestroyWindow();
        m_host.DestroyWindow();
    }
    // Expects an empty list, because item i must land at index i. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(i, m_list.AddString((L"item " + std::to_wstring(i)).c_str()));
    }
    // Three pixels from the left edge lies in the check image, and 30 pixels past the check width
    // lies in the text. For an item spanning rows 16 to 32 the point is at row 24.
    POINT PointIn(int index, bool inCheck)
    {
        RECT rc = {};
        m_list.GetItemRect(index, &rc);
        POINT pt = {inCheck ? rc.left + 3 : rc.left + m_list.GetCheckWidth() + 30, (rc.top + rc.bottom) / 2};
        return pt;
    }
    // SendMessage returns only after the list has handled the click, so results can be compared
    // right away, and the real mouse is not involved.
    void Click(POINT pt)
    {
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }
    void ClickItem(int index, bool inCheck = false) { Click(PointIn(index, inCheck)); }
    // Needs at least one item, and free space of more than 20 pixels under the last one.
    void ClickBelowLast()
    {
        RECT rc = {};
        m_list.GetItemRect(m_list.GetCount() - 1, &rc);
        Click(POINT{rc.left + 40, rc.bottom + 20});
    }
    // Gives one digit per item in list order: "010" means that only the second of three items is
    // checked.
    std::string Checks()
    {
        std::string s;
        for (int i = 0; i < m_list.GetCount(); ++i)
            s += char('0' + m_list.GetCheck(i));
        return s;
    }
    std::wstring Text(int index)
    {
        CString s;
        m_list.GetText(index, s);
        return std::wstring(s.GetString());
    }

    HostWnd m_host;
    CListBoxEx m_list;
};

// Everything an item carries stays with it when items are inserted before it, moved or deleted.
TEST_F(CheckListBoxTest, ItemRecordsFollowTheirItems)
{
    Fill(3);
    m_list.SetCheckStyle(BS_AUTOCHECKBOX);
    m_list.SetCheck(1, 1);
    ASSERT_TRUE(m_list.SetItemTextColor(1, RGB(1, 2, 3)));
    ASSERT_TRUE(m_list.SetItemTipText(1, L"tip of one"));
    ASSERT_TRUE(m_list.SetCellTextColor(1, 1, RGB(200, 0, 0)));
    // The two data values differ, so a mix-up between them would show.
    ASSERT_TRUE(m_list.SetItemDataValue(1, 11));
    ASSERT_TRUE(m_list.SetItemDataValue2(1, 12));
    ASSERT_TRUE(m_list.SetItemImage(1, 4, FALSE));
    ASSERT_TRUE(m_list.EnableItem(2, FALSE, FALSE));

    // Each old item moves down by one: item 1 is now at 2 and the disabled item 2 at 3, while
    // index 1 holds item 0, for which nothing was set.
    ASSERT_EQ(0, m_list.InsertString(0, L"new first"));
    EXPECT_EQ(L"item 1", Text(2));
    EXPECT_EQ(1, m_list.GetCheck(2));
    EXPECT_EQ(0, m_list.GetCheck(1));
    EXPECT_EQ(L"tip of one", std::wstring(m_list.GetItemTipText(2).GetString()));
    EXPECT_EQ(L"", std::wstring(m_list.GetItemTipText(1).GetString()));
    EXPECT_EQ(11, m_list.GetItemDataValue(2));
    EXPECT_EQ(12, m_list.GetItemDataValue2(2));
    EXPECT_EQ(4, m_list.GetItemImage(2));
    EXPECT_FALSE(m_list.IsItemEnabled(3));
    EXPECT_TRUE(m_list.IsItemEnabled(2));
    // A fresh item has its own record: image as given, data 0.
    EXPECT_EQ(-1, m_list.GetItemImage(0));
    EXPECT_EQ(0, m_list.GetItemDataValue(0));

    // Moved to the top, then the item before it deleted: still the same record.
    ASSERT_EQ(0, m_list.MoveTop(2));
    // The order is now item 1, new first, item 0, item 2, and the selection is on the moved item.
    EXPECT_EQ(L"item 1", Text(0));
    EXPECT_EQ(0, m_list.GetCurSel());
    // Removes "new first", which leaves item 1, item 0, item 2. Item 1 keeps index 0, and item 2
    // comes back from 3 to 2, still disabled.
    ASSERT_NE(LB_ERR, m_list.DeleteString(1));
    EXPECT_EQ(L"item 1", Text(0));
    EXPECT_EQ(1, m_list.GetCheck(0));
    EXPECT_EQ(11, m_list.GetItemDataValue(0));
    EXPECT_EQ(L"tip of one", std::wstring(m_list.GetItemTipText(0).GetString()));
    EXPECT_EQ(L"item 2", Text(2));
    EXPECT_FALSE(m_list.IsItemEnabled(2));

    // The ends: nothing moves.
    EXPECT_EQ(0, m_list.MoveUp(0));
    // A move past either end returns the item's own index, which tells it apart from the -1 for an
    // index that doesn't exist.
    EXPECT_EQ(2, m_list.MoveDown(2));
    EXPECT_EQ(L"item 1", Text(0));
    EXPECT_EQ(-1, m_list.MoveItem(7, 0));
    EXPECT_EQ(-1, m_list.GetItemDataValue(9));
    // An unknown index reads as unchecked, not as -1 like the data value above.
    EXPECT_EQ(0, m_list.GetCheck(9));
}

// LB_GETITEMDATA and LB_SETITEMDATA through the window reach the record's user data.
TEST_F(CheckListBoxTest, ItemDataThroughTheWindow)
{
    Fill(2);
    // Before a caller has set a value, the message still returns something that is neither 0 nor
    // LB_ERR.
    const LRESULT record = m_list.SendMessage(LB_GETITEMDATA, 0);
    ASSERT_NE(0, record);
    ASSERT_NE(LB_ERR, record);
    // Holds when the message returns 0, since 0 + 1 is 1; LB_ERR is -1 and would give 0.
    EXPECT_EQ(1, m_list.SendMessage(LB_SETITEMDATA, 1, 0x1234) + 1);
    EXPECT_EQ(0x1234, m_list.SendMessage(LB_GETITEMDATA, 1));
    EXPECT_EQ(LB_ERR, m_list.SendMessage(LB_SETITEMDATA, 5, 1));
    // The list's own data of the item is untouched by the caller's value.
    ASSERT_TRUE(m_list.SetItemDataValue(1, 7));
    EXPECT_EQ(7, m_list.GetItemDataValue(1));
    // Changing the check afterwards must not overwrite the caller's value either.
    m_list.SetCheck(1, 1);
    EXPECT_EQ(0x1234, m_list.SendMessage(LB_GETITEMDATA, 1));
    // The list is emptied while item 1 still carries the caller's 0x1234, so clearing has to cope
    // with such a value.
    m_list.ResetContent();
    EXPECT_EQ(0, m_list.GetCount());
}

// One row gives the state to set up, the place to click and the checks and notification count that
// must follow. With item -1 the inCheck flag has no effect, and a disabled row needs a real item
// index.
struct ClickCase
{
    const char* name;
    UINT style;
    const char* before; // checks before, one digit per item
    int select;         // current selection before the click (-1 none)
    int item;           // clicked item, -1 below the last
    bool inCheck;
    bool disabled;      // the clicked item's check record is disabled
    const char* after;
    int notifications;
};

TEST_F(CheckListBoxTest, ClicksByStyle)
{
    // A radio click works anywhere on the item and notifies even if nothing changes. Below the
    // last item it acts on the selection: selected item 1 turns "100" into "010", and no selection
    // clears every check. The automatic check box reacts only inside the check image, and the two
    // styles without AUTO leave checks alone.
    const ClickCase cases[] = {
        {"radio checks the clicked item", BS_RADIOBUTTON, "100", 0, 2, false, false, "001", 1},
        {"radio keeps a checked item", BS_RADIOBUTTON, "010", 1, 1, false, false, "010", 1},
        {"radio ignores a disabled item", BS_RADIOBUTTON, "100", 0, 2, false, true, "100", 0},
        {"radio below the last checks the selected", BS_RADIOBUTTON, "100", 1, -1, false, false, "010", 1},
        {"radio below the last without selection", BS_RADIOBUTTON, "100", -1, -1, false, false, "000", 1},
        {"auto checkbox toggles in the check", BS_AUTOCHECKBOX, "000", -1, 1, true, false, "010", 1},
        {"auto checkbox toggles back", BS_AUTOCHECKBOX, "010", -1, 1, true, false, "000", 1},
        {"auto checkbox outside the check", BS_AUTOCHECKBOX, "000", -1, 1, false, false, "000", 0},
        {"checkbox never toggles", BS_CHECKBOX, "000", -1, 1, true, false, "000", 0},
        {"3-state never toggles", BS_3STATE, "000", -1, 1, true, false, "000", 0},
    };
    for (const ClickCase& c : cases)
    {
        // Every row starts with three new items, so no disabled flag or check carries over from
        // the row before.
        m_list.ResetContent();
        Fill(3);
        m_list.SetCheckStyle(c.style);
        for (int i = 0; i < 3; ++i)
            m_list.SetCheck(i, c.before[i] - '0');
        m_list.SetCurSel(c.select);
        if (c.disabled)
            m_list.Enable(c.item, FALSE);
        // Cleared after the setup, so that only notifications caused by the click are counted.
        m_host.checkChanges = 0;
        if (c.item < 0)
            ClickBelowLast();
        else
            ClickItem(c.item, c.inCheck);
        EXPECT_EQ(std::string(c.after), Checks()) << c.name;
        EXPECT_EQ(c.notifications, m_host.checkChanges) << c.name;
    }
}

TEST_F(CheckListBoxTest, AutoThreeStateCyclesAndReadOnlyChangesNothing)
{
    Fill(2);
    m_list.SetCheckStyle(BS_AUTO3STATE);
    std::string seen;
    // Three clicks take the check from 0 to 1, to 2 and back to 0, which reads "120", with one
    // notification each.
    for (int i = 0; i < 3; ++i)
    {
        ClickItem(0, true);
        seen += char('0' + m_list.GetCheck(0));
    }
    EXPECT_EQ("120", seen);
    EXPECT_EQ(3, m_host.checkChanges);

    m_list.SetReadOnly(TRUE);
    m_list.SetCurSel(1);
    m_host.checkChanges = 0;
    ClickItem(0, true);
    EXPECT_EQ(0, m_list.GetCheck(0));
    // The click on a read-only list changes no check but does clear the selection, which was on
    // item 1.
    EXPECT_EQ(-1, m_list.GetCurSel());
    // Selects an item again, so the keys have something to act on; neither Space nor Down may
    // change the check or move the selection.
    m_list.SetCurSel(0);
    m_list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    m_list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(0, m_list.GetCheck(0));
    EXPECT_EQ(0, m_list.GetCurSel());
    EXPECT_EQ(0, m_host.checkChanges);
}

TEST_F(CheckListBoxTest, KeysCarryTheRadioCheckWithTheCaret)
{
    Fill(3);
    m_list.SetCheckStyle(BS_RADIOBUTTON);
    m_list.SetCurSel(0);
    m_list.SetCheck(0, 1);
    // Down moves the selection from item 0 to item 1, and the single radio check goes along with
    // it.
    m_list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ("010", Checks());
    EXPECT_EQ(1, m_list.GetCurSel());
    m_list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ("001", Checks());
    m_list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ("010", Checks());
    // Space advances the caret item twice: unchanged, two notifications.
    m_host.checkChanges = 0;
    m_list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ("010", Checks());
    EXPECT_EQ(2, m_host.checkChanges);
    // Left and right change nothing.
    m_list.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ("010", Checks());
    EXPECT_EQ(1, m_list.GetCurSel());
}

TEST_F(CheckListBoxTest, SettersRefuseWhatTheyDoNotKnow)
{
    Fill(1);
    m_list.SetFocusRectMode(CListBoxEx::FOCUS_TEXT, FALSE);
    // 3 is not accepted as a mode, so FOCUS_TEXT from the call before must remain.
    m_list.SetFocusRectMode(3, FALSE);
    EXPECT_EQ(int(CListBoxEx::FOCUS_TEXT), m_list.GetFocusRectMode());
    m_list.SetCheckStyle(BS_AUTOCHECKBOX);
    // State 2 is accepted only by a three-state style: here the check stays 0, while the same call
    // under BS_AUTO3STATE below stores 2.
    m_list.SetCheck(0, 2);
    EXPECT_EQ(0, m_list.GetCheck(0));
    m_list.SetCheckStyle(BS_AUTO3STATE);
    m_list.SetCheck(0, 2);
    EXPECT_EQ(2, m_list.GetCheck(0));
}

// Draws item 0 into a bitmap of its own through the owner-draw path.
class DrawnItem
{
public:
    DrawnItem(CListBoxEx& list, UINT state)
    {
        RECT rc = {};
        list.GetItemRect(0, &rc);
        m_width = rc.right - rc.left;
        m_height = rc.bottom - rc.top;
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        // Made from the screen DC, because a new memory DC holds a one-pixel monochrome bitmap and
        // a bitmap compatible with it would have no colours.
        m_bitmap = CreateCompatibleBitmap(screen, m_width, m_height);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT all = {0, 0, m_width, m_height};
        // A new bitmap has undefined contents, so it gets a known background before pixels are
        // counted or compared.
        FillRect(m_dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = kListId;
        dis.itemID = 0;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = list.m_hWnd;
        dis.hDC = m_dc;
        // The bitmap holds just this item, so the rectangle starts at 0,0 and not at the item's
        // place in the list.
        dis.rcItem = all;
        LRESULT result = 0;
        // Calls the control's handler directly, so nothing depends on the parent passing on
        // WM_DRAWITEM or on the window being repainted.
        list.OnChildNotify(WM_DRAWITEM, kListId, LPARAM(&dis), &result);
    }
    ~DrawnItem()
    {
        // A bitmap can't be deleted while it is selected into a DC, so the old one is put back
        // first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // Pixels of the colour in rows [top, bottom).
    int Count(COLORREF color, int top, int bottom, int left = 0) const
    {
        int n = 0;
        // Each matching pixel adds 1, because the comparison's result is used as a number. Columns
        // run from left to the right edge of the bitmap.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < m_width; ++x)
                n += GetPixel(m_dc, x, y) == color;
        return n;
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }
    int Height() const { return m_height; }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    int m_width;
    int m_height;
};

TEST_F(CheckListBoxTest, TwoLineItemDrawsItsFormattedLineInItsColour)
{
    // A red that differs from the window text colour, so the pixels of the two lines can be
    // counted apart.
    const COLORREF lineColor = RGB(200, 0, 0);
    ASSERT_EQ(0, m_list.AddString(L"WWWW\r\nWWWW"));
    ASSERT_TRUE(m_list.SetCellTextColor(0, 1, lineColor));
    {
        DrawnItem drawn(m_list, 0);
        // Makes sure that the item is tall enough for two lines before it is split into halves.
        ASSERT_GT(drawn.Height(), 20);
        // With a height of 26 the middle is 13: rows 0 to 11 must have no red, and rows 12 to 25
        // must have more than 10 such pixels. A lower bound is used because the exact count
        // depends on how the font is drawn.
        const int middle = drawn.Height() / 2;
        EXPECT_EQ(0, drawn.Count(lineColor, 0, middle - 1)) << "first line in the item colour";
        EXPECT_GT(drawn.Count(lineColor, middle - 1, drawn.Height()), 10) << "second line in the format colour";
        EXPECT_GT(drawn.Count(GetSysColor(COLOR_WINDOWTEXT), 0, middle), 10);
    }
    {
        DrawnItem drawn(m_list, ODS_SELECTED);
        // Flips the colour bits and masks off the top byte, which is 0 in an RGB colour: black
        // 0x000000 becomes white 0xFFFFFF.
        const COLORREF inverted = ~GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF;
        const int middle = drawn.Height() / 2;
        // In a selected item the line's own colour gives way, and both lines are drawn in the
        // inverted text colour.
        EXPECT_EQ(0, drawn.Count(lineColor, 0, drawn.Height()));
        EXPECT_GT(drawn.Count(inverted, 0, middle), 5);
        EXPECT_GT(drawn.Count(inverted, middle, drawn.Height()), 5);
    }
}

TEST_F(CheckListBoxTest, CheckStateOutsideTheImagesDrawsTheUncheckedImage)
{
    Fill(1);
    m_list.SetCheckStyle(BS_AUTO3STATE);
    // Sets the check, draws the item afresh and returns the top left 18 by 18 pixels row by row,
    // so two results can be compared as whole vectors.
    auto checkColumn = [&](int check) {
        m_list.SetCheck(0, check);
        DrawnItem drawn(m_list, 0);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                pixels.push_back(drawn.Pixel(x, y));
        return pixels;
    };
    const std::vector<COLORREF> unchecked = checkColumn(0);
    EXPECT_NE(unchecked, checkColumn(1));
    // The item was at state 1 just before, so a match with the unchecked picture shows that 5 did
    // not simply leave the checked image in place.
    EXPECT_EQ(unchecked, checkColumn(5));
}

}  // namespace
