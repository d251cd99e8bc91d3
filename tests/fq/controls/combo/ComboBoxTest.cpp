// The combo box from markup in a real window, driven by real mouse and keyboard input: the three
// styles opening and closing the list (press, Alt+Down, F4, an outside click), the arrow keys and the
// wheel moving the selection, a click choosing an item, typing into the editable part filtering the
// list, the events with their bags and order, the magnified hot row, the erase button, the tip over a
// cut text, the list's place on the screen; the closed box, the open list and the lit row read back as
// pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "FqComboBox.h"
#include "FqEdit.h"
#include "ManualTimers.h"
#include "RealInput.h"
#include "controls/combo/CFqComboBoxList.h"
#include "elements/frames/CFqFrame.h"
#include "ComboFixture.h"

using atl::CComPtr;
using atl::CComQIPtr;
using namespace ComboInput;
using namespace ComboLook;

namespace {

const COLORREF kListBkg = RGB(0x20, 0x80, 0x20);

// Builds on the shared combo window fixture, which holds the window, the box and the event log.
// The helpers ask the box again on each call and keep no copy, so they show its state at that
// moment. OpenBox has to run first, since the others work on the box it creates.
class ComboBoxFixture : public ComboWindowFixture<IFqComboBox> {
protected:
    // A window with one combo box over the given attributes and items, a second control after it.
    void OpenBox(const std::string &attributes, const std::vector<std::string> &items, int windowTop = kTop)
    {
        // The picture comes first because the markup names its file.
        const std::string button = ButtonPicture(L"fq_combobox_button.bmp");
        std::string markup = "<Win name='main' rect='0,0,320,240' tabGroup='true'>" + BrushOf("background", RGB(255, 255, 255)) +
                             "<children><ComboBox name='combo' rect='" + std::to_string(kX) + "," + std::to_string(kY) + "," +
                             std::to_string(kX + kW) + "," + std::to_string(kY + kH) + "' tabOrder='1' " + attributes + ">" +
                             BrushOf("normalBkg", kNormalBkg) + BrushOf("highlightBkg", kHighlightBkg) +
                             BrushOf("pushedBkg", kPushedBkg) + BrushOf("itemNormalBkg", kItemBkg) +
                             BrushOf("itemHighlightBkg", kItemLit) + BrushOf("listBkg", kListBkg) +
                             "<buttonNormalDraw><Texture file='" + button + "'/></buttonNormalDraw><children>";
        // The text goes into a quoted attribute without escaping, so item texts must not contain
        // an apostrophe or markup characters.
        for (const std::string &item : items)
            markup += "<ComboBoxItem text='" + item + "'/>";
        // The edit after the box is a second place for the focus, used to take it away from the
        // box.
        markup += "</children></ComboBox><Edit name='second' rect='10,200,200,230' tabOrder='2'/></children></Win>";
        // Kept because the screen points below are worked out from the top the window was really
        // opened at.
        m_top = windowTop;
        OpenWindow(markup, L"combo", 320, 240, windowTop);
    }
    // Screen points of the box: its text part and its drop button.
    POINT TextPoint() const { return POINT{kLeft + kX + 20, m_top + kY + kH / 2}; }
    // Half a button's width in from the box's right edge and half way down, so the centre of the
    // drop button.
    POINT ButtonPoint() const { return POINT{kLeft + kX + kW - kButtonSide / 2, m_top + kY + kH / 2}; }
    void ClickBox(POINT p) { ClickAt(p.x, p.y); }
    CComPtr<IFqComboBoxList> List()
    {
        CComPtr<IFqComboBoxList> list;
        m_box->GetList(&list);
        return list;
    }
    HWND ListWindow() { return HwndOf(List()); }
    // The list counts as open when its window is visible. IsWindowVisible also answers FALSE for a
    // handle that is no window.
    bool ListOpen() { return IsWindowVisible(ListWindow()) != FALSE; }
    int State()
    {
        // The states are 0 for normal, 1 for hot and 2 for open, so -1 shows that the call filled
        // nothing in.
        int state = -1;
        m_box->GetState(&state);
        return state;
    }
    std::wstring Text()
    {
        CJvBSTR text;
        m_box->get_text(&text);
        return text.GetString();
    }
    int SelIndex()
    {
        // -1 is a real answer here, meaning no selection, so -2 marks an index that was not filled
        // in.
        int index = -2;
        m_box->GetCurSelIndex(&index);
        return index;
    }
    CComPtr<IFqComboBoxItem> Item(int index)
    {
        CComPtr<IFqComboBoxItem> item;
        List()->GetItem(index, &item);
        return item;
    }
    // A screen point in the middle of the list's row (rows from the list's top, margin 2).
    POINT RowPoint(int row)
    {
        // Row 2 gives 2 + 2 * 20 + 10 = 52 pixels below the list's top. This holds for rows of the
        // plain 20 pixels in a list that is not scrolled; a magnified row moves those after it.
        RECT r = {0, 0, 0, 0};
        GetWindowRect(ListWindow(), &r);
        return POINT{r.left + 30, r.top + 2 + row * 20 + 10};
    }
    COLORREF ListPixel(int x, int y) { return PaintedPixel(ListWindow(), x, y); }
    // There are two focuses to set: the framework's, on the box, and the system's, on its edit
    // window if it has one. Typed characters go to the window with the system focus.
    void FocusBox()
    {
        Focus(m_box);
        HWND edit = nullptr;
        m_box->GetEditHwnd(&edit);
        if (edit)
            ::SetFocus(edit);
        Settle();
    }
    std::vector<int> ComboEvents()
    {
        std::vector<int> ids;
        // This relies on the combo event ids being one unbroken range from the selection change to
        // the loss of focus. Other ids in the log, such as mouse events, are left out.
        for (int id : m_log->ids)
            if (id >= FQEVT_COMBO_SELCHANGE && id <= FQEVT_COMBO_KILLFOCUS)
                ids.push_back(id);
        return ids;
    }

