// The mutual-exclusion logic with check buttons as its members: joining, clearing in joining order,
// the last-checked record, and leaving.
#include <gtest/gtest.h>

#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "FqCheckButton.h"
#include "FqCheckable.h"
#include "FqFrame.h"

using atl::CComPtr;

namespace {

CComPtr<IFqCheckButton> NewMember()
{
    CComPtr<IFqCheckButton> button;
    Util::Fq::CreateObject(IID_IFqCheckButton, button);
    if (button)
        button->put_radio(TRUE); // makes its state machine without a parent
    return button;
}

CComPtr<IFqCheckable> Checkable(IUnknown *object)
{
    CComPtr<IFqCheckable> checkable;
    checkable.QueryFrom(object);
    return checkable;
}

int CheckOf(IFqCheckButton *button)
{
    int check = -1;
    button->get_check(&check);
    return check;
}

class MutexLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMutexLogic, m_logic));
        for (int i = 0; i < 3; ++i) {
            m_members.push_back(NewMember());
            ASSERT_TRUE(m_members.back());
            ASSERT_EQ(S_OK, m_logic->AddAttached(m_members.back(), nullptr));
        }
    }
    void TearDown() override
    {
        m_logic->Uninit();
        for (auto &member : m_members)
            member->Uninit();
        m_members.clear();
        m_logic = nullptr;
    }
    CComPtr<IFqMutexLogic> m_logic;
    std::vector<CComPtr<IFqCheckButton>> m_members;
};

} // namespace

TEST_F(MutexLogicTest, CheckingOneMemberClearsTheOthers)
{
    m_members[0]->put_check(1);
    m_members[2]->put_check(1);
    EXPECT_EQ(0, CheckOf(m_members[0]));
    EXPECT_EQ(1, CheckOf(m_members[2]));
    CComPtr<IFqCheckable> last;
    ASSERT_EQ(S_OK, m_logic->get_checked(&last));
    EXPECT_TRUE(atl::IsSameObject(last, m_members[2]));

    // Clearing the recorded member keeps the record.
    EXPECT_EQ(S_OK, m_logic->SetCheck(Checkable(m_members[2]), 0));
    EXPECT_EQ(0, CheckOf(m_members[2]));
    last = nullptr;
    ASSERT_EQ(S_OK, m_logic->get_checked(&last));
    EXPECT_TRUE(atl::IsSameObject(last, m_members[2]));
    EXPECT_EQ(E_FAIL, m_logic->SetCheck(nullptr, 1));

    // Check clears the others even when the member was checked already.
    m_members[1]->put_check(1);
    m_members[0]->put_check(1); // through the member: clears 1
    EXPECT_EQ(0, CheckOf(m_members[1]));
    EXPECT_EQ(S_OK, m_logic->Check(Checkable(m_members[0])));
    EXPECT_EQ(1, CheckOf(m_members[0]));
    EXPECT_EQ(S_OK, m_logic->Check(nullptr));
}

TEST_F(MutexLogicTest, JoiningAndLeaving)
{
    // Not checkable: refused.
    CComPtr<IFqFrame> frame;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, frame));
    EXPECT_EQ(E_FAIL, m_logic->AddAttached(frame, nullptr));
    // A member that left is no longer cleared by the others.
    EXPECT_EQ(S_OK, m_logic->RemoveAttached(m_members[1]));
    m_members[1]->put_check(1);
    m_members[0]->put_check(1);
    EXPECT_EQ(1, CheckOf(m_members[1]));
    EXPECT_EQ(0, CheckOf(m_members[2]));
    // Not listed: its group is cleared all the same, and the answer is E_FAIL.
    EXPECT_EQ(E_FAIL, m_logic->RemoveAttached(m_members[1]));
    CComPtr<IFqCheckable> none;
    CComPtr<IFqMutexLogic> fresh;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMutexLogic, fresh));
    EXPECT_EQ(S_FALSE, fresh->get_checked(&none));
    EXPECT_FALSE(none);
}
