// The proxies under the script host's JScript engine: a script element attached to a frame named
// "frame" reaches it by that name; property and method names resolve through the module's type library,
// functions assigned to event properties or given to attachEvent run on the frame's messages, and an
// error thrown inside a handler reaches the host's error box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "behaviours/script/CFqScriptSite.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqFrame.h"
#include "FqScript.h"
#include "FrameMsgTestSupport.h"

using atl::CComPtr;

namespace {

const wchar_t kItemName[] = L"frame";

// The error box's stand-in: records the descriptions the host shows and lets the script go on.
std::vector<std::wstring> g_errors;
int RecordError(LPCWSTR text, LPCWSTR)
{
    g_errors.push_back(text);
    return IDYES;
}

class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_elements = GetFqElementCount();
        g_errors.clear();
        m_oldPrompt = CFqScriptSite::SetErrorPrompt(&RecordError);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, m_frame));
        m_frame->put_name(atl::CComBSTR(kItemName).m_str);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqScript, m_script));
        ASSERT_EQ(S_OK, m_script->AttachTo(m_frame, nullptr));
        ASSERT_EQ(S_OK, m_script->Init());
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Detach(); // detaches the script too
        m_script = nullptr;
        m_frame = nullptr;
        CoUninitialize();
        CFqScriptSite::SetErrorPrompt(m_oldPrompt);
        EXPECT_EQ(m_elements, GetFqElementCount());
    }

    HRESULT Run(const wchar_t *code) { return m_script->LoadCode(atl::CComBSTR(code).m_str); }

    unsigned int m_elements = 0;
    CFqScriptSite::ErrorPrompt m_oldPrompt = nullptr;
    CComPtr<IFqFrame> m_frame;
    CComPtr<IFqScript> m_script;
};

TEST_F(ScriptEngineTest, ScriptReadsAndChangesTheFrameByName)
{
    m_frame->put_size(SIZE{80, 30});
    ASSERT_EQ(S_OK, Run(L"frame.put_location(frame.sizeX + 1, frame.sizeY + 2);"
                        L"frame.config = 'from script';"
                        L"if (frame.hidden !== false) throw new Error('hidden should read false');"
                        L"frame.hidden = true;"));
    EXPECT_TRUE(g_errors.empty());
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
    ASSERT_TRUE(g_errors.empty());

    m_frame->put_size(SIZE{120, 40});
    POINT location = {};
    m_frame->get_location(&location);
    EXPECT_EQ(120, location.x);
    EXPECT_EQ(40, location.y);

    SendFrameMsg(m_frame, FQMSG_MOUSEENTER, 12, 34);
    BSTR config = nullptr;
    m_frame->get_config(&config);
    EXPECT_STREQ(L"enter 12,34", config);
    SysFreeString(config);

    SendFrameMsg(m_frame, FQMSG_MOUSELEAVE);
    m_frame->get_config(&config);
    EXPECT_STREQ(L"left", config);
    SysFreeString(config);

    // Detached by the script: the next message runs nothing.
    ASSERT_EQ(S_OK, Run(L"frame.OnMouseLeave.detachEvent(0); frame.config = 'quiet';"));
    SendFrameMsg(m_frame, FQMSG_MOUSELEAVE);
    m_frame->get_config(&config);
    EXPECT_STREQ(L"quiet", config);
    SysFreeString(config);
}

TEST_F(ScriptEngineTest, AnErrorThrownInAHandlerReachesTheSite)
{
    ASSERT_EQ(S_OK, Run(L"frame.OnMouseLeave = function () { throw new Error('handler failed'); };"));
    SendFrameMsg(m_frame, FQMSG_MOUSELEAVE);
    ASSERT_EQ(1u, g_errors.size());
    EXPECT_NE(std::wstring::npos, g_errors[0].find(L"handler failed"));
}

} // namespace