    // The window's top on the screen, which a test may choose to place the box near an edge.
    int m_top = kTop;
};

// The usual items: four rows of 20 pixels and two margins of 2 make a list 84 high.
const std::vector<std::string> kFour = {"alpha", "beta", "gamma", "delta"};

// Style 1: any press on the box opens the list, a second press closes it; the closed, hot and open box
// and the list's rows are read back.
TEST_F(ComboBoxFixture, DropListOpensAndClosesOnAnyPress)
{
    // A fatal failure inside a helper ends just the helper, so this wrapper is what stops the test
    // when the window could not be opened.
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour));
    EXPECT_EQ(kNormalBkg, Pixel(kX + 40, kY + 3)) << "the closed box";
    EXPECT_EQ(kButton, Pixel(kX + kW - 4, kY + kH / 2)) << "the drop button at the right";
    MoveTo(TextPoint().x, TextPoint().y);
    EXPECT_EQ(1, State());
    EXPECT_EQ(kHighlightBkg, Pixel(kX + 40, kY + 3));

    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen()) << "a press on the text opens a drop list";
    EXPECT_EQ(2, State());
    EXPECT_EQ(kPushedBkg, Pixel(kX + 40, kY + 3));
    RECT list = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &list);
    EXPECT_EQ(kLeft + kX, list.left) << "under the box";
    EXPECT_EQ(m_top + kY + kH, list.top);
    EXPECT_EQ(kW, list.right - list.left) << "as wide as the box";
    // 4 * 20 for the rows plus a margin of 2 above and 2 below gives 84.
    EXPECT_EQ(4 * 20 + 4, list.bottom - list.top) << "four rows and the margins, below the list height";
    EXPECT_EQ(kItemBkg, ListPixel(100, 2 + 10)) << "an unlit row";
    EXPECT_EQ(kListBkg, ListPixel(1, 1)) << "the margin shows the list's background";

    ClickBox(TextPoint());
    EXPECT_FALSE(ListOpen()) << "a second press closes it";
    // The box goes back to hot, not to normal, because the pointer is still over it.
    EXPECT_EQ(1, State());
}

