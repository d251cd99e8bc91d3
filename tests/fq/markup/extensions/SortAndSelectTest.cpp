// The element comparer over a point's sort, alone and as a stack panel's sorter; the select logic's
// hover and selection looks through the members' own hook chains.
#include <gtest/gtest.h>

#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "FqDraw.h"
#include "FqLayout.h"

#include "ExtensionTestSupport.h"

namespace {

// The name is the extension id as text, which ties the frame to the order of agent n. The result
// is null if the frame could not be created.
atl::CComPtr<IFqFrame> Named(BYTE n)
{
    atl::CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&frame));
    if (frame)
        frame->put_name(CJvBSTR(Util::Com::GuidToString(TestExtensionId(n))));
    return frame;
}

class ExtSort : public ExtensionFixture {};

TEST_F(ExtSort, ComparesByThePointsOrderAndSortsAStackPanel)
{
    Register(1, 30);
    Register(2, 10);
    // No order is given here. With 30, 10 and 20 for agents 1, 2 and 4, the sorted row must be 2,
    // 4, 1 and then 3, the one without an order.
    Register(3);
    Register(4, 20);
    atl::CComPtr<IFqElementExtSort> sort;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElementExtSort, IID_IFqElementExtSort, reinterpret_cast<void **>(&sort)));
    atl::CComPtr<IFqFrame> one = Named(1), two = Named(2);
    BOOL before = 7;
    EXPECT_EQ(E_FAIL, sort->Compare(one, two, &before)) << "no sort yet";
    // A null id is refused both before and after a real one is set. The comparisons that follow
    // the second refusal show that the point's sort is still in use.
    EXPECT_EQ(E_FAIL, sort->put_sortId(&GUID_NULL));
    ASSERT_EQ(S_OK, sort->put_sortId(&point));
    EXPECT_EQ(E_FAIL, sort->put_sortId(&GUID_NULL)) << "and the sort stays";
    // Agent 2 has order 10 and agent 1 has 30, so two comes before one, and the swapped call must
    // say the opposite.
    EXPECT_EQ(S_OK, sort->Compare(two, one, &before));
    EXPECT_TRUE(before);
    EXPECT_EQ(S_OK, sort->Compare(one, two, &before));
    EXPECT_FALSE(before);
    EXPECT_EQ(E_INVALIDARG, sort->Compare(one, nullptr, &before));

    atl::CComPtr<IFqStackPanel> stack;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqStackPanel, IID_IFqStackPanel, reinterpret_cast<void **>(&stack)));
    // Inserted as 3, 1, 4, 2, which differs from the expected result at each position, so an
    // unsorted panel cannot pass.
    std::vector<atl::CComPtr<IFqFrame>> items = {Named(3), Named(1), Named(4), Named(2)};
    for (auto &item : items)
        stack->InsertChild(item, nullptr);
    atl::CComQIPtr<IFqItemContainer> container(stack);
    ASSERT_TRUE(container);
    container->SetSorter(sort);
    ASSERT_EQ(S_OK, container->Sort());
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        atl::CComPtr<IFqFrame> item;
        stack->GetItem(i, &item);
        {
            CJvBSTR name;
            item->get_name(&name);
            GUID id = GUID_NULL;
            Util::Com::GuidFromString(name.GetString(), &id);
            // The names are turned back into ids and then into tags, so the order can be compared
            // as plain numbers.
            order.push_back(TagOf(id));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"2", "4", "1", "3"}), order);
    container->SetSorter(nullptr);
    stack->Detach();
}

// The fill colour of a frame's background brush; 0 without one.
DWORD Fill(IFqFrame *frame)
{
    atl::CComPtr<IFqDraw> draw;
    frame->get_background(&draw);
    atl::CComQIPtr<IFqBrush> brush(draw);
    DWORD colour = 0;
    if (brush)
        brush->get_clrFrom(&colour);
    return colour;
}

