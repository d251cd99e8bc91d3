/*
 * Checks the event registry of an element: who hears a fired id, in what order, and how many
 * references the registry holds. The fixture takes one element that carries a registry, reaches it
 * through its IFqEventSupporter interface, and gives each test listeners that write "tag:id" into
 * one shared log. Tests register listeners, fire ids and compare the log, return codes and
 * reference counts. Some handlers change the registry while it fires, which shows when the lists
 * are copied.
 */
#include <gtest/gtest.h>

#include "ElementTestDoubles.h"

namespace {

// A registry with no owning object, for the case where no sender can be handed to the listeners.
class NoOwnerSupporter : public CFqEventSupporter {
public:
    IUnknown *GetEventOwner() override { return nullptr; }
};

// Each listener starts with one reference, kept in owned, so a count above one comes from the
// registry or from a firing in progress.
class EventSupporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        element.Attach(MakeTestObject<TestEventElement>());
        ASSERT_EQ(S_OK, events.QueryFrom(element));
    }

    // The pointer returned is borrowed: TearDown gives up the reference, so tests must not release
    // it.
    RecordingListener *Listener(const char *tag)
    {
        RecordingListener *listener = new RecordingListener(&log, tag);
        owned.push_back(listener);
        return listener;
    }
    // The element goes first so that its registry drops its references; the fixture's own release
    // is then the last one and deletes the listener.
    void TearDown() override
    {
        events.Release();
        element.Release();
        for (RecordingListener *listener : owned)
            listener->Release();
    }

    CComPtr<IFqElement> element;
    CComPtr<IFqEventSupporter> events;
    std::vector<std::string> log;
    std::vector<RecordingListener *> owned;
};

} // namespace

TEST_F(EventSupporter, PerIdListenersInRegistrationOrderThenAllEventListeners)
{
    RecordingListener *first = Listener("first");
    RecordingListener *second = Listener("second");
    RecordingListener *all = Listener("all");
    RecordingListener *both = Listener("both");
    // The all-event listener is registered before the others but must still be heard after them,
    // so registration order alone cannot produce the expected log.
    ASSERT_EQ(S_OK, events->AddAllEventListener(all));
    ASSERT_EQ(S_OK, events->AddEventListener(7, first));
    ASSERT_EQ(S_OK, events->AddEventListener(7, second));
    ASSERT_EQ(S_OK, events->AddEventListener(8, second));
    ASSERT_EQ(S_OK, events->AddEventListener(7, both));
    ASSERT_EQ(S_OK, events->AddAllEventListener(both));

    CComPtr<IJvData> bag;
    bag.Attach(NewData());
    EXPECT_EQ(S_OK, events->FireEvent(7, bag)) << "listener results are ignored";
    EXPECT_EQ((std::vector<std::string>{"first:7", "second:7", "both:7", "all:7", "both:7"}), log);
    EXPECT_EQ(events.p, first->lastSender);
    EXPECT_EQ(bag.p, first->lastArgs);

    log.clear();
    // Nobody is registered for id 9, so only the all-event phase has listeners, and the null
    // argument must reach them unchanged.
    events->FireEvent(9, nullptr);
    EXPECT_EQ((std::vector<std::string>{"all:9", "both:9"}), log);
    EXPECT_EQ(nullptr, all->lastArgs);
}

TEST_F(EventSupporter, RefusesNullAndDuplicateListeners)
{
    RecordingListener *listener = Listener("l");
    EXPECT_EQ(E_FAIL, events->AddEventListener(1, nullptr));
    EXPECT_EQ(E_FAIL, events->AddAllEventListener(nullptr));
    EXPECT_EQ(E_FAIL, events->AddEventListenerRange(1, 3, nullptr));
    EXPECT_EQ(E_FAIL, events->DelEventListener(1, nullptr));
    EXPECT_EQ(E_FAIL, events->DelEventListenerAnyId(nullptr));
    // Removing a null all-event listener answers S_FALSE, as for one that is not registered, while
    // the calls above answer E_FAIL.
    EXPECT_EQ(S_FALSE, events->DelAllEventListener(nullptr));

    EXPECT_EQ(S_OK, events->AddEventListener(1, listener));
    EXPECT_EQ(E_FAIL, events->AddEventListener(1, listener));
    EXPECT_EQ(S_OK, events->AddAllEventListener(listener));
    EXPECT_EQ(E_FAIL, events->AddAllEventListener(listener));
    events->FireEvent(1, nullptr);
    EXPECT_EQ((std::vector<std::string>{"l:1", "l:1"}), log) << "once per id, once as all-event listener";

    // Two registrations, two references held by the registry.
    EXPECT_EQ(3, listener->refs());
    EXPECT_EQ(S_OK, events->ClearEventListeners());
    EXPECT_EQ(1, listener->refs());
}

