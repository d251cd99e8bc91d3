// The script proxies as scripts see them: picked per element class, described by the module's type
// library (names to dispids, Invoke by name), forwarding to their element, turning the element's frame
// messages into calls of script functions, and letting go of the element when it is detached.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"
#include "elements/base/FqScriptProxy.h"
#include "elements/controls/CFqCoControl.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqButton.h"
#include "FqCheckButton.h"
#include "FqComboButton.h"
#include "FqControl.h"
#include "FqFlash.h"
#include "FqFloatingWnd.h"
#include "FqLayout.h"
#include "FqPopupWin.h"
#include "FqProgress.h"
#include "FqProxyLib.h"
#include "FqScript.h"
#include "FqScriptProxies.h"
#include "FqSequenceButton.h"
#include "FqSlider.h"
#include "FqBubbleTip.h"
#include "FqMessageBox.h"
#include "FqStandardWin.h"
#include "FqStatic.h"
#include "FqSysButton.h"
#include "FqWin.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

template <class I>
CComPtr<I> Create(REFGUID key)
{
    CComPtr<I> object;
    if (FAILED(Util::Fq::CreateObject(key, key, reinterpret_cast<void **>(&object))))
        object.Detach();
    return object;
}

// Null stands for any failure, so a test that needs the exact HRESULT calls GetScriptObject
// itself. The returned pointer is a reference of the caller's own, and while it is held the proxy
// keeps its element alive, which matters wherever elements are counted.
CComPtr<IDispatch> ScriptObjectOf(IFqElement *element)
{
    CComPtr<IDispatch> proxy;
    if (FAILED(element->GetScriptObject(&proxy)))
        proxy.Detach();
    return proxy;
}

// Both a success code and a non-null pointer are needed for a yes. The reference obtained by the
// query is dropped on return, so asking leaves the object's count as it was.
template <class I>
bool Answers(IUnknown *object, REFIID iid)
{
    CComPtr<IUnknown> found;
    return SUCCEEDED(found.QueryFrom(object, iid)) && found;
}

// Failure and "no such name" both come back as DISPID_UNKNOWN, so tests can compare ids directly.
// It also hides the error code, which is why the event object test calls GetIDsOfNames itself for
// a refused name.
DISPID IdOf(IDispatch *object, const wchar_t *name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return DISPID_UNKNOWN;
    return id;
}

// Invoke by name as a script engine does: look the name up, then call with positional arguments
// (given in script order) and, for a property put, the named DISPID_PROPERTYPUT.
HRESULT InvokeByName(IDispatch *object, const wchar_t *name, WORD flags, std::vector<VARIANT> args,
                     VARIANT *result = nullptr)
{
    DISPID id = IdOf(object, name);
    if (id == DISPID_UNKNOWN)
        return DISP_E_UNKNOWNNAME;
    // DISPPARAMS holds arguments last first: put_size(120, 40) travels as rgvarg[0] = 40 and
    // rgvarg[1] = 120. The VARIANTs are copied as plain structs, so a BSTR inside still belongs to
    // the caller, who clears it once after the call.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, (UINT)reversed.size(), 0};
    // Automation requires the new value of a property put to be named DISPID_PROPERTYPUT. With a
    // single argument that name applies to rgvarg[0], the value itself. putId is declared outside
    // this block because params keeps a pointer to it until Invoke returns.
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    // Receives the return value when the caller passed no result, so that a returned string or
    // object is freed below instead of leaking. When the caller did pass one, this stays VT_EMPTY,
    // clearing it does nothing, and the caller must clear its own.
    VARIANT local;
    VariantInit(&local);
    HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result : &local,
                                nullptr, nullptr);
    VariantClear(&local);
    return hr;
}

VARIANT Int(int value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

VARIANT Bool(VARIANT_BOOL value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value;
    return v;
}

// A value made here must not go through VariantClear, which would release a reference that was
// never taken.
VARIANT Object(IDispatch *object)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = object; // borrowed: the callee takes its own reference
    return v;
}

// Any failure, of the call or of the conversion to VT_I4, yields -12345, a number no test here
// expects, so it shows up as a plain mismatch. The conversion is done in place, which lets the
// same helper read proxy properties and script variables whatever numeric type they arrive in.
long GetLong(IDispatch *object, const wchar_t *name)
{
    VARIANT result;
    VariantInit(&result);
    if (FAILED(InvokeByName(object, name, DISPATCH_PROPERTYGET, {}, &result)) ||
        FAILED(VariantChangeType(&result, &result, 0, VT_I4)))
        return -12345;
    return V_I4(&result);
}

// A script function: records the arguments of each call in script order.
class ScriptFunction : public TestStackDispatch<IDispatch, &IID_IDispatch> {
public:
    // Walks the arguments from the last index down to 0, which undoes the reversed order of
    // DISPPARAMS: with two arguments it reads rgvarg[1], then rgvarg[0]. The test-then-decrement
    // keeps the unsigned index from wrapping when there are none, and null params count as no
    // arguments. An argument that is not VT_I4 is recorded as -1.
    STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                      UINT *) override
    {
        std::vector<int> call;
        for (UINT i = params ? params->cArgs : 0; i-- > 0;)
            call.push_back(V_VT(&params->rgvarg[i]) == VT_I4 ? V_I4(&params->rgvarg[i]) : -1);
        calls.push_back(call);
        lastId = id;
        lastFlags = flags;
        // Runs after the call has been recorded, so the hook can look at calls.size() to tell
        // which call it is in. The re-entrance test depends on this to stop after one nested call.
        if (onCall)
            onCall();
        return S_OK;
    }
    std::vector<std::vector<int>> calls;
    // Starts at -1 because DISPID_VALUE is 0: a zero start would make a function that was never
    // called look as if its default member had been invoked.
    DISPID lastId = -1;
    WORD lastFlags = 0;
    std::function<void()> onCall;
};

