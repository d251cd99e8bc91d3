// The browser container with our own windowed test control standing in for the browser: creation and
// its errors, the site answers, the host calls through a CIEHostSink, the security manager's ActiveX
// answers against the permission lists, and the script-error command.
#include "WebTestSupport.h"

#include <mshtmhst.h>
#include <urlmon.h>

#include "fq/FqWebApi.h"
#include "web/CIEActiveXContainer.h"
#include "web/CJvWebBrowserEvents.h"

namespace {

// CreationErrorsAndTheControlsLife needs this class unregistered, so that creating it fails; the
// ProcessUrlAction test registers it for its own run only.
const CLSID kPageControl = {0x6D1F0B22, 0x3C55, 0x4A72, {0x8E, 0x4B, 0x8B, 0x2C, 0x3D, 0x4E, 0x5F, 0x11}};
// HostOwner gives this id for any name asked, so a test can follow it from GetIDsOfNames through
// Invoke into lastMember.
const DISPID kExternalMember = 77;

// The element's side: what the host calls reached, and what it answers.
struct HostOwner {
    // Each counter goes up by one per call, which lets a test tell an answer the container gave by
    // itself from one that came through the sink.
    int invokes = 0, contextMenus = 0, messages = 0, dropTargets = 0, scriptErrors = 0;
    DISPID lastMember = 0;
    IDropTarget *offeredTarget = nullptr; // borrowed

    // Answers 42 for any member and ignores the arguments. The result pointer may be null, since
    // an IDispatch caller that wants no value passes none.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *result, EXCEPINFO *, UINT *)
    {
        ++invokes;
        lastMember = member;
        if (result) {
            V_VT(result) = VT_I4;
            V_I4(result) = 42;
        }
        return S_OK;
    }
    // Fills in one id only, so it suits callers that ask for a single name, as the tests here do.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *ids)
    {
        *ids = kExternalMember;
        return S_OK;
    }
    HRESULT ShowContextMenu(DWORD, POINT *, IUnknown *, IDispatch *)
    {
        ++contextMenus;
        return S_OK;
    }
    HRESULT ShowMessage()
    {
        ++messages;
        return S_OK;
    }
    // With nothing offered it still answers S_OK and leaves the caller's pointer alone. The
    // container therefore has to look at the pointer, not at the result code, to know whether it
    // got a target.
    HRESULT GetDropTarget(IDropTarget *, IDropTarget **target)
    {
        ++dropTargets;
        if (offeredTarget) {
            *target = offeredTarget;
            // The caller releases what it receives, while offeredTarget holds no reference of its
            // own; without this AddRef the test's target would be released once too often.
            offeredTarget->AddRef();
        }
        return S_OK;
    }
    HRESULT OnScriptError()
    {
        ++scriptErrors;
        return S_OK;
    }
};

typedef CIEHostSink<HostOwner> HostSink;

// Binds all six HostOwner methods, so a count that does not move means the call never got through
// the sink, not that a binding was left out.
HostSink::Bindings AllBindings()
{
    HostSink::Bindings b;
    b.invoke = &HostOwner::Invoke;
    b.getIDsOfNames = &HostOwner::GetIDsOfNames;
    b.showContextMenu = &HostOwner::ShowContextMenu;
    b.showMessage = &HostOwner::ShowMessage;
    b.getDropTarget = &HostOwner::GetDropTarget;
    b.onScriptError = &HostOwner::OnScriptError;
    return b;
}

// The new reference is written straight into the smart pointer, which then owns it. The result
// code is not looked at: a failure shows as a null pointer, which SetUp asserts against.
atl::CComPtr<IActiveXContainer> NewContainer()
{
    atl::CComPtr<IActiveXContainer> container;
    Util::IEEvent::GetIEAcxContainer(&container.p);
    return container;
}

// The returned pointer is a temporary that lives to the end of the full expression. That is long
// enough to call through it or to compare its address, but a raw .p taken from it must not be
// stored.
template <class Q>
atl::CComPtr<Q> As(IUnknown *object)
{
    atl::CComPtr<Q> q;
    q.QueryFrom(object);
    return q;
}

// Each test starts with an empty container and with a bound sink that the container does not know
// yet. Tests of the hosted behaviour call SetHost themselves; the others see what the container
// answers alone.
class IEContainer : public PermitTest {
protected:
    void SetUp() override
    {
        PermitTest::SetUp();
        container = NewContainer();
        ASSERT_TRUE(container);
        owner.reset(new HostOwner);
        // Attach takes over the reference that Create returns. The sink is given a plain pointer
        // to the owner, so it has to be unbound before the owner goes.
        sink.Attach(HostSink::Create(owner.get(), AllBindings()));
    }
    void TearDown() override
    {
        // Runs for every test, including those that never created a control and the one that has
        // already closed the container, so Close must accept both states.
        if (container)
            container->Close();
        container = nullptr;
        // Cuts the sink off from the owner before the fixture's members are destroyed; a reference
        // to the sink still held elsewhere then reaches nothing instead of a deleted owner.
        sink->Unbind();
        sink = nullptr;
        PermitTest::TearDown();
    }
    // The browser stand-in created and active in the host window over rect.
    void CreateBrowser(const RECT &rect)
    {
        // This reference ends with the helper. Tests reach the control afterwards through the
        // container or TestControl::last.
        atl::CComPtr<IUnknown> control;
        ASSERT_EQ(S_OK, container->CreateObj(host.hwnd, rect, CLSID_TestWindowedControl, &control.p));
        // Has to follow CreateObj: on an empty container Active answers E_NOINTERFACE.
        ASSERT_EQ(S_OK, container->Active());
    }

