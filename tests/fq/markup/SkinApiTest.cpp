// The colorize exports and the colorize supporter: triples clamped and stored, colours shifted in
// COLORREF order, listeners told in order and removable while told; the metadata cache switch and the
// mode exports over the kept mode manager.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fq/FqCacheApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqObjectApi.h"
#include "fq/FqSkinApi.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqModeApi.h"
#include "runtime/FqSkinState.h"

#include "TestDispatchObject.h"

namespace {

// Runs a function chosen by the test on each notification, which lets a test log the order or
// change the registrations in the middle of a round. The tests read refs to see whether the
// references taken on it were given back.
class ColorizeListener : public TestStackDispatch<IFqColorizeListener, &IID_IFqColorizeListener> {
public:
    STDMETHOD(OnColorizeChanged)() override
    {
        if (onTold)
            onTold();
        return S_OK;
    }
    STDMETHOD(Reserved)() override { return S_OK; }
    std::function<void()> onTold;
};

// Sets both triples back to zero when the test's scope ends, also when an ASSERT returns early.
// The triples outlive a single test, so values left behind would shift the colours later tests
// compute. The setters notify, so listeners still registered at that point are told as well.
struct TripleGuard {
    ~TripleGuard()
    {
        Util::Fq::SetColorizeInfo(0, 0, 0);
        Util::Fq::SetSkinColorizeInfo(0, 0, 0);
    }
};

TEST(ColorizeApi, TriplesAreClampedAndStoredApart)
{
    TripleGuard guard;
    // 9 lies outside the clamped range of -1 to 1, so an output that was never written cannot pass
    // for a result.
    double h = 9, s = 9, l = 9;
    Util::Fq::SetColorizeInfo(2.0, -3.0, 0.5);
    Util::Fq::GetColorizeInfo(h, s, l);
    EXPECT_EQ(1.0, h);
    EXPECT_EQ(-1.0, s);
    EXPECT_EQ(0.5, l);
    Util::Fq::GetSkinColorizeInfo(h, s, l);
    EXPECT_EQ(0.0, h) << "the skin triple is another one";
    Util::Fq::SetSkinColorizeInfo(-0.25, 1.5, -7);
    Util::Fq::GetSkinColorizeInfo(h, s, l);
    EXPECT_EQ(-0.25, h);
    EXPECT_EQ(1.0, s);
    EXPECT_EQ(-1.0, l);
}

TEST(ColorizeApi, ColoursShiftInColorrefOrder)
{
    TripleGuard guard;
    const COLORREF blue = RGB(0, 0, 255);
    // The graphics library sees opaque ARGB blue; the answer comes back with red and blue swapped back.
    const DWORD shifted = xARGBColorize(0xFF0000FFu, 0.5, 0.1, -0.2);
    // A COLORREF keeps red in its lowest byte while ARGB keeps blue there, so red is taken from
    // bits 16 to 23 and blue from the lowest eight.
    const COLORREF expected = RGB((shifted >> 16) & 0xFF, (shifted >> 8) & 0xFF, shifted & 0xFF);
    EXPECT_EQ(expected, Util::Fq::Colorize(blue, 0.5, 0.1, -0.2));
    // Makes sure the shift really changes blue; otherwise the comparisons with expected would also
    // hold for a function that does nothing.
    EXPECT_NE(blue, expected);

    Util::Fq::SetColorizeInfo(0.5, 0.1, -0.2);
    EXPECT_EQ(Util::Fq::Colorize(blue, TRUE), Util::Fq::Colorize(blue, FALSE)) << "a zero skin triple changes nothing";
    EXPECT_EQ(expected, Util::Fq::Colorize(blue, TRUE));
    Util::Fq::SetSkinColorizeInfo(-0.4, 0, 0);
    // Built from two explicit shifts, because the order of the two triples is what this check pins
    // down.
    const COLORREF skinFirst = Util::Fq::Colorize(Util::Fq::Colorize(blue, -0.4, 0, 0), 0.5, 0.1, -0.2);
    EXPECT_EQ(skinFirst, Util::Fq::Colorize(blue, FALSE)) << "skin triple, then the user's";
    EXPECT_EQ(expected, Util::Fq::Colorize(blue, TRUE)) << "skin colours take the user's alone";
}

TEST(ColorizeApi, ListenersAreToldInOrderAndMayLeaveWhileTold)
{
    TripleGuard guard;
    std::vector<int> order;
    ColorizeListener first, second, third;
    first.onTold = [&] {
        order.push_back(1);
        Util::Fq::DelColorizeListener(&first);
        // The round under way still reaches third, which gives 1, 2, 3, 2; from the next round on
        // only the two registrations of second are left.
        Util::Fq::DelColorizeListener(&third); // not reached yet: told this time all the same
    };
    second.onTold = [&] { order.push_back(2); };
    third.onTold = [&] { order.push_back(3); };
    // second is registered twice on purpose: each registration is told separately and has to be
    // removed separately.
    for (ColorizeListener *l : {&first, &second, &third, &second})
        ASSERT_EQ(S_OK, Util::Fq::AddColorizeListener(l));

    Util::Fq::SetColorizeInfo(0.1, 0, 0); // the setters tell them
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2}), order);
    order.clear();
    Util::Fq::SetSkinColorizeInfo(0.1, 0, 0);
    EXPECT_EQ((std::vector<int>{2, 2}), order);
    order.clear();
    EXPECT_EQ(S_OK, Util::Fq::OnColorizeChanged());
    EXPECT_EQ((std::vector<int>{2, 2}), order);

    EXPECT_EQ(S_OK, Util::Fq::DelColorizeListener(&second));
    order.clear();
    Util::Fq::OnColorizeChanged();
    EXPECT_EQ(std::vector<int>{2}, order) << "added twice: still there after one removal";
    EXPECT_EQ(S_OK, Util::Fq::DelColorizeListener(&second));
    // Both registrations are gone by now, so a further removal finds nothing and fails.
    EXPECT_EQ(E_FAIL, Util::Fq::DelColorizeListener(&second));
    EXPECT_EQ(E_FAIL, Util::Fq::AddColorizeListener(nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::DelColorizeListener(nullptr));
    // The count is back at the 1 each listener starts with, so no registration still holds a
    // listener that is about to leave the stack.
    for (ColorizeListener *l : {&first, &second, &third})
        EXPECT_EQ(1u, l->refs) << "every reference the supporter took went back";
}

