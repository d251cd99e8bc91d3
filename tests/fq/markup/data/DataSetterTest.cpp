// The data setter: references and templates (the cases as a table), the escaping of values the
// attribute reader would read otherwise, the lock, sources attached or found, the listener handed to
// each provider once, changes pushed and nothing after the setter goes.
#include <gtest/gtest.h>

#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "jv/JvUtil.h"
#include "fq/FqElementApi.h"
#include "markup/data/CFqCoDataSourceMgr.h"

#include "DataTestSupport.h"

namespace {

// Builds a configData table from {field, value, format} entries. Format 0 marks a reference and 1
// a template; a negative number leaves the "format" key out altogether.
atl::CComPtr<IJvArray> Table(std::initializer_list<std::tuple<const wchar_t *, const wchar_t *, int>> entries)
{
    atl::CComPtr<IJvArray> table;
    Util::Data::CreateJvArray(&table);
    for (auto &e : entries) {
        atl::CComPtr<IJvData> entry = NewNode();
        entry->PutString(L"field", std::get<0>(e));
        entry->PutString(L"value", std::get<1>(e));
        if (std::get<2>(e) >= 0)
            entry->PutDWORD(L"format", static_cast<DWORD>(std::get<2>(e)));
        table->AddData(entry);
    }
    return table;
}

// A recording host carries the setter under test, and a provider is set as its source "p", so
// "p.n" names the key "n" of the provider's data. What the setter computes is seen only through
// the nodes it pushes to the host.
class DataSetter : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = NewRecordingHost(&recorder);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqDataSetter, IID_IFqDataSetter, reinterpret_cast<void **>(&setter)));
        // Attach takes over the reference the new object starts with; assignment would add a
        // second one that nobody releases.
        provider.Attach(new TestProvider);
        IJvData *d = provider->data;
        d->PutInt(L"n", 42);
        d->PutDWORD(L"d", 7);
        d->PutString(L"s", L"abc");
        // These strings begin with characters that mean something to the attribute reader, or look
        // as if they might, so the tests can see which are escaped on the way to the host.
        d->PutString(L"dollar", L"$key");
        d->PutString(L"caret", L"^up");
        d->PutString(L"zero", L"x0y");
        atl::CComPtr<IJvData> node = NewNode(), inner = NewNode();
        inner->PutString(L"v", L"deep");
        node->PutData(L"inner", inner);
        d->PutData(L"node", node);
        setter->SetSource(CJvBSTR(L"p"), provider);
        ASSERT_EQ(S_OK, setter->AttachTo(host, nullptr));
    }
    void TearDown() override
    {
        // A test may have dropped the setter already, as the listener test does. Otherwise it is
        // detached before its host.
        if (setter)
            setter->Detach();
        host->Detach();
    }
    // The pointer is borrowed from the recorder's list, not counted; it is null while nothing has
    // been pushed.
    IJvData *Last() { return recorder->GetImpl().pushed.empty() ? nullptr : recorder->GetImpl().pushed.back().p; }

    atl::CComPtr<IFqElement> host;
    RecordingHost *recorder = nullptr; // held through host
    atl::CComPtr<IFqDataSetter> setter;
    atl::CComPtr<TestProvider> provider;
};

TEST_F(DataSetter, TemplatesAndReferences)
{
    struct Case {
        const wchar_t *value;
        int format;
        const wchar_t *raw;  // the string pushed, "<absent>" for no value
        const wchar_t *read; // what the host's attribute reader makes of it
    } cases[] = {
        // templates
        {L"a$p.n$b", 1, L"a42b", L"a42b"},
        {L"[$p.d$]", 1, L"[7]", L"[7]"},
        {L"^$p.n$", 1, L"^$p.n", L"$p.n"},       // "^" makes the "$" literal
        {L"$p.s^x$", 1, L"", L""},               // a "^" inside a reference belongs to it
        {L"x$p.s", 1, L"xp.s", L"xp.s"},         // an unclosed reference stays, without its "$"
        {L"<$p.node$>", 1, L"<error!>", L"<error!>"},
        {L"$p.node.inner.v$", 1, L"deep", L"deep"},
        {L"($nodot$)($.x$)($nobody.x$)", 1, L"()()()", L"()()()"},
        {L"no refs", 1, L"no refs", L"no refs"},
        // references keep the type; strings the reader would translate are escaped
        {L"p.s", 0, L"abc", L"abc"},
        {L"p.dollar", 0, L"^$key", L"$key"},
        {L"p.caret", 0, L"^^up", L"^up"},
        {L"p.zero", 0, L"x0y", L"x0y"},
        {L"p.missing", 0, L"<absent>", nullptr},
        {L"nodot", 0, L"<absent>", nullptr},
        {L"nobody.s", 0, L"<absent>", nullptr},
        {L"p.s", 7, L"<absent>", nullptr}, // an unknown format makes nothing
    };
    for (auto &c : cases) {
        // Replacing the table on the unlocked setter computes and pushes at once, so Last()
        // belongs to this case.
        setter->put_configData(Table({{L"f", c.value, c.format}}));
        IJvData *pushed = Last();
        ASSERT_TRUE(pushed);
        EXPECT_EQ(std::wstring(c.raw), StringOf(pushed, L"f")) << c.value;
        // The pushed string is read back the way an element would read it: "$key" travels as
        // "^$key", and the reader takes the caret off again. Cases without a value have nothing to
        // read.
        if (c.read) {
            wchar_t *read = nullptr;
            ASSERT_TRUE(SUCCEEDED(Util::Metadata::Get(pushed, L"f", &read))) << c.value;
            EXPECT_STREQ(c.read, read) << c.value;
            // The reader hands out its own allocation, which has to be freed with FreeData.
            Util::Metadata::FreeData(read);
        }
    }
    // An int reference stays an int.
    setter->put_configData(Table({{L"count", L"p.n", -1}}));
    int n = 0;
    EXPECT_EQ(S_OK, Last()->GetInt(L"count", &n));
    EXPECT_EQ(42, n);
}