// An object without IDispatch.
class PlainObject : public IUnknown {
public:
    // Answers IUnknown alone, so a query for IDispatch fails with a null out pointer. That is what
    // attachEvent meets when it is given this object as VT_UNKNOWN.
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Only counts and does not delete, so the object can live on the stack. The count starts at 1
    // for the test's own hold, and a return to 1 means everyone else has let go.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    ULONG refs = 1;
};

// The Flash control element as the proxies see it: the control base with IFqFlash's own operations
// over a stand-in player (null: no player).
class TestFlashElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public CFqScriptableT<IFqControlImpl<TestFlashElement, IFqFlash, &IID_IFqFlash>>,
                         public IFqMsgHookSupporterImpl<TestFlashElement> {
public:
    // IFqFlash is named as the branch for the control, frame, element and IDispatch entries, so a
    // query for any of them goes through the one IFqFlash base of this class. The last entry is
    // answered by a function because what it hands out is the implementation object, not an
    // interface of this class.
    BEGIN_COM_MAP(TestFlashElement)
        COM_INTERFACE_ENTRY(IFqFlash)
        COM_INTERFACE_ENTRY2(IFqControl, IFqFlash)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqFlash)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFlash)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFlash)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &TestFlashElement::QueryImplementation)
    END_COM_MAP()

    TestFlashElement() { m_impl.SetOwner(static_cast<IFqFlash *>(this)); }
    CFqControl &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    // Hands out the address of the m_impl member without adding a reference, so the pointer is
    // good only as long as the element is alive.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<TestFlashElement *>(self)->m_impl);
        return S_OK;
    }

    // The operations from here to put_downloadurl exist to make the class concrete. The Flash test
    // reaches the player through get_flash alone, so the rest can answer E_NOTIMPL.
    STDMETHOD(LoadMovie)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(SetVariable)(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(SetHost)(IDispatch *) override { return E_NOTIMPL; }
    STDMETHOD(get_backgroundColor)(long *) override { return E_NOTIMPL; }
    STDMETHOD(put_backgroundColor)(long) override { return E_NOTIMPL; }
    STDMETHOD(get_movie)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_movie)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_errpic)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_errpic)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_errtip)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_errtip)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_downloadurl)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_downloadurl)(BSTR) override { return E_NOTIMPL; }
    // With no player it fails and leaves the out pointer unwritten; the proxy has to turn that
    // into a null object for the script. Otherwise the caller receives a reference of its own,
    // which it must release.
    STDMETHOD(get_flash)(IDispatch **out) override
    {
        if (!player)
            return E_FAIL;
        *out = player;
        player->AddRef();
        return S_OK;
    }

    IDispatch *player = nullptr; // borrowed: the test's

private:
    CFqControl m_impl;
};

// Delivers one frame message synchronously: the handlers have run by the time this returns, so
// tests check the recorded calls on the next line. The record is zeroed first, so payload ints
// that are not given read as 0. The handled flag and the result are ignored.
void SendMsg(IFqFrame *target, DWORD id, int a = 0, int b = 0, int c = 0, int d = 0)
{
    tagBaseArg record = {};
    InitBaseArg(&record);
    record.dwMsgId = id;
    record.dwParam[0] = a;
    record.dwParam[1] = b;
    record.dwParam[2] = c;
    record.dwParam[3] = d;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(target, &record, &handled, &result, FALSE);
}

// Every test doubles as a leak check, since the number of live elements after its body must equal
// the number before. A test therefore has to detach what it created and let go of its proxies,
// because a held proxy keeps its element counted.
class ScriptProxyTest : public ::testing::Test {
protected:
    // The first static makes what every later one shares for the process (its default font, one
    // element): made here, before any count is taken.
    static void SetUpTestSuite()
    {
        CComPtr<IFqElement> first = Create<IFqElement>(IID_IFqStatic);
        if (first)
            first->Detach();
    }
    void SetUp() override { m_elements = GetFqElementCount(); }
    void TearDown() override { EXPECT_EQ(m_elements, GetFqElementCount()) << "an element was left alive"; }

    unsigned int m_elements = 0;
};

// ---------------------------------------------------------------------------------------------------

struct KindCase {
    const char *label;
    // Given to Create as both the class to make and the interface to ask for.
    const GUID *key;
    // The one proxy interface the script object must answer; every other one in the list of proxy
    // interfaces must be refused.
    const IID *proxy;
    // Compared with the GUID of the type information the proxy returns from GetClassInfo.
    const CLSID *coclass;
};