    // Declared first and so destroyed last: the window outlives the container and the sink placed
    // after it.
    HostWindow host;
    atl::CComPtr<IActiveXContainer> container;
    std::unique_ptr<HostOwner> owner;
    atl::CComPtr<HostSink> sink;
};

} // namespace

// Checks COM's identity rule: whichever interface is asked for, going back to IUnknown must give
// the same pointer.
TEST_F(IEContainer, AnswersEveryInterfaceOfTheDocumentHostAsOneObject)
{
    const IID *interfaces[] = {&IID_IOleClientSite, &IID_IOleContainer, &IID_IParseDisplayName,
                               &IID_IOleInPlaceFrame, &IID_IOleInPlaceUIWindow, &IID_IOleWindow,
                               &IID_IOleCommandTarget, &IID_IDispatch, &IID_IOleInPlaceSiteWindowless,
                               &IID_IOleInPlaceSiteEx, &IID_IOleInPlaceSite, &IID_IActiveXContainer,
                               &IID_IDocHostUIHandler, &__uuidof(IDocHostShowUI), &IID_IDropTarget,
                               &IID_IOleControlSite, &IID_IInternetSecurityManager, &IID_IServiceProvider,
                               &IID_IProvideClassInfo};
    atl::CComPtr<IUnknown> identity = As<IUnknown>(container);
    for (const IID *iid : interfaces) {
        SCOPED_TRACE(GuidText(*iid).c_str());
        atl::CComPtr<IUnknown> face;
        ASSERT_EQ(S_OK, face.QueryFrom(container, *iid));
        // Two interfaces of one object may have different addresses, so the IUnknown pointers are
        // compared and not the interface pointers themselves.
        EXPECT_EQ(identity.p, As<IUnknown>(face).p);
    }
    // Both containers are alive during the comparison, so different addresses do mean different
    // objects.
    EXPECT_NE(NewContainer().p, container.p) << "every call makes a container of its own";
}

