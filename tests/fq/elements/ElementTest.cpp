/*
 * Checks the element object through its COM interfaces: defaults, reference and live counts,
 * attaching and detaching, name lookup, attributes, config agents and the dump export. Tests build
 * small trees with the factories from ElementTestDoubles, act on one element, and then compare
 * return codes, list sizes and the order of entries in a recorded log. Some of those logs are
 * process-wide statics, so tests that read them clear them first. Two local element classes add
 * what a plain element lacks: one records the arguments of a dump call, the other answers the
 * frame interface id and logs its locking.
 */
#include <gtest/gtest.h>

#include "ElementTestDoubles.h"
#include "RefusingHost.h"
#include "runtime/FqSkinState.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"

namespace {

// Remembers what the dump export hands it.
class DumpProbeElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<DumpProbeElement>,
                         public IFqElementImpl<DumpProbeElement, IFqElement, &IID_IFqElement> {
public:
    BEGIN_COM_MAP(DumpProbeElement)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    DumpProbeElement() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    // Hands out the embedded CFqElement. The constructor has already given it this object's
    // IFqElement pointer as owner.
    CFqElement &GetImpl() { return m_impl; }
    // Records both arguments before it writes anything, so textOnEntry holds what the caller
    // passed in and not this method's own text.
    STDMETHOD(GetDumpInfo)(BSTR *info, LONG_PTR reserved) override
    {
        ++calls;
        // With a null info the field becomes 0x1, so a null textOnEntry can only mean that the
        // caller passed a pointer to a null string.
        textOnEntry = info ? *info : reinterpret_cast<BSTR>(0x1);
        reservedOnEntry = reserved;
        // The allocated string passes to the caller, who has to free it.
        if (info && writeText)
            *info = SysAllocString(L"dump text");
        return S_OK;
    }
    int calls = 0;
    // Starts at a value no caller passes, so the test's check for null cannot succeed unless
    // GetDumpInfo ran.
    BSTR textOnEntry = reinterpret_cast<BSTR>(0x1);
    // Starts at -1 for the same reason: the test expects 0.
    LONG_PTR reservedOnEntry = -1;
    bool writeText = false;

private:
    CFqElement m_impl;
};

// An element that answers the frame interface id, so that put_config detaches its triggers.
class FrameLikeElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<FrameLikeElement>,
                         public IFqElementImpl<FrameLikeElement, IFqElement, &IID_IFqElement> {
public:
    // The last entry answers kIidFqFrame with a plain IFqElement pointer. That is enough for code
    // that only asks whether an element is a frame, but calling a frame method beyond IFqElement
    // through this pointer would run past its method table.
    BEGIN_COM_MAP(FrameLikeElement)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(kIidFqFrame, IFqElement)
    END_COM_MAP()
    FrameLikeElement() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    CFqElement &GetImpl() { return m_impl; }
    // Logs first and then really locks through m_impl, so the log shows the order of the calls
    // while the element's lock state stays true.
    STDMETHOD(Lock)() override
    {
        if (log)
            log->push_back("frame.Lock");
        return m_impl.Lock();
    }
    STDMETHOD(Unlock)() override
    {
        if (log)
            log->push_back("frame.Unlock");
        return m_impl.Unlock();
    }
    // Not owned, and null until the test sets it, so locking before that leaves no entry. The
    // vector has to outlive the element.
    std::vector<std::string> *log = nullptr;

private:
    CFqElement m_impl;
};

// The count starts at -1, so a call that fails without writing is not mistaken for an empty list.
int AttachedCount(IFqElement *element)
{
    int count = -1;
    element->GetAttachedCount(&count);
    return count;
}

// The value 2 is neither TRUE nor FALSE, so a comparison with either one fails if IsValid leaves
// its out parameter untouched.
BOOL Valid(IFqElement *element)
{
    BOOL valid = 2;
    element->IsValid(&valid);
    return valid;
}

// Uses the same marker as Valid, for the same reason.
BOOL Locked(IFqElement *element)
{
    BOOL locked = 2;
    element->IsLocked(&locked);
    return locked;
}

// Copies the text into a std::wstring, so the result does not depend on the local CJvBSTR, which
// ends with this function.
std::wstring NameOf(IFqElement *element)
{
    CJvBSTR name;
    element->get_name(&name);
    return name.GetString();
}

} // namespace

