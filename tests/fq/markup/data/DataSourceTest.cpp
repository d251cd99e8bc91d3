// The data-source manager and the data-source element over agents written for the tests.
#include <gtest/gtest.h>

#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "markup/data/CFqCoDataSourceMgr.h"

#include "DataTestSupport.h"
#include "LogCapture.h"

namespace {

// Each test fetches the manager afresh, but names registered with it stay registered for the whole
// process. "weather" and "refs" are therefore each registered in one test only, and the other
// tests use names that just their own agents serve. If the assertion in SetUp fails, gtest skips
// the test body.
class DataSources : public LogCapture {
protected:
    void SetUp() override
    {
        LogCapture::SetUp();
        ASSERT_TRUE(Util::Fq::GetDataSourceMgr(&manager));
    }
    atl::CComPtr<IFqDataSourceMgr> manager;
};

TEST_F(DataSources, RegisteredSourcesComeFirstAndAgentsAreAskedEachTime)
{
    TestSourceAgent weather(L"weather");
    // Declared after the agent so that it is destroyed first: the agent is withdrawn from the
    // extension service before the stack object it points to goes away.
    AgentEntry entry(1, &weather, L"weather");
    // The manager keeps what is registered to the end of the process: heap objects.
    atl::CComPtr<TestProvider> registered;
    registered.Attach(new TestProvider);

    EXPECT_EQ(S_OK, manager->RegisterSource(CJvBSTR(L"weather"), static_cast<IFqDataProvider *>(registered.p)));
    EXPECT_EQ(S_FALSE, manager->RegisterSource(CJvBSTR(L"weather"), nullptr)) << "null keeps the earlier one";
    atl::CComPtr<IUnknown> found;
    ASSERT_EQ(S_OK, manager->GetSource(CJvBSTR(L"weather"), &found));
    EXPECT_TRUE(atl::IsSameObject(found, static_cast<IFqDataProvider *>(registered.p)));
    // The agent also serves "weather", so an empty list shows that the registration was enough and
    // not that the agent had no answer.
    EXPECT_TRUE(weather.asked.empty()) << "a registered name never asks the agents";

    // An unregistered name: the agents each time, each answer a new provider, none registered.
    atl::CComPtr<IUnknown> first, second;
    ASSERT_EQ(S_OK, manager->GetSource(CJvBSTR(L"weather"), &first)); // still the registered one
    // The entry still lists only "weather". The two calls for "news" recorded below thus show that
    // GetSource asks agents whatever types they list, unlike CreateSource in the next test.
    weather.type = L"news";
    ASSERT_EQ(S_OK, manager->GetSource(CJvBSTR(L"news"), &first));
    ASSERT_EQ(S_OK, manager->GetSource(CJvBSTR(L"news"), &second));
    EXPECT_FALSE(atl::IsSameObject(first, second));
    EXPECT_EQ((std::vector<std::wstring>{L"news", L"news"}), weather.asked);
    atl::CComPtr<IUnknown> none;
    // For a type it does not serve, the agent returns S_OK and writes no provider; the manager has
    // to turn that into a failure and leave the out pointer null.
    EXPECT_EQ(E_FAIL, manager->GetSource(CJvBSTR(L"stocks"), &none));
    EXPECT_FALSE(none);
    first = second = found = nullptr;
}

TEST_F(DataSources, CreateSourceAsksOnlyAgentsListingTheType)
{
    TestSourceAgent a(L"clock"), b(L"clock"), c(L"clock");
    // Only the second list matches "clock": items are split at semicolons and compared without
    // regard to case. The null list makes an entry with no config node at all.
    AgentEntry ea(2, &a, L"calendar"), eb(3, &b, L"Clock;weather"), ec(4, &c, nullptr);
    atl::CComPtr<IUnknown> made;
    ASSERT_EQ(S_OK, manager->CreateSource(CJvBSTR(L"clock"), 0, &made));
    EXPECT_TRUE(a.asked.empty());
    // The agent compares the type exactly with its own "clock", so making a provider also shows
    // that it was handed the caller's spelling and not the "Clock" of its list.
    EXPECT_EQ(1u, b.asked.size());
    EXPECT_TRUE(c.asked.empty());
    ASSERT_EQ(1u, b.made.size());
    EXPECT_TRUE(atl::IsSameObject(made, static_cast<IFqDataProvider *>(b.made[0].p)));
}

TEST_F(DataSources, FailingAndGarbageAgentsArePassedOver)
{
    // All four serve the same type and are entered with rising numbers, so the two bad ones stand
    // ahead of the serving one and the last stands behind it.
    TestSourceAgent failing(L"quotes"), garbage(L"quotes"), serving(L"quotes"), late(L"quotes");
    failing.answer = AgentAnswer::Fail;
    // This agent writes the pointer value 2 and then returns a failure. A manager that used or
    // released the out value without checking the result would crash here.
    garbage.answer = AgentAnswer::Garbage;
    AgentEntry e1(5, &failing, L"quotes"), e2(6, &garbage, L"quotes"), e3(7, &serving, L"quotes"),
        e4(8, &late, L"quotes");
    atl::CComPtr<IUnknown> made;
    ASSERT_EQ(S_OK, manager->GetSource(CJvBSTR(L"quotes"), &made));
    EXPECT_EQ(1u, serving.made.size());
    EXPECT_TRUE(late.asked.empty()) << "the first provider made is the answer";
    bool logged = false;
    // A match in any field of any captured line is enough, so the test does not depend on the
    // layout of the log record.
    for (auto &line : Lines())
        for (auto &field : line)
            logged = logged || field.find("data-source agent failed") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(DataSources, ReferencesCopyAndFormatTheirValues)
{
    atl::CComPtr<TestProvider> held;
    held.Attach(new TestProvider);
    TestProvider &provider = *held;
    atl::CComPtr<IJvData> inner = NewNode();
    inner->PutString(L"city", L"Oslo");
    provider.data->PutData(L"place", inner);
    provider.data->PutInt(L"temp", -3);
    // Above the signed 32-bit maximum of 2147483647: formatted as a signed number it would read
    // -294967296 instead of 4000000000.
    provider.data->PutDWORD(L"hits", 4000000000u);
    provider.data->PutString(L"text", L"sunny");
    manager->RegisterSource(CJvBSTR(L"refs"), static_cast<IFqDataProvider *>(&provider));

    // The last column is what the out string must hold after the call. "untouched" means the
    // failure wrote nothing, while "refs.place" names a whole node, which fails and still writes
    // "error!".
    struct Case {
        const wchar_t *reference;
        HRESULT result;
        const wchar_t *text;
    } cases[] = {
        {L"refs.text", S_OK, L"sunny"},        {L"refs.temp", S_OK, L"-3"},
        {L"refs.hits", S_OK, L"4000000000"},   {L"refs.place.city", S_OK, L"Oslo"},
        {L"refs.place", E_FAIL, L"error!"},    {L"refs.missing", E_FAIL, L"untouched"},
        {L".text", E_FAIL, L"untouched"},      {L"refs", E_FAIL, L"untouched"},
        {L"nobody.text", E_FAIL, L"untouched"},
    };
    for (auto &c : cases) {
        // The out string starts as a known BSTR, so a changed pointer tells that the call wrote
        // one. Only then is there a second string to free; the sentinel itself is freed once in
        // either case.
        BSTR sentinel = SysAllocString(L"untouched");
        BSTR text = sentinel;
        EXPECT_EQ(c.result, manager->GetValueText(CJvBSTR(c.reference), &text)) << c.reference;
        EXPECT_STREQ(c.text, text) << c.reference;
        if (text != sentinel)
            SysFreeString(text);
        SysFreeString(sentinel);
    }
    atl::CComPtr<IJvData> destination = NewNode();
    // The first reference names source and field, the second only the field in the destination
    // node. The value arrives as an integer, not as the text "-3".
    EXPECT_EQ(S_OK, manager->CopyField(CJvBSTR(L"refs.temp"), CJvBSTR(L"t"), destination));
    int t = 0;
    EXPECT_EQ(S_OK, destination->GetInt(L"t", &t));
    EXPECT_EQ(-3, t);
    EXPECT_EQ(0, provider.addListenerCalls) << "copying registers nobody";

    EXPECT_EQ(E_FAIL, manager->AddSourceListener(CJvBSTR(L"refs"), nullptr)) << "no \".\"";
    struct Listener : TestDispatchObject<IFqDataChangeListener, &IID_IFqDataChangeListener> {
        STDMETHOD(OnDataChanged)(LONG_PTR) override { return S_OK; }
    };
    atl::CComPtr<Listener> one;
    one.Attach(new Listener);
    // The provider has no field called "anything". Only the part before the dot has to name a
    // source for the listener to be added.
    EXPECT_EQ(S_OK, manager->AddSourceListener(CJvBSTR(L"refs.anything"), one));
    EXPECT_EQ(1, provider.addListenerCalls);
    // The registered provider outlives this test, so its list is emptied to let go of the
    // listener.
    provider.listeners.clear();
}

TEST_F(DataSources, TheElementConnectsToTheProviderTheAgentsMake)
{
    TestSourceAgent agent(L"mail");
    agent.fill = [](IJvData *data) { data->PutInt(L"unread", 2); };
    AgentEntry entry(9, &agent, L"mail");
    atl::CComPtr<IFqDataSource> source;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqDataSource, IID_IFqDataSource, reinterpret_cast<void **>(&source)));
    // The element is itself a provider: its calls go on to the provider it is connected to, and
    // GetData fails while there is none.
    atl::CComQIPtr<IFqDataProvider> asProvider(source);
    ASSERT_TRUE(asProvider);
    atl::CComPtr<IJvDataRead> data;
    EXPECT_EQ(E_FAIL, asProvider->GetData(&data)) << "not connected";
    EXPECT_EQ(E_NOTIMPL, source->get_source(nullptr));

