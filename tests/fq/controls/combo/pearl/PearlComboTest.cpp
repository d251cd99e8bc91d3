// The pearl combo box from markup in a real window, driven by real mouse and keyboard input: the drop
// button opening and closing the list, an outside click, the keys and the wheel moving the selection, a
// click choosing an item, typing into the edit, removals with their vetoable events; the list's rows
// (plain and magnified) and their slide on a hand-ticked clock; the closed box and the open list read
// back as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "FqButton.h"
#include "FqComboBoxPearl.h"
#include "ManualTimers.h"
#include "RealInput.h"
#include "controls/combo/pearl/CFqComboBoxPearlList.h"
#include "../ComboFixture.h"

using atl::CComPtr;
using atl::CComQIPtr;
using namespace ComboInput;
using namespace ComboLook;

namespace {

// Used only for expected positions and sizes; nothing here passes it to the list. Four rows and
// the border give 4 x 24 + 4 = 100. The magnification tests write the same height as plain 24, 36
// and 48, so a change has to reach those numbers too.
const int kItemHeight = 24;

CComPtr<IFqComboBoxPearlItem> NewItem(const wchar_t *text)
{
    CComPtr<IFqComboBoxPearlItem> item;
    Util::Fq::CreateObject(IID_IFqComboBoxPearlItem, item);
    if (item)
        item->put_text(CJvBSTR(text));
    return item;
}

// A null item gives a readable "(none)", so a failed comparison prints a text instead of crashing
// the test.
std::wstring PearlText(IFqComboBoxPearlItem *item)
{
    if (!item)
        return L"(none)";
    CJvBSTR text;
    item->get_text(&text);
    return text.GetString();
}

// Takes IUnknown and asks for the measuring interface itself, so it works for whatever element
// offers it. An element without it, or a null one, measures 0 by 0.
SIZE MeasureOf(IUnknown *element)
{
    SIZE size = {0, 0};
    CComQIPtr<IFqCalcSizeSupporter> measure(element);
    if (measure)
        measure->CalcSize(-1, -1, &size);
    return size;
}

// Vetoes removals when asked.
class Veto : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    // The answer travels back through the argument bag: the sink writes bCancel into it and
    // returns S_OK in either case, so the return value carries no veto.
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        if (eventId == FQEVT_PEARLCOMBO_ITEMREMOVING && args) {
            CComPtr<IUnknown> item;
            // Counts only if the bag yields a real interface pointer under that name. The smart
            // pointer releases the reference again at the end of the block.
            if (SUCCEEDED(args->GetInterface(L"pItem", IID_IUnknown, reinterpret_cast<void **>(&item))) && item)
                sawItem = true;
            if (cancel)
                args->PutInt(L"bCancel", 1);
        }
        return S_OK;
    }
    // Read at each event, so a test can refuse one removal and let the next through with the same
    // listener. sawItem is never reset, so it tells only that some removal has carried an item.
    bool cancel = false;
    bool sawItem = false;
};