TEST(Element, FreshElementDefaults)
{
    CComPtr<IFqElement> element;
    // The factory returns a pointer that already carries one reference. Attach takes it over; an
    // assignment would add a second one and leak the element.
    element.Attach(NewPlainElement());
    ASSERT_TRUE(element);
    EXPECT_EQ(TRUE, Valid(element));
    EXPECT_EQ(FALSE, Locked(element));
    EXPECT_EQ(0, AttachedCount(element));

    // A raw BSTR is used because the check is about the pointer itself. SysStringLen answers 0 for
    // null as well as for an empty string, so the length alone could not tell them apart.
    BSTR name = nullptr;
    EXPECT_EQ(S_OK, element->get_name(&name));
    ASSERT_NE(nullptr, name) << "an empty name is an empty string, not null";
    EXPECT_EQ(0u, SysStringLen(name));
    SysFreeString(name);

    CComPtr<IFqElement> host;
    EXPECT_EQ(E_FAIL, element->GetHost(&host));
    CComPtr<IFqElement> none;
    // With nothing attached there is no valid index, so both 0 and -1 are refused and the out
    // pointer stays null.
    EXPECT_EQ(E_FAIL, element->GetAttached(0, &none));
    EXPECT_EQ(E_FAIL, element->GetAttached(-1, &none));
    // A null out pointer is answered with E_FAIL here and in get_itemData.
    EXPECT_EQ(E_FAIL, element->GetOwner(nullptr));
    EXPECT_EQ(E_FAIL, element->get_itemData(nullptr));
    EXPECT_EQ(E_NOTIMPL, element->ReservedOperation(0));
    CComPtr<IDispatch> script;
    EXPECT_EQ(E_NOTIMPL, element->GetScriptObject(&script));

    // Not a real string, only a marker. It is compared and not freed, because SysFreeString on it
    // would touch foreign memory.
    BSTR dump = reinterpret_cast<BSTR>(0x5678);
    EXPECT_EQ(S_OK, element->GetDumpInfo(&dump, 0));
    EXPECT_EQ(reinterpret_cast<BSTR>(0x5678), dump) << "no class writes a dump text";

    // The owner is the COM object itself.
    CComPtr<IUnknown> owner;
    EXPECT_EQ(S_OK, element->GetOwner(&owner));
    // COM only promises a stable pointer for IUnknown, so identity is compared through a query for
    // that interface and not through the IFqElement pointer.
    CComPtr<IUnknown> identity;
    identity.QueryFrom(element);
    EXPECT_EQ(identity.p, owner.p);
}

TEST(Element, CoclassAnswersItsInterfacesAndStartsWithOneReference)
{
    IFqElement *element = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElement, IID_IFqElement, reinterpret_cast<void **>(&element)));
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(S_OK, dispatch.QueryFrom(element));
    CComPtr<IProvideClassInfo> classInfo;
    EXPECT_EQ(S_OK, classInfo.QueryFrom(element));
    CComPtr<IFqEventSupporter> events;
    // A plain element does not support events, which is why the item data test further down uses
    // TestEventElement.
    EXPECT_EQ(E_NOINTERFACE, events.QueryFrom(element));
    // Both pointers must let go first. With the two references still held, the Release below would
    // return 2 and not 0.
    dispatch.Release();
    classInfo.Release();
    EXPECT_EQ(0u, element->Release());
}