// The upper end is exclusive: 10..13 registers 10, 11 and 12, and 10..10 succeeds with nothing
// registered. A reversed range fails. If the listener already sits on 12, the call fails and 10
// and 11 are not left behind.
TEST_F(EventSupporter, Ranges)
{
    struct Case {
        int first, last;
        // Since 0 stands for none, a case cannot pre-register id 0.
        int alreadyAt; // 0: none
        HRESULT expected;
        std::vector<int> listensTo;
    };
    const Case cases[] = {
        {10, 10, 0, S_OK, {}},
        {12, 10, 0, E_FAIL, {}},
        {10, 13, 0, S_OK, {10, 11, 12}},
        {10, 13, 12, E_FAIL, {12}},
        {-2, 1, 0, S_OK, {-2, -1, 0}},
    };
    for (const Case &c : cases) {
        // Besides separating the cases, this drops the previous listener, whose handler refers to
        // a heard vector that no longer exists.
        events->ClearEventListeners();
        RecordingListener *listener = Listener("r");
        if (c.alreadyAt)
            events->AddEventListener(c.alreadyAt, listener);
        EXPECT_EQ(c.expected, events->AddEventListenerRange(c.first, c.last, listener))
            << c.first << ".." << c.last;
        std::vector<int> heard;
        listener->onEvent = [&](int id, IFqEventSupporter *, IJvData *) { heard.push_back(id); };
        // Goes past both ends of the ranges used, so a registration at -3 or at the excluded 13
        // would show up.
        for (int id = -3; id <= 14; ++id)
            events->FireEvent(id, nullptr);
        EXPECT_EQ(c.listensTo, heard) << c.first << ".." << c.last;
    }
}

// The per-id list is copied before its first listener runs and the all-event list only when its
// own phase starts. One handler therefore changes both lists and sees different effects in the
// same firing.
TEST_F(EventSupporter, FiringWorksOnSnapshots)
{
    RecordingListener *remover = Listener("remover");
    RecordingListener *later = Listener("later");
    RecordingListener *added = Listener("added");
    RecordingListener *addedAll = Listener("addedAll");
    RecordingListener *allGone = Listener("allGone");
    events->AddEventListener(5, remover);
    events->AddEventListener(5, later);
    events->AddAllEventListener(allGone);
    remover->onEvent = [&](int, IFqEventSupporter *, IJvData *) {
        events->DelEventListener(5, remover);
        events->DelEventListener(5, later);
        events->AddEventListener(5, added);
        events->AddAllEventListener(addedAll);
        events->DelAllEventListener(allGone);
    };
    events->FireEvent(5, nullptr);
    // Removed per-id listeners still hear this firing, the added per-id one does not; the all-event
    // list is copied only after the per-id phase.
    EXPECT_EQ((std::vector<std::string>{"remover:5", "later:5", "addedAll:5"}), log);

    // The remover is no longer registered, so its handler does not run again and this firing shows
    // the lists as the first one left them.
    log.clear();
    events->FireEvent(5, nullptr);
    EXPECT_EQ((std::vector<std::string>{"added:5", "addedAll:5"}), log);
}

// The all-event list is copied as well: second is removed while first is being called, yet is
// still called in that firing.
TEST_F(EventSupporter, AllEventListenerRemovedDuringItsPhaseStillHearsIt)
{
    RecordingListener *first = Listener("first");
    RecordingListener *second = Listener("second");
    events->AddAllEventListener(first);
    events->AddAllEventListener(second);
    first->onEvent = [&](int, IFqEventSupporter *, IJvData *) { events->DelAllEventListener(second); };
    events->FireEvent(1, nullptr);
    EXPECT_EQ((std::vector<std::string>{"first:1", "second:1"}), log);
    log.clear();
    events->FireEvent(1, nullptr);
    EXPECT_EQ((std::vector<std::string>{"first:1"}), log);
}

