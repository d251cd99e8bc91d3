// The proxies under Windows' own JScript engine, reached through a small script site of the test that
// publishes one frame's proxy as the named item "frame": property and method names resolve through the
// module's type library, functions assigned to event properties or given to attachEvent run on the
// frame's messages, and an error thrown inside a handler reaches the site.
#include <gtest/gtest.h>

#include <activscp.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqFrame.h"

using atl::CComPtr;

namespace {

const CLSID kClsidJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
const IID kIidActiveScriptParse32 = {0xbb1a2ae2, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
const wchar_t kItemName[] = L"frame";

class FrameScriptSite final : public IActiveScriptSite {
public:
    explicit FrameScriptSite(IDispatch *item) : m_item(item) {}

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IActiveScriptSite)) {
            *out = static_cast<IActiveScriptSite *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetLCID(LCID *) override { return E_NOTIMPL; }
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown **unknown, ITypeInfo **info) override
    {
        if (lstrcmpW(name, kItemName) != 0 || !m_item)
            return TYPE_E_ELEMENTNOTFOUND;
        if (mask & SCRIPTINFO_IUNKNOWN) {
            *unknown = m_item;
            m_item->AddRef();
        }
        if (mask & SCRIPTINFO_ITYPEINFO)
            *info = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDocVersionString(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT *, const EXCEPINFO *) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError *error) override
    {
        EXCEPINFO excep = {};
        error->GetExceptionInfo(&excep);
        errors.push_back(excep.bstrDescription ? excep.bstrDescription : L"");
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        return S_OK;
    }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }

    std::vector<std::wstring> errors;

private:
    IDispatch *m_item; // borrowed: the test holds it for the engine's life
};

void SendMsg(IFqFrame *target, DWORD id, int x = 0, int y = 0)
{
    tagBaseArg record = {};
    InitBaseArg(&record);
    record.dwMsgId = id;
    record.dwParam[0] = x;
    record.dwParam[1] = y;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(target, &record, &handled, &result, FALSE);
}

class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_elements = GetFqElementCount();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&m_frame)));
        ASSERT_EQ(S_OK, m_frame->GetScriptObject(&m_proxy));
        m_site = new FrameScriptSite(m_proxy);
        ASSERT_EQ(S_OK, CoCreateInstance(kClsidJScript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                         reinterpret_cast<void **>(&m_engine)));
        ASSERT_EQ(S_OK, m_engine->QueryInterface(kIidActiveScriptParse32, reinterpret_cast<void **>(&m_parser)));
        ASSERT_EQ(S_OK, m_engine->SetScriptSite(m_site));
        ASSERT_EQ(S_OK, m_parser->InitNew());
        ASSERT_EQ(S_OK, m_engine->AddNamedItem(kItemName, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE));
        ASSERT_EQ(S_OK, m_engine->SetScriptState(SCRIPTSTATE_CONNECTED));
    }
    void TearDown() override
    {
        if (m_engine)
            m_engine->Close();
        m_parser = nullptr;
        m_engine = nullptr;
        m_proxy = nullptr;
        if (m_frame)
            m_frame->Detach();
        m_frame = nullptr;
        delete m_site;
        CoUninitialize();
        EXPECT_EQ(m_elements, GetFqElementCount());
    }

    HRESULT Run(const wchar_t *code)
    {
        EXCEPINFO excep = {};
        return m_parser->ParseScriptText(code, nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISVISIBLE, nullptr,
                                         &excep);
    }

    unsigned int m_elements = 0;
    CComPtr<IFqFrame> m_frame;
    CComPtr<IDispatch> m_proxy;
    FrameScriptSite *m_site = nullptr;
    CComPtr<IActiveScript> m_engine;
    CComPtr<IActiveScriptParse32> m_parser;
};

TEST_F(ScriptEngineTest, ScriptReadsAndChangesTheFrameByName)
{
    m_frame->put_size(SIZE{80, 30});
    ASSERT_EQ(S_OK, Run(L"frame.put_location(frame.sizeX + 1, frame.sizeY + 2);"
                        L"frame.config = 'from script';"
                        L"if (frame.hidden !== false) throw new Error('hidden should read false');"
                        L"frame.hidden = true;"));
    EXPECT_TRUE(m_site->errors.empty());
    POINT location = {};
    m_frame->get_location(&location);
    EXPECT_EQ(81, location.x);
    EXPECT_EQ(32, location.y);
    BSTR config = nullptr;
    m_frame->get_config(&config);
    EXPECT_STREQ(L"from script", config);
    SysFreeString(config);
    BOOL hidden = FALSE;
    m_frame->get_hidden(&hidden);
    EXPECT_TRUE(hidden);
}

TEST_F(ScriptEngineTest, AssignedAndAttachedFunctionsRunOnTheFramesMessages)
{
    ASSERT_EQ(S_OK, Run(L"frame.OnSize = function (w, h) { frame.put_location(w, h); };"
                        L"frame.OnMouseEnter.attachEvent(function (x, y) { frame.config = 'first'; });"
                        L"frame.OnMouseEnter.attachEvent(function (x, y) { frame.config = 'enter ' + x + ',' + y; });"
                        L"frame.OnMouseLeave = function () { frame.config = 'left'; };"));
    ASSERT_TRUE(m_site->errors.empty());

    m_frame->put_size(SIZE{120, 40});
    POINT location = {};
    m_frame->get_location(&location);
    EXPECT_EQ(120, location.x);
    EXPECT_EQ(40, location.y);

    SendMsg(m_frame, FQMSG_MOUSEENTER, 12, 34);
    BSTR config = nullptr;
    m_frame->get_config(&config);
    EXPECT_STREQ(L"enter 12,34", config);
    SysFreeString(config);

    SendMsg(m_frame, FQMSG_MOUSELEAVE);
    m_frame->get_config(&config);
    EXPECT_STREQ(L"left", config);
    SysFreeString(config);

    // Detached by the script: the next message runs nothing.
    ASSERT_EQ(S_OK, Run(L"frame.OnMouseLeave.detachEvent(0); frame.config = 'quiet';"));
    SendMsg(m_frame, FQMSG_MOUSELEAVE);
    m_frame->get_config(&config);
    EXPECT_STREQ(L"quiet", config);
    SysFreeString(config);
}

TEST_F(ScriptEngineTest, AnErrorThrownInAHandlerReachesTheSite)
{
    ASSERT_EQ(S_OK, Run(L"frame.OnMouseLeave = function () { throw new Error('handler failed'); };"));
    SendMsg(m_frame, FQMSG_MOUSELEAVE);
    ASSERT_EQ(1u, m_site->errors.size());
    EXPECT_NE(std::wstring::npos, m_site->errors[0].find(L"handler failed"));
}

} // namespace