TEST_F(ScriptProxyTest, EachScriptableClassAnswersTheProxyKindThatFitsIt)
{
    const KindCase cases[] = {
        {"popup window", &IID_IFqPopupWin, &IID_IFqProxyWindow, &CLSID_FqProxyWindow},
        {"floating window", &IID_IFqFloatingWnd, &IID_IFqProxyWindow, &CLSID_FqProxyWindow},
        {"standard window", &IID_IFqStandardWin, &IID_IFqProxyWindow, &CLSID_FqProxyWindow},
        {"message box", &IID_IFqMessageBox, &IID_IFqProxyWindow, &CLSID_FqProxyWindow},
        {"system message box", &IID_IFqSysMessageBox, &IID_IFqProxyWindow, &CLSID_FqProxyWindow},
        {"bubble tip", &IID_IFqBubbleTip, &IID_IFqProxyWindow, &CLSID_FqProxyWindow},
        {"window (not a popup)", &IID_IFqWin, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"button", &IID_IFqButton, &IID_IFqProxyButton, &CLSID_FqProxyButton},
        {"frame", &IID_IFqFrame, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"control", &IID_IFqControl, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"progress bar", &IID_IFqProgress, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"static", &IID_IFqStatic, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"image static", &IID_IFqImageStatic, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"dock panel", &IID_IFqDockPanel, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"scroll bar", &IID_IFqScrollBar, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"system buttons", &IID_IFqSysButton, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"client area", &IID_IFqClientArea, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        // Controls that are not buttons get the frame proxy, check and combo buttons included.
        {"check button", &IID_IFqCheckButton, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"radio button group", &IID_IFqRadioButtonGroup, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"combo button", &IID_IFqComboButton, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"sequence button", &IID_IFqSequenceButton, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
        {"slider", &IID_IFqSlider, &IID_IFqProxyFrame, &CLSID_FqProxyFrame},
    };
    const IID *proxyInterfaces[] = {&IID_IFqProxyWindow, &IID_IFqProxyButton, &IID_IFqProxyFlash,
                                    &IID_IFqProxyFrame, &IID_IFqProxyScript, &IID_IFqProxyElement};
    // Each row checks the whole list of proxy interfaces: the comparison with the row's own
    // interface gives the expected answer, true once and false for the others. A window proxy that
    // also answered IID_IFqProxyFrame would therefore fail, even though it has the frame members.
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Counted per row, so a leaked element is reported under the label of the class that
        // caused it and not only at the end of the test.
        const unsigned int before = GetFqElementCount();
        CComPtr<IFqElement> element = Create<IFqElement>(*c.key);
        ASSERT_TRUE(element);
        CComPtr<IDispatch> proxy = ScriptObjectOf(element);
        ASSERT_TRUE(proxy);
        // Its own interface only, not the ones it derives from.
        for (const IID *itf : proxyInterfaces)
            EXPECT_EQ(*itf == *c.proxy, Answers<IUnknown>(proxy, *itf));
        EXPECT_TRUE(Answers<IUnknown>(proxy, IID_IProvideClassInfo2));
        CComPtr<IProvideClassInfo> info;
        ASSERT_EQ(S_OK, info.QueryFrom(proxy));
        CComPtr<ITypeInfo> classInfo;
        ASSERT_EQ(S_OK, info->GetClassInfo(&classInfo));
        // The attributes belong to the type info that returned them and must go back to it through
        // ReleaseTypeAttr before classInfo is released. The checks in between are EXPECTs, so a
        // mismatch still reaches that release.
        TYPEATTR *attr = nullptr;
        ASSERT_EQ(S_OK, classInfo->GetTypeAttr(&attr));
        EXPECT_EQ(TKIND_COCLASS, attr->typekind);
        EXPECT_TRUE(IsEqualGUID(*c.coclass, attr->guid));
        classInfo->ReleaseTypeAttr(attr);

        // Made once, kept and handed out again.
        CComPtr<IDispatch> again = ScriptObjectOf(element);
        EXPECT_EQ(proxy.p, again.p);
        // Detach breaks the hold between element and proxy, but the local pointers still keep both
        // alive. All of them have to be cleared before the count is read, or the element would
        // still be included in it.
        element->Detach();
        classInfo = nullptr;
        info = nullptr;
        again = nullptr;
        proxy = nullptr;
        element = nullptr;
        EXPECT_EQ(before, GetFqElementCount()) << "detach ends the element/proxy cycle";
    }
}

// E_NOTIMPL means the class has no script object at all. It differs from the E_FAIL that a
// scriptable element gives after its Detach, and from the E_FAIL of CreateScriptProxy when no
// proxy kind fits.
TEST_F(ScriptProxyTest, ClassesThatKeepNoScriptObjectAnswerNotImplemented)
{
    const GUID *keys[] = {&IID_IFqElement, &IID_IFqStackPanel, &IID_IFqSizeGrip};
    for (const GUID *key : keys) {
        CComPtr<IFqElement> element = Create<IFqElement>(*key);
        ASSERT_TRUE(element);
        CComPtr<IDispatch> proxy;
        EXPECT_EQ(E_NOTIMPL, element->GetScriptObject(&proxy));
        EXPECT_FALSE(proxy);
        element->Detach();
    }
}

TEST_F(ScriptProxyTest, CreateScriptProxyRefusesNullArgumentsAndElementsNoProxyFits)
{
    CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    CComPtr<IDispatch> proxy;
    EXPECT_EQ(E_INVALIDARG, CreateScriptProxy(nullptr, &proxy));
    EXPECT_EQ(E_INVALIDARG, CreateScriptProxy(frame, nullptr));

    // Neither a frame nor a script element: no proxy, the out pointer left as it was.
    CComPtr<IFqElement> plain = Create<IFqElement>(IID_IFqElement);
    // A marker address that is never dereferenced. It is held in a raw pointer because a smart
    // pointer would try to release it at the end of the scope.
    IDispatch *untouched = reinterpret_cast<IDispatch *>(0x1234);
    EXPECT_EQ(E_FAIL, CreateScriptProxy(plain, &untouched));
    EXPECT_EQ(reinterpret_cast<IDispatch *>(0x1234), untouched);

    // Each call makes a new proxy; the element's own script object is made once.
    CComPtr<IDispatch> first, second;
    ASSERT_EQ(S_OK, CreateScriptProxy(frame, &first));
    ASSERT_EQ(S_OK, CreateScriptProxy(frame, &second));
    // Both proxies are still held here, so different addresses really mean different objects and
    // cannot come from memory being reused.
    EXPECT_NE(first.p, second.p);
    first = nullptr;
    second = nullptr;
    plain->Detach();
    frame->Detach();
}

// An id is built from the depth of the interface and the position of the member in it. For hidden,
// 0x6003000C, the 3 is the frame level and 0x0C the position. A property with a getter and a
// putter takes two positions but one id, so enable at 0x0A is followed by hidden at 0x0C.
// Inserting or reordering members in the type library shifts the later ids and breaks this table.
TEST_F(ScriptProxyTest, MemberNamesMapToTheTypeLibrarysDefaultDispids)
{
    struct IdCase {
        const wchar_t *name;
        DISPID id;
    };
    CComPtr<IFqPopupWin> popup = Create<IFqPopupWin>(IID_IFqPopupWin);
    CComPtr<IFqButton> button = Create<IFqButton>(IID_IFqButton);
    CComPtr<IFqScript> script = Create<IFqScript>(IID_IFqScript);
    CComPtr<IDispatch> window = ScriptObjectOf(popup), buttonProxy = ScriptObjectOf(button), scriptProxy;
    ASSERT_EQ(S_OK, CreateScriptProxy(script, &scriptProxy));
    ASSERT_TRUE(window && buttonProxy && scriptProxy);

    const IdCase windowIds[] = {
        {L"name", 0x60020000}, {L"config", 0x60020001}, {L"locationX", 0x60030000}, {L"locationY", 0x60030001},
        {L"put_location", 0x60030002}, {L"sizeX", 0x60030003}, {L"put_size", 0x60030005},
        {L"GetClientLeft", 0x60030006}, {L"GetClientBottom", 0x60030009}, {L"enable", 0x6003000A},
        {L"hidden", 0x6003000C}, {L"OnSize", 0x6003000E}, {L"OnMouseEnter", 0x60030010},
        {L"OnMouseLeave", 0x60030012}, {L"minWidth", 0x60040000}, {L"minHeight", 0x60040001},
        {L"put_minSize", 0x60040002}, {L"topmost", 0x60040003},
    };
    for (const IdCase &c : windowIds)
        EXPECT_EQ(c.id, IdOf(window, c.name)) << c.name;
    // Window and button members both sit at level 4, so the same number means different things:
    // 0x60040000 is minWidth on a window and text on a button. An id must only be used with the
    // proxy kind it was looked up on.
    const IdCase buttonIds[] = {{L"text", 0x60040000}, {L"texture", 0x60040002}, {L"face", 0x60040004},
                                {L"OnClick", 0x60040006}, {L"sizeY", 0x60030004}};
    for (const IdCase &c : buttonIds)
        EXPECT_EQ(c.id, IdOf(buttonProxy, c.name)) << c.name;
    const IdCase scriptIds[] = {{L"name", 0x60020000}, {L"bin", 0x60030000}, {L"AddObject", 0x60030001},
                                {L"LoadCode", 0x60030002}, {L"LoadCodeFile", 0x60030003}};
    for (const IdCase &c : scriptIds)
        EXPECT_EQ(c.id, IdOf(scriptProxy, c.name)) << c.name;

    // A frame proxy has no window or button members.
    EXPECT_EQ(DISPID_UNKNOWN, IdOf(buttonProxy, L"minWidth"));
    EXPECT_EQ(DISPID_UNKNOWN, IdOf(window, L"OnClick"));
    EXPECT_EQ(DISPID_UNKNOWN, IdOf(scriptProxy, L"sizeX"));

    scriptProxy = nullptr;
    window = nullptr;
    buttonProxy = nullptr;
    popup->Detach();
    button->Detach();
    script->Detach();
}

// Values written by name are read back from the frame itself as well as through the proxy, so a
// proxy that merely remembered what it was told would not pass. The four numbers differ from one
// another, so swapped axes or swapped arguments show up.
TEST_F(ScriptProxyTest, FrameMembersByNameReachTheFrame)
{
    CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    CComPtr<IDispatch> proxy = ScriptObjectOf(frame);
    ASSERT_TRUE(proxy);

    ASSERT_EQ(S_OK, InvokeByName(proxy, L"put_size", DISPATCH_METHOD, {Int(120), Int(40)}));
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"put_location", DISPATCH_METHOD, {Int(7), Int(9)}));
    SIZE size = {};
    POINT location = {};
    frame->get_size(&size);
    frame->get_location(&location);
    EXPECT_EQ(120, size.cx);
    EXPECT_EQ(40, size.cy);
    EXPECT_EQ(7, location.x);
    EXPECT_EQ(9, location.y);
    EXPECT_EQ(120, GetLong(proxy, L"sizeX"));
    EXPECT_EQ(40, GetLong(proxy, L"sizeY"));
    EXPECT_EQ(7, GetLong(proxy, L"locationX"));
    EXPECT_EQ(9, GetLong(proxy, L"locationY"));

    RECT client = {};
    frame->get_clientRect(&client);
    const wchar_t *sides[] = {L"GetClientLeft", L"GetClientTop", L"GetClientRight", L"GetClientBottom"};
    // Taken from the frame rather than written as constants, so the test checks only that each
    // method returns its own side of the rectangle, whatever the frame's client area is.
    const LONG expected[] = {client.left, client.top, client.right, client.bottom};
    for (int i = 0; i < 4; ++i) {
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(S_OK, InvokeByName(proxy, sides[i], DISPATCH_METHOD, {}, &result));
        // The type is checked without conversion: these methods must return VT_I4 themselves,
        // which GetLong would not reveal.
        EXPECT_EQ(VT_I4, V_VT(&result));
        EXPECT_EQ(expected[i], V_I4(&result)) << sides[i];
    }

    // config put through the proxy renames the element's config.
    VARIANT config;
    VariantInit(&config);
    V_VT(&config) = VT_BSTR;
    V_BSTR(&config) = SysAllocString(L"toolbar");
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"config", DISPATCH_PROPERTYPUT, {config}));
    // The put received a shallow copy of this VARIANT, so the string is still owned here and is
    // freed exactly once.
    VariantClear(&config);
    BSTR elementConfig = nullptr;
    frame->get_config(&elementConfig);
    EXPECT_STREQ(L"toolbar", elementConfig);
    SysFreeString(elementConfig);
    VARIANT read;
    VariantInit(&read);
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"config", DISPATCH_PROPERTYGET, {}, &read));
    ASSERT_EQ(VT_BSTR, V_VT(&read));
    EXPECT_STREQ(L"toolbar", V_BSTR(&read));
    VariantClear(&read);

    proxy = nullptr;
    frame->Detach();
}