TEST_F(EventSupporter, ListenerThatRemovesItselfFinishesAndIsGoneNextTime)
{
    RecordingListener *self = Listener("self");
    events->AddEventListener(3, self);
    LONG refsDuring = 0;
    self->onEvent = [&](int, IFqEventSupporter *, IJvData *) {
        events->DelEventListener(3, self);
        refsDuring = self->refs();
    };
    events->FireEvent(3, nullptr);
    // One reference is the fixture's and one the snapshot's; the registry's own went with
    // DelEventListener.
    EXPECT_EQ(2, refsDuring) << "the snapshot keeps the listener alive";
    events->FireEvent(3, nullptr);
    EXPECT_EQ(1, self->calls);
}

// The listener logs before it runs its handler, so outer:1 precedes the nested inner:2.
TEST_F(EventSupporter, FiringIsReentrant)
{
    RecordingListener *outer = Listener("outer");
    RecordingListener *inner = Listener("inner");
    events->AddEventListener(1, outer);
    events->AddEventListener(2, inner);
    outer->onEvent = [&](int, IFqEventSupporter *, IJvData *) { events->FireEvent(2, nullptr); };
    events->FireEvent(1, nullptr);
    EXPECT_EQ((std::vector<std::string>{"outer:1", "inner:2"}), log);
}

TEST_F(EventSupporter, Removal)
{
    RecordingListener *listener = Listener("l");
    RecordingListener *other = Listener("o");
    events->AddEventListener(5, listener);
    // Id 3 is added after id 5, so the removal below shows that the lowest id is chosen and not
    // the oldest registration.
    events->AddEventListener(3, listener);
    events->AddEventListener(3, other);
    EXPECT_EQ(S_OK, events->DelEventListenerAnyId(listener));
    for (int id : {3, 5})
        events->FireEvent(id, nullptr);
    EXPECT_EQ((std::vector<std::string>{"o:3", "l:5"}), log) << "only the lowest id's registration goes";

    EXPECT_EQ(S_FALSE, events->DelEventListener(3, listener));
    EXPECT_EQ(S_FALSE, events->DelAllEventListener(listener));
    EXPECT_EQ(S_OK, events->DelEventListenersOfId(3));
    // Clearing an id that has no listeners left still answers S_OK, unlike removing a single
    // absent listener.
    EXPECT_EQ(S_OK, events->DelEventListenersOfId(3));
    // Only the registration on id 5 remains, so this call takes it and the next finds nothing.
    EXPECT_EQ(S_OK, events->DelEventListenerAnyId(listener));
    EXPECT_EQ(S_FALSE, events->DelEventListenerAnyId(listener));
    log.clear();
    for (int id : {3, 5})
        events->FireEvent(id, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(1, listener->refs());
    EXPECT_EQ(1, other->refs());
}

TEST_F(EventSupporter, DestroyedSourceReleasesItsListeners)
{
    RecordingListener *listener = Listener("l");
    events->AddEventListener(1, listener);
    events->AddAllEventListener(listener);
    EXPECT_EQ(3, listener->refs());
    // These are the last two references to the element, so its destruction must bring the count
    // from 3 back to 1. TearDown releases both pointers again, which does nothing once they are
    // empty.
    events.Release();
    element.Release();
    EXPECT_EQ(1, listener->refs());
}

TEST(EventSupporterWithoutOwner, FiresWithANullSender)
{
    NoOwnerSupporter events;
    std::vector<std::string> log;
    CComPtr<RecordingListener> listener;
    listener.Attach(new RecordingListener(&log, "l"));
    // A non-null marker is planted first; otherwise the null check below would pass even if the
    // sender were not written.
    listener->lastSender = reinterpret_cast<IFqEventSupporter *>(0x1);
    events.AddEventListener(1, listener);
    EXPECT_EQ(S_OK, events.FireEvent(1, nullptr));
    EXPECT_EQ(nullptr, listener->lastSender);
    EXPECT_EQ(1, listener->calls);
}