// Scripts reach elements by name: the element's interfaces are in the module's type library.
TEST(Element, ScriptsSetAndReadTheNameThroughDispatch)
{
    IFqElement *element = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElement, IID_IFqElement, reinterpret_cast<void **>(&element)));
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, dispatch.QueryFrom(element));
    // GetIDsOfNames takes pointers to writable characters, so the name sits in an array and not in
    // a literal.
    OLECHAR name[] = L"name";
    LPOLESTR names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));

    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(L"按钮1");
    // Automation wants the new value of a property put as a named argument with this special id.
    // The DISPPARAMS below therefore say one argument, of which one is named.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put = {&arg, &named, 1, 1};
    EXPECT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr,
                                     nullptr, nullptr));
    // The caller of Invoke still owns its arguments, so the BSTR allocated above is freed here.
    VariantClear(&arg);

    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                                     nullptr, nullptr));
    // Fatal, because bstrVal may only be read when the variant really holds a string.
    ASSERT_EQ(VT_BSTR, result.vt);
    EXPECT_STREQ(L"按钮1", result.bstrVal);
    VariantClear(&result);

    OLECHAR unknown[] = L"noSuchMember";
    names[0] = unknown;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    dispatch.Release();
    element->Release();
}

TEST(Element, LiveCountRisesAndFalls)
{
    // Counts are compared with a starting value and not with zero, so elements that are still
    // alive from elsewhere do not disturb the test.
    const unsigned int before = GetFqElementCount();
    IFqElement *element = NewPlainElement();
    EXPECT_EQ(before + 1, GetFqElementCount());
    IFqStateMachine *machine = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqStateMachine, IID_IFqStateMachine,
                                           reinterpret_cast<void **>(&machine)));
    // A state machine counts as an element too. From a start of n the counter runs n+1, n+2, n+1,
    // n.
    EXPECT_EQ(before + 2, GetFqElementCount());
    element->Release();
    EXPECT_EQ(before + 1, GetFqElementCount());
    machine->Release();
    EXPECT_EQ(before, GetFqElementCount());
}

// Elements that a process-lived owner holds are counted apart, once each however often they are held
// and through whichever interface; an unmark without a mark and a null element change nothing.
TEST(Element, KeptElementsAreCountedOnceWhileHeld)
{
    const unsigned int before = GetFqKeptElementCount();
    CComPtr<IFqElement> a, b;
    a.Attach(NewPlainElement());
    b.Attach(NewPlainElement());
    // A second interface pointer to the same object. Marks made through it have to land on the
    // entry of a.
    atl::CComQIPtr<IDispatch> aAsDispatch(a);
    ASSERT_TRUE(aAsDispatch);
    // Traced from zero: two marks on a give 1, and b makes 2. The first unmark of a leaves 2,
    // because one mark remains, and the second brings it to 1. The third unmark of a and the null
    // mark change nothing, and unmarking b gives 0. The table ends at the starting count, so later
    // tests are not affected.
    const struct {
        IUnknown *element;
        BOOL keep;
        unsigned int kept;
    } steps[] = {
        {a, TRUE, 1}, {aAsDispatch, TRUE, 1}, {b, TRUE, 2}, {a, FALSE, 2},
        {aAsDispatch, FALSE, 1}, {a, FALSE, 1}, {nullptr, TRUE, 1}, {b, FALSE, 0},
    };
    int index = 0;
    for (const auto &step : steps) {
        Util::Fq::KeepElementForProcess(step.element, step.keep);
        EXPECT_EQ(before + step.kept, GetFqKeptElementCount()) << "step " << index++;
    }
}

