/*
 * Supplies the services, element factories and shared records that the element tests rely on. A
 * global test environment registers doubles for the explain, type-definition and config-agent
 * services before the tests run, so library calls that need those services reach the classes here.
 * The doubles note what they see in process-wide records, which outlive a single test and have to
 * be cleared by tests that compare them. The factories return raw pointers whose one reference
 * belongs to the caller.
 */
#include "ElementTestDoubles.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "mirrane/JvStringBundle.h"
#include "runtime/FqRegistry.h"

namespace {

CJvStringW GuidText(REFGUID guid) { return Util::Com::GuidToString(guid); }

// Casts each character to char, which is exact for ASCII only. A null text gives an empty string.
std::string Narrow(LPCWSTR text)
{
    std::string out;
    for (; text && *text; ++text)
        out += (char)*text;
    return out;
}

// The tree builder, reduced to what the creation exports rely on: create by "iid", Lock, AttachTo,
// ParseAttributes("properties"), the children, Init, Unlock.
class ExplainDouble : public TestComObject<IFqMetadataExplain> {
public:
    // Only this outer call is recorded. The recursion for children passes false, so ExplainSeen
    // describes what the caller handed in and is not overwritten by the children.
    HRESULT STDMETHODCALLTYPE Explain(IJvData *node, IFqElement **element) override
    {
        return ExplainNode(node, element, true);
    }

private:
    // On entry *element is either null, and a new element is created, or an existing element to be
    // filled in. A new one goes out with one reference for the caller, and for an existing one the
    // caller's reference stays as it was.
    HRESULT ExplainNode(IJvData *node, IFqElement **element, bool top)
    {
        if (!node || !element)
            return E_FAIL;
        CComPtr<IFqElement> parent;
        // The parent travels inside the node. Without one the pointer stays null, and AttachTo
        // answers a null host with S_FALSE, which passes the FAILED check below, so a root element
        // is built the same way.
        Util::Data::GetInterface(node, L"parent", parent);
        if (top) {
            ExplainObservation &seen = ExplainSeen();
            ++seen.calls;
            seen.sawParentKey = node->HasKey(L"parent") != FALSE;
            // Reset on each recorded call, so a call without a parent does not show the lock state
            // of an earlier one.
            seen.parentLocked = FALSE;
            if (parent)
                parent->IsLocked(&seen.parentLocked);
            seen.environment = nullptr;
            CComPtr<IFqEnvironmentMgr> manager;
            CComPtr<IFqEnvironment> current;
            if (Util::Fq::GetEnvironmentMgr(&manager) && SUCCEEDED(manager->GetCurrentEnvironment(&current)))
                seen.environment = current;
            // A test can put a failure code into answer. The call is recorded first and then ends
            // with that code, with *element untouched.
            if (FAILED(seen.answer))
                return seen.answer;
        }

        CJvBSTR iidText;
        GUID iid;
        // The comparison with S_OK is stricter than FAILED: an S_FALSE from GetString also counts
        // as a missing id.
        if (node->GetString(L"iid", &iidText) != S_OK || FAILED(Util::Com::GuidFromString(iidText, &iid)))
            return E_FAIL;
        CComPtr<IFqElement> built;
        if (*element) {
            // The assignment adds a reference of its own, which the smart pointer drops at the
            // end.
            built = *element;
        } else if (FAILED(Util::Fq::CreateObject(iid, iid, reinterpret_cast<void **>(&built))) || !built) {
            return E_FAIL;
        }

        // The element stays locked while it is attached, given its attributes and filled with
        // children. Both ways out from here, the failed attach and the normal end, unlock it
        // again.
        built->Lock();
        if (FAILED(built->AttachTo(parent, node))) {
            built->Unlock();
            return E_FAIL;
        }
        // Stays null when the node has no properties; ParseAttributes accepts that and returns
        // S_FALSE.
        CComPtr<IJvData> properties;
        node->GetData(L"properties", &properties);
        built->ParseAttributes(properties);

        CComPtr<IJvData> children;
        if (SUCCEEDED(node->GetData(L"children", &children)) && children) {
            for (int i = 0; i < children->GetCount(); ++i) {
                CJvBSTR key;
                CComPtr<IJvData> child;
                // A child that cannot be read is skipped, and its siblings are still built.
                if (FAILED(children->GetNameAt(i, &key)) || FAILED(children->GetData(key, &child)) || !child)
                    continue;
                // The recursive call finds its parent under this key. The key is removed
                // afterwards, so the child's markup does not go on naming this element.
                child->PutInterface(L"parent", IID_IFqElement, built);
                IFqElement *childElement = nullptr;
                // The result is ignored on purpose of the loop: a failed child leaves childElement
                // null and does not fail its parent.
                ExplainNode(child, &childElement, false);
                child->Remove(L"parent", JVDT_INTERFACE);
                // Drops the reference handed back by the recursion, so this code keeps no hold on
                // the child.
                if (childElement)
                    childElement->Release();
            }
        }
        // Runs once the children are attached and initialised, and before the lock is lifted. In a
        // tree, Init therefore goes from the leaves up to the root.
        built->Init();
        built->Unlock();
        // Only a newly created element is handed over. For one that was passed in, built keeps its
        // extra reference and releases it here on return.
        if (!*element)
            *element = built.Detach();
        return S_OK;
    }
};

class StructTypeDouble : public TestComObject<IFqStructType> {
public:
    // A null or unknown field fails and leaves typeName unwritten. The type "broken" given for
    // shape is one that ConvertValue refuses, so that field fails one step later.
    HRESULT STDMETHODCALLTYPE GetFieldType(BSTR field, BSTR *typeName) override
    {
        static const std::map<std::wstring, std::wstring> kFields = {
            {L"width", L"int"}, {L"text", L"string"}, {L"shape", L"broken"}};
        auto it = kFields.find(field ? field : L"");
        if (it == kFields.end())
            return E_FAIL;
        *typeName = SysAllocString(it->second.c_str());
        return S_OK;
    }
};

// Config type "Button" with the fields width (int), text (string) and shape (a type that cannot be
// explained); markup classes "element" and "statemachine".
class TypedefMgrDouble : public TestComObject<IFqTypedefMgr> {
public:
    // The name must match exactly, including case. The new object goes out without an AddRef, so
    // its starting reference belongs to the caller.
    HRESULT STDMETHODCALLTYPE GetType(BSTR typeName, IUnknown **typeDef) override
    {
        if (!typeName || wcscmp(typeName, L"Button") != 0)
            return E_FAIL;
        *typeDef = static_cast<IFqStructType *>(new StructTypeDouble());
        return S_OK;
    }
    // Does two jobs. For the name "Element" it turns a markup class into a node that holds the
    // class's iid. For other names it converts text by type: the field width with the text "12"
    // and the type "int" is stored as the number 12.
    HRESULT STDMETHODCALLTYPE ConvertValue(BSTR name, BSTR text, BSTR typeName, IJvData *node) override
    {
        std::wstring n = name ? name : L"";
        std::wstring t = typeName ? typeName : L"";
        if (n == L"Element") {
            // The last two classes fail at different points of ExplainNode. "badiid" gives a text
            // that cannot be parsed as a GUID, while "unregistered" gives a well-formed one that
            // gets past the parsing and on to CreateObject.
            CJvStringW iid;
            if (t == L"element")
                iid = GuidText(IID_IFqElement);
            else if (t == L"statemachine")
                iid = GuidText(IID_IFqStateMachine);
            else if (t == L"badiid")
                iid = L"not a guid";
            else if (t == L"unregistered")
                iid = L"{00112233-4455-6677-8899-AABBCCDDEEFF}";
            else
                return E_FAIL;
            CComPtr<IJvData> described;
            Util::Data::CreateJvData(&described);
            described->PutString(L"iid", iid);
            return node->PutData(L"Element", described);
        }
        // A null text counts as 0, and so does a text that does not start with a number, because
        // _wtoi returns 0 for it.
        if (t == L"int")
            return node->PutInt(name, _wtoi(text ? text : L"0"));
        if (t == L"string")
            return node->PutString(name, text);
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ConvertXmlNode(BSTR, IXMLDOMNode *, BSTR, IJvData *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResolveType(BSTR, BSTR *) override { return E_NOTIMPL; }
};

// A config agent that is also a full element. It records joins and departures under its name and
// has no other effect on the elements.
class TestAgent : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<TestAgent>,
                  public IFqElementImpl<TestAgent, IFqConfigAgent, &IID_IFqConfigAgent> {
public:
    // IFqElement and IDispatch are both answered through the IFqConfigAgent base, which leads to
    // them.
    BEGIN_COM_MAP(TestAgent)
        COM_INTERFACE_ENTRY(IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IFqElement, IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IDispatch, IFqConfigAgent)
    END_COM_MAP()

    TestAgent() { m_impl.SetOwner(static_cast<IFqConfigAgent *>(this)); }
    CFqElement &GetImpl() { return m_impl; }

    STDMETHOD(Apply)(IFqElement *, long) override { return S_OK; }
    STDMETHOD(PrepareMetadata)(IJvData *) override { return S_OK; }
    STDMETHOD(Notify)(IFqElement *) override { return S_OK; }
    STDMETHOD(IsUsed)(BOOL *) override { return E_NOTIMPL; }
    // Stores the bare pointer without a reference. Holding one would keep the element alive, and
    // the test that releases its element and expects it to leave the agent would fail.
    STDMETHOD(AddElement)(IFqElement *element) override
    {
        AgentsSeen()[agentName].added.push_back(element);
        return S_OK;
    }
    STDMETHOD(RemoveElement)(IFqElement *element) override
    {
        AgentsSeen()[agentName].removed.push_back(element);
        return S_OK;
    }
    STDMETHOD(Reapply)() override { return S_OK; }
    STDMETHOD(get_configType)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_configType)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_comboConfig)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_comboConfig)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_configProp)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_configProp)(IJvArray *) override { return E_NOTIMPL; }
    STDMETHOD(get_configEffect)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_configEffect)(IJvArray *) override { return E_NOTIMPL; }
    STDMETHOD(get_configPost)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_configPost)(BOOL) override { return E_NOTIMPL; }

    // Set by GetAgent right after creation. Until then records would land under the empty name.
    std::wstring agentName;