TEST_F(ScriptProxyTest, FlagsCrossAsVariantBoolsAndOnlyVariantTrueSetsThem)
{
    CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    CComPtr<IDispatch> proxy = ScriptObjectOf(frame);
    // Calls through this pointer go straight to the method table and skip Invoke, so a raw 1 can
    // be passed where a script engine would supply VARIANT_TRUE.
    CComPtr<IFqProxyFrame> typed;
    ASSERT_EQ(S_OK, typed.QueryFrom(proxy));

    ASSERT_EQ(S_OK, InvokeByName(proxy, L"hidden", DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}));
    BOOL hidden = FALSE;
    frame->get_hidden(&hidden);
    EXPECT_TRUE(hidden);
    VARIANT read;
    VariantInit(&read);
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"hidden", DISPATCH_PROPERTYGET, {}, &read));
    EXPECT_EQ(VT_BOOL, V_VT(&read));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&read));

    // A caller of the table that passes 1 instead of VARIANT_TRUE sets the flag off.
    EXPECT_EQ(S_OK, typed->put_hidden(1));
    // The flag was on from the put above, so reading FALSE shows that the 1 was stored as off and
    // not ignored. VARIANT_TRUE is -1, and 1 is not equal to it.
    frame->get_hidden(&hidden);
    EXPECT_FALSE(hidden);

    ASSERT_EQ(S_OK, InvokeByName(proxy, L"enable", DISPATCH_PROPERTYPUT, {Bool(VARIANT_FALSE)}));
    // Starts at the opposite of the expected value, as flag does below, so a getter that wrote
    // nothing would fail the check.
    BOOL enabled = TRUE;
    frame->get_enable(&enabled);
    EXPECT_FALSE(enabled);
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(S_OK, typed->get_enable(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);

    typed = nullptr;
    proxy = nullptr;
    frame->Detach();
}