TEST(Element, AttachingTwiceKeepsOneEntryAndTellsOnce)
{
    CComPtr<IFqElement> host, child;
    host.Attach(NewPlainElement());
    child.Attach(NewPlainElement());
    std::vector<AttachNotice> notices;
    CComPtr<RecordingAttachListener> listener;
    listener.Attach(new RecordingAttachListener(&notices, "host"));
    ASSERT_EQ(S_OK, host->AddAttachListener(listener));

    EXPECT_EQ(S_OK, child->AttachTo(host, nullptr));
    // The child is already in the list from AttachTo. The repeat is answered with S_FALSE, which
    // is still a success code, so callers that need to know have to compare with S_OK.
    EXPECT_EQ(S_FALSE, host->AddAttached(child, nullptr));
    EXPECT_EQ(1, AttachedCount(host));
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(child.p, notices[0].element);
    // TRUE because the listener sits on the host itself. Listeners higher up in the tree hear
    // FALSE.
    EXPECT_EQ(TRUE, notices[0].direct);

    CComPtr<IFqElement> attachedHost;
    EXPECT_EQ(S_OK, child->GetHost(&attachedHost));
    EXPECT_EQ(host.p, attachedHost.p);
    EXPECT_EQ(E_FAIL, host->AddAttached(nullptr, nullptr));
    EXPECT_EQ(S_FALSE, child->AttachTo(nullptr, nullptr)) << "a null host changes nothing";
}

TEST(Element, AttachNewsClimbsToTheRootBeforeTheHostListenersHear)
{
    CComPtr<IFqElement> root, a, b, c;
    root.Attach(NewPlainElement());
    a.Attach(NewPlainElement());
    b.Attach(NewPlainElement());
    c.Attach(NewPlainElement());
    // The chain root, a, b stands before the listeners are added, so the notices below come only
    // from c.
    ASSERT_EQ(S_OK, a->AttachTo(root, nullptr));
    ASSERT_EQ(S_OK, b->AttachTo(a, nullptr));

    std::vector<AttachNotice> notices;
    CComPtr<RecordingAttachListener> onRoot, onB;
    onRoot.Attach(new RecordingAttachListener(&notices, "root"));
    onB.Attach(new RecordingAttachListener(&notices, "b"));
    root->AddAttachListener(onRoot);
    b->AddAttachListener(onB);

    // The news starts at b and passes through a, which has no listener, up to root. The root
    // listener is told first with direct FALSE, then the one on b with direct TRUE.
    ASSERT_EQ(S_OK, c->AttachTo(b, nullptr));
    ASSERT_EQ(2u, notices.size());
    EXPECT_EQ("root", notices[0].listener);
    EXPECT_EQ(FALSE, notices[0].direct);
    EXPECT_EQ(c.p, notices[0].element);
    EXPECT_EQ("b", notices[1].listener);
    EXPECT_EQ(TRUE, notices[1].direct);

    notices.clear();
    // Removal reports in the same order as attaching, with attached now false.
    ASSERT_EQ(S_OK, b->RemoveAttached(c));
    ASSERT_EQ(2u, notices.size());
    EXPECT_EQ("root", notices[0].listener);
    EXPECT_FALSE(notices[0].attached);
    EXPECT_EQ(FALSE, notices[0].direct);
    EXPECT_EQ(TRUE, notices[1].direct);
}

TEST(Element, RemoveAttachedTellsWhileTheElementIsStillListed)
{
    CComPtr<IFqElement> host, child;
    host.Attach(NewPlainElement());
    child.Attach(NewPlainElement());
    child->AttachTo(host, nullptr);

    std::vector<AttachNotice> notices;
    CComPtr<RecordingAttachListener> listener;
    listener.Attach(new RecordingAttachListener(&notices, "host"));
    int countWhileTold = -1;
    // Asks for the count from inside the notice. It reads 1 there and 0 once RemoveAttached has
    // returned, so a listener can still find the element in its host's list.
    listener->onNotice = [&](IFqElement *) { countWhileTold = AttachedCount(host); };
    host->AddAttachListener(listener);

    EXPECT_EQ(S_FALSE, host->RemoveAttached(nullptr));
    CComPtr<IFqElement> stranger;
    stranger.Attach(NewPlainElement());
    // An element that is not in the list is treated like null: S_FALSE and no notice.
    EXPECT_EQ(S_FALSE, host->RemoveAttached(stranger));
    EXPECT_TRUE(notices.empty());

    EXPECT_EQ(S_OK, host->RemoveAttached(child));
    EXPECT_EQ(1, countWhileTold);
    EXPECT_EQ(0, AttachedCount(host));
    EXPECT_EQ(TRUE, Valid(child)) << "removing does not detach";
}