// Two kinds of coordinates meet here. Pixel checks use the window's own, starting from kX and kY;
// mouse input and window rectangles use the screen's, with kLeft and kTop added. The helpers
// mostly ask the box afresh on each call, so they stay right after items are added or removed.
class PearlComboFixture : public ComboWindowFixture<IFqComboBoxPearl> {
protected:
    // Builds the whole window as markup, with one distinct brush for each state of the box and of
    // a row, so that a single pixel tells which state was painted. Further attributes go into the
    // box's tag as they are.
    void OpenBox(const std::vector<std::string> &items, const std::string &attributes = "")
    {
        const std::string button = ButtonPicture(L"fq_pearl_button.bmp");
        std::string markup = "<Win name='main' rect='0,0,320,240' tabGroup='true'>" +
                             BrushOf("background", RGB(255, 255, 255)) + "<children><ComboBoxPearl name='combo' rect='" +
                             std::to_string(kX) + "," + std::to_string(kY) + "," + std::to_string(kX + kW) + "," +
                             std::to_string(kY + kH) + "' tabOrder='1' " + attributes + ">" +
                             BrushOf("normalBkg", kNormalBkg) + BrushOf("highlightBkg", kHighlightBkg) +
                             BrushOf("pushedBkg", kPushedBkg) + "<buttonNormalDraw><Texture file='" + button +
                             "'/></buttonNormalDraw><children>";
        // The text goes into a quoted attribute without escaping, so item texts must not hold an
        // apostrophe or markup characters.
        for (const std::string &item : items)
            markup += "<ComboBoxPearlItem text='" + item + "'>" + BrushOf("normalBkg", kItemBkg) +
                      BrushOf("highlightBkg", kItemLit) + "</ComboBoxPearlItem>";
        markup += "</children></ComboBoxPearl></children></Win>";
        OpenWindow(markup, L"pearl", 320, 240);
    }
    // Both points are in screen coordinates, as SendInput needs them. This one lies 20 pixels
    // inside the left edge, the other in the middle of the button strip at the right end.
    POINT TextPoint() const { return POINT{kLeft + kX + 20, kTop + kY + kH / 2}; }
    POINT ButtonPoint() const { return POINT{kLeft + kX + kW - kButtonSide / 2, kTop + kY + kH / 2}; }
    CComPtr<IFqComboBoxPearlList> List()
    {
        CComPtr<IFqComboBoxPearlList> list;
        m_box->get_list(&list);
        return list;
    }
    HWND ListWindow() { return HwndOf(List()); }
    // Needs both the box's own answer and a window that is really visible. If the two disagree the
    // list counts as closed, so a true result is the stronger of the two.
    bool ListOpen()
    {
        BOOL visible = FALSE;
        m_box->IsListVisible(&visible);
        return visible && IsWindowVisible(ListWindow());
    }
    int State()
    {
        // The tests expect states 0, 1 and 2, so a call that fails and writes nothing shows up as
        // -1.
        int state = -1;
        m_box->get_buttonState(&state);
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
        // Starts at -2 because -1 is a real answer, nothing selected, and a call that wrote
        // nothing must not pass for it.
        int index = -2;
        m_box->GetSelectedIndex(&index);
        return index;
    }
    CComPtr<IFqComboBoxPearlItem> Item(int index)
    {
        CComPtr<IFqComboBoxPearlItem> item;
        List()->GetItem(index, &item);
        return item;
    }
    // Relative to the row area, not to the list's window. Tests add the 2 pixel border, and for
    // mouse input the window's screen position as well.
    RECT ItemRect(int index) { return RectOf(Item(index)); }
    COLORREF ListPixel(int x, int y) { return PaintedPixel(ListWindow(), x, y); }
    // Keeps the order in which the events came and drops whatever lies outside the combo's own
    // range. The filter relies on SELCHANGE having the lowest of these ids and SETFOCUS the
    // highest.
    std::vector<int> PearlEvents()
    {
        std::vector<int> ids;
        for (int id : m_log->ids)
            if (id >= FQEVT_PEARLCOMBO_SELCHANGE && id <= FQEVT_PEARLCOMBO_SETFOCUS)
                ids.push_back(id);
        return ids;
    }
    // Settles afterwards, so the focus change has been handled before the first key is sent.
    void FocusEdit()
    {
        Focus(m_box);
        m_box->SetFocus();
        Settle();
    }

};

// The tests count on this order: beta is index 1, gamma 2 and delta 3.
const std::vector<std::string> kFour = {"alpha", "beta", "gamma", "delta"};