TEST(ColorizeApi, SupporterOperations)
{
    atl::CComPtr<IFqColorizeSupporter> supporter;
    ASSERT_TRUE(Util::Fq::GetColorizeSupporter(&supporter));
    ColorizeListener listener;
    int told = 0;
    listener.onTold = [&] { ++told; };
    ASSERT_EQ(S_OK, supporter->AddListener(&listener));
    ASSERT_EQ(S_OK, supporter->NotifyAll());
    EXPECT_EQ(1, told);
    EXPECT_EQ(E_FAIL, supporter->RemoveListener(nullptr));
    EXPECT_EQ(E_FAIL, supporter->AddListener(nullptr));
    // RemoveAll drops every registration, the draw objects' too; they register again as they are made.
    ASSERT_EQ(S_OK, supporter->RemoveAll());
    EXPECT_EQ(1u, listener.refs);
    EXPECT_EQ(S_OK, supporter->NotifyAll()) << "no listeners";
    // Still 1 from the first round, which shows that the second NotifyAll did not reach the
    // removed listener.
    EXPECT_EQ(1, told);
}

TEST(SkinFlags, SkinChangingAndTheCacheSwitch)
{
    EXPECT_FALSE(Util::Fq::IsSkinChanging());
    EXPECT_FALSE(Util::Fq::SetSkinChanging(TRUE)) << "answers the value it replaces";
    EXPECT_TRUE(Util::Fq::IsSkinChanging());
    EXPECT_TRUE(Util::Fq::SetSkinChanging(FALSE));

    int cache = -1;
    Util::Fq::GetCacheMetaData(&cache);
    // The switch is shared by the whole program, so this holds only while tests that ran earlier
    // put it back to 1.
    EXPECT_EQ(1, cache) << "on at start-up";
    Util::Fq::SetCacheMetaData(0);
    Util::Fq::GetCacheMetaData(&cache);
    EXPECT_EQ(0, cache);
    Util::Fq::SetCacheMetaData(1);
    // Nothing is compared here; the check is that a null output is accepted without a crash.
    Util::Fq::GetCacheMetaData(nullptr);
}

TEST(ModeExports, GoToTheKeptModeManager)
{
    atl::CComPtr<IFqModeMgr> service;
    ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqModeMgr, nullptr, reinterpret_cast<void **>(&service)));
    atl::CComPtr<IFqModeMgr> kept = Util::Fq::GetCachedModeMgr();
    // Compares raw pointers: the kept manager must be the very object the service lookup without a
    // core name returns, or modes set through one would not show in the other.
    EXPECT_EQ(service.p, kept.p);
    EXPECT_EQ(kept.p, Util::Fq::GetCachedModeMgr().p) << "looked up once";

    EXPECT_EQ(Util::Fq::FQMODE_NORMAL, Util::Fq::GetCurrentModeId());
    EXPECT_EQ(S_OK, Util::Fq::SetCurrentMode(Util::Fq::FQMODE_EDIT));
    EXPECT_EQ(Util::Fq::FQMODE_EDIT, Util::Fq::GetCurrentModeId());
    EXPECT_EQ(E_FAIL, Util::Fq::SetCurrentMode(99)) << "the manager's answer";
    EXPECT_EQ(S_FALSE, Util::Fq::SetModeAttr(99, nullptr));
    // Puts the mode back, since the manager is kept beyond this test and the first mode check
    // above expects FQMODE_NORMAL.
    EXPECT_EQ(S_OK, Util::Fq::SetCurrentMode(Util::Fq::FQMODE_NORMAL));
}

} // namespace