TEST(Element, RefusedAttachmentDetachesTheElementAndReturnsTheHostsCode)
{
    CComPtr<IFqElement> host, child;
    host.Attach(MakeTestObject<RefusingHost>());
    child.Attach(NewPlainElement());
    // The refusal code comes back unchanged and not as a general E_FAIL. After it the child is
    // invalid and has no host, so a caller cannot simply try another host with the same element.
    EXPECT_EQ(E_ACCESSDENIED, child->AttachTo(host, nullptr));
    EXPECT_EQ(FALSE, Valid(child));
    CComPtr<IFqElement> noHost;
    EXPECT_EQ(E_FAIL, child->GetHost(&noHost));
}

TEST(Element, DetachTearsDownChildrenFirstAndStaysLockedAndInvalid)
{
    std::vector<std::string> log;
    CComPtr<IFqElement> host, element, first, second;
    host.Attach(NewPlainElement());
    element.Attach(NewPlainElement());
    first.Attach(NewPlainElement());
    second.Attach(NewPlainElement());
    element->AttachTo(host, nullptr);
    first->AttachTo(element, nullptr);
    second->AttachTo(element, nullptr);

    CComPtr<RecordingDestroyListener> onFirst, onSecond, onElement;
    onFirst.Attach(new RecordingDestroyListener(&log, "first"));
    onSecond.Attach(new RecordingDestroyListener(&log, "second"));
    onElement.Attach(new RecordingDestroyListener(&log, "element"));
    first->AddDetachListener(onFirst);
    second->AddDetachListener(onSecond);
    element->AddDetachListener(onElement);
    EXPECT_EQ(E_FAIL, element->AddDetachListener(nullptr));

    // Detach returns S_FALSE on the first call as well as on the repeat below, so its result does
    // not tell whether it tore anything down. The log does.
    EXPECT_EQ(S_FALSE, element->Detach());
    EXPECT_EQ((std::vector<std::string>{"first", "second", "element"}), log);
    EXPECT_EQ(element.p, onElement->destroyed);
    EXPECT_EQ(FALSE, Valid(element));
    EXPECT_EQ(TRUE, Locked(element));
    EXPECT_EQ(0, AttachedCount(element));
    EXPECT_EQ(0, AttachedCount(host)) << "the host lets the element go";
    EXPECT_EQ(FALSE, Valid(first));
    // The one reference left is the CComPtr in this test, so the element holds none.
    EXPECT_EQ(1, onElement->refs()) << "the detach listeners are released";

    // Registrations after the detach are ignored.
    CComPtr<RecordingDestroyListener> late;
    late.Attach(new RecordingDestroyListener(&log, "late"));
    // The late listener gets S_OK although it is not kept. Its reference count of 1 and the log,
    // still at three entries after the second Detach, show that it was ignored.
    EXPECT_EQ(S_OK, element->AddDetachListener(late));
    EXPECT_EQ(1, late->refs());
    EXPECT_EQ(S_FALSE, element->Detach());
    EXPECT_EQ(3u, log.size());
}

TEST(Element, DetachSurvivesAListenerDroppingTheLastReference)
{
    const unsigned int before = GetFqElementCount();
    // A raw pointer, because the callback below gives up its reference. A smart pointer would
    // release it a second time.
    IFqElement *element = NewPlainElement();
    std::vector<std::string> log;
    CComPtr<RecordingDestroyListener> listener;
    listener.Attach(new RecordingDestroyListener(&log));
    element->AddDetachListener(listener);
    bool aliveAfterRelease = false;
    // Runs in the middle of Detach. The element must hold a reference to itself until it is done,
    // or the Release here would destroy it under the running method. The live count inside the
    // callback is still before + 1.
    listener->onDestroy = [&](IFqElement *told) {
        told->Release(); // the only outside reference
        aliveAfterRelease = GetFqElementCount() == before + 1;
    };
    EXPECT_EQ(S_FALSE, element->Detach());
    EXPECT_TRUE(aliveAfterRelease);
    // By now the element is gone, so the pointer must not be used again after Detach.
    EXPECT_EQ(before, GetFqElementCount()) << "destroyed once Detach let go";
}