TEST_F(ScriptProxyTest, WindowAndButtonMembersByName)
{
    CComPtr<IFqPopupWin> popup = Create<IFqPopupWin>(IID_IFqPopupWin);
    ASSERT_EQ(S_OK, popup->CreatePopup(nullptr, WS_POPUP, 0, L"proxy", 0, 0, 100, 100, nullptr));
    // Kept now because the window may still exist once the popup has been detached; the end of the
    // test destroys it only if IsWindow still finds it.
    HWND hwnd = nullptr;
    popup->GetHwnd(&hwnd);
    CComPtr<IDispatch> window = ScriptObjectOf(popup);
    ASSERT_TRUE(window);
    ASSERT_EQ(S_OK, InvokeByName(window, L"put_minSize", DISPATCH_METHOD, {Int(150), Int(90)}));
    int cx = 0, cy = 0;
    popup->get_minSize(&cx, &cy);
    EXPECT_EQ(150, cx);
    EXPECT_EQ(90, cy);
    EXPECT_EQ(150, GetLong(window, L"minWidth"));
    EXPECT_EQ(90, GetLong(window, L"minHeight"));
    ASSERT_EQ(S_OK, InvokeByName(window, L"topmost", DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}));
    BOOL topmost = FALSE;
    popup->get_topmost(&topmost);
    EXPECT_TRUE(topmost);
    // The frame members are there too.
    ASSERT_EQ(S_OK, InvokeByName(window, L"put_size", DISPATCH_METHOD, {Int(300), Int(200)}));
    // 300 by 200 lies above the 150 by 90 minimum set earlier, so the minimum gives no reason to
    // alter the size.
    EXPECT_EQ(300, GetLong(window, L"sizeX"));

    CComPtr<IFqButton> button = Create<IFqButton>(IID_IFqButton);
    CComPtr<IDispatch> proxy = ScriptObjectOf(button);
    ASSERT_TRUE(proxy);
    VARIANT text;
    VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = SysAllocString(L"OK");
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"text", DISPATCH_PROPERTYPUT, {text}));
    VariantClear(&text);
    BSTR buttonText = nullptr;
    button->get_text(&buttonText);
    EXPECT_STREQ(L"OK", buttonText);
    SysFreeString(buttonText);
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"face", DISPATCH_PROPERTYPUT, {Int(1)}));
    int face = 0;
    button->get_face(&face);
    EXPECT_EQ(1, face);
    EXPECT_EQ(1, GetLong(proxy, L"face"));

    VARIANT read;
    VariantInit(&read);
    ASSERT_EQ(S_OK, InvokeByName(window, L"topmost", DISPATCH_PROPERTYGET, {}, &read));
    // Compared with VARIANT_TRUE and not just tested for non-zero, because a script expects -1 for
    // true.
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&read));

    window = nullptr;
    proxy = nullptr;
    popup->Detach();
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    button->Detach();
}