    atl::CComPtr<IJvData> param = NewNode();
    param->PutString(L"account", L"me");
    // The parameter goes in before the source, because setting the source is what asks the agents
    // and hands them the parameter. The agent receives the same node, not a copy.
    source->put_param(param);
    EXPECT_EQ(S_OK, source->put_source(CJvBSTR(L"mail")));
    ASSERT_EQ(1u, agent.made.size());
    EXPECT_EQ(param.p, agent.params[0].p);
    ASSERT_EQ(S_OK, asProvider->GetData(&data));
    int unread = 0;
    data->GetInt(L"unread", &unread);
    EXPECT_EQ(2, unread);
    asProvider->ProviderOperation1(0);
    asProvider->ProviderOperation4(0);
    EXPECT_EQ(1, agent.made[0]->op1);
    EXPECT_EQ(1, agent.made[0]->op4);

    // A new parameter waits for the next connection.
    atl::CComPtr<IJvData> other = NewNode();
    source->put_param(other);
    EXPECT_EQ(1u, agent.made.size());
    // Setting the same type again is not skipped: it asks the agents once more, which is how the
    // new parameter gets through.
    source->put_source(CJvBSTR(L"mail"));
    ASSERT_EQ(2u, agent.made.size());
    EXPECT_EQ(other.p, agent.params[1].p);