// Follows one container through empty, failed creation, held, closed, filled again and closed
// again, because the errors depend on the state it is in.
TEST_F(IEContainer, CreationErrorsAndTheControlsLife)
{
    atl::CComPtr<IUnknown> control;
    // An empty container has a separate error for each request: no control to activate, none to
    // hand out, a null out pointer, and no control window.
    EXPECT_EQ(E_NOINTERFACE, container->Active());
    EXPECT_EQ(E_UNEXPECTED, container->GetObject(&control.p));
    EXPECT_EQ(E_INVALIDARG, container->GetObject(nullptr));
    HWND window = nullptr;
    EXPECT_EQ(E_FAIL, container->GetControlWin(&window));

    HostWindow gone;
    // The handle is copied before the window is destroyed, which gives CreateObj a non-null handle
    // that no longer names a window.
    HWND goneWindow = gone.hwnd;
    DestroyWindow(gone.hwnd);
    gone.hwnd = nullptr;
    const RECT rect = {10, 20, 210, 120};
    // This failure and the next leave the container empty. The third attempt shows it: it answers
    // E_FAIL for its own control, not the E_UNEXPECTED of a container already in use.
    EXPECT_EQ(E_INVALIDARG, container->CreateObj(goneWindow, rect, CLSID_TestWindowedControl, &control.p));
    EXPECT_EQ(E_FAIL, container->CreateObj(host.hwnd, rect, kPageControl, &control.p)) << "no such class";
    // A control without class information is refused, and held until Close.
    EXPECT_EQ(E_FAIL, container->CreateObj(host.hwnd, rect, CLSID_TestNoClassInfoControl, &control.p));
    EXPECT_FALSE(control);
    // The class is a good one, as CreateBrowser shows below, so the refusal comes from the control
    // still held after the failed creation.
    EXPECT_EQ(E_UNEXPECTED, container->CreateObj(host.hwnd, rect, CLSID_TestWindowedControl, &control.p));
    EXPECT_EQ(S_OK, container->Close());

    // Close has emptied the container, so the same object takes a new control.
    CreateBrowser(rect);
    TestControl *browser = TestControl::last;
    ASSERT_TRUE(browser);
    EXPECT_EQ(E_UNEXPECTED, container->CreateObj(host.hwnd, rect, CLSID_TestWindowedControl, &control.p));
    ASSERT_EQ(S_OK, container->GetControlWin(&window));
    EXPECT_EQ(browser->window, window) << "learned when the control showed itself";
    // Position and clip both come from the creation rectangle {10, 20, 210, 120}: left is 10 and
    // the clip's bottom is 120.
    EXPECT_EQ(rect.left, browser->position.left);
    EXPECT_EQ(rect.bottom, browser->clip.bottom);

    // Narrower than a pixel: the rectangle is kept but not handed to the control.
    const int before = browser->objectRectsCalls;
    // Left and right are both 50, so the width is 0 while the height is still 100; no width is
    // enough to hold the call back.
    const RECT empty = {50, 20, 50, 120};
    container->Resize(empty);
    EXPECT_EQ(before, browser->objectRectsCalls);
    RECT border = {};
    // GetBorder reports the rectangle the container keeps, which shows that the resize was stored
    // although the control's call count did not change.
    ASSERT_EQ(S_OK, As<IOleInPlaceUIWindow>(container)->GetBorder(&border));
    EXPECT_EQ(50, border.left);
    EXPECT_EQ(50, border.right);

    EXPECT_EQ(S_OK, container->Close());
    // The same answer as before any creation: a closed container is an empty one again.
    EXPECT_EQ(E_UNEXPECTED, container->GetObject(&control.p));
}