// Through the script element itself: queued before its engine starts, run at once after, and the
// engine's global object as "bin".
TEST_F(ScriptProxyTest, ScriptProxyForwardsToTheScriptElementAndAnswersItsResults)
{
    // The script engine is a COM object, so COM must be initialised before Init and must stay so
    // until the engine is gone. That is why bin, the proxies and the script are all released
    // before CoUninitialize at the end.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    CComPtr<IFqScript> script = Create<IFqScript>(IID_IFqScript);
    ASSERT_TRUE(script);
    CComPtr<IDispatch> proxy;
    ASSERT_EQ(S_OK, CreateScriptProxy(script, &proxy));
    CComPtr<IFqProxyScript> typed;
    ASSERT_EQ(S_OK, typed.QueryFrom(proxy));

    atl::CComBSTR code(L"var x = 1;");
    // S_FALSE from the element passes through the proxy unchanged: the code was accepted but has
    // not run yet.
    EXPECT_EQ(S_FALSE, typed->LoadCode(code.m_str)); // queued: no engine yet
    atl::CComBSTR path(L"NoSuchRoot:init.js");
    EXPECT_EQ(S_FALSE, typed->LoadCodeFile(path.m_str));
    EXPECT_EQ(E_INVALIDARG, typed->LoadCode(nullptr));
    VARIANT bin;
    VariantInit(&bin);
    EXPECT_EQ(S_OK, typed->get_bin(&bin));
    EXPECT_EQ(VT_EMPTY, V_VT(&bin));

    // The start runs the queue, so x becomes 1 here, and the queued file that cannot be found does
    // not make it fail. The LoadCode by name below then runs at once and makes x equal to 2, which
    // is the value read through bin.
    ASSERT_EQ(S_OK, script->Init());
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = SysAllocString(L"x = x + 1;");
    EXPECT_EQ(S_OK, InvokeByName(proxy, L"LoadCode", DISPATCH_METHOD, {arg}));
    VariantClear(&arg);
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"bin", DISPATCH_PROPERTYGET, {}, &bin));
    ASSERT_EQ(VT_DISPATCH, V_VT(&bin));
    EXPECT_EQ(2, GetLong(V_DISPATCH(&bin), L"x"));
    // Releases the engine's global object, which must not be held past the Detach and
    // CoUninitialize below.
    VariantClear(&bin);

    typed = nullptr;
    proxy = nullptr;
    script->Detach();
    script = nullptr;
    CoUninitialize();
}

TEST_F(ScriptProxyTest, SizeAndMouseMessagesOfTheFrameCallItsScriptFunctions)
{
    CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    CComPtr<IFqFrame> child = Create<IFqFrame>(IID_IFqFrame);
    // The child has to be attached for the later part of the test, where messages sent to it
    // travel up through the frame.
    ASSERT_EQ(S_OK, child->AttachTo(frame, nullptr));
    CComPtr<IDispatch> proxy = ScriptObjectOf(frame);
    ASSERT_TRUE(proxy);

    // These live on the stack and are declared after the frame and the proxy, so they are
    // destroyed first. The Detach at the end must already have made the proxy drop its references,
    // which the check of refs confirms for onSize.
    ScriptFunction onSize, onEnter, onLeave;
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnSize", DISPATCH_PROPERTYPUT, {Object(&onSize)}));
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnMouseEnter", DISPATCH_PROPERTYPUT, {Object(&onEnter)}));
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnMouseLeave", DISPATCH_PROPERTYPUT, {Object(&onLeave)}));

    frame->put_size(SIZE{120, 40});
    ASSERT_EQ(1u, onSize.calls.size());
    EXPECT_EQ((std::vector<int>{120, 40}), onSize.calls[0]);
    // The function is called through its default member as a method, the way a script function
    // object is run.
    EXPECT_EQ(DISPID_VALUE, onSize.lastId);
    EXPECT_EQ(DISPATCH_METHOD, onSize.lastFlags);

    SendMsg(frame, FQMSG_MOUSEENTER, 15, 25);
    ASSERT_EQ(1u, onEnter.calls.size());
    EXPECT_EQ((std::vector<int>{15, 25}), onEnter.calls[0]);
    SendMsg(frame, FQMSG_MOUSELEAVE);
    ASSERT_EQ(1u, onLeave.calls.size());
    // The leave event passes no arguments, although the message record carries payload ints.
    EXPECT_TRUE(onLeave.calls[0].empty());

    // Messages aimed at a child pass the frame's hooks on their way up but are not the frame's own.
    SendMsg(child, FQMSG_MOUSEENTER, 1, 2);
    SendMsg(child, FQMSG_MOUSELEAVE);
    child->put_size(SIZE{10, 10});
    EXPECT_EQ(1u, onEnter.calls.size());
    EXPECT_EQ(1u, onLeave.calls.size());
    EXPECT_EQ(1u, onSize.calls.size());

    proxy = nullptr;
    frame->Detach();
    EXPECT_EQ(1u, onSize.refs) << "the handlers go with the proxy";
}

TEST_F(ScriptProxyTest, AHandlerThatChangesTheFrameReentersTheDispatch)
{
    CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    CComPtr<IDispatch> proxy = ScriptObjectOf(frame);
    ScriptFunction onSize;
    onSize.onCall = [&] {
        // The call is recorded before the hook runs, so the size is 1 only during the first call.
        // That call, for 50 by 60, resizes the frame to 200 by 100, and the nested call sees 2 and
        // stops. Without the guard, the hook would keep resizing from inside itself. Both calls
        // are complete when the outer put_size returns.
        if (onSize.calls.size() == 1)
            frame->put_size(SIZE{200, 100});
    };
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnSize", DISPATCH_PROPERTYPUT, {Object(&onSize)}));
    frame->put_size(SIZE{50, 60});
    ASSERT_EQ(2u, onSize.calls.size());
    EXPECT_EQ((std::vector<int>{200, 100}), onSize.calls[1]);
    proxy = nullptr;
    frame->Detach();
}