    // A type nobody serves leaves it without a provider.
    EXPECT_EQ(S_OK, source->put_source(CJvBSTR(L"nobody")));
    data = nullptr;
    EXPECT_EQ(E_FAIL, asProvider->GetData(&data));
    source->Detach();
}

TEST_F(DataSources, FromMarkupTheElementIsNamedAndConnectedWhenItAttaches)
{
    TestSourceAgent agent(L"mail");
    AgentEntry entry(10, &agent, L"mail");
    atl::CComPtr<IFqElement> host;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElement, IID_IFqElement, reinterpret_cast<void **>(&host)));
    atl::CComPtr<IFqElement> source;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqDataSource, IID_IFqElement, reinterpret_cast<void **>(&source)));
    atl::CComPtr<IJvData> config = NewNode(), properties = NewNode();
    properties->PutString(L"name", L"inbox");
    properties->PutString(L"source", L"mail");
    config->PutData(L"properties", properties);
    // Attaching reads the "properties" child of the config, so one call both names the element and
    // makes the connection.
    EXPECT_EQ(S_OK, source->AttachTo(host, config));
    CJvBSTR name;
    source->get_name(&name);
    EXPECT_STREQ(L"inbox", name.GetString());
    EXPECT_EQ(1u, agent.made.size());
    EXPECT_EQ(S_OK, source->ParseAttributes(properties)); // the explain service's own reading
    // Each reading of a "source" attribute connects anew, even with an unchanged value, so the
    // agent has now made two providers.
    EXPECT_EQ(2u, agent.made.size());
    EXPECT_EQ(S_FALSE, source->ParseAttributes(nullptr));
    host->Detach();
}

} // namespace
