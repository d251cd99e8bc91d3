// The element extension exports with agents written for the test: properties asked of the agent or
// read from the markup its configuration names, controls, events, and agents that have no id, no
// element extension, fail or answer nothing.
#include <gtest/gtest.h>

#include <string>

#include "fq/FqElementExtension.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvCore.h"

#include "MarkupTestSupport.h"
#include "TestDispatchObject.h"
#include "TestExtensionAgent.h"

namespace {

class Extension : public TestDispatchObject<IFqElementExtension, &IID_IFqElementExtension> {
public:
    atl::CComPtr<IJvData> props;          // handed out by GetProperties
    HRESULT propsResult = S_OK;
    atl::CComPtr<IFqControl> control;
    std::wstring lastKind;
    GUID lastId = GUID_NULL;
    int events = 0, lastEvent = -1;
    IJvDataRead *lastArgs = nullptr, *lastParam = nullptr;

    STDMETHOD(GetProperties)(const GUID *extId, wchar_t *kind, IJvDataRead *param, IJvData **out) override
    {
        lastId = *extId;
        lastKind = kind ? kind : L"";
        lastParam = param;
        props.CopyTo(out);
        return propsResult;
    }
    STDMETHOD(GetControl)(const GUID *extId, wchar_t *, IJvDataRead *, IFqElement *, IFqControl **out) override
    {
        lastId = *extId;
        control.CopyTo(out);
        return control ? S_OK : S_FALSE;
    }
    STDMETHOD(OnEvent)(const GUID *extId, int eventId, IJvDataRead *args, IJvDataRead *param) override
    {
        lastId = *extId;
        ++events;
        lastEvent = eventId;
        lastArgs = args;
        lastParam = param;
        return S_OK;
    }
};

class ElementExtExports : public MarkupFixture {
protected:
    void SetUp() override
    {
        MarkupFixture::SetUp();
        agent.Attach(new TestExtensionAgent(TestExtensionId(1)));
        extension.Attach(new Extension);
        agent->extension = static_cast<IFqElementExtension *>(extension.p);
        Util::Data::CreateJvData(&extension->props);
        extension->props->PutString(L"text", L"hello");
        extension->props->PutString(L"name", L"chosen by the agent");
    }
    void TearDown() override
    {
        agent = nullptr;
        extension = nullptr;
        MarkupFixture::TearDown();
    }
    atl::CComPtr<TestExtensionAgent> agent;
    atl::CComPtr<Extension> extension;
    wchar_t kind[8] = L"default";
};

TEST_F(ElementExtExports, DynamicPropertiesAreACopyWithoutTheName)
{
    atl::CComPtr<IJvData> param, out;
    Util::Data::CreateJvData(&param);
    ASSERT_EQ(S_OK, Util::Fq::GetElementExtProperties(agent, 0, kind, param, &out));
    ASSERT_TRUE(out);
    EXPECT_NE(out.p, extension->props.p);
    EXPECT_FALSE(out->HasKey(L"name"));
    EXPECT_TRUE(extension->props->HasKey(L"name")) << "the agent's own tree is left alone";
    CJvBSTR text;
    EXPECT_EQ(S_OK, out->GetString(L"text", &text));
    EXPECT_STREQ(L"hello", text.GetString());
    EXPECT_TRUE(IsEqualGUID(TestExtensionId(1), extension->lastId));
    EXPECT_EQ(L"default", extension->lastKind);
    EXPECT_EQ(static_cast<IJvDataRead *>(param.p), extension->lastParam);
}

TEST_F(ElementExtExports, StaticPropertiesComeFromTheMarkupTheConfigurationNames)
{
    // The markup's ".gmd" twin holds a node with a "properties" child.
    atl::CComPtr<IJvData> tree, node, props;
    Util::Data::CreateJvData(&tree);
    Util::Data::CreateJvData(&node);
    Util::Data::CreateJvData(&props);
    props->PutString(L"text", L"from markup");
    props->PutString(L"name", L"dropped");
    node->PutData(L"properties", props);
    tree->PutData(L"item", node);
    atl::CComPtr<IJvBuffer> bytes;
    Util::Data::CreateJvBuffer(&bytes);
    ASSERT_EQ(S_OK, tree->SaveBinary(bytes));
    Write(L"ext.xtml", "<?xml version='1.0'?><xtml/>");
    Write(L"ext.xtml.gmd", std::string(reinterpret_cast<const char *>(bytes->GetData()), bytes->GetSize()));
    Util::Data::CreateJvData(&agent->config);
    agent->config->PutString(L"path", (Path(L"ext.xtml") + L"|item").c_str());
    agent->coreName = m_core;
    atl::CComPtr<IJvCore> core;
    ASSERT_EQ(S_OK, Util::CoreCenter::CreateCore(m_core.c_str(), &core));
    // The core reaches the framework's services as it does once Fq.dll is loaded.
    Util::CoreCenter::SetGetServiceFactory(&Util::Fq::GetService);
    struct Withdraw {
        ~Withdraw() { Util::CoreCenter::SetGetServiceFactory(nullptr); }
    } withdraw;

    atl::CComPtr<IJvData> out;
    ASSERT_EQ(S_OK, Util::Fq::GetElementExtProperties(agent, 0, kind, nullptr, &out));
    ASSERT_TRUE(out);
    CJvBSTR text;
    out->GetString(L"text", &text);
    EXPECT_STREQ(L"from markup", text.GetString());
    EXPECT_FALSE(out->HasKey(L"name"));
    EXPECT_EQ(0, agent->queries) << "the agent is not asked";

    // Forced: the agent is asked although its configuration names markup.
    out = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetElementExtProperties(agent, 1, kind, nullptr, &out));
    text.Empty();
    out->GetString(L"text", &text);
    EXPECT_STREQ(L"hello", text.GetString());