TEST_F(ScriptProxyTest, ButtonProxyCallsOnClickForALeftClickOnItsButton)
{
    CComPtr<IFqButton> button = Create<IFqButton>(IID_IFqButton);
    CComPtr<IDispatch> proxy = ScriptObjectOf(button);
    ScriptFunction onClick, onEnter;
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnClick", DISPATCH_PROPERTYPUT, {Object(&onClick)}));
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnMouseEnter", DISPATCH_PROPERTYPUT, {Object(&onEnter)}));
    CComPtr<IFqFrame> frame;
    frame.QueryFrom(button);
    SendMsg(frame, FQMSG_LCLICK, 3, 4);
    ASSERT_EQ(1u, onClick.calls.size());
    // The click position 3, 4 in the message is not handed on: OnClick is called without
    // arguments.
    EXPECT_TRUE(onClick.calls[0].empty());
    SendMsg(frame, FQMSG_MOUSEENTER, 3, 4);
    EXPECT_EQ(1u, onEnter.calls.size()) << "the frame events work on a button too";
    EXPECT_EQ(1u, onClick.calls.size());
    frame = nullptr;
    proxy = nullptr;
    button->Detach();
}

TEST_F(ScriptProxyTest, EventObjectsTakeOneHandlerByNameAndRefuseOtherValues)
{
    CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    CComPtr<IDispatch> proxy = ScriptObjectOf(frame);
    VARIANT eventValue;
    VariantInit(&eventValue);
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnMouseEnter", DISPATCH_PROPERTYGET, {}, &eventValue));
    ASSERT_EQ(VT_DISPATCH, V_VT(&eventValue));
    // Takes its own reference before the VARIANT is cleared; in the other order the object could
    // be gone before it is used.
    CComPtr<IDispatch> event(V_DISPATCH(&eventValue));
    VariantClear(&eventValue);

    EXPECT_EQ(0, IdOf(event, L"attachEvent"));
    EXPECT_EQ(1, IdOf(event, L"detachEvent"));
    // Names are matched by exact case. The lookup is made directly because the code for an unknown
    // name, E_NOTIMPL, would be folded into DISPID_UNKNOWN by IdOf.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"AttachEvent")};
    DISPID id = 0;
    EXPECT_EQ(E_NOTIMPL, event->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    // Starts at 1 so that the 0 must have been written by the call. The event object offers no
    // type information, so its two names are resolved by the object itself.
    UINT count = 1;
    EXPECT_EQ(S_OK, event->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);

    // Attaching again replaces: only the second function runs.
    ScriptFunction first, second;
    ASSERT_EQ(S_OK, InvokeByName(event, L"attachEvent", DISPATCH_METHOD, {Object(&first)}));
    ASSERT_EQ(S_OK, InvokeByName(event, L"attachEvent", DISPATCH_METHOD, {Object(&second)}));
    SendMsg(frame, FQMSG_MOUSEENTER, 5, 6);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(1u, second.calls.size());

    // Another type is refused and keeps the handler.
    EXPECT_EQ(E_FAIL, InvokeByName(event, L"attachEvent", DISPATCH_METHOD, {Int(3)}));
    SendMsg(frame, FQMSG_MOUSEENTER, 5, 6);
    EXPECT_EQ(2u, second.calls.size());

    // Argument counts and ids the object does not know.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, InvokeByName(event, L"attachEvent", DISPATCH_METHOD, {Object(&first), Int(1)}));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, InvokeByName(event, L"detachEvent", DISPATCH_METHOD, {}));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // Invoked directly because id 7 has no name that InvokeByName could look up.
    EXPECT_EQ(E_NOTIMPL, event->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));

    // detachEvent drops the handler.
    ASSERT_EQ(S_OK, InvokeByName(event, L"detachEvent", DISPATCH_METHOD, {Int(0)}));
    SendMsg(frame, FQMSG_MOUSEENTER, 5, 6);
    EXPECT_EQ(2u, second.calls.size());
    // Back to the test's own reference: the event object held exactly one on its handler and
    // released it when detaching.
    EXPECT_EQ(1u, second.refs);

    // An object given as VT_UNKNOWN is asked for IDispatch; one without it leaves no handler.
    VARIANT unknown;
    VariantInit(&unknown);
    V_VT(&unknown) = VT_UNKNOWN;
    V_UNKNOWN(&unknown) = &second;
    ASSERT_EQ(S_OK, InvokeByName(event, L"attachEvent", DISPATCH_METHOD, {unknown}));
    SendMsg(frame, FQMSG_MOUSEENTER, 5, 6);
    EXPECT_EQ(3u, second.calls.size());
    // Attaching this replaces the handler with nothing. The call still answers S_OK, so the change
    // shows only in second: its call count stays at 3 and its references fall back to 1.
    PlainObject plain;
    V_UNKNOWN(&unknown) = &plain;
    ASSERT_EQ(S_OK, InvokeByName(event, L"attachEvent", DISPATCH_METHOD, {unknown}));
    SendMsg(frame, FQMSG_MOUSEENTER, 5, 6);
    EXPECT_EQ(3u, second.calls.size());
    EXPECT_EQ(1u, second.refs);

    // The event object outlives its proxy and element when a script keeps it.
    proxy = nullptr;
    frame->Detach();
    frame = nullptr;
    ASSERT_EQ(S_OK, InvokeByName(event, L"attachEvent", DISPATCH_METHOD, {Object(&first)}));
    // The event still holds first, which lives on the stack and is destroyed before the event
    // pointer would be. Releasing the event here drops that reference in time, as the check below
    // shows.
    event = nullptr;
    EXPECT_EQ(1u, first.refs);
}