// The button opens the list under the box and closes it again; the text part of the box never opens
// it. The closed box, the lit button area, the open list's rows and the pushed box are read back.
TEST_F(PearlComboFixture, DropButtonOpensAndClosesTheList)
{
    // A fatal failure inside a helper only leaves the helper. The wrapper stops the test as well,
    // so nothing below runs without a window.
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    // This point, 3 pixels left of the button, is read again with the button lit and with the list
    // open, so only the box's background brush can change its colour.
    EXPECT_EQ(kNormalBkg, Pixel(kX + kW - kButtonSide - 3, kY + 2)) << "the closed box";
    EXPECT_EQ(kButton, Pixel(kX + kW - 4, kY + kH / 2)) << "the drop button at the right";

    MoveTo(TextPoint().x, TextPoint().y);
    EXPECT_EQ(0, State()) << "only the button lights the box";
    ClickAt(TextPoint().x, TextPoint().y);
    EXPECT_FALSE(ListOpen()) << "a press in the edit does not open the list";

    MoveTo(ButtonPoint().x, ButtonPoint().y);
    EXPECT_EQ(1, State());
    EXPECT_EQ(kHighlightBkg, Pixel(kX + kW - kButtonSide - 3, kY + 2));
    ClickAt(ButtonPoint().x, ButtonPoint().y);
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(2, State());
    EXPECT_EQ(kPushedBkg, Pixel(kX + kW - kButtonSide - 3, kY + 2)) << "the open box is pushed";
    RECT list = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &list);
    EXPECT_EQ(kLeft + kX, list.left) << "under the box";
    EXPECT_EQ(kTop + kY + kH, list.top);
    EXPECT_EQ(kW, list.right - list.left) << "as wide as the box";
    EXPECT_EQ(4 * kItemHeight + 4, list.bottom - list.top) << "four rows and the border, under the list height";
    EXPECT_EQ(kItemBkg, ListPixel(60, 2 + kItemHeight / 2)) << "an unlit row";

    ClickAt(ButtonPoint().x, ButtonPoint().y);
    EXPECT_FALSE(ListOpen()) << "the button closes it: the list's own hiding is refused for it";
    EXPECT_EQ(1, State()) << "and the pointer still rests on the button";
}

TEST_F(PearlComboFixture, OutsideClickClosesAndARowClickChooses)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    ClickAt(ButtonPoint().x, ButtonPoint().y);
    ASSERT_TRUE(ListOpen());
    // From a thread of its own: a press on the window's background runs a move loop until the release.
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, kLeft + 250, kTop + 150, 0, 40},
                               {RealInputStep::kLeftDown, 0, 0, 0, 40},
                               {RealInputStep::kLeftUp, 0, 0, 0, 40}}));
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(0, State()) << "closed away from the box";
    EXPECT_EQ(-1, SelIndex());

    ClickAt(ButtonPoint().x, ButtonPoint().y);
    ASSERT_TRUE(ListOpen());
    RECT list = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &list);
    // The middle of row 2: border 2, two rows of 24 and half a row of 12 put it 62 pixels below
    // the list's top. The pixel check below uses the same offsets without the window's position.
    const POINT row = {list.left + 40, list.top + 2 + 2 * kItemHeight + kItemHeight / 2};
    MoveTo(row.x, row.y);
    EXPECT_EQ(kItemLit, ListPixel(40, 2 + 2 * kItemHeight + kItemHeight / 2)) << "the row under the pointer is lit";
    CComPtr<IFqComboBoxPearlItem> hot;
    m_box->get_hotItem(&hot);
    EXPECT_EQ(L"gamma", PearlText(hot)) << "and is the box's hot item";
    // Opening and hovering come before this point, so the comparison below sees the events of the
    // click alone.
    m_log->ids.clear();
    ClickAt(row.x, row.y);
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(L"gamma", Text());
    EXPECT_EQ(2, SelIndex());
    // The chosen text goes into the edit (417), then the selection is told (416).
    EXPECT_EQ((std::vector<int>{FQEVT_PEARLCOMBO_EDITCHANGE, FQEVT_PEARLCOMBO_SELCHANGE}), PearlEvents());
}