TEST_F(DataSetter, EveryProviderGetsTheListenerOnceAndChangesArePushed)
{
    setter->put_configData(Table({{L"a", L"p.s", 0}, {L"b", L"p.n", 0}, {L"c", L"$p.s$-$p.n$", 1}}));
    setter->Lock();
    setter->Unlock();
    setter->put_configData(Table({{L"a", L"p.s", 0}, {L"c", L"$p.s$!", 1}}));
    EXPECT_EQ(1, provider->addListenerCalls) << "three references, three refreshes, one provider";

    provider->data->PutString(L"s", L"changed");
    const size_t before = recorder->GetImpl().pushed.size();
    provider->Changed();
    // One change makes one push that holds both fields, not one push for each reference.
    ASSERT_EQ(before + 1, recorder->GetImpl().pushed.size());
    EXPECT_EQ(L"changed", StringOf(Last(), L"a"));
    EXPECT_EQ(L"changed!", StringOf(Last(), L"c"));
    EXPECT_EQ(1, provider->addListenerCalls) << "a change hands out nothing";

    // Gone: a provider that still holds the listener reaches nothing.
    setter->Detach();
    setter = nullptr;
    const size_t after = recorder->GetImpl().pushed.size();
    provider->Changed();
    EXPECT_EQ(after, recorder->GetImpl().pushed.size());
}

TEST_F(DataSetter, LockedItStoresTheTableAndPushesThePreviousValues)
{
    setter->put_configData(Table({{L"a", L"p.s", 0}}));
    setter->Lock();
    // Two entries for the field "b" with different types: if the first won, the result would be
    // the int 42 and not "abc".
    setter->put_configData(Table({{L"b", L"p.n", 0}, {L"b", L"p.s", 0}}));
    EXPECT_EQ(L"abc", StringOf(Last(), L"a")) << "the previous values again";
    EXPECT_EQ(L"<absent>", StringOf(Last(), L"b"));
    // Unlocking computes from the stored table, which replaced the old one entirely, so "a"
    // disappears.
    setter->Unlock();
    EXPECT_EQ(L"<absent>", StringOf(Last(), L"a"));
    EXPECT_EQ(L"abc", StringOf(Last(), L"b")) << "the later entry of a field wins";

    // SetConfigData adds without computing.
    const size_t before = recorder->GetImpl().pushed.size();
    // Neither locked nor refreshed, yet no push follows; the entry is only added to the table.
    setter->SetConfigData(CJvBSTR(L"c"), CJvBSTR(L"p.n"), 0);
    EXPECT_EQ(before, recorder->GetImpl().pushed.size());
    atl::CComPtr<IJvArray> none;
    EXPECT_EQ(E_NOTIMPL, setter->get_configData(&none));
}