TEST(Element, FindElementByNameFinishesOutsideControlsFirst)
{
    CComPtr<IFqElement> root, a, grandchild, control, inControl;
    root.Attach(NewPlainElement(L"root"));
    a.Attach(NewPlainElement(L"a"));
    grandchild.Attach(NewPlainElement(L"target"));
    control.Attach(NewControlElement(L"c"));
    inControl.Attach(NewPlainElement(L"target"));
    // The control comes first and its child is nearer to the root.
    control->AttachTo(root, nullptr);
    a->AttachTo(root, nullptr);
    grandchild->AttachTo(a, nullptr);
    // The tree is root with the children c and a, inControl under c and grandchild under a. Two
    // elements bear the name "target".
    inControl->AttachTo(control, nullptr);

    CComPtr<IFqElement> found;
    // A plain depth-first or breadth-first walk would meet inControl first. The search puts off
    // what lies inside c, finishes the branch under a, and so returns grandchild.
    EXPECT_EQ(S_OK, root->FindElementByName(CJvBSTR(L"target"), &found));
    EXPECT_EQ(grandchild.p, found.p);

    // Only inside the control: found in the second stage; the element itself is not searched.
    found.Release();
    CComPtr<IFqElement> deep;
    deep.Attach(NewPlainElement(L"deep"));
    // Two levels below the control, so the second stage has to go deeper than the control's direct
    // children.
    deep->AttachTo(inControl, nullptr);
    EXPECT_EQ(S_OK, root->FindElementByName(CJvBSTR(L"deep"), &found));
    EXPECT_EQ(deep.p, found.p);
    found.Release();
    // Only the contents of a control are put off; the control itself is found by its own name.
    EXPECT_EQ(S_OK, root->FindElementByName(CJvBSTR(L"c"), &found));
    EXPECT_EQ(control.p, found.p);
    found.Release();
    // The element on which the search is called is not a candidate, even when its name matches.
    EXPECT_EQ(E_FAIL, root->FindElementByName(CJvBSTR(L"root"), &found));
    EXPECT_EQ(E_FAIL, root->FindElementByName(CJvBSTR(L"Target"), &found)) << "names are case-sensitive";
    EXPECT_EQ(E_FAIL, root->FindElementByName(CJvBSTR(L"target"), nullptr));
}

TEST(Element, FindElementByNameMatchesAnEmptyNameOnlyOutsideControls)
{
    CComPtr<IFqElement> root, control, unnamedInControl;
    root.Attach(NewPlainElement(L"root"));
    control.Attach(NewControlElement(L"c"));
    unnamedInControl.Attach(NewPlainElement());
    control->AttachTo(root, nullptr);
    unnamedInControl->AttachTo(control, nullptr);

    CComPtr<IFqElement> found;
    // A null name is looked up as an empty one. The only unnamed element sits inside the control,
    // where empty names do not match, so the search fails.
    EXPECT_EQ(E_FAIL, root->FindElementByName(nullptr, &found));

    CComPtr<IFqElement> unnamed;
    unnamed.Attach(NewPlainElement());
    // An unnamed element outside the control is enough to turn the same lookup into a success.
    unnamed->AttachTo(root, nullptr);
    EXPECT_EQ(S_OK, root->FindElementByName(CJvBSTR(L""), &found));
    EXPECT_EQ(unnamed.p, found.p);
}