TEST_F(ComboBoxFixture, EditableWithButtonOpensOnlyFromTheButton)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='0'", kFour));
    // The edit is a window of its own inside the box, which is why a press on the text part can be
    // treated differently from one on the button.
    HWND edit = nullptr;
    m_box->GetEditHwnd(&edit);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_EQ(m_hwnd, GetParent(edit)) << "the edit sits in the box's window";

    MoveTo(TextPoint().x, TextPoint().y);
    // In this style the state follows the button area alone, unlike the drop list, where the
    // pointer on the text already gives 1.
    EXPECT_EQ(0, State()) << "only the button area lights";
    ClickBox(TextPoint());
    EXPECT_FALSE(ListOpen()) << "a press in the edit does not open the list";
    MoveTo(ButtonPoint().x, ButtonPoint().y);
    EXPECT_EQ(1, State());
    ClickBox(ButtonPoint());
    EXPECT_TRUE(ListOpen());
    ClickBox(ButtonPoint());
    EXPECT_FALSE(ListOpen()) << "the button closes it again";
}

TEST_F(ComboBoxFixture, EditableOpensOnAnyPress)
{
    // Style 2 has an edit as style 0 does, but a press in it opens the list without the button.
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='2'", kFour));
    ClickBox(TextPoint());
    EXPECT_TRUE(ListOpen()) << "a press in the edit of style 2 opens the list";
}

TEST_F(ComboBoxFixture, ClickOnARowChoosesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour));
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    const POINT row = RowPoint(2);
    MoveTo(row.x, row.y);
    // 2 + 2 * 20 + 10 = 52 is the middle of row 2 in the list window. The row above it is read as
    // well, to show that the light is on one of them and not on both.
    EXPECT_EQ(kItemLit, ListPixel(100, 2 + 2 * 20 + 10)) << "the row under the pointer is lit";
    EXPECT_EQ(kItemBkg, ListPixel(100, 2 + 1 * 20 + 10));
    // Cleared after the pointer has moved onto the row, so what follows comes from the click
    // alone.
    m_log->ids.clear();
    ClickBox(row);
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(L"gamma", Text());
    EXPECT_EQ(2, SelIndex());
    EXPECT_EQ(std::vector<int>{FQEVT_COMBO_SELCHANGE}, ComboEvents());
    // The pointer was on the list's row and not on the box when it closed, so the box is normal
    // and not hot.
    EXPECT_EQ(0, State()) << "closed from outside the box";

    // Open again: the selection is lit.
    ClickBox(TextPoint());
    // The pointer is on the box this time, so the lit row comes from the selection and not from
    // hovering.
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(kItemLit, ListPixel(100, 2 + 2 * 20 + 10));
}

TEST_F(ComboBoxFixture, OutsideClickClosesTheList)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour));
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    // From a thread of its own: a press on the window's background may start the system's move loop,
    // which runs until the release.
    const int x = kLeft + 250, y = m_top + 150;
    // Window point 250,150 is on bare background: the second control covers 10 to 200 across and
    // 200 to 230 down.
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, x, y, 0, 40},
                               {RealInputStep::kLeftDown, 0, 0, 0, 40},
                               {RealInputStep::kLeftUp, 0, 0, 0, 40}}));
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(0, State());
    EXPECT_EQ(-1, SelIndex()) << "nothing chosen";
}