// Keys come from the edit window (Up and Down) and from the box: 418 first with the key, Down opens.
TEST_F(PearlComboFixture, KeysOpenAndMoveTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    FocusEdit();
    PressKey(VK_UP);
    EXPECT_EQ(-1, SelIndex()) << "Up with nothing selected does nothing";
    EXPECT_FALSE(ListOpen());
    PressKey(VK_DOWN);
    EXPECT_TRUE(ListOpen()) << "Down opens";
    EXPECT_EQ(0, SelIndex()) << "and selects the first";
    EXPECT_EQ(L"alpha", Text());
    // Four presses from index 0 reach 1, 2 and 3, and the fourth has nowhere to go.
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(3, SelIndex()) << "no step past the last";
    PressKey(VK_UP);
    EXPECT_EQ(2, SelIndex());
    CComPtr<IFqComboBoxPearlItem> hot;
    m_box->get_hotItem(&hot);
    EXPECT_EQ(L"gamma", PearlText(hot)) << "the selection is the hot item";
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(ListOpen()) << "Escape closes";
    EXPECT_EQ(2, SelIndex()) << "and keeps the selection";
    // The first Up and the last Down are in the sequence although neither moved the selection: a
    // key is reported whether or not it has an effect.
    const std::vector<int> keys = {VK_UP, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_ESCAPE};
    // Must hold before the range below is built, since begin() + keys.size() would otherwise run
    // past the end of a shorter log.
    ASSERT_GE(m_log->keys.size(), keys.size());
    EXPECT_EQ(keys, std::vector<int>(m_log->keys.begin(), m_log->keys.begin() + keys.size()))
        << "each key reached the box as 418 with its code";
    EXPECT_EQ(static_cast<int>(keys.size()), m_log->Count(FQEVT_PEARLCOMBO_KEYDOWN));

    // Left and Right stay in the edit: the caret moves, the box hears nothing.
    const int before = m_log->Count(FQEVT_PEARLCOMBO_KEYDOWN);
    // Puts the caret at the start without a selection, so one press of Right must bring it to 1.
    m_box->SetSel(0, 0, TRUE);
    PressKey(VK_RIGHT);
    int start = -1, end = -1;
    m_box->GetSel(&start, &end);
    EXPECT_EQ(1, start);
    EXPECT_EQ(before, m_log->Count(FQEVT_PEARLCOMBO_KEYDOWN));
}

TEST_F(PearlComboFixture, WheelWrapsTheSelectionOverTheClosedBox)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    FocusEdit();
    // With the focus in the edit and the pointer over the box, the wheel reaches it whether
    // Windows sends the message to the focused window or to the one under the pointer.
    MoveTo(ButtonPoint().x, ButtonPoint().y);
    struct Step {
        int selectFirst; // -1: leave the selection
        int notches;
        int expected;
    };
    // The first step needs a box with nothing selected and so has to stay first. The others select
    // their own starting item and do not depend on the steps before them.
    const Step steps[] = {
        {-1, -1, 0}, // nothing selected, towards the user: the first
        {2, -1, 3},  // the next
        {3, -1, 0},  // the last wraps to the first
        {0, 1, 3},   // the first, away: wraps to the last
        {2, 1, 1},   // the previous
    };
    for (const Step &step : steps) {
        if (step.selectFirst >= 0)
            m_box->SelectItemByIndex(step.selectFirst);
        Wheel(step.notches);
        EXPECT_EQ(step.expected, SelIndex()) << "from " << step.selectFirst << ", " << step.notches << " notch";
    }
    EXPECT_FALSE(ListOpen()) << "the wheel never opens the list";
}

// Typing fires 417 per change; emptying the text clears the selection (416) but keeps the items.
TEST_F(PearlComboFixture, TypingFiresEditChangeAndEmptyTextClearsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    m_box->SelectItemByIndex(1);
    EXPECT_EQ(L"beta", Text());
    FocusEdit();
    // Selects the whole text, so the first typed letter replaces "beta" in a single change and the
    // second is appended: two edit events for "ab".
    m_box->SetSel(0, -1, TRUE);
    // Selecting beta above also put its text into the edit, so the log is cleared to count only
    // what typing causes.
    m_log->ids.clear();
    TypeText(L"ab");
    EXPECT_EQ(L"ab", Text());
    EXPECT_EQ(2, m_log->Count(FQEVT_PEARLCOMBO_EDITCHANGE));
    EXPECT_EQ(1, SelIndex()) << "typing alone keeps the selection";
    PressKey(VK_BACK);
    // The first Backspace leaves "a" and the selection alone; only this second one empties the
    // text, hence a single selection event.
    PressKey(VK_BACK);
    EXPECT_EQ(L"", Text());
    EXPECT_EQ(-1, SelIndex()) << "an empty edit clears the selection";
    EXPECT_EQ(1, m_log->Count(FQEVT_PEARLCOMBO_SELCHANGE));
    int count = 0;
    m_box->GetItemCount(&count);
    EXPECT_EQ(4, count);
}

