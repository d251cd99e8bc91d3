/*
 * Checks a single config agent: how it reads its names, properties, effects and theme bindings
 * from an attribute node, and how it passes them to elements or into metadata. Tests build such
 * nodes by hand, parse them into an agent and look at the stored property node, the registered
 * elements or the text a recording element was given to parse. Agents that combine others find
 * them by name in the process-wide manager, so those tests register their agents there and remove
 * them at the end. Live-object counts are compared as differences, because they cover the whole
 * process.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqObjectApi.h"
#include "markup/CFqCoConfigAgent.h"
#include "markup/CFqCoConfigAgentMgr.h"
#include "markup/CFqCoThemeMgr.h"

#include "LogCapture.h"
#include "MarkupStandIns.h"
#include "TestFiles.h"

namespace {

using atl::CComBSTR;
using atl::CComPtr;

CComPtr<IFqConfigAgent> NewAgent()
{
    CComPtr<IFqConfigAgent> agent;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqConfigAgent, IID_IFqConfigAgent, reinterpret_cast<void **>(&agent)));
    return agent;
}

// An unchecked cast, valid only for a non-null CFqCoConfigAgent. It opens up state that the tests
// cannot read through the interface, whose getters are partly not implemented.
CFqConfigAgent &Impl(IFqConfigAgent *agent) { return static_cast<CFqCoConfigAgent *>(agent)->GetImpl(); }

// An agent built from its attribute node, as the manager builds one.
CComPtr<IFqConfigAgent> AgentFrom(IJvData *attributes)
{
    // The agent is not registered. A test that wants it found by name must pass it to
    // RegisterAgent itself.
    CComPtr<IFqConfigAgent> agent = NewAgent();
    EXPECT_EQ(S_OK, agent->ParseAttributes(attributes));
    return agent;
}

// Takes bare pointers, which is fine for nodes made inside the braces: those temporaries live
// until the end of the caller's full expression, after the loop has added them. The same node may
// be listed twice.
CComPtr<IJvArray> ArrayOf(std::initializer_list<IJvData *> nodes)
{
    CComPtr<IJvArray> array;
    Util::Data::CreateJvArray(&array);
    for (IJvData *node : nodes)
        array->AddData(node);
    return array;
}

// A "configProp" entry, or with a theme path a "configTheme" entry.
CComPtr<IJvData> Entry(LPCWSTR field, LPCWSTR value, LPCWSTR theme = nullptr)
{
    CComPtr<IJvData> entry = NewNode();
    entry->PutString(L"field", field);
    if (value)
        entry->PutString(L"value", value);
    if (theme)
        entry->PutString(L"theme", theme);
    return entry;
}

int AttachedCount(IFqElement *element)
{
    // Starts at -1 so that a failed call cannot pass for an element with nothing attached.
    int count = -1;
    element->GetAttachedCount(&count);
    return count;
}

TEST(ConfigAgent, ComboNamesLoseTheirBlanksAndEmptyItems)
{
    struct Case {
        LPCWSTR text;
        std::vector<std::wstring> names;
    } cases[] = {
        {L" first , ,sec ond,", {L"first", L"second"}},
        {L",,", {}},
        {L"", {}},
        {L"one", {L"one"}},
    };
    for (const Case &c : cases) {
        CComPtr<IFqConfigAgent> agent = NewAgent();
        // Set first to show that a new text replaces the earlier names instead of adding to them,
        // also when it yields no names at all.
        agent->put_comboConfig(CComBSTR(L"stale"));
        EXPECT_EQ(S_OK, agent->put_comboConfig(CComBSTR(c.text)));
        EXPECT_EQ(c.names, Impl(agent).GetCombinedNames()) << c.text;
    }
}

TEST(ConfigAgent, IsAnElementAndAThemeListenerWithItsGettersReservedAndPostingOnByDefault)
{
    // Taken before the agent exists, so the checks below see one more while it lives and the same
    // number once it is gone.
    const float live = GetFqConfigAgentCount();
    CComPtr<IFqConfigAgent> agent = NewAgent();
    EXPECT_EQ(live + 1, GetFqConfigAgentCount());
    CComPtr<IFqElement> element;
    EXPECT_EQ(S_OK, element.QueryFrom(agent));
    CComPtr<IFqThemeValueListener> listener;
    EXPECT_EQ(S_OK, listener.QueryFrom(agent));

    BSTR text = nullptr;
    IJvArray *array = nullptr;
    EXPECT_EQ(E_NOTIMPL, agent->get_configType(&text));
    EXPECT_EQ(E_NOTIMPL, agent->get_comboConfig(&text));
    EXPECT_EQ(E_NOTIMPL, agent->get_configProp(&array));
    EXPECT_EQ(E_NOTIMPL, agent->get_configEffect(&array));
    // A null node is answered with S_FALSE and leaves the defaults alone, as the posting flag read
    // next shows.
    EXPECT_EQ(S_FALSE, agent->ParseAttributes(nullptr));

    // Starts at FALSE, the opposite of the default, so that TRUE can only come from the getter.
    BOOL post = FALSE;
    EXPECT_EQ(S_OK, agent->get_configPost(&post));
    EXPECT_TRUE(post);
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutString(L"name", L"quiet");
    // Attributes arrive as text, so the agent has to turn "false" into a BOOL. Merely testing for
    // a value being present would read it as true.
    attributes->PutString(L"configPost", L"false");
    EXPECT_EQ(S_OK, agent->ParseAttributes(attributes));
    agent->get_configPost(&post);
    EXPECT_FALSE(post);
    CComBSTR name;
    agent->get_name(&name);
    EXPECT_STREQ(L"quiet", name.m_str);

    // All three pointers refer to the same object, so each must let go before the count can fall
    // back.
    element.Release();
    listener.Release();
    agent.Release();
    EXPECT_EQ(live, GetFqConfigAgentCount());
}

TEST(ConfigAgent, ElementsRegisterOnePerCallWithoutReferences)
{
    CComPtr<IFqConfigAgent> agent = NewAgent();
    CComPtr<RecordingElement> element = RecordingElement::Make();
    BOOL used = TRUE;
    agent->IsUsed(&used);
    EXPECT_FALSE(used);
    agent->AddElement(element);
    agent->AddElement(element);
    EXPECT_EQ(2u, Impl(agent).GetRegisteredCount());
    // AddRef returns the new count, and taking 1 off gives the count before the call. It is 1, the
    // test's own pointer, although the agent lists the element twice. An element therefore has to
    // be removed before it dies.
    EXPECT_EQ(1ul, element->AddRef() - 1);
    element->Release();
    agent->RemoveElement(element);
    agent->IsUsed(&used);
    EXPECT_TRUE(used) << "one occurrence per call";
    agent->RemoveElement(element);
    // One removal more than there were additions: it finds nothing and does no harm.
    agent->RemoveElement(element);
    agent->IsUsed(&used);
    EXPECT_FALSE(used);
    EXPECT_EQ(E_POINTER, agent->IsUsed(nullptr));
}

TEST(ConfigAgent, ANestedNodeOfTheNodeFormOfPropertiesBecomesOneSharedElement)
{
    const float saved = GetFqConfigAgentSaveElmCount();
    CComPtr<IJvData> backgroundProps = NewNode();
    backgroundProps->PutString(L"name", L"sharedBackground");
    CComPtr<IJvData> props = NewNode();
    props->PutString(L"text", L"hello");
    // A nested element node inside the properties. The agent turns it into a live element once,
    // and that one object then serves every use of the property.
    props->PutData(L"background", ElementNode(IID_IFqElement, backgroundProps));
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutData(L"configProp", props);

    CComPtr<IFqConfigAgent> agent = AgentFrom(attributes);
    // A borrowed pointer into the agent, to be used only while the agent lives and its properties
    // are not set again.
    IJvData *stored = Impl(agent).GetPropertyNode();
    ASSERT_TRUE(stored);
    EXPECT_NE(props.p, stored) << "a copy";
    EXPECT_EQ(L"hello", StringOf(stored, L"text"));
    DWORD type = 0;
    stored->GetType(L"background", &type);
    EXPECT_EQ(DWORD(JVDT_INTERFACE), type);
    CComPtr<IFqElement> background;
    ASSERT_EQ(S_OK, stored->GetInterface(L"background", IID_IFqElement, reinterpret_cast<void **>(&background)));
    CComBSTR name;
    background->get_name(&name);
    EXPECT_STREQ(L"sharedBackground", name.m_str);
    IID iid = GUID_NULL;
    stored->GetInterfaceIID(L"background", &iid);
    EXPECT_EQ(IID_IFqElement, iid) << "stored with the id its \"iid\" names";
    EXPECT_EQ(saved + 1, GetFqConfigAgentSaveElmCount());
    // The conversion is done on the agent's copy. Changing the source node would alter the markup
    // for whoever reads it next.
    props->GetType(L"background", &type);
    EXPECT_EQ(DWORD(JVDT_DATA), type) << "the markup keeps its node";
}

TEST(ConfigAgent, ApplyReadsTheValuesAfterTheElementsOwnCreatesTheEffectsAndStartsWithTheCombinedAgents)
{
    CComPtr<IFqConfigAgentMgr> manager;
    ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&manager));
    CComPtr<IJvData> baseProps = NewNode();
    baseProps->PutString(L"from", L"base");
    CComPtr<IJvData> baseAttributes = NewNode();
    baseAttributes->PutString(L"name", L"applyBase");
    baseAttributes->PutData(L"configProp", baseProps);
    // The temporary agent is released at the end of this statement, so from here on the manager's
    // map is what keeps it alive.
    manager->RegisterAgent(AgentFrom(baseAttributes));

    CComPtr<IJvData> props = NewNode();
    props->PutString(L"from", L"own");
    CComPtr<IJvData> attributes = NewNode();
    // "noSuchAgent" is in the list to show that a name nobody can supply is passed over and does
    // not stop the rest.
    attributes->PutString(L"comboConfig", L"applyBase, noSuchAgent");
    attributes->PutData(L"configProp", props);
    attributes->PutArray(L"configEffect", ArrayOf({ElementNode(IID_IFqElement, nullptr), ElementNode(IID_IFqElement, nullptr)}));
    CComPtr<IFqConfigAgent> agent = AgentFrom(attributes);
    EXPECT_EQ(2u, Impl(agent).GetEffectCount());

    CComPtr<RecordingElement> element = RecordingElement::Make();
    // The combined agent parses first and the agent itself second. Both set "from", and since the
    // later parse wins, an agent can override what it combines.
    EXPECT_EQ(S_OK, agent->Apply(element, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"from=base;", L"from=own;"}), element->GetImpl().parsed);
    EXPECT_EQ(2, AttachedCount(element)) << "each effect stays attached to the element";
    EXPECT_EQ(S_OK, agent->Apply(nullptr, 0));

    // Without posting only the effects are made (and the combined agent still posts its own).
    agent->put_configPost(FALSE);
    // A new element, since the first already has two effects attached and would hide whether this
    // call makes its own.
    CComPtr<RecordingElement> other = RecordingElement::Make();
    EXPECT_EQ(S_OK, agent->Apply(other, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"from=base;"}), other->GetImpl().parsed);
    EXPECT_EQ(2, AttachedCount(other));
    // The manager outlives the test, so an agent left here could answer for the same name later.
    manager->RemoveAgent(CComBSTR(L"applyBase"));
}

TEST(ConfigAgent, PrepareMetadataMergesOrCopiesIntoPropertiesAndAddsEffectsUnderFreeNames)
{
    CComPtr<IJvData> props = NewNode();
    props->PutString(L"colour", L"agent");
    props->PutString(L"extra", L"agent");
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutData(L"configProp", props);
    CComPtr<IJvData> effect = ElementNode(IID_IFqElement, nullptr);
    // The same node twice still counts as two effects, and each gets a name of its own.
    attributes->PutArray(L"configEffect", ArrayOf({effect, effect}));
    CComPtr<IFqConfigAgent> agent = AgentFrom(attributes);

    // With posting on, the agent's "colour" overwrites the element's. With posting off, the
    // element's own value stays and only the absent "extra" is filled in.
    for (BOOL post : {TRUE, FALSE}) {
        agent->put_configPost(post);
        CComPtr<IJvData> metadata = NewNode(), own = NewNode(), children = NewNode();
        own->PutString(L"colour", L"element");
        metadata->PutData(L"properties", own);
        // Occupies the first number, so the two effects must move on to 102 and 103 and must not
        // overwrite this entry.
        children->PutString(L"_effect_101", L"taken");
        metadata->PutData(L"children", children);
        EXPECT_EQ(S_OK, agent->PrepareMetadata(metadata));
        EXPECT_EQ(post ? L"agent" : L"element", StringOf(own, L"colour")) << "posted values win, merged ones yield";
        EXPECT_EQ(L"agent", StringOf(own, L"extra"));
        EXPECT_EQ(L"taken", StringOf(children, L"_effect_101"));
        CComPtr<IJvData> first, second;
        EXPECT_EQ(S_OK, children->GetData(L"_effect_102", &first));
        EXPECT_EQ(S_OK, children->GetData(L"_effect_103", &second));
        EXPECT_EQ(effect.p, first.p) << "shared, not copied";
    }

    // No "children": nothing is added, and still S_OK.
    CComPtr<IJvData> bare = NewNode();
    EXPECT_EQ(S_OK, agent->PrepareMetadata(bare));
    EXPECT_FALSE(bare->HasKey(L"children"));
    EXPECT_EQ(E_FAIL, agent->PrepareMetadata(nullptr));
}

TEST(ConfigAgent, EffectNamesAreNotSearchedPast712)
{
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutArray(L"configEffect", ArrayOf({ElementNode(IID_IFqElement, nullptr), ElementNode(IID_IFqElement, nullptr)}));
    CComPtr<IFqConfigAgent> agent = AgentFrom(attributes);
    CComPtr<IJvData> metadata = NewNode(), children = NewNode();
    // Fills the 611 names from 101 to 711, so 712 is the only one left within the search. What
    // sits under a name does not matter: an integer blocks it as well as a node would.
    for (int number = 101; number <= 711; ++number)
        children->PutInt((L"_effect_" + std::to_wstring(number)).c_str(), number);
    metadata->PutData(L"children", children);
    const int before = children->GetCount();
    // Running out of names is not an error: the second effect is left out and the call still
    // succeeds.
    EXPECT_EQ(S_OK, agent->PrepareMetadata(metadata));
    EXPECT_EQ(before + 1, children->GetCount()) << "the first effect takes 712, the second finds no name";
    EXPECT_EQ(S_OK, children->CheckType(L"_effect_712", JVDT_DATA));
    EXPECT_FALSE(children->HasKey(L"_effect_713"));
}

TEST(ConfigAgent, PrepareMetadataOfANullNodeStillAsksTheCombinedAgents)
{
    CComPtr<IFqConfigAgentMgr> manager;
    ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&manager));
    CComPtr<IJvData> comboAttributes = NewNode();
    comboAttributes->PutString(L"name", L"nullCombo");
    comboAttributes->PutArray(L"configEffect", ArrayOf({ElementNode(IID_IFqElement, nullptr)}));
    CComPtr<IFqConfigAgent> combined = AgentFrom(comboAttributes);
    manager->RegisterAgent(combined);
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutString(L"comboConfig", L"nullCombo");
    CComPtr<IFqConfigAgent> agent = AgentFrom(attributes);

    // The combined agent's registration shows that it was reached.
    CComPtr<RecordingElement> element = RecordingElement::Make();
    // Adding an element is passed on to the combined agents, so the count of 1 on the other agent
    // proves that its name was resolved through the manager.
    agent->AddElement(element);
    EXPECT_EQ(1u, Impl(combined).GetRegisteredCount());
    agent->RemoveElement(element);
    EXPECT_EQ(0u, Impl(combined).GetRegisteredCount());
    // The result stays E_FAIL for a null node even though a combined agent with an effect is
    // there.
    EXPECT_EQ(E_FAIL, agent->PrepareMetadata(nullptr));
    manager->RemoveAgent(CComBSTR(L"nullCombo"));
}

TEST(ConfigAgent, TheArrayFormOfPropertiesIsTypedThroughTheConfigTypeAndSkipsWhatDoesNotConvert)
{
    const float saved = GetFqConfigAgentSaveElmCount();
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutString(L"configType", kTestConfigType);
    // Only "text", "count" and "background" end up in the node. For "count", 12 is stored first,
    // then "x12" does not convert and leaves it at 12. "unknownField" is not in the type and is
    // skipped. "bg" becomes an element of that name, the one object by which the saved count
    // rises.
    attributes->PutArray(L"configProp",
                         ArrayOf({Entry(L"text", L"$NOT_A_BUNDLE_KEY"), Entry(L"count", L"12"), Entry(L"count", L"x12"),
                                  Entry(L"unknownField", L"1"), Entry(L"text", L""), Entry(L"background", L"bg")}));
    CComPtr<IFqConfigAgent> agent = AgentFrom(attributes);
    EXPECT_EQ(kTestConfigType, Impl(agent).GetTypeName());
    IJvData *props = Impl(agent).GetPropertyNode();
    ASSERT_TRUE(props);
    EXPECT_EQ(L"$NOT_A_BUNDLE_KEY", StringOf(props, L"text")) << "read without the string rules";
    int count = 0;
    EXPECT_EQ(S_OK, props->GetInt(L"count", &count));
    EXPECT_EQ(12, count) << "a later failed conversion of the field leaves it";
    EXPECT_FALSE(props->HasKey(L"unknownField"));
    CComPtr<IFqElement> background;
    ASSERT_EQ(S_OK, props->GetInterface(L"background", IID_IFqElement, reinterpret_cast<void **>(&background)));
    CComBSTR name;
    background->get_name(&name);
    EXPECT_STREQ(L"bg", name.m_str);
    EXPECT_EQ(saved + 1, GetFqConfigAgentSaveElmCount());

    // An unknown type keeps the properties as they were.
    EXPECT_EQ(S_OK, agent->put_configType(CComBSTR(L"NoSuchType")));
    EXPECT_EQ(E_FAIL, agent->put_configProp(ArrayOf({Entry(L"text", L"other")})));
    // The very same node, so the failed call neither replaced nor emptied it. The pointer taken
    // earlier is still good for that reason.
    EXPECT_EQ(props, Impl(agent).GetPropertyNode());
    EXPECT_EQ(L"$NOT_A_BUNDLE_KEY", StringOf(props, L"text"));
}

// Gives the log test its own suite name, because googletest does not allow TEST and TEST_F to
// share one.
class ConfigAgentLog : public LogCapture {};

TEST_F(ConfigAgentLog, ACycleOfCombinedAgentsEndsWhereItStartedAndIsLogged)
{
    CComPtr<IFqConfigAgentMgr> manager;
    ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&manager));
    CComPtr<IFqConfigAgent> agents[2];
    LPCWSTR names[2] = {L"cycleA", L"cycleB"};
    for (int i = 0; i < 2; ++i) {
        CComPtr<IJvData> props = NewNode(), attributes = NewNode();
        props->PutString(L"from", names[i]);
        attributes->PutString(L"name", names[i]);
        // With 1 - i each agent names the other: cycleA combines cycleB and cycleB combines
        // cycleA. The second is not registered yet when the first is parsed, so names must be
        // looked up at use and not while parsing.
        attributes->PutString(L"comboConfig", names[1 - i]);
        attributes->PutData(L"configProp", props);
        agents[i] = AgentFrom(attributes);
        manager->RegisterAgent(agents[i]);
    }
    CComPtr<RecordingElement> element = RecordingElement::Make();
    EXPECT_EQ(S_OK, agents[0]->AddElement(element));
    // Each agent has the element once. Without a stop at the agent already being worked on, the
    // two would call each other without end.
    EXPECT_EQ(1u, Impl(agents[0]).GetRegisteredCount());
    EXPECT_EQ(1u, Impl(agents[1]).GetRegisteredCount());
    EXPECT_EQ(S_OK, agents[0]->Apply(element, 0));
    // cycleA hands over to cycleB first, whose way back to cycleA is cut off. So cycleB sends its
    // values, then cycleA its own.
    EXPECT_EQ((std::vector<std::wstring>{L"from=cycleB;", L"from=cycleA;"}), element->GetImpl().parsed);
    CComPtr<IJvData> metadata = NewNode();
    EXPECT_EQ(S_OK, agents[0]->PrepareMetadata(metadata));
    EXPECT_EQ(S_OK, agents[0]->RemoveElement(element));
    EXPECT_EQ(0u, Impl(agents[1]).GetRegisteredCount());

    // AddElement, Apply, PrepareMetadata and RemoveElement each started from cycleA and each met
    // it again once, which makes four lines.
    int cycles = 0;
    for (const auto &line : Lines())
        if (line.back().find("\"cycleA\" combines itself (comboConfig cycle)") != std::string::npos)
            ++cycles;
    EXPECT_EQ(4, cycles) << "one line per operation";
    for (LPCWSTR name : names)
        manager->RemoveAgent(CComBSTR(name));
}

// The three names form the path "agentTheme.caption.text" that the test binds to. The text is
// inserted as it is, so it must not contain characters that XML reserves.
const char kCaptionTheme[] = "<Theme namespace=\"agentTheme\"><TG name=\"caption\">"
                             "<TV name=\"text\" type=\"string\" value=\"%s\"/></TG></Theme>";

std::string CaptionTheme(const char *text)
{
    // Enough for the short captions used here. A longer text would be cut off by snprintf and
    // leave a document without its closing tags.
    char document[256];
    snprintf(document, sizeof(document), kCaptionTheme, text);
    return document;
}

TEST(ConfigAgent, AFieldBoundToAThemeValueFollowsItOntoTheElementsThatUseTheAgent)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test runs that overlap from writing to each other's files.
    const std::wstring folder = std::wstring(temp) + L"fq_agent_theme_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring first = folder + L"\\first.xml", second = folder + L"\\second.xml";
    ASSERT_TRUE(fqtest::WriteFileBytes(first, CaptionTheme("Hello")));
    ASSERT_TRUE(fqtest::WriteFileBytes(second, CaptionTheme("Goodbye")));
    CComPtr<IFqThemeMgr> themes;
    ASSERT_TRUE(Util::Fq::GetThemeMgr(&themes));
    // The first theme must be loaded before the agent is parsed, as the agent takes the bound
    // value while it reads its attributes.
    ASSERT_EQ(S_OK, themes->ParseThemeGroup(CComBSTR(first.c_str()), CComBSTR(L"core")));

    CComPtr<IFqConfigAgentMgr> manager;
    ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&manager));
    CComPtr<IJvData> attributes = NewNode();
    attributes->PutString(L"name", L"themedCaption");
    attributes->PutString(L"configType", kTestConfigType);
    attributes->PutArray(L"configProp", ArrayOf({Entry(L"count", L"7"), Entry(L"text", L"plain")}));
    // Theme entries override the plain ones above. "text" goes from "plain" to the theme's
    // "Hello". "count" goes from 7 to its fallback 3, because the path has no value.
    // "unknownField" is not in the type and is dropped, although its path exists.
    attributes->PutArray(L"configTheme", ArrayOf({Entry(L"text", L"fallback", L"agentTheme.caption.text"),
                                                  Entry(L"count", L"3", L"agentTheme.caption.missing"),
                                                  Entry(L"unknownField", L"3", L"agentTheme.caption.text")}));
    CComPtr<IFqConfigAgent> agent = AgentFrom(attributes);
    ASSERT_EQ(S_OK, manager->RegisterAgent(agent));
    EXPECT_EQ(L"Hello", StringOf(Impl(agent).GetPropertyNode(), L"text"));

    CComPtr<RecordingElement> element = RecordingElement::Make();
    // The element joins through the process-wide manager, which is why the agent was registered
    // there. Being joined is what lets a later theme change reach it.
    element->put_config(CComBSTR(L"themedCaption"));
    EXPECT_EQ(1u, Impl(agent).GetRegisteredCount());
    element->GetImpl().parsed.clear();

    // The second file gives the same path a new value. The theme manager tells the agent, which
    // updates its property node and applies itself to its elements without any call from the test.
    ASSERT_EQ(S_OK, themes->ParseThemeGroup(CComBSTR(second.c_str()), CComBSTR(L"core")));
    EXPECT_EQ(L"Goodbye", StringOf(Impl(agent).GetPropertyNode(), L"text"));
    // ASSERT, since the next check reads index 0. The whole property node is sent again in one
    // parse, not only the field that changed.
    ASSERT_EQ(1u, element->GetImpl().parsed.size()) << "the agent was applied again to its element";
    EXPECT_EQ(L"count=3;text=Goodbye;", element->GetImpl().parsed[0])
        << "a path that gives nothing takes the entry's value";

    // A value the agent is not bound to is refused.
    CComPtr<IFqThemeValueListener> listener;
    listener.QueryFrom(agent);
    EXPECT_EQ(E_FAIL, listener->OnThemeValueChanged(CComBSTR(L"other"), CComBSTR(L"x"), CComBSTR(L"string")));

    // Properties set again drop the bindings and subscriptions.
    element.Release();
    agent->put_configProp(ArrayOf({Entry(L"text", L"plain")}));
    // The same field that the theme change reached before is now refused, which shows that the
    // binding went with the old properties.
    EXPECT_EQ(E_FAIL, listener->OnThemeValueChanged(CComBSTR(L"text"), CComBSTR(L"x"), CComBSTR(L"string")));
    manager->RemoveAgent(CComBSTR(L"themedCaption"));
    fqtest::RemoveTree(folder);
}

} // namespace