TEST_F(DataSetter, SourcesAttachedByNameOrFoundByTheManager)
{
    // A source element attached under its name.
    TestSourceAgent agent(L"mail");
    agent.fill = [](IJvData *data) { data->PutInt(L"unread", 3); };
    AgentEntry entry(20, &agent, L"mail");
    atl::CComPtr<IFqElement> source;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqDataSource, IID_IFqElement, reinterpret_cast<void **>(&source)));
    atl::CComPtr<IJvData> config = NewNode(), properties = NewNode();
    // "name" is what references use and "source" selects the agent: "$inbox.unread$ new" asks
    // inbox, which gets 3 from the mail agent.
    properties->PutString(L"name", L"inbox");
    properties->PutString(L"source", L"mail");
    config->PutData(L"properties", properties);
    ASSERT_EQ(S_OK, source->AttachTo(setter, config));
    setter->put_configData(Table({{L"t", L"$inbox.unread$ new", 1}}));
    EXPECT_EQ(L"3 new", StringOf(Last(), L"t"));

    // What is no provider, or has no name, is refused.
    atl::CComPtr<IFqElement> plain;
    Util::Fq::CreateObject(IID_IFqElement, IID_IFqElement, reinterpret_cast<void **>(&plain));
    EXPECT_EQ(E_FAIL, setter->AddAttached(plain, nullptr));
    atl::CComPtr<IFqElement> unnamed;
    Util::Fq::CreateObject(IID_IFqDataSource, IID_IFqElement, reinterpret_cast<void **>(&unnamed));
    EXPECT_EQ(E_FAIL, setter->AddAttached(unnamed, nullptr));

    // A detached source is forgotten: the name is looked up through the manager then, which finds
    // a provider registered there.
    source->Detach();
    atl::CComPtr<TestProvider> held;
    held.Attach(new TestProvider); // the manager keeps it to the end of the process
    TestProvider &registered = *held;
    // 9 differs from the agent's 3, so the text below tells which of the two providers answered.
    registered.data->PutInt(L"unread", 9);
    atl::CComPtr<IFqDataSourceMgr> manager;
    ASSERT_TRUE(Util::Fq::GetDataSourceMgr(&manager));
    manager->RegisterSource(CJvBSTR(L"inbox"), static_cast<IFqDataProvider *>(&registered));
    setter->put_configData(Table({{L"t", L"$inbox.unread$ new", 1}}));
    EXPECT_EQ(L"9 new", StringOf(Last(), L"t"));
    EXPECT_EQ(1, registered.addListenerCalls);
    // The provider stays registered after this test, so it lets go of the setter's listener here
    // and does not carry it into later tests.
    registered.listeners.clear();
    plain->Detach();
    unnamed->Detach();
}

} // namespace

namespace {

std::wstring IidText(REFGUID iid)
{
    std::wstring text = Util::Com::GuidToString(iid).GetString();
    // Drops the first and last characters, the braces around the GUID text; the node below gets
    // its iid in this bare form.
    return text.substr(1, text.size() - 2);
}

TEST(DataSetterFromMarkup, ComputesOnceUnlockedFromTheSourceChildRegisteredUnderItsName)
{
    TestSourceAgent agent(L"mail");
    agent.fill = [](IJvData *data) { data->PutInt(L"unread", 4); };
    AgentEntry entry(21, &agent, L"mail");
    RecordingHost *recorder = nullptr;
    atl::CComPtr<IFqElement> host = NewRecordingHost(&recorder);

    // Describes a whole tree in one node: the setter with its configData and, under "children",
    // the source "inbox" with its own properties. The setter's table is thus given before the
    // source that it refers to exists.
    atl::CComPtr<IJvData> setterNode = NewNode(), setterProps = NewNode(), children = NewNode();
    atl::CComPtr<IJvData> sourceNode = NewNode(), sourceProps = NewNode();
    setterNode->PutString(L"iid", IidText(IID_IFqDataSetter).c_str());
    setterProps->PutArray(L"configData", Table({{L"title", L"$inbox.unread$ unread", 1}}));
    setterNode->PutData(L"properties", setterProps);
    sourceNode->PutString(L"iid", IidText(IID_IFqDataSource).c_str());
    sourceProps->PutString(L"name", L"inbox");
    sourceProps->PutString(L"source", L"mail");
    sourceNode->PutData(L"properties", sourceProps);
    children->PutData(L"inbox", sourceNode);
    setterNode->PutData(L"children", children);

    atl::CComPtr<IFqElement> setter;
    ASSERT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(setterNode, &setter, host, L""));
    ASSERT_TRUE(setter);
    auto &pushed = recorder->GetImpl().pushed;
    // Asserted first, because back() needs at least one push.
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(L"4 unread", StringOf(pushed.back(), L"title")) << "the last push holds the computed values";
    // Checks each push but the last. Writing i + 1 < size() avoids subtracting from an unsigned
    // size.
    for (size_t i = 0; i + 1 < pushed.size(); ++i)
        EXPECT_EQ(L"<absent>", StringOf(pushed[i], L"title")) << "nothing computed while locked: push " << i;
    ASSERT_FALSE(agent.made.empty());
    // The most recent provider made by the agent was given the setter's listener a single time,
    // although there was more than one step in building the tree.
    EXPECT_EQ(1, agent.made.back()->addListenerCalls);
    setter->Detach();
    host->Detach();
}

} // namespace