// Removal: 419 with the item and a veto, 420 after; removing the selection clears text and icon.
TEST_F(PearlComboFixture, RemovalIsVetoableAndClearsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    CComPtr<Veto> veto;
    // Attach takes the new object over without adding a reference.
    veto.Attach(new Veto());
    CComQIPtr<IFqEventSupporter> events(m_box);
    ASSERT_TRUE(events);
    events->AddEventListener(FQEVT_PEARLCOMBO_ITEMREMOVING, veto);
    m_box->SelectItemByIndex(1);
    // This reference keeps the item alive after its removal, so the last call of the test can
    // still pass a valid pointer.
    CComPtr<IFqComboBoxPearlItem> beta = Item(1);

    veto->cancel = true;
    m_log->ids.clear();
    // A vetoed removal returns S_OK all the same, so a caller can tell only from the count or the
    // events whether the item went.
    EXPECT_EQ(S_OK, m_box->RemoveItem(beta));
    EXPECT_TRUE(veto->sawItem) << "the bag carries the item";
    EXPECT_EQ(std::vector<int>{FQEVT_PEARLCOMBO_ITEMREMOVING}, PearlEvents()) << "a veto keeps the item";
    int count = 0;
    m_box->GetItemCount(&count);
    EXPECT_EQ(4, count);

    veto->cancel = false;
    m_log->ids.clear();
    EXPECT_EQ(S_OK, m_box->RemoveItem(beta));
    m_box->GetItemCount(&count);
    EXPECT_EQ(3, count);
    EXPECT_EQ(-1, SelIndex());
    EXPECT_EQ(L"", Text()) << "the selection's text went with it";
    // Only the first and last events are fixed. Removing the selected item also clears the text
    // and the selection, and what those report in between is left open.
    const std::vector<int> ids = PearlEvents();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(FQEVT_PEARLCOMBO_ITEMREMOVING, ids.front());
    EXPECT_EQ(FQEVT_PEARLCOMBO_ITEMREMOVED, ids.back());
    EXPECT_EQ(E_FAIL, m_box->RemoveItem(beta)) << "an item the list no longer holds";
}