TEST_F(IEContainer, SiteAnswers)
{
    const RECT rect = {0, 0, 100, 50};
    CreateBrowser(rect);
    atl::CComPtr<IDocHostUIHandler> ui = As<IDocHostUIHandler>(container);

    DOCHOSTUIINFO info = {};
    // A marker that is compared but never dereferenced. It would be lost if GetHostInfo cleared or
    // overwrote the whole structure.
    info.pchHostCss = reinterpret_cast<OLECHAR *>(0x1234);
    ASSERT_EQ(S_OK, ui->GetHostInfo(&info));
    // The structure has three DWORDs and two pointers: 5 times 4 bytes is 20, which holds for a
    // 32-bit build.
    EXPECT_EQ(20u, info.cbSize);
    EXPECT_EQ(0x40004u, info.dwFlags);
    EXPECT_EQ(0u, info.dwDoubleClick);
    EXPECT_EQ(reinterpret_cast<OLECHAR *>(0x1234), info.pchHostCss) << "other fields untouched";

    // The calls run in order while the table is being filled and are compared afterwards, so one
    // wrong answer does not hide the rest. Most pointer arguments are null, so these answers must
    // not depend on them.
    struct {
        const char *what;
        HRESULT got;
        HRESULT expected;
    } answers[] = {
        {"ShowUI", ui->ShowUI(0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL},
        {"EnableModeless", ui->EnableModeless(TRUE), S_OK},
        {"TranslateUrl", ui->TranslateUrl(0, nullptr, nullptr), E_NOTIMPL},
        {"ShowHelp", As<IDocHostShowUI>(container)->ShowHelp(nullptr, nullptr, 0, 0, POINT(), nullptr), S_OK},
        {"RequestNewObjectLayout", As<IOleClientSite>(container)->RequestNewObjectLayout(), E_UNEXPECTED},
        {"RequestBorderSpace", As<IOleInPlaceUIWindow>(container)->RequestBorderSpace(nullptr), E_FAIL},
        {"QueryStatus", As<IOleCommandTarget>(container)->QueryStatus(nullptr, 0, nullptr, nullptr), E_FAIL},
        {"OnFocus", As<IOleControlSite>(container)->OnFocus(TRUE), E_NOTIMPL},
    };
    for (const auto &a : answers)
        EXPECT_EQ(a.expected, a.got) << a.what;

    atl::CComPtr<IDataObject> filtered;
    // S_FALSE with a null object tells the browser to go on using its own data object.
    EXPECT_EQ(S_FALSE, ui->FilterDataObject(nullptr, &filtered.p));
    EXPECT_FALSE(filtered);

    // Tab leaves the page for the window around it; other keys stay with the browser.
    HWND controlWindow = nullptr;
    container->GetControlWin(&controlWindow);
    // The focus has to start inside the control, or the final check could pass without Tab having
    // moved it.
    SetFocus(controlWindow);
    MSG tab = {controlWindow, WM_KEYDOWN, VK_TAB, 0};
    MSG letter = {controlWindow, WM_KEYDOWN, 'A', 0};
    atl::CComPtr<IOleControlSite> controlSite = As<IOleControlSite>(container);
    // S_FALSE hands the key back to the browser, S_OK says it was used up. The letter goes first,
    // while the focus is still in the control.
    EXPECT_EQ(S_FALSE, controlSite->TranslateAccelerator(&letter, 0));
    EXPECT_EQ(S_OK, controlSite->TranslateAccelerator(&tab, 0));
    EXPECT_EQ(host.hwnd, GetFocus());
}

// SetHost is never called here, so every answer is the container's own.
TEST_F(IEContainer, HostCallsDegradeToTheBrowsersDefaultsWithoutAHost)
{
    atl::CComPtr<IDocHostUIHandler> ui = As<IDocHostUIHandler>(container);
    atl::CComPtr<IDocHostShowUI> show = As<IDocHostShowUI>(container);
    atl::CComPtr<IDispatch> external;
    ASSERT_EQ(S_OK, ui->GetExternal(&external.p));
    EXPECT_EQ(As<IDispatch>(container).p, external.p);
    POINT where = {5, 5};
    LRESULT answer = 0;
    EXPECT_EQ(E_NOTIMPL, ui->ShowContextMenu(0, &where, nullptr, nullptr)) << "the standard menu";
    EXPECT_EQ(S_FALSE, show->ShowMessage(nullptr, nullptr, nullptr, 0, nullptr, 0, &answer)) << "the browser's own box";
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"EnableDefaultExplorer");
    // Without a host no name can be resolved, yet an id invoked directly succeeds and leaves the
    // result empty.
    EXPECT_EQ(E_UNEXPECTED, external->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {};
    EXPECT_EQ(S_OK, external->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
    EXPECT_EQ(VT_EMPTY, V_VT(&result));

    // The page's drop target is the container's own, which takes nothing.
    atl::CComPtr<IDropTarget> target;
    ASSERT_EQ(S_OK, ui->GetDropTarget(nullptr, &target.p));
    EXPECT_EQ(As<IDropTarget>(container).p, target.p);
    // Starts with effects allowed, so DROPEFFECT_NONE afterwards proves that the target wrote it.
    // The value is set again before Drop because DragEnter has cleared it.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    POINTL at = {1, 1};
    EXPECT_EQ(S_OK, target->DragEnter(nullptr, 0, at, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, target->Drop(nullptr, 0, at, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
}

TEST_F(IEContainer, HostCallsReachTheHostAndStopWhenItUnbinds)
{
    container->SetHost(sink);
    atl::CComPtr<IDocHostUIHandler> ui = As<IDocHostUIHandler>(container);
    atl::CComPtr<IDispatch> external;
    ui->GetExternal(&external.p);
    POINT where = {5, 5};
    LRESULT answer = 0;
    EXPECT_EQ(S_OK, ui->ShowContextMenu(0, &where, nullptr, nullptr));
    EXPECT_EQ(S_OK, As<IDocHostShowUI>(container)->ShowMessage(nullptr, nullptr, nullptr, 0, nullptr, 0, &answer));
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"EnableDefaultExplorer");
    EXPECT_EQ(S_OK, external->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    EXPECT_EQ(kExternalMember, id);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {};
    // The id from the lookup goes back in: 77 arrives as lastMember and the owner's 42 returns as
    // the result.
    EXPECT_EQ(S_OK, external->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
    EXPECT_EQ(42, V_I4(&result));
    EXPECT_EQ(kExternalMember, owner->lastMember);
    EXPECT_EQ(1, owner->contextMenus);
    EXPECT_EQ(1, owner->messages);

    // A host that offers a drop target gets it used; one that offers none leaves the refusing one.
    atl::CComPtr<IDropTarget> hostTarget = As<IDropTarget>(NewContainer());
    owner->offeredTarget = hostTarget;
    atl::CComPtr<IDropTarget> target;
    ASSERT_EQ(S_OK, ui->GetDropTarget(nullptr, &target.p));
    EXPECT_EQ(hostTarget.p, target.p);
    owner->offeredTarget = nullptr;
    // Releases the first target before its raw pointer is passed as an out parameter again;
    // overwriting it would leak the reference.
    target = nullptr;
    ASSERT_EQ(S_OK, ui->GetDropTarget(nullptr, &target.p));
    EXPECT_EQ(As<IDropTarget>(container).p, target.p);

    // Unbound, every call answers S_OK and reaches nothing.
    sink->Unbind();
    // The container still calls the sink, which now answers by itself. S_OK differs from the
    // E_NOTIMPL given with no host set, and the count stays at 1.
    EXPECT_EQ(S_OK, ui->ShowContextMenu(0, &where, nullptr, nullptr));
    EXPECT_EQ(1, owner->contextMenus);
}

TEST_F(IEContainer, QueryServiceGivesOnlyTheSecurityManager)
{
    atl::CComPtr<IServiceProvider> services = As<IServiceProvider>(container);
    atl::CComPtr<IUnknown> manager;
    ASSERT_EQ(S_OK, services->QueryService(SID_SInternetSecurityManager, IID_IInternetSecurityManager,
                                           reinterpret_cast<void **>(&manager.p)));
    EXPECT_EQ(As<IUnknown>(container).p, As<IUnknown>(manager).p);
    // Service and interface must both match. The second and third rows ask the right service for a
    // wrong interface, since the service id and IID_IInternetSecurityManager are the same GUID;
    // the fourth asks a wrong service for the right interface.
    const struct {
        const GUID *service;
        const IID *iid;
    } refused[] = {{&SID_SInternetHostSecurityManager, &IID_IInternetHostSecurityManager},
                   {&SID_SInternetSecurityManager, &IID_IUnknown},
                   {&IID_IInternetSecurityManager, &IID_IOleClientSite},
                   {&IID_IOleClientSite, &IID_IInternetSecurityManager}};
    for (const auto &r : refused) {
        atl::CComPtr<IUnknown> none;
        EXPECT_EQ(E_NOINTERFACE, services->QueryService(*r.service, *r.iid, reinterpret_cast<void **>(&none.p)));
        EXPECT_FALSE(none);
    }
}

// The container only ever adds a refusal: S_FALSE with URLPOLICY_DISALLOW. In every other case
// INET_E_DEFAULT_ACTION leaves the decision to the browser, and no allowing policy is written.
TEST_F(IEContainer, ProcessUrlActionForbidsRefusedControlsAndGrantsNothing)
{
    RegisteredServer server(kPageControl, ProgramFolder() + L"FakeCtl901.dll");
    atl::CComPtr<IInternetSecurityManager> security = As<IInternetSecurityManager>(container);
    // A value other than zero is needed because URLPOLICY_ALLOW is zero; a zeroed buffer could not
    // tell "left alone" from "allowed".
    const DWORD untouched = 0xABABABAB;
    struct Case {
        const char *what;
        bool checkOn;
        bool listed;
        DWORD action;
        bool withContext;
        DWORD policySize;
        HRESULT expected;
        DWORD policy;
    } cases[] = {
        {"check off", false, false, URLACTION_ACTIVEX_RUN, true, 4, INET_E_DEFAULT_ACTION, untouched},
        {"check on, control in neither list", true, false, URLACTION_ACTIVEX_RUN, true, 4, S_FALSE,
         URLPOLICY_DISALLOW},
        {"check on, control listed", true, true, URLACTION_ACTIVEX_RUN, true, 4, INET_E_DEFAULT_ACTION, untouched},
        {"check on, refused, policy buffer too small", true, false, URLACTION_ACTIVEX_RUN, true, 2, S_FALSE,
         untouched},
        {"check on, no control named", true, true, URLACTION_ACTIVEX_RUN, false, 4, S_FALSE, URLPOLICY_DISALLOW},
        {"check off, no control named", false, false, URLACTION_ACTIVEX_RUN, false, 4, INET_E_DEFAULT_ACTION,
         untouched},
        {"another action", true, false, URLACTION_SCRIPT_RUN, true, 4, INET_E_DEFAULT_ACTION, untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings live outside the container, so each case sets the two of them and takes
        // nothing over from the case before.
        Util::IEActiveX::SetPermitEnable(c.checkOn);
        Util::IEActiveX::SetPermitActiveXClsidList(c.listed ? ClsidList({{kPageControl, 9, 0}}) : nullptr);
        DWORD policy = untouched;
        CLSID context = kPageControl;
        // The size passed is the case's, not the variable's. With 2 bytes a DWORD does not fit, so
        // the refusal comes back as S_FALSE alone and the policy keeps its marker.
        HRESULT hr = security->ProcessUrlAction(L"http://example.test/", c.action, reinterpret_cast<BYTE *>(&policy),
                                                c.policySize, c.withContext ? reinterpret_cast<BYTE *>(&context) : nullptr,
                                                c.withContext ? sizeof(context) : 0, 0, 0);
        EXPECT_EQ(c.expected, hr);
        EXPECT_EQ(c.policy, policy);
    }
    const struct {
        const char *what;
        HRESULT got;
    } defaults[] = {
        {"MapUrlToZone", security->MapUrlToZone(L"http://example.test/", nullptr, 0)},
        {"SetSecuritySite", security->SetSecuritySite(nullptr)},
        {"SetZoneMapping", security->SetZoneMapping(0, L"x", 0)},
    };
    for (const auto &d : defaults)
        EXPECT_EQ(INET_E_DEFAULT_ACTION, d.got) << d.what;
}

TEST_F(IEContainer, ScriptErrorsKeepScriptsRunningAndReachTheHostOnce)
{
    atl::CComPtr<IOleCommandTarget> commands = As<IOleCommandTarget>(container);
    VARIANT out;
    VariantInit(&out);
    // The command needs both the right group and the right id. This call has the id without the
    // group, the next the group with another id, and neither may touch the output.
    EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED, commands->Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out));
    EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED, commands->Exec(&kCgidDocHostCommandHandler, OLECMDID_REFRESH, 0, nullptr, &out));
    EXPECT_EQ(VT_EMPTY, V_VT(&out));

    // Without a host the error passes silently, scripts still go on.
    ASSERT_EQ(S_OK, commands->Exec(&kCgidDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out));
    EXPECT_EQ(VT_BOOL, V_VT(&out));
    // For this command a true output means that scripts on the page keep running.
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&out));

    container->SetHost(sink);
    // Wipes the earlier answer so that the check below sees a new one. A VT_BOOL owns no memory,
    // so there is nothing to free first.
    VariantInit(&out);
    ASSERT_EQ(S_OK, commands->Exec(&kCgidDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&out));
    EXPECT_EQ(1, owner->scriptErrors);
    // A caller may pass no output variant; the host is still told, which takes the count from 1 to
    // 2.
    EXPECT_EQ(S_OK, commands->Exec(&kCgidDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, nullptr));
    EXPECT_EQ(2, owner->scriptErrors);
}