TEST(Element, ParseAttributesReadsNameConfigAndItemData)
{
    CComPtr<IFqElement> element;
    element.Attach(NewPlainElement());
    EXPECT_EQ(S_FALSE, element->ParseAttributes(nullptr));

    CComPtr<IJvData> node, item;
    node.Attach(NewData());
    item.Attach(NewData());
    // The key is defined in the string bundle that the test environment sets up, where it stands
    // for "Hello". The config value below also begins with "$" but is left alone.
    node->PutString(L"name", L"$IDS_GREETING");
    node->PutString(L"config", L"$notTranslated");
    node->PutData(L"itemData", item);
    EXPECT_EQ(S_OK, element->ParseAttributes(node));

    EXPECT_EQ(L"Hello", NameOf(element)) << "the name goes through the string rules";
    CJvBSTR config;
    element->get_config(&config);
    EXPECT_STREQ(L"$notTranslated", config.GetString()) << "the config name is read as it stands";
    CComPtr<IJvData> stored;
    EXPECT_EQ(S_OK, element->get_itemData(&stored));
    // The pointers are equal, so the element stores the given node itself and not a copy. Later
    // changes to the node are visible through the element.
    EXPECT_EQ(item.p, stored.p);
}

TEST(Element, ItemDataChangeFiresEveryTime)
{
    CComPtr<IFqElement> element;
    // This element type also answers IFqEventSupporter, which the plain one does not.
    element.Attach(MakeTestObject<TestEventElement>());
    CComPtr<IFqEventSupporter> events;
    events.QueryFrom(element);
    std::vector<std::string> log;
    CComPtr<RecordingListener> listener;
    listener.Attach(new RecordingListener(&log, "l"));
    events->AddEventListener(FQEVT_ITEMDATACHANGE, listener);

    CComPtr<IJvData> node;
    node.Attach(NewData());
    element->put_itemData(node);
    EXPECT_EQ(node.p, listener->lastArgs) << "the bag is the node itself";
    EXPECT_EQ(events.p, listener->lastSender);
    // The same node again, and then null. Neither is compared with the stored value, so both fire
    // and the count reaches 3, the last time with null arguments.
    element->put_itemData(node);
    element->put_itemData(nullptr);
    EXPECT_EQ(3, listener->calls);
    EXPECT_EQ(nullptr, listener->lastArgs);
}

TEST(Element, ConfigNameJoinsAndLeavesAgents)
{
    // The record is shared by the whole process, so entries left by earlier tests have to go
    // first.
    AgentsSeen().clear();
    // Held as a raw pointer because the moment of its destruction is part of the test.
    IFqElement *element = NewPlainElement();
    CComPtr<IJvData> node;
    node.Attach(NewData());
    node->PutString(L"config", L"agentA");
    element->ParseAttributes(node);
    // Reading the config attribute is enough to join the agent. The check is fatal because the
    // next line reads entry 0.
    ASSERT_EQ(1u, AgentsSeen()[L"agentA"].added.size());
    EXPECT_EQ(element, AgentsSeen()[L"agentA"].added[0]);

    element->put_config(CJvBSTR(L"agentB"));
    EXPECT_EQ((std::vector<IFqElement *>{element}), AgentsSeen()[L"agentA"].removed);
    EXPECT_EQ((std::vector<IFqElement *>{element}), AgentsSeen()[L"agentB"].added);

    // Destruction leaves the agent of the current name, so no agent keeps a dead pointer.
    element->Release();
    // The element is destroyed here, and its address is only compared, not followed.
    EXPECT_EQ((std::vector<IFqElement *>{element}), AgentsSeen()[L"agentB"].removed);
}