// The erase button shows on the lit row; a real click on it removes the row through the box (419, 420)
// and the list shrinks to the rows left.
TEST_F(PearlComboFixture, EraseButtonRemovesItsRow)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    for (int i = 0; i < 4; ++i) {
        CComPtr<IFqComboBoxPearlItem> item = Item(i);
        ASSERT_EQ(S_OK, item->put_eraseButtonConfig(CJvBSTR(L"pearlErase")));
        EXPECT_EQ(S_OK, item->put_eraseButtonConfig(CJvBSTR(L"other"))) << "a second config changes nothing";
        CComPtr<IFqFrame> button;
        // Child 0 of an item is its erase button, created by the first config.
        item->GetChild(0, &button);
        CComQIPtr<IFqButton> face(button);
        ASSERT_TRUE(face);
        face->put_text(CJvBSTR(L"x")); // a size to click on
    }
    ClickAt(ButtonPoint().x, ButtonPoint().y);
    ASSERT_TRUE(ListOpen());
    RECT window = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &window);
    const RECT row = ItemRect(1);
    // The row's rectangle counts from the row area, so the window's top and the border of 2 are
    // added to get the screen position.
    MoveTo(window.left + 40, window.top + 2 + (row.top + row.bottom) / 2);
    CComPtr<IFqFrame> button;
    Item(1)->GetChild(0, &button);
    BOOL shown = FALSE;
    button->IsVisible(&shown);
    ASSERT_TRUE(shown) << "the lit row shows its erase button";
    CComPtr<IFqFrame> other;
    Item(2)->GetChild(0, &other);
    other->IsVisible(&shown);
    EXPECT_FALSE(shown) << "an unlit row does not";
    RECT at = {0, 0, 0, 0};
    // Already in screen coordinates, so the click below uses its centre without adding the
    // window's position.
    button->GetScreenRect(&at);
    ASSERT_LT(at.left, at.right);
    EXPECT_LE(at.right, window.right - 6) << "inside the row, off its right edge";
    m_log->ids.clear();
    ClickAt((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    int count = 0;
    m_box->GetItemCount(&count);
    EXPECT_EQ(3, count);
    EXPECT_EQ(L"gamma", PearlText(Item(1))) << "beta went";
    const std::vector<int> ids = PearlEvents();
    EXPECT_EQ((std::vector<int>{FQEVT_PEARLCOMBO_ITEMREMOVING, FQEVT_PEARLCOMBO_ITEMREMOVED}), ids);
    GetWindowRect(ListWindow(), &window);
    // The window was 100 pixels high with four rows and has to shrink to 3 x 24 + 4 = 76 while it
    // is open.
    EXPECT_EQ(3 * kItemHeight + 4, window.bottom - window.top) << "the list fits the rows left";
}

// The interface's refusals: null pointers, out pointers already holding something, indexes out of range.
TEST_F(PearlComboFixture, RefusesBadArguments)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kFour));
    CComPtr<IFqComboBoxPearlList> list = List();
    ASSERT_TRUE(list);
    struct IndexCase {
        int index;
        HRESULT expected;
    };
    const IndexCase indexes[] = {{-1, E_INVALIDARG}, {0, S_OK}, {3, S_OK}, {4, E_INVALIDARG}, {100, E_INVALIDARG}};
    for (const IndexCase &c : indexes) {
        CComPtr<IFqComboBoxPearlItem> item;
        EXPECT_EQ(c.expected, list->GetItem(c.index, &item)) << "GetItem " << c.index;
        // The same bad index is reported differently: GetItem answers E_INVALIDARG,
        // SelectItemByIndex E_FAIL.
        EXPECT_EQ(c.expected == S_OK ? S_OK : E_FAIL, m_box->SelectItemByIndex(c.index)) << "select " << c.index;
    }
    CComPtr<IFqComboBoxPearlItem> held = Item(0);
    // A plain copy that owns no reference; held keeps the item alive while the address of the
    // filled pointer is passed in.
    IFqComboBoxPearlItem *filled = held;
    EXPECT_EQ(E_INVALIDARG, m_box->get_selectedItem(&filled)) << "an out pointer already holding an item";
    EXPECT_EQ(E_INVALIDARG, m_box->get_hotItem(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_box->put_listHeight(0));
    EXPECT_EQ(E_INVALIDARG, m_box->AddItem(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_box->SelectItemByText(nullptr));
    // S_FALSE counts as success for the SUCCEEDED macro, so a caller has to compare with S_OK to
    // know that an item was found.
    EXPECT_EQ(S_FALSE, m_box->SelectItemByText(CJvBSTR(L"omega"))) << "no item has the text";
    EXPECT_EQ(S_OK, m_box->SelectItemByText(CJvBSTR(L"delta")));
    EXPECT_EQ(3, SelIndex());
    CComPtr<IFqFrame> plain;
    Util::Fq::CreateObject(IID_IFqFrame, plain);
    ASSERT_TRUE(plain);
    EXPECT_EQ(E_INVALIDARG, m_box->InsertChild(plain, nullptr)) << "only pearl items are children";
}

// The rows: plain at one item height, or the hot row magnified with its neighbours, in a table.
TEST_F(PearlComboFixture, RowsFollowTheMagnification)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox({}));
    CComPtr<IFqComboBoxPearlList> list = List();
    ASSERT_TRUE(list);
    struct Case {
        double multiple;
        int items;
        int hot; // -1 none
        std::vector<int> heights;
        int contentHeight;
    };
    // The content height is the sum of the row heights, such as 24 + 36 + 48 + 36 + 24 = 168. A
    // hot row at the end of the list has one neighbour (48 + 36 = 84), and a single row has none.
    const Case cases[] = {
        {1.0, 5, 2, {24, 24, 24, 24, 24}, 120},
        {1.0005, 3, 1, {24, 24, 24}, 72},
        {2.0, 5, 2, {24, 36, 48, 36, 24}, 168},
        {1.5, 1, 0, {36}, 36},
        {2.0, 2, 0, {48, 36}, 84},
    };
    for (const Case &c : cases) {
        // All cases share one box, so the rows of the case before have to go first.
        m_box->RemoveAllItems();
        list->put_multiple(c.multiple);
        for (int i = 0; i < c.items; ++i)
            m_box->AddItem(NewItem(std::to_wstring(i).c_str()));
        // Lights the row directly, with no pointer and no open list; LayoutItems below then works
        // from that state.
        if (c.hot >= 0)
            Item(c.hot)->put_highlight(1);
        list->LayoutItems();
        SIZE measured = MeasureOf(list);
        EXPECT_EQ(c.contentHeight + 4, measured.cy) << "multiple " << c.multiple << ", " << c.items << " items";
        int top = 0;
        for (int i = 0; i < c.items; ++i) {
            RECT r = ItemRect(i);
            RECT margin = {0, 0, 0, 0};
            Item(i)->get_margin(&margin);
            // Each row must start where the one above ended, with only the margins between them,
            // so a gap or an overlap fails even when the heights are right.
            EXPECT_EQ(top + margin.top, r.top) << "row " << i;
            EXPECT_EQ(c.heights[i], r.bottom - r.top) << "row " << i << " of multiple " << c.multiple;
            top = r.bottom + margin.bottom;
        }
    }
}