private:
    CFqElement m_impl;
};

// Agents are made on first GetAgent and kept; FindAgent knows only those.
class AgentMgrDouble : public TestComObject<IFqConfigAgentMgr> {
public:
    // Gives back the one reference that the map holds for each agent.
    ~AgentMgrDouble() override
    {
        for (auto &agent : m_agents)
            agent.second->Release();
    }
    HRESULT STDMETHODCALLTYPE LoadBaseConfig(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadSkinConfig(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ApplySkinConfig(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PrepareMetadata(BSTR, IJvData *) override { return E_NOTIMPL; }
    // Logs the element's config name as it is at the time of the call, so put_config must have
    // stored the new name before it comes here. A null element logs "apply " with nothing after
    // it.
    HRESULT STDMETHODCALLTYPE ApplyToElement(IFqElement *element) override
    {
        CJvBSTR config;
        if (element)
            element->get_config(&config);
        AgentMgrLog().push_back("apply " + Narrow(config.GetString()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyAgent(IFqElement *, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterAgent(IFqConfigAgent *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveAgent(BSTR) override { return E_NOTIMPL; }
    // Does not create anything: an unknown name fails and leaves *agent unwritten. A null name is
    // looked up as the empty one.
    HRESULT STDMETHODCALLTYPE FindAgent(BSTR name, IFqConfigAgent **agent) override
    {
        auto it = m_agents.find(name ? name : L"");
        if (it == m_agents.end())
            return E_FAIL;
        *agent = it->second;
        (*agent)->AddRef();
        return S_OK;
    }
    // Creates the agent if needed and then answers through FindAgent. After the first call an
    // agent has two references, one for the map and one that FindAgent added for the caller.
    HRESULT STDMETHODCALLTYPE GetAgent(BSTR name, IFqConfigAgent **agent) override
    {
        std::wstring key = name ? name : L"";
        if (!m_agents.count(key)) {
            TestAgent *created = nullptr;
            // Returns the interface pointer for the map and also fills in the class pointer, which
            // is needed to reach agentName.
            IFqConfigAgent *made = MakeTestObject<TestAgent, IFqConfigAgent>(&created);
            created->agentName = key;
            m_agents[key] = made;
        }
        return FindAgent(name, agent);
    }
    HRESULT STDMETHODCALLTYPE IsModified(DWORD, BOOL *) override { return E_NOTIMPL; }

private:
    // Holds one reference for each entry.
    std::map<std::wstring, IFqConfigAgent *> m_agents;
};

template <class T, class I>
HRESULT CreateDouble(void **out)
{
    *out = static_cast<I *>(new T());
    return S_OK;
}

// Binary mode writes the bytes unchanged, so line ends stay as they are in the literal. An
// existing file is overwritten.
bool WriteTextFile(const std::wstring &path, const char *text)
{
    FILE *f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    fputs(text, f);
    fclose(f);
    return true;
}

// Checks that only hold before the type-definition service is reachable, then registers the test
// doubles of the markup services (in place of the module's own explain service, before anything has
// asked for it) and a string bundle for the "$" rule.
class MarkupServicesEnvironment : public ::testing::Environment {
public:
    // The order matters: the first check needs the type-definition service to be absent, and the
    // registrations after it make it available for the rest of the run.
    void SetUp() override
    {
        CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node);
        node->PutString(L"iid", GuidText(IID_IFqElement));
        // A marker that is only compared. It shows that a failed creation leaves the out parameter
        // as it was.
        IFqElement *untouched = reinterpret_cast<IFqElement *>(0x1234);
        EXPECT_EQ(E_FAIL, Util::Fq::RawCreateFqObjectByName(L"element", &untouched))
            << "no type-definition service is reachable";
        EXPECT_EQ(reinterpret_cast<IFqElement *>(0x1234), untouched);

        Util::Fq::RegisterService(IID_IFqMetadataExplain, &CreateDouble<ExplainDouble, IFqMetadataExplain>);
        Util::Fq::RegisterService(IID_IFqTypedefMgr, &CreateDouble<TypedefMgrDouble, IFqTypedefMgr>);
        Util::Fq::RegisterService(IID_IFqConfigAgentMgr, &CreateDouble<AgentMgrDouble, IFqConfigAgentMgr>);

        // The node holds nothing but an iid. With no parent, properties or children, ExplainNode
        // still has to deliver an element.
        IFqElement *element = nullptr;
        EXPECT_EQ(S_OK, Util::Metadata::TransMd2FqElement(node, &element, nullptr, nullptr));
        // A fatal failure leaves SetUp at once, so the string bundle below would not be set up.
        ASSERT_NE(nullptr, element);
        element->Release();

        std::wstring folder = ScratchFolder();
        // The value of IDS_DOLLAR begins with "$" and names the other key, so it can show whether
        // a looked-up text is looked up again.
        WriteTextFile(folder + L"strings.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StringBundle>"
                      "<String key=\"IDS_GREETING\">Hello</String>"
                      "<String key=\"IDS_DOLLAR\">$IDS_GREETING</String></StringBundle>");
        // Refers to strings.xml by its bare name, so both files belong in the same folder. The
        // default is the lcid of the only language listed.
        WriteTextFile(folder + L"i18n.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<I18N default=\"1033\"><Language lcid=\"1033\" file=\"strings.xml\"/></I18N>");
        JvI18N::SetConfigFile(L"platform", (folder + L"i18n.xml").c_str());
    }
};

// Initialising this variable registers the environment before main starts the tests. GoogleTest
// takes ownership of the object, so it must not be deleted here.
const ::testing::Environment *const g_markupServices =
    ::testing::AddGlobalTestEnvironment(new MarkupServicesEnvironment);

} // namespace

// Returns null if creation fails. A null name skips put_name, so the element keeps the empty name
// it starts with.
IFqElement *NewPlainElement(LPCWSTR name)
{
    IFqElement *element = nullptr;
    if (FAILED(Util::Fq::CreateObject(IID_IFqElement, IID_IFqElement, reinterpret_cast<void **>(&element))))
        return nullptr;
    if (name)
        element->put_name(CJvBSTR(name));
    return element;
}

// Follows the same rules for the name and the reference, but builds the control class that the
// name search treats separately.
IFqElement *NewControlElement(LPCWSTR name)
{
    IFqElement *element = MakeTestObject<TestControlElement>();
    if (element && name)
        element->put_name(CJvBSTR(name));
    return element;
}

// The pointer stays null if nothing could be created.
IJvData *NewData()
{
    IJvData *data = nullptr;
    Util::Data::CreateJvData(&data);
    return data;
}

IJvArray *NewArray()
{
    IJvArray *array = nullptr;
    Util::Data::CreateJvArray(&array);
    return array;
}

// A static inside the function is built on first use, so it does not matter in which order the
// globals of the test program are initialised. The same holds for the two records below.
ExplainObservation &ExplainSeen()
{
    static ExplainObservation seen;
    return seen;
}

// Reading a name with [] adds an empty record when there is none, so a test that asks for an
// unknown agent sees empty lists.
std::map<std::wstring, AgentRecord> &AgentsSeen()
{
    static std::map<std::wstring, AgentRecord> agents;
    return agents;
}

std::vector<std::string> &AgentMgrLog()
{
    static std::vector<std::string> log;
    return log;
}

// Creates the folder on the first call and returns the same path afterwards. The process id in the
// name keeps parallel runs apart, and the closing backslash lets callers append a file name
// directly.
std::wstring ScratchFolder()
{
    static std::wstring folder;
    if (folder.empty()) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"fq_elements_tests_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        // If the folder already exists, the call fails and the existing folder is used.
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}