    // Markup that is not there fails.
    agent->config->PutString(L"path", (Path(L"missing.xtml") + L"|item").c_str());
    out = nullptr;
    EXPECT_EQ(E_FAIL, Util::Fq::GetElementExtProperties(agent, 0, kind, nullptr, &out));
    EXPECT_FALSE(out);
}

TEST_F(ElementExtExports, AgentsWithoutIdOrExtensionOrAnswer)
{
    atl::CComPtr<IJvData> out;
    atl::CComPtr<IFqControl> control;
    atl::CComPtr<IFqElement> parent;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElement, IID_IFqElement, reinterpret_cast<void **>(&parent)));

    // Null arguments.
    EXPECT_EQ(E_INVALIDARG, Util::Fq::GetElementExtProperties(nullptr, 0, kind, nullptr, &out));
    EXPECT_EQ(E_INVALIDARG, Util::Fq::GetElementExtProperties(agent, 0, kind, nullptr, nullptr));
    EXPECT_EQ(E_INVALIDARG, Util::Fq::GetElementExtControl(agent, kind, nullptr, nullptr, &control));
    EXPECT_EQ(E_INVALIDARG, Util::Fq::GetElementExtControl(agent, kind, nullptr, parent, nullptr));
    EXPECT_EQ(E_INVALIDARG, Util::Fq::OnElementExtEvent(nullptr, 0, nullptr, nullptr));

    // A zero id, or one the agent cannot give: success without a call.
    for (HRESULT idResult : {S_OK, E_FAIL}) {
        agent->id = idResult == S_OK ? GUID_NULL : TestExtensionId(1);
        agent->idResult = idResult;
        EXPECT_EQ(S_OK, Util::Fq::GetElementExtProperties(agent, 0, kind, nullptr, &out));
        EXPECT_EQ(S_OK, Util::Fq::GetElementExtControl(agent, kind, nullptr, parent, &control));
        EXPECT_EQ(S_OK, Util::Fq::OnElementExtEvent(agent, 0, nullptr, nullptr));
        EXPECT_EQ(0, agent->queries);
        EXPECT_FALSE(out);
    }
    agent->id = TestExtensionId(1);
    agent->idResult = S_OK;

    // A failing agent's answer is not used; no properties at all is success without a tree.
    extension->propsResult = E_FAIL;
    EXPECT_EQ(S_OK, Util::Fq::GetElementExtProperties(agent, 0, kind, nullptr, &out));
    EXPECT_FALSE(out);
    extension->propsResult = S_OK;
    extension->props = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::GetElementExtProperties(agent, 0, kind, nullptr, &out));
    EXPECT_FALSE(out);

    // Controls and events reach the element extension with the extension id first.
    EXPECT_EQ(S_FALSE, Util::Fq::GetElementExtControl(agent, kind, nullptr, parent, &control));
    atl::CComPtr<IJvData> args;
    Util::Data::CreateJvData(&args);
    EXPECT_EQ(S_OK, Util::Fq::OnElementExtEvent(agent, 2, args, nullptr));
    EXPECT_EQ(2, extension->lastEvent);
    EXPECT_EQ(static_cast<IJvDataRead *>(args.p), extension->lastArgs);

    // An agent that has no element extension, or lets go of itself while asked.
    agent->extension = nullptr;
    EXPECT_EQ(E_FAIL, Util::Fq::GetElementExtProperties(agent, 0, kind, nullptr, &out));
    EXPECT_EQ(E_FAIL, Util::Fq::GetElementExtControl(agent, kind, nullptr, parent, &control));
    EXPECT_EQ(E_FAIL, Util::Fq::OnElementExtEvent(agent, 0, nullptr, nullptr));
    TestExtensionAgent *leaving = agent.Detach();
    leaving->onQuery = [leaving] { leaving->Release(); }; // drops the test's reference
    EXPECT_EQ(E_FAIL, Util::Fq::OnElementExtEvent(leaving, 0, nullptr, nullptr));
    parent->Detach();
}

} // namespace