// With the list open and magnified, the highlight moving from row 1 to row 3 makes the rows slide, at
// most 3 pixels an edge per 20 ms tick, until they meet their rows; the timer then stops by itself.
TEST_F(PearlComboFixture, MagnifiedRowsSlideOnTheClock)
{
    // In place before the window opens, so a slide moves only when the test ticks it.
    ManualTimers timers;
    ASSERT_NO_FATAL_FAILURE(OpenBox({"a", "b", "c", "d", "e"}));
    CComPtr<IFqComboBoxPearlList> list = List();
    list->put_multiple(2.0);
    // The selection is also the hot item, so the list opens magnified around row 1.
    m_box->SelectItemByIndex(1);
    ClickAt(ButtonPoint().x, ButtonPoint().y);
    // Capped at 40 ticks, so a slide that never ended would fail the checks below instead of
    // hanging the test.
    ASSERT_TRUE(ListOpen());
    // The rows as they settled around row 1.
    for (int tick = 0; tick < 40 && timers.running.count(CFqComboBoxPearlList::kSlideTimer); ++tick)
        timers.Tick(CFqComboBoxPearlList::kSlideTimer);
    EXPECT_EQ(48, ItemRect(1).bottom - ItemRect(1).top);
    // Row 3 is not next to the hot row, so it has the plain height until the pointer reaches it.
    EXPECT_EQ(24, ItemRect(3).bottom - ItemRect(3).top);

    // The pointer moves onto row 3 (real input); the slide starts.
    RECT window = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &window);
    // Index 3, the row with the text "d", read while the rows are at rest around row 1.
    const RECT third = ItemRect(3);
    MoveTo(window.left + 40, window.top + 2 + (third.top + third.bottom) / 2);
    CComPtr<IFqComboBoxPearlItem> hot;
    m_box->get_hotItem(&hot);
    ASSERT_EQ(L"d", PearlText(hot));
    ASSERT_TRUE(timers.running.count(CFqComboBoxPearlList::kSlideTimer)) << "a slide runs";
    EXPECT_EQ(CFqComboBoxPearlList::kSlideMs, timers.running[CFqComboBoxPearlList::kSlideTimer]);

    const int targets[] = {24, 24, 36, 48, 36};
    int ticks = 0;
    std::vector<RECT> before;
    // Taken after the move but before the first tick, so that the first step is measured too.
    for (int i = 0; i < 5; ++i)
        before.push_back(ItemRect(i));
    while (timers.running.count(CFqComboBoxPearlList::kSlideTimer) && ticks < 100) {
        timers.Tick(CFqComboBoxPearlList::kSlideTimer);
        ++ticks;
        for (int i = 0; i < 5; ++i) {
            const RECT now = ItemRect(i);
            EXPECT_LE(std::abs(now.top - before[i].top), 3) << "row " << i << " tick " << ticks;
            EXPECT_LE(std::abs(now.bottom - before[i].bottom), 3) << "row " << i << " tick " << ticks;
            // The limit of 3 pixels holds from one tick to the next, not from the start, so the
            // reference moves along with the rows.
            before[i] = now;
        }
    }
    EXPECT_FALSE(timers.running.count(CFqComboBoxPearlList::kSlideTimer)) << "the timer stopped itself";
    // With touching rows, row 1 ends at 36 + 48 = 84 before the slide and at 24 + 24 = 48 after
    // it. Those 36 pixels take about 12 ticks of 3, so a jump straight to the target would show
    // here.
    EXPECT_GT(ticks, 2) << "the rows took several ticks";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(targets[i], ItemRect(i).bottom - ItemRect(i).top) << "row " << i << " arrived";
    EXPECT_EQ(kItemLit, ListPixel(40, 2 + (ItemRect(3).top + ItemRect(3).bottom) / 2)) << "the hot row is lit";
}

} // namespace