TEST_F(ComboBoxFixture, KeysOpenCloseAndMoveTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour));
    FocusBox();
    // Nothing is selected yet, so Up starts from the end: index 3 of four. It changes the
    // selection while the list stays closed.
    PressKey(VK_UP);
    EXPECT_FALSE(ListOpen()) << "Up never opens";
    EXPECT_EQ(3, SelIndex()) << "from nothing, Up takes the last";
    PressKey(VK_UP);
    EXPECT_EQ(2, SelIndex());
    EXPECT_FALSE(ListOpen());
    // One press does both: it opens the list and moves the selection from 2 to 3.
    PressKey(VK_DOWN);
    EXPECT_TRUE(ListOpen()) << "Down opens";
    EXPECT_EQ(3, SelIndex()) << "and moves to the next";
    PressKey(VK_DOWN);
    EXPECT_EQ(3, SelIndex()) << "no wrap past the last";
    PressKey(VK_UP);
    EXPECT_EQ(2, SelIndex());
    EXPECT_EQ(L"gamma", Text());
    PressKey(VK_RETURN);
    EXPECT_FALSE(ListOpen()) << "Enter closes";
    PressKey(VK_F4);
    EXPECT_TRUE(ListOpen()) << "F4 opens";
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(ListOpen()) << "Escape closes";
    // Unlike plain Down, the chord opens the list without moving the selection; the index checked
    // at the end is still 2.
    PressChord(VK_MENU, VK_DOWN);
    EXPECT_TRUE(ListOpen()) << "Alt+Down opens";
    PressKey(VK_F4);
    EXPECT_FALSE(ListOpen()) << "F4 closes";
    EXPECT_EQ(2, SelIndex()) << "opening and closing keep the selection";
    const std::vector<int> keys = {VK_UP, VK_UP, VK_DOWN, VK_DOWN, VK_UP, VK_RETURN, VK_F4, VK_ESCAPE};
    // The size is checked first, since begin() + 8 on a shorter log would run past its end.
    ASSERT_GE(m_log->keys.size(), keys.size());
    // Just the first eight presses are compared. The Alt+Down chord and the last F4 come after
    // them and are not part of this check.
    EXPECT_EQ(keys, std::vector<int>(m_log->keys.begin(), m_log->keys.begin() + keys.size()))
        << "each key reached the box as 386 with its code";
}

TEST_F(ComboBoxFixture, WheelWrapsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour));
    FocusBox();
    // The pointer is put over the box and the focus is set too, since Windows may send the wheel
    // to either the focused window or the one under the pointer.
    MoveTo(TextPoint().x, TextPoint().y);
    Wheel(-1);
    EXPECT_EQ(0, SelIndex()) << "nothing selected, towards the user: the first";
    // The selection is set to the last item to test the wrap. The arrow keys stop at the ends of
    // the list, while the wheel goes round.
    m_box->SetCurSelIndex(3);
    Wheel(-1);
    EXPECT_EQ(0, SelIndex()) << "the last, towards the user: wraps to the first";
    Wheel(1);
    EXPECT_EQ(3, SelIndex()) << "the first, away: wraps to the last";
    EXPECT_FALSE(ListOpen());
}

TEST_F(ComboBoxFixture, TypingFiltersTheList)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='2'", {"apple", "apricot", "banana", "Apex"}));
    // The filter is turned on through its property after the window is open and before the first
    // character is typed.
    m_box->put_filter(TRUE);
    FocusBox();
    // The two characters leave apple and apricot. The match is case sensitive, so Apex is out, and
    // banana does not fit at all.
    TypeText(L"ap");
    ASSERT_TRUE(ListOpen()) << "typing opens the filtered list";
    int visible = -1;
    List()->GetVisibleItemCount(&visible);
    EXPECT_EQ(2, visible) << "apple and apricot; Apex differs in case";
    RECT r = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &r);
    // Two rows give 2 * 20 + 4 = 44, so the list window shrinks along with the filter.
    EXPECT_EQ(2 * 20 + 4, r.bottom - r.top) << "the list fits the shown rows";
    TypeText(L"z");
    List()->GetVisibleItemCount(&visible);
    EXPECT_EQ(0, visible);
    GetWindowRect(ListWindow(), &r);
    // No rows is a case of its own: the sum used for shown rows would give 0 * 20 + 4 = 4, but the
    // window is 2 high.
    EXPECT_EQ(2, r.bottom - r.top) << "no match: an empty list, not the last one";
    // Backspace takes the z away, so the text is "ap" again and its two matches return.
    PressKey(VK_BACK);
    List()->GetVisibleItemCount(&visible);
    EXPECT_EQ(2, visible);
    // Down moves among the rows the filter shows, and the chosen item's text replaces what was
    // typed.
    PressKey(VK_DOWN);
    EXPECT_EQ(L"apple", Text()) << "Down takes the first shown row";
    EXPECT_GT(m_log->Count(FQEVT_COMBO_EDITCHANGE), 0);
}