TEST(Element, NewConfigNameDetachesTriggersBeforeTheAgentsApply)
{
    // The agent manager double writes its "apply" lines into this same vector. Giving it to the
    // frame and the trigger as well puts all calls into one order.
    std::vector<std::string> &log = AgentMgrLog();
    log.clear();
    FrameLikeElement *frameObject = nullptr;
    CComPtr<IFqElement> frame;
    frame.Attach(MakeTestObject<FrameLikeElement>(&frameObject));
    frameObject->log = &log;
    TestTriggerElement *triggerObject = nullptr;
    CComPtr<IFqElement> trigger, other;
    trigger.Attach(MakeTestObject<TestTriggerElement>(&triggerObject));
    triggerObject->log = &log;
    other.Attach(NewPlainElement());
    trigger->AttachTo(frame, nullptr);
    other->AttachTo(frame, nullptr);

    EXPECT_EQ(S_OK, frame->put_config(CJvBSTR(L"look")));
    // The trigger goes while the frame is locked, and the new config is applied only after the
    // unlock.
    EXPECT_EQ((std::vector<std::string>{"frame.Lock", "trigger.Detach", "frame.Unlock", "apply look"}), log);
    EXPECT_EQ(1, AttachedCount(frame)) << "only the trigger is detached";

    // The same name again does nothing, unless a skin change is running.
    log.clear();
    frame->put_config(CJvBSTR(L"look"));
    EXPECT_TRUE(log.empty());
    // SetSkinChanging returns the earlier state, which is put back right after the call so that
    // later tests do not run as if a skin change were going on.
    BOOL previous = Util::Fq::SetSkinChanging(TRUE);
    frame->put_config(CJvBSTR(L"look"));
    Util::Fq::SetSkinChanging(previous);
    // There is no "trigger.Detach" this time, because the first change already removed the
    // trigger. The rest of the sequence runs although the name is the same.
    EXPECT_EQ((std::vector<std::string>{"frame.Lock", "frame.Unlock", "apply look"}), log);
}

TEST(Element, DumpInfoStartsFromANullText)
{
    DumpProbeElement *probe = nullptr;
    CComPtr<IFqElement> element;
    element.Attach(MakeTestObject<DumpProbeElement>(&probe));
    Util::Fq::DumpFqElementInfo(element);
    EXPECT_EQ(1, probe->calls);
    EXPECT_EQ(nullptr, probe->textOnEntry) << "an element that writes nothing leaves a null text";
    EXPECT_EQ(0, probe->reservedOnEntry);

    probe->writeText = true;
    Util::Fq::DumpFqElementInfo(element); // the text is written out and freed
    EXPECT_EQ(2, probe->calls);

    // A plain element leaves the text null, and a null element has nothing to ask. Both calls only
    // have to return.
    CComPtr<IFqElement> plain;
    plain.Attach(NewPlainElement());
    Util::Fq::DumpFqElementInfo(plain);
    Util::Fq::DumpFqElementInfo(nullptr);
}

TEST(Element, HostCodeFindsTheExportsInTheModule)
{
    HMODULE module = LoadLibraryW(L"Fq.dll");
    ASSERT_NE(nullptr, module);
    // C++ exports are looked up by their mangled names, which spell out the parameter types,
    // tagRECT for example. Changing a signature therefore changes the name and breaks host code
    // that looks it up, even if the function still exists.
    for (const char *name : {"GetFqElementCount", "_ZN9CFqAnchorC1Ev", "_ZN9CFqAnchor9SetAnchorEh7tagRECT",
                             "_ZN9CFqAnchor15GetAnchorResultEP18VCalcSizeSupporterP7tagSIZE",
                             "_ZN20CFqFrameAnchorHelper9SetAnchorEPKw",
                             "_ZN20CFqFrameAnchorHelper15GetAnchorResultE7tagRECTS0_P18VCalcSizeSupporter",
                             "_ZN4Util8Metadata15ConvertConfigMdEPKw",
                             "_ZN4Util2Fq17DumpFqElementInfoEP10IFqElement"})
        EXPECT_NE(nullptr, reinterpret_cast<void *>(GetProcAddress(module, name))) << name;
    typedef unsigned int (*CountFn)();
    CountFn count = reinterpret_cast<CountFn>(GetProcAddress(module, "GetFqElementCount"));
    ASSERT_NE(nullptr, count);
    // The test program counts its elements separately, so the module answers 0 even after the
    // tests above.
    EXPECT_EQ(0u, count()) << "the module's own counter: nothing was created there";
    // After this the count pointer may point into unmapped memory, so the call has to come before
    // it.
    FreeLibrary(module);
}
