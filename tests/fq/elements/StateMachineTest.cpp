/*
 * Drives two state machines through their COM interfaces: one keyed by state names and integer
 * actions, the other by byte states. For the named machine, arcs are built as data nodes, gathered
 * in an array and handed over through ParseAttributes or SetArcList. Lookups then go through Next,
 * which turns a failed one into the text "(none)" so that case tables can list hits and misses
 * alike. The byte machine is filled and queried call by call, so its checks depend on the calls
 * before them.
 */
#include <gtest/gtest.h>

#include <string>

#include "ElementTestDoubles.h"
#include "fq/FqObjectApi.h"

namespace {

// A null text leaves its field out of the node altogether, which is how the loading test builds
// incomplete arcs. The caller owns the returned reference.
IJvData *Arc(int action, LPCWSTR from, LPCWSTR to)
{
    IJvData *arc = NewData();
    arc->PutInt(L"action", action);
    if (from)
        arc->PutString(L"from", from);
    if (to)
        arc->PutString(L"to", to);
    return arc;
}

// Takes over the caller's reference to each arc: after AddData only the list may keep it alive, so
// arcs can be created inline in the call and must not be used afterwards.
IJvArray *Arcs(std::initializer_list<IJvData *> arcs)
{
    IJvArray *list = NewArray();
    for (IJvData *arc : arcs) {
        list->AddData(arc);
        arc->Release();
    }
    return list;
}

// The creation result is dropped, so a caller can notice a failure only by testing the returned
// pointer.
IFqStateMachine *NewStateMachine()
{
    IFqStateMachine *machine = nullptr;
    Util::Fq::CreateObject(IID_IFqStateMachine, IID_IFqStateMachine, reinterpret_cast<void **>(&machine));
    return machine;
}

// A miss has to answer E_FAIL and leave the output alone. Both are checked here, so each "(none)"
// a test expects covers them as well.
std::wstring Next(IFqStateMachine *machine, int action, LPCWSTR state)
{
    // The value 0x1 is only a marker and is not read as text: after a failure it must still be
    // there, and after a success the machine has to have replaced it.
    BSTR next = reinterpret_cast<BSTR>(0x1);
    HRESULT hr = machine->GetNextState(action, CJvBSTR(state), &next);
    if (FAILED(hr)) {
        EXPECT_EQ(E_FAIL, hr);
        EXPECT_EQ(reinterpret_cast<BSTR>(0x1), next) << "nothing written";
        return L"(none)";
    }
    std::wstring text = next;
    // The returned BSTR belongs to the caller; it is freed only after its text has been copied.
    SysFreeString(next);
    return text;
}

std::wstring Initial(IFqStateMachine *machine)
{
    CJvBSTR state;
    machine->get_initialState(&state);
    return state.GetString();
}

} // namespace

TEST(StateMachine, ReadsArcListFromItsAttributes)
{
    CComPtr<IFqStateMachine> machine;
    machine.Attach(NewStateMachine());
    ASSERT_TRUE(machine);
    CComPtr<IFqElement> asElement;
    EXPECT_EQ(S_OK, asElement.QueryFrom(machine));

    CComPtr<IJvData> node;
    node.Attach(NewData());
    CComPtr<IJvArray> arcs;
    // The first and third arcs share the key ("normal", 1) but differ in target, so the lookup
    // below shows which one is kept. The first arc's "from" also gives the expected initial state.
    arcs.Attach(Arcs({Arc(1, L"normal", L"hover"), Arc(2, L"hover", L"pressed"), Arc(1, L"normal", L"other")}));
    node->PutArray(L"arcList", arcs);
    node->PutString(L"name", L"buttonStates");
    EXPECT_EQ(S_FALSE, machine->ParseAttributes(nullptr));
    EXPECT_EQ(S_OK, machine->ParseAttributes(node));

    CJvBSTR name;
    machine->get_name(&name);
    EXPECT_STREQ(L"buttonStates", name.GetString()) << "element attributes are read too";
    EXPECT_EQ(L"normal", Initial(machine));
    EXPECT_EQ(L"other", Next(machine, 1, L"normal")) << "the later arc of one (from, action) wins";
    EXPECT_EQ(L"pressed", Next(machine, 2, L"hover"));
    EXPECT_EQ(L"(none)", Next(machine, 2, L"normal"));
    EXPECT_EQ(L"(none)", Next(machine, 1, L"unknown"));
    EXPECT_EQ(L"(none)", Next(machine, 1, L"Normal")) << "state names compare exactly";
    EXPECT_EQ(E_NOTIMPL, machine->ReservedStateOperation(0));
}