TEST_F(ScriptProxyTest, DetachEndsTheElementProxyCycle)
{
    // A window kept only by its proxy's cycle goes once detached.
    {
        CComPtr<IFqPopupWin> popup = Create<IFqPopupWin>(IID_IFqPopupWin);
        CComPtr<IDispatch> proxy = ScriptObjectOf(popup);
        ASSERT_TRUE(proxy);
        // From here the proxy is held by the element and the element by the proxy, besides the
        // local popup pointer. Without the Detach the pair would survive the end of this block and
        // the count after it would be one too high.
        proxy = nullptr;
        popup->Detach();
    }
    EXPECT_EQ(m_elements, GetFqElementCount());

    // Destroy runs the same Detach; children of a detached tree let go of theirs too.
    {
        CComPtr<IFqFrame> root = Create<IFqFrame>(IID_IFqFrame);
        CComPtr<IFqButton> button = Create<IFqButton>(IID_IFqButton);
        ASSERT_EQ(S_OK, button->AttachTo(root, nullptr));
        EXPECT_TRUE(ScriptObjectOf(root));
        EXPECT_TRUE(ScriptObjectOf(button));
        // Only the root is destroyed explicitly. The button's proxy must be dropped through its
        // parent, since the local pointers released at the end of the block cannot break that
        // cycle.
        root->Destroy();
    }
    EXPECT_EQ(m_elements, GetFqElementCount());

    // A script that still holds the proxy keeps the element until it lets go; no new proxy after.
    CComPtr<IDispatch> kept;
    {
        CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
        frame->put_size(SIZE{33, 44});
        kept = ScriptObjectOf(frame);
        frame->Detach();
        CComPtr<IDispatch> late;
        EXPECT_EQ(E_FAIL, frame->GetScriptObject(&late));
        EXPECT_FALSE(late);
    }
    // The one extra element is the detached frame. Its local pointer went with the block, so only
    // the kept proxy holds it, and that proxy still forwards: sizeX reads the 33 set before the
    // Detach. Clearing kept then frees both.
    EXPECT_EQ(m_elements + 1, GetFqElementCount());
    EXPECT_EQ(33, GetLong(kept, L"sizeX"));
    kept = nullptr;
    EXPECT_EQ(m_elements, GetFqElementCount());
}

TEST_F(ScriptProxyTest, AHandlerThatDetachesItsElementFinishesSafely)
{
    CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    CComPtr<IDispatch> proxy = ScriptObjectOf(frame);
    ScriptFunction onEnter;
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnMouseEnter", DISPATCH_PROPERTYPUT, {Object(&onEnter)}));
    proxy = nullptr; // only the element holds the proxy now
    CComPtr<IFqFrame> target(frame);
    frame = nullptr;
    // Detaching inside the handler makes the element drop the proxy while that proxy is still in
    // the middle of calling this function. The proxy has no other outside holder by now, so its
    // dispatch must keep what it needs alive until the call returns. The element itself is kept by
    // target.
    onEnter.onCall = [&] { target->Detach(); };
    SendMsg(target, FQMSG_MOUSEENTER, 1, 1);
    EXPECT_EQ(1u, onEnter.calls.size());
    target = nullptr;
    // The handler was attached through the proxy, so a count of 1 shows that its reference was
    // released after the call instead of being left behind by the Detach.
    EXPECT_EQ(1u, onEnter.refs);
}

TEST_F(ScriptProxyTest, FlashElementGetsTheFlashProxyWithThePlayerAsFlash)
{
    atl::CComObject<TestFlashElement> *raw = nullptr;
    ASSERT_EQ(S_OK, atl::CComObject<TestFlashElement>::CreateInstance(&raw));
    // CreateInstance returns an object with no references yet, so this pointer takes the first
    // one. The raw pointer stays usable for setting player only while flash holds the element.
    CComPtr<IFqFlash> flash(static_cast<IFqFlash *>(raw));
    CComPtr<IDispatch> proxy = ScriptObjectOf(flash);
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(Answers<IUnknown>(proxy, IID_IFqProxyFlash)); // before the frame kind, though it is a frame
    EXPECT_FALSE(Answers<IUnknown>(proxy, IID_IFqProxyFrame));
    EXPECT_EQ(0x60040000, IdOf(proxy, L"flash"));

    // Without a player the script sees null.
    VARIANT value;
    VariantInit(&value);
    // The element answers E_FAIL here, but the script gets a successful read of a null object and
    // so can test the value without an error being raised.
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"flash", DISPATCH_PROPERTYGET, {}, &value));
    EXPECT_EQ(VT_DISPATCH, V_VT(&value));
    EXPECT_EQ(nullptr, V_DISPATCH(&value));
    VariantClear(&value);

    TestStackDispatch<IDispatch, &IID_IDispatch> player;
    raw->player = &player;
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"flash", DISPATCH_PROPERTYGET, {}, &value));
    ASSERT_EQ(VT_DISPATCH, V_VT(&value));
    EXPECT_EQ(static_cast<IDispatch *>(&player), V_DISPATCH(&value));
    VariantClear(&value);
    // The VARIANT's reference was the only extra one, so after clearing it the player is back to
    // the test's own.
    EXPECT_EQ(1u, player.refs);

    // The frame members and events are a Flash proxy's too.
    ScriptFunction onSize;
    ASSERT_EQ(S_OK, InvokeByName(proxy, L"OnSize", DISPATCH_PROPERTYPUT, {Object(&onSize)}));
    flash->put_size(SIZE{64, 48});
    ASSERT_EQ(1u, onSize.calls.size());
    EXPECT_EQ((std::vector<int>{64, 48}), onSize.calls[0]);
    EXPECT_EQ(64, GetLong(proxy, L"sizeX"));

    // The player is a stack object that is destroyed before the element pointer, so the borrowed
    // pointer is cleared first.
    raw->player = nullptr;
    proxy = nullptr;
    flash->Detach();
}

} // namespace