TEST_F(ComboBoxFixture, EditEventsCarryTheirBags)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='0'", kFour));
    FocusBox();
    EXPECT_GT(m_log->Count(FQEVT_COMBO_SETFOCUS), 0) << "389 when the edit takes the focus";
    // Cleared so that exactly one change event can be expected for the single character.
    m_log->ids.clear();
    TypeText(L"q");
    EXPECT_EQ(1, m_log->Count(FQEVT_COMBO_EDITCHANGE));
    // 390: a listener's "handle" keeps the selection request from the edit.
    m_log->swallowEvent = 0;
    // 0 and -1 mean the whole text, as with EM_SETSEL.
    m_box->SetSel(0, -1, TRUE);
    EXPECT_EQ(1, m_log->Count(FQEVT_COMBO_SETSEL));
    // Focus to the second control: 391.
    CComPtr<IFqControl> second = Find<IFqControl>(L"second");
    HWND other = nullptr;
    // The system focus has to leave the box's edit window, so the second control's own window
    // handle is needed and not just its frame.
    CComQIPtr<IFqEdit>(second)->get_hwnd(&other);
    ::SetFocus(other);
    Settle();
    EXPECT_GT(m_log->Count(FQEVT_COMBO_KILLFOCUS), 0);
}

// A listener that answers 390 with "handle" and 387 with "bCancel".
class Vetoes : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    // Answers by writing into the event's bag, where the box reads the reply once the listener has
    // returned. Ids are recorded without a filter, so a comparison with the full list also shows
    // an unexpected event.
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        ids.push_back(eventId);
        if (args && eventId == FQEVT_COMBO_SETSEL && handleSetSel)
            args->PutInt(L"handle", 1);
        if (args && eventId == FQEVT_COMBO_BEFOREDELETEITEM) {
            CComPtr<IFqComboBoxItem> item;
            // The interface is fetched into a smart pointer that lets go at the end of the block;
            // what goes into the vector is the bare address.
            Util::Data::GetInterface(args, L"pItem", item);
            items.push_back(item.p);
            if (cancelDelete)
                args->PutInt(L"bCancel", 1);
        }
        if (args && eventId == FQEVT_COMBO_ITEMDELETED) {
            CComPtr<IFqComboBoxItem> item;
            Util::Data::GetInterface(args, L"pItem", item);
            items.push_back(item.p);
        }
        return S_OK;
    }
    std::vector<int> ids;
    std::vector<IFqComboBoxItem *> items; // compared only, never called
    bool handleSetSel = false;
    bool cancelDelete = false;
};

TEST_F(ComboBoxFixture, DeletingIsVetoableAndClearsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='0'", kFour));
    CComPtr<Vetoes> vetoes;
    // Attach takes over the reference that the new object starts with, without adding another.
    vetoes.Attach(new Vetoes());
    CComQIPtr<IFqEventSupporter> events(m_box);
    events->AddAllEventListener(vetoes);
    m_box->SetCurSelIndex(1);
    ASSERT_EQ(L"beta", Text());

    vetoes->cancelDelete = true;
    // The result does not reveal the veto, so a caller has to look at the item count to know
    // whether the item is gone.
    EXPECT_EQ(S_OK, m_box->DeleteItem(Item(1))) << "a veto still answers S_OK";
    int count = 0;
    m_box->GetItemCount(&count);
    EXPECT_EQ(4, count);
    EXPECT_EQ(L"beta", Text());

    vetoes->cancelDelete = false;
    vetoes->ids.clear();
    vetoes->items.clear();
    // Holding a reference keeps the deleted item alive, so its address cannot be reused by another
    // object before the comparison below.
    CComPtr<IFqComboBoxItem> beta = Item(1);
    EXPECT_EQ(S_OK, m_box->DeleteItem(beta));
    m_box->GetItemCount(&count);
    EXPECT_EQ(3, count);
    EXPECT_EQ(L"", Text()) << "the deleted selection's text goes";
    EXPECT_EQ(-1, SelIndex());
    // Before the delete, the text cleared in the edit (385), all of it selected (390), the selection
    // gone (384), the delete.
    const std::vector<int> expected = {FQEVT_COMBO_BEFOREDELETEITEM, FQEVT_COMBO_EDITCHANGE, FQEVT_COMBO_SETSEL,
                                       FQEVT_COMBO_SELCHANGE, FQEVT_COMBO_ITEMDELETED};
    EXPECT_EQ(expected, vetoes->ids);
    EXPECT_EQ((std::vector<IFqComboBoxItem *>{beta.p, beta.p}), vetoes->items) << "both bags carry the item";

    // The same selection is requested twice, first with the request answered as handled and then
    // without. The second call reaching 1 to 3 shows that the first was stopped by the answer and
    // not by the text.
    vetoes->handleSetSel = true;
    m_box->put_text(CJvBSTR(L"abcdef"));
    m_box->SetSel(1, 3, TRUE);
    int start = -1, end = -1;
    m_box->GetSel(&start, &end);
    EXPECT_NE(1, start) << "a handled 390 keeps EM_SETSEL from the edit";
    vetoes->handleSetSel = false;
    m_box->SetSel(1, 3, TRUE);
    m_box->GetSel(&start, &end);
    EXPECT_EQ(1, start);
    EXPECT_EQ(3, end);
    // The listener is taken off before the test drops its own reference to it.
    events->DelAllEventListener(vetoes);
}