// SetArcList still answers S_OK when it stops early, and the arcs read before that point stay
// usable. In the first case (1, a) and (2, b) resolve, while the complete arc (4, d) behind the
// broken one does not. The initial state needs only the "from" of the first arc, hence "x" in the
// last case although no arc was stored.
TEST(StateMachine, LoadingStopsAtTheFirstIncompleteArc)
{
    struct Case {
        const char *name;
        std::vector<std::tuple<int, LPCWSTR, LPCWSTR>> arcs; // null text: field missing
        std::wstring initial;
        std::vector<std::tuple<int, LPCWSTR, LPCWSTR>> expected; // (action, from, next or "(none)")
    };
    const Case cases[] = {
        {"third arc lacks \"to\"",
         {{1, L"a", L"b"}, {2, L"b", L"c"}, {3, L"c", nullptr}, {4, L"d", L"e"}},
         L"a",
         {{1, L"a", L"b"}, {2, L"b", L"c"}, {3, L"c", L"(none)"}, {4, L"d", L"(none)"}}},
        {"first arc lacks \"from\"", {{1, nullptr, L"b"}, {2, L"b", L"c"}}, L"", {{2, L"b", L"(none)"}}},
        {"an arc without \"to\" still names the initial state", {{1, L"x", nullptr}}, L"x", {{1, L"x", L"(none)"}}},
    };
    for (const Case &c : cases) {
        CComPtr<IFqStateMachine> machine;
        machine.Attach(NewStateMachine());
        CComPtr<IJvArray> arcs;
        arcs.Attach(NewArray());
        for (const auto &arc : c.arcs) {
            CComPtr<IJvData> item;
            item.Attach(Arc(std::get<0>(arc), std::get<1>(arc), std::get<2>(arc)));
            arcs->AddData(item);
        }
        EXPECT_EQ(S_OK, machine->SetArcList(arcs)) << c.name;
        EXPECT_EQ(c.initial, Initial(machine)) << c.name;
        for (const auto &e : c.expected)
            EXPECT_EQ(std::wstring(std::get<2>(e)), Next(machine, std::get<0>(e), std::get<1>(e))) << c.name;
    }
}

// Unlike an incomplete arc, an item with no arc in it does not end the loading: the arc behind the
// empty node and the number is still read and names the initial state.
TEST(StateMachine, EmptyItemsAreSkippedAndANewListReplacesTheOld)
{
    CComPtr<IFqStateMachine> machine;
    machine.Attach(NewStateMachine());
    CComPtr<IJvArray> arcs;
    arcs.Attach(NewArray());
    CComPtr<IJvData> empty;
    empty.Attach(NewData());
    arcs->AddData(empty);
    arcs->AddInt(7); // not a node
    CComPtr<IJvData> arc;
    arc.Attach(Arc(5, L"idle", L"busy"));
    arcs->AddData(arc);
    machine->SetArcList(arcs);
    EXPECT_EQ(L"idle", Initial(machine));
    EXPECT_EQ(L"busy", Next(machine, 5, L"idle"));

    EXPECT_EQ(S_OK, machine->SetArcList(nullptr));
    EXPECT_EQ(L"busy", Next(machine, 5, L"idle")) << "a null list changes nothing";

    CComPtr<IJvArray> other;
    other.Attach(Arcs({Arc(1, L"on", L"off")}));
    machine->SetArcList(other);
    EXPECT_EQ(L"on", Initial(machine));
    // The key (5, "idle") worked before this list was set, so a miss shows that the old arcs were
    // dropped and not merged.
    EXPECT_EQ(L"(none)", Next(machine, 5, L"idle"));

    // AddArc replaces and never touches the initial state.
    machine->AddArc(CJvBSTR(L"on"), CJvBSTR(L"dim"), 1);
    // A negative action is a key like the others here.
    machine->AddArc(CJvBSTR(L"dim"), CJvBSTR(L"on"), -1);
    EXPECT_EQ(L"dim", Next(machine, 1, L"on"));
    EXPECT_EQ(L"on", Next(machine, -1, L"dim"));
    EXPECT_EQ(L"on", Initial(machine));
}

TEST(FiniteStateMachine, KnownStatesAndTransitions)
{
    CComPtr<IFqFiniteStateMachine> machine;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFiniteStateMachine, IID_IFqFiniteStateMachine,
                                           reinterpret_cast<void **>(&machine)));
    // Both outputs start with values other than the expected ones, so the checks prove that the
    // query writes FALSE and 0 when nothing matches.
    BOOL exists = TRUE;
    BYTE next = 9;
    EXPECT_EQ(S_OK, machine->QueryTransition(1, &exists, &next));
    EXPECT_EQ(FALSE, exists);
    EXPECT_EQ(0, next);
    EXPECT_EQ(E_FAIL, machine->QueryTransition(1, nullptr, &next));
    EXPECT_EQ(E_FAIL, machine->HasState(0, nullptr));

    BYTE state = 7;
    EXPECT_EQ(E_INVALIDARG, machine->put_state(3)) << "an unknown state is refused";
    machine->get_state(&state);
    EXPECT_EQ(0, state);

    machine->AddState(0);
    machine->AddState(3);
    machine->AddTransition(0, 3, 10);
    // This is the opposite of the named machine, where the later arc replaces the earlier one.
    machine->AddTransition(0, 5, 10); // the earlier transition of (0, 10) stays
    machine->AddTransition(3, 0, 11);
    // The query names only the action; the current state supplies the rest of the key. In state 0,
    // action 10 leads to 3, while action 11 can be found only after put_state(3).
    EXPECT_EQ(S_OK, machine->QueryTransition(10, &exists, &next));
    EXPECT_EQ(TRUE, exists);
    EXPECT_EQ(3, next);
    machine->get_state(&state);
    EXPECT_EQ(0, state) << "a query does not move";

    EXPECT_EQ(S_OK, machine->put_state(3));
    machine->QueryTransition(11, &exists, &next);
    EXPECT_EQ(TRUE, exists);
    EXPECT_EQ(0, next);

    BOOL present = FALSE;
    machine->RemoveState(3);
    machine->HasState(3, &present);
    EXPECT_EQ(FALSE, present);
    machine->get_state(&state);
    EXPECT_EQ(3, state) << "removing the current state leaves it current";
    machine->QueryTransition(11, &exists, &next);
    EXPECT_EQ(TRUE, exists) << "transitions are left as they are";

    machine->RemoveTransition(3, 99, 11); // whatever its target
    machine->QueryTransition(11, &exists, &next);
    EXPECT_EQ(FALSE, exists);
}