// Runs a message through the frame's hook chain directly, with no window involved. The record
// holds only the message id and its size, and what the hooks answer is dropped: the tests look at
// the background afterwards.
void Send(IFqFrame *frame, DWORD message)
{
    tagBaseArg record{};
    record.dwMsgId = message;
    record.dwSize = sizeof(record);
    BOOL handled = FALSE, continueRoute = TRUE, passOn = TRUE;
    LRESULT result = 0;
    atl::CComQIPtr<IFqMsgHookSupporter> hooks(frame);
    ASSERT_TRUE(hooks);
    hooks->HandleMsgByHooks(frame, &record, &handled, &result, &continueRoute, &passOn);
}

// Needs no extension point or agents, hence the plain TEST. Members a and b start with different
// colours, so a look that was given back can be told from the hover look, the selected look and
// the other member's own.
TEST(SelectLogic, HoverAndSelectionLooksComeAndGo)
{
    const DWORD ownA = 0xFF010101, ownB = 0xFF020202, hover = 0xFFE6F5FF, selected = 0xFFFFF0C2;
    atl::CComPtr<IFqElementSelectLogic> logic;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElementSelectLogic, IID_IFqElementSelectLogic,
                                           reinterpret_cast<void **>(&logic)));
    atl::CComPtr<IFqFrame> a, b, stranger;
    for (auto *frame : {&a, &b, &stranger})
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(frame)));
    // The stranger gets no brush, so Fill gives 0 for it as long as nobody sets a background.
    for (auto pair : {std::make_pair(a.p, ownA), std::make_pair(b.p, ownB)}) {
        atl::CComPtr<IFqBrush> brush;
        Util::Fq::CreateObject(IID_IFqBrush, IID_IFqBrush, reinterpret_cast<void **>(&brush));
        brush->put_clrFrom(pair.second);
        pair.first->put_background(brush);
    }
    // Null is an invalid argument, while adding a member twice, or selecting null or a frame that
    // was not added, is a plain failure.
    EXPECT_EQ(E_INVALIDARG, logic->AddFrame(nullptr));
    ASSERT_EQ(S_OK, logic->AddFrame(a));
    EXPECT_EQ(E_FAIL, logic->AddFrame(a));
    ASSERT_EQ(S_OK, logic->AddFrame(b));
    EXPECT_EQ(E_FAIL, logic->SelectFrame(stranger));
    EXPECT_EQ(E_FAIL, logic->SelectFrame(nullptr));

    Send(a, FQMSG_MOUSEENTER);
    EXPECT_EQ(hover, Fill(a));
    Send(a, FQMSG_MOUSELEAVE);
    EXPECT_EQ(ownA, Fill(a));

    // Clicking the hovered member: the blue look goes, the orange one comes.
    Send(a, FQMSG_MOUSEENTER);
    // The click arrives while the hover look is on. Had that look been saved as the member's own,
    // selecting b later would bring back the hover colour and not ownA.
    Send(a, FQMSG_LCLICK);
    EXPECT_EQ(selected, Fill(a));
    Send(a, FQMSG_MOUSELEAVE); // the selected member ignores its messages
    Send(a, FQMSG_MOUSEENTER);
    EXPECT_EQ(selected, Fill(a));

    // Selecting another gives the first its own draws back.
    ASSERT_EQ(S_OK, logic->SelectFrame(b));
    EXPECT_EQ(ownA, Fill(a));
    EXPECT_EQ(selected, Fill(b));
    // The stranger was turned down by SelectFrame and never added, so hovering over it must leave
    // it without a background.
    Send(stranger, FQMSG_MOUSEENTER);
    EXPECT_EQ(0u, Fill(stranger));

    // Gone: the members keep what they have.
    logic = nullptr;
    EXPECT_EQ(selected, Fill(b));
    // While the logic lived this message gave a the hover colour. Now ownA must stay, which shows
    // that the member's hooks no longer change its look.
    Send(a, FQMSG_MOUSEENTER);
    EXPECT_EQ(ownA, Fill(a));
    for (auto *frame : {&a, &b, &stranger})
        (*frame)->Detach();
}

} // namespace