TEST_F(ComboBoxFixture, HotRowIsMagnified)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1' multiple='2.0' listHeight='300'", {"one", "two", "three", "four", "five"}));
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    const POINT row = RowPoint(0);
    MoveTo(row.x, row.y + 20 * 2 + 10); // the third row's area at rest heights 20, 20, ...
    int lit = -1;
    // The lit row is looked up by its state and not assumed from the pointer's position, because
    // magnifying a row shifts the ones below it.
    for (int i = 0; i < 5; ++i) {
        int state = 0;
        Item(i)->GetState(&state);
        if (state == 1)
            lit = i;
    }
    ASSERT_GE(lit, 0);
    RECT r = RectOf(Item(lit));
    // An item height of 20 times the multiple of 2.0 gives 40.
    EXPECT_EQ(40, r.bottom - r.top) << "the hot row twice the item height";
    // The last row has no neighbour below it. Otherwise the next row is 30 high, three quarters of
    // 40.
    if (lit + 1 < 5) {
        RECT n = RectOf(Item(lit + 1));
        EXPECT_EQ(30, n.bottom - n.top) << "its neighbour three quarters of that";
    }
}

TEST_F(ComboBoxFixture, SelectionIsScrolledIntoViewOnOpening)
{
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("row" + std::to_string(i));
    // Ten rows of 20 need 200 pixels, more than the list height of 104, so row 8, from 160 to 180,
    // is out of view until the list scrolls.
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1' listHeight='104'", ten));
    m_box->SetCurSelIndex(8);
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    CComPtr<IFqScrollView> view;
    List()->GetListView(&view);
    POINT offset = {0, 0};
    view->GetScrollOffset(&offset);
    RECT item = RectOf(Item(8));
    RECT viewRect = {0, 0, 0, 0};
    view->GetViewRect(&viewRect);
    // The row's bottom less the scroll offset is its place in the view. When it equals the view's
    // height, the list has scrolled just far enough to show the whole row.
    EXPECT_EQ(item.bottom - offset.y, viewRect.bottom - viewRect.top) << "row 8 ends at the view's bottom";
}

TEST_F(ComboBoxFixture, EraseButtonShowsOnTheLitRowAndDeletes)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1' eraseButton='true'", kFour));
    CComPtr<IFqComboBoxItem> beta = Item(1);
    CComPtr<IFqFrame> button;
    // The erase button is a child frame of the row, reached here as its first child.
    ASSERT_EQ(S_OK, beta->GetChild(0, &button)) << "the row has an erase button";
    // A size of its own gives the button an area that can be hit by the click below.
    button->put_size(SIZE{12, 12});
    BOOL hidden = FALSE;
    button->get_hidden(&hidden);
    EXPECT_TRUE(hidden) << "hidden while the row is not lit";
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    POINT row = RowPoint(1);
    MoveTo(row.x, row.y);
    button->get_hidden(&hidden);
    EXPECT_FALSE(hidden) << "shown on the lit row";
    RECT b = {0, 0, 0, 0};
    // The rectangle is read once the row is lit and the button shown, so the click goes to the
    // place where it is on the screen.
    button->GetScreenRect(&b);
    ClickAt((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    int count = 0;
    m_box->GetItemCount(&count);
    EXPECT_EQ(3, count);
    // The rows after the erased one move up, so index 1 is now gamma.
    EXPECT_EQ(L"gamma", ItemText(Item(1)));
    EXPECT_EQ(-1, SelIndex()) << "an erase is no choice";
}

TEST_F(ComboBoxFixture, CutTextAsksForTheTip)
{
    // Declared before the window opens, so that the tip's timer is there for the test to tick and
    // nothing waits for real time.
    ManualTimers timers;
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", {"short", "a text far too long for the row of this box to hold"}));
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    POINT row = RowPoint(0);
    MoveTo(row.x, row.y);
    EXPECT_TRUE(timers.running.empty()) << "a fitting text asks for no tip";
    row = RowPoint(1);
    MoveTo(row.x, row.y);
    // The tip's timer has id 1. It is running as soon as the pointer is on the row with the cut
    // text, and the tip appears after the tick.
    ASSERT_EQ(1u, timers.running.count(1)) << "the cut text asks for the tip";
    timers.Tick(1);
    PumpMessages();
    // The tip is reached through the list's implementation class, so the interface is cast down
    // and the result checked for null before use.
    auto *list = dynamic_cast<CFqComboBoxList *>(FqFrameImpl(List()));
    ASSERT_TRUE(list && list->Tip());
    HWND tip = HwndOf(list->Tip());
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT t = {0, 0, 0, 0}, item = {0, 0, 0, 0};
    GetWindowRect(tip, &t);
    Item(1)->GetScreenRect(&item);
    EXPECT_EQ(item.left, t.left) << "at the row's top left corner";
    EXPECT_EQ(item.top, t.top);
    // 20 pixels higher is the row above, whose text fits, so the tip goes and no new one takes its
    // place.
    MoveTo(row.x, row.y - 20);
    EXPECT_FALSE(IsWindowVisible(tip)) << "leaving the row hides it";
}

TEST_F(ComboBoxFixture, ListOpensAboveNearTheBottomOfTheWorkArea)
{
    RECT work = {0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The box's bottom 30 pixels above the work area's bottom: four rows do not fit below.
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour, work.bottom - 30 - (kY + kH)));
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    RECT list = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &list);
    // 84 pixels do not fit in the 30 left below the box, so the list is turned upwards and its
    // bottom meets the box's top. It keeps its full height and is not cut to the space below.
    EXPECT_EQ(m_top + kY, list.bottom) << "ends at the box's top edge";
    EXPECT_EQ(84, list.bottom - list.top);
}

TEST_F(ComboBoxFixture, OperationsAnswerTheirErrors)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour));
    // 0 to 2 are the valid states.
    EXPECT_EQ(E_INVALIDARG, m_box->SetState(3));
    EXPECT_EQ(E_INVALIDARG, m_box->SelectString(nullptr));
    // No match is not an error: S_FALSE passes a SUCCEEDED check, so callers have to compare the
    // value to learn that nothing was selected.
    EXPECT_EQ(S_FALSE, m_box->SelectString(CJvBSTR(L"Alpha"))) << "exact text only";
    EXPECT_EQ(S_OK, m_box->SelectString(CJvBSTR(L"delta")));
    EXPECT_EQ(3, SelIndex());
    // The valid indexes for four items are 0 to 3.
    EXPECT_EQ(E_FAIL, m_box->SetCurSelIndex(4));
    EXPECT_EQ(E_FAIL, m_box->put_style(3)) << "no such style";
    CJvBSTR text;
    EXPECT_EQ(E_FAIL, m_box->get_text(&text)) << "and no text part";
    // The refused style has still cost the box its text part, as the failing get_text shows, so a
    // valid style is set again before measuring.
    EXPECT_EQ(S_OK, m_box->put_style(1));
    // 16 pixels of button, a box 24 high: the box measures the button's height.
    CComQIPtr<IFqCalcSizeSupporter> measure(m_box);
    SIZE size = {0, 0};
    ASSERT_HRESULT_SUCCEEDED(measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(kButtonSide, size.cy);
}

} // namespace

// Open, the box paints its padding with the pressed draw of its padding effect even though the pointer
// never pressed it (opened by F4); closed, its own padding draw again.
TEST_F(ComboBoxFixture, TheOpenBoxPaintsThePressedPaddingOfItsEffect)
{
    // The effect's hover draw in the markup has a third colour, so a box showing hover in place of
    // pressed would fail the check below.
    const COLORREF own = RGB(0x80, 0x80, 0x80), pressed = RGB(0x00, 0x00, 0xE0);
    const std::string markup =
        "<Win name='main' rect='0,0,320,240' tabGroup='true'>" + BrushOf("background", RGB(255, 255, 255)) +
        "<children><ComboBox name='combo' rect='10,10,170,34' style='1' padding='3,3,3,3'>" +
        BrushOf("paddingDraw", own) + BrushOf("normalBkg", kNormalBkg) + BrushOf("pushedBkg", kPushedBkg) +
        "<children><ComboBoxItem text='alpha'/><ComboBoxItem text='beta'/>"
        "<PaddingEffect>" + BrushOf("mouseOnDraw", RGB(0xE0, 0, 0)) + BrushOf("mouseDownDraw", pressed) +
        "</PaddingEffect></children></ComboBox></children></Win>";
    ASSERT_NO_FATAL_FAILURE(OpenWindow(markup, L"combo", 320, 240));
    // The box starts at x 10 and its padding is 3 wide, so x 11 lies in the ring from 10 to 13,
    // and y 21 is about half way down its 10 to 34.
    const int ringX = 11, ringY = 21; // inside the 3-pixel padding at the box's left edge
    EXPECT_EQ(own, Pixel(ringX, ringY)) << "closed: the box's own padding draw";
    FocusBox();
    // Opening by key leaves the mouse out, so the pressed draw can come just from the list being
    // open.
    PressKey(VK_F4);
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(pressed, Pixel(ringX, ringY)) << "open: the effect's pressed draw";
    PressKey(VK_ESCAPE);
    ASSERT_FALSE(ListOpen());
    EXPECT_EQ(own, Pixel(ringX, ringY)) << "closed again: its own, kept through the swap";
}

// The framework's tool tip of an item of the open list shows under that item, at its left edge, not
// where the pointer is.
TEST_F(ComboBoxFixture, AnItemsToolTipShowsUnderTheItem)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("style='1'", kFour));
    ClickBox(TextPoint());
    ASSERT_TRUE(ListOpen());
    CComQIPtr<IFqFrame> beta(Item(1).p);
    ASSERT_TRUE(beta);
    beta->put_toolTip(CJvBSTR(L"the second fruit"));
    RECT item = {0, 0, 0, 0};
    beta->GetScreenRect(&item);
    MoveTo(item.left + 60, (item.top + item.bottom) / 2);
    // A second move, two pixels on, stays within the same item.
    MoveTo(item.left + 62, (item.top + item.bottom) / 2);
    HWND tip = nullptr;
    // Waits for at most 40 * 50 ms = 2 seconds and stops as soon as the tip is visible. The window
    // is asked for again in each round because it may not exist yet at the start.
    for (int i = 0; i < 40 && !(tip && IsWindowVisible(tip)); ++i) {
        PumpMessagesFor(50);
        tip = FqToolTipWindow();
    }
    ASSERT_TRUE(tip && IsWindowVisible(tip)) << "the tip after its initial time";
    RECT shown = {0, 0, 0, 0};
    GetWindowRect(tip, &shown);
    // The pointer is 62 pixels to the right of this edge, so a tip placed at the pointer would not
    // pass.
    EXPECT_EQ(item.left, shown.left) << "at the item's left edge";
    EXPECT_EQ(item.bottom, shown.top) << "under the item";
}
