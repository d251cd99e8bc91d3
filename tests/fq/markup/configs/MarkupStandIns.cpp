/*
 * Implements two services for the markup tests, one that builds an element from a node and one
 * that names, looks up and converts types, along with helpers that make and read nodes. A gtest
 * environment registers factories for both before the first test. The two meet in the draw type:
 * converting its text yields an element node from ElementNode, in the form that Explain takes.
 * Both services count their calls in the single log returned by StandIns(). RecordingElementImpl
 * turns each property node it is given into text that a test can compare.
 */
#include "MarkupStandIns.h"

#include <gtest/gtest.h>

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "runtime/FqRegistry.h"

#include "TestDispatchObject.h"

const wchar_t kTestConfigType[] = L"TestConfig";

namespace {

const wchar_t kStringType[] = L"string";
const wchar_t kIntType[] = L"int";
const wchar_t kDrawType[] = L"draw";

// A null text equals no name, so callers pass a BSTR unchecked. The comparison is case-sensitive.
bool Is(BSTR text, LPCWSTR name) { return text && wcscmp(text, name) == 0; }

class StructTypeStandIn : public TestDispatchObject<IFqStructType, &IID_IFqStructType> {
public:
    explicit StructTypeStandIn(bool config) : m_config(config) {}
    // The draw type fails for each field, even "text", because m_config is tested before the field
    // name. On success the caller owns the new string.
    STDMETHOD(GetFieldType)(BSTR field, BSTR *typeName) override
    {
        if (!m_config || !typeName)
            return E_FAIL;
        LPCWSTR type = Is(field, L"text") ? kStringType
                       : Is(field, L"count") ? kIntType
                       : Is(field, L"background") ? kDrawType
                                                  : nullptr;
        if (!type)
            return E_FAIL;
        *typeName = SysAllocString(type);
        return S_OK;
    }

private:
    bool m_config; // the config type has fields; the draw type is structured but has none
};

// A plain (not structured) type object.
class PlainType : public TestDispatchObject<IDispatch, &IID_IDispatch> {};

class TypedefStandIn : public TestDispatchObject<IFqTypedefMgr, &IID_IFqTypedefMgr> {
public:
    STDMETHOD(ConvertXmlNode)(BSTR, IXMLDOMNode *, BSTR, IJvData *) override { return E_NOTIMPL; }
    // Each name resolves to itself as a fresh string; null text becomes an empty name and still
    // succeeds.
    STDMETHOD(ResolveType)(BSTR text, BSTR *typeName) override
    {
        if (!typeName)
            return E_FAIL;
        *typeName = SysAllocString(text ? text : L"");
        return S_OK;
    }
    STDMETHOD(GetType)(BSTR typeName, IUnknown **typeDef) override
    {
        if (!typeDef)
            return E_FAIL;
        // Both structured names share one class and only the config type is built with fields. An
        // unknown name fails and leaves *typeDef unwritten.
        if (Is(typeName, kTestConfigType) || Is(typeName, kDrawType))
            *typeDef = static_cast<IFqStructType *>(new StructTypeStandIn(Is(typeName, kTestConfigType)));
        else if (Is(typeName, kStringType) || Is(typeName, kIntType))
            *typeDef = static_cast<IDispatch *>(new PlainType());
        else
            return E_FAIL;
        return S_OK;
    }
    STDMETHOD(ConvertValue)(BSTR name, BSTR text, BSTR typeName, IJvData *node) override
    {
        // Counted before the arguments are checked, so refused conversions count too.
        ++StandIns().conversions;
        if (!node || !name)
            return E_FAIL;
        if (Is(typeName, kStringType))
            return node->PutString(name, text);
        if (Is(typeName, kIntType)) {
            wchar_t *end = nullptr;
            long value = wcstol(text ? text : L"", &end, 10);
            // The whole text must be a number: "12" leaves end on the terminator, "12x" leaves it
            // on the x and fails. Empty text would also leave end on a terminator, with value 0,
            // so it is tested separately.
            if (!text || !*text || *end)
                return E_FAIL;
            return node->PutInt(name, (int)value);
        }
        // The text "x" is stored under name as {iid, properties: {name: "x"}}, not as a string.
        if (Is(typeName, kDrawType)) {
            atl::CComPtr<IJvData> properties = NewNode();
            properties->PutString(L"name", text);
            return node->PutData(name, ElementNode(IID_IFqElement, properties));
        }
        return E_FAIL;
    }
};

class ExplainStandIn : public TestDispatchObject<IFqMetadataExplain, &IID_IFqMetadataExplain> {
public:
    STDMETHOD(Explain)(IJvData *node, IFqElement **element) override
    {
        ++StandIns().explains;
        if (!node || !element)
            return E_FAIL;
        // The iid is required even when the caller passes an element in, although the key is used
        // only to create one.
        GUID key = GUID_NULL;
        atl::CComBSTR iidText;
        if (FAILED(node->GetString(L"iid", &iidText)) || FAILED(Util::Com::GuidFromString(iidText, &key)))
            return E_FAIL;
        atl::CComPtr<IFqElement> built = *element;
        if (!built && (FAILED(Util::Fq::CreateObject(key, IID_IFqElement, reinterpret_cast<void **>(&built))) || !built))
            return E_FAIL;
        atl::CComPtr<IFqElement> parent;
        node->GetInterface(L"parent", IID_IFqElement, reinterpret_cast<void **>(&parent));
        // Attaching, attributes and Init run in this order under one lock, so the failure return
        // has to unlock as well.
        built->Lock();
        if (parent && FAILED(built->AttachTo(parent, node))) {
            built->Unlock();
            return E_FAIL;
        }
        // The result is not checked, so ParseAttributes can be given a null node;
        // RecordingElementImpl records that as "<null>".
        atl::CComPtr<IJvData> properties;
        node->GetData(L"properties", &properties);
        built->ParseAttributes(properties);
        built->Init();
        built->Unlock();
        // A new element's reference passes to the caller. An element that was passed in stays in
        // place, and built drops only the reference it took for the call.
        if (!*element)
            *element = built.Detach();
        return S_OK;
    }
};

template <class T, class I>
HRESULT Create(void **out)
{
    *out = static_cast<I *>(new T());
    return S_OK;
}

class StandInEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CoInitialize(nullptr);
        Util::Fq::RegisterService(IID_IFqMetadataExplain, &Create<ExplainStandIn, IFqMetadataExplain>);
        Util::Fq::RegisterService(IID_IFqTypedefMgr, &Create<TypedefStandIn, IFqTypedefMgr>);
    }
};

// The static initializer registers the environment ahead of the test run. gtest owns the object,
// so it must not be deleted here.
const ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new StandInEnvironment);

} // namespace

StandInLog &StandIns()
{
    // One log for the process: counts carry over from test to test unless reset through the
    // returned reference.
    static StandInLog log;
    return log;
}

atl::CComPtr<IJvData> NewNode()
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

std::wstring GuidText(REFGUID guid) { return Util::Com::GuidToString(guid).GetString(); }

atl::CComPtr<IJvData> ElementNode(REFGUID key, IJvData *properties)
{
    atl::CComPtr<IJvData> node = NewNode();
    node->PutString(L"iid", GuidText(key).c_str());
    if (properties)
        node->PutData(L"properties", properties);
    return node;
}

std::wstring StringOf(IJvDataRead *node, LPCWSTR key)
{
    atl::CComBSTR text;
    if (!node || FAILED(node->GetString(key, &text)))
        return L"<absent>";
    // A present but null string reads as empty, which keeps it apart from "<absent>".
    return text.m_str ? std::wstring(text.m_str) : std::wstring();
}

// Entries follow the node's index order, so {a: "x", n: 5} gives "a=x;n=5;". A value of another
// type is written as "#" and its type number. A null node is recorded but does not reach the base
// class.
HRESULT RecordingElementImpl::ParseAttributes(IJvData *node)
{
    if (!node) {
        parsed.push_back(L"<null>");
        return S_FALSE;
    }
    std::wstring text;
    for (int i = 0; i < node->GetCount(); ++i) {
        atl::CComBSTR key;
        node->GetNameAt(i, &key);
        DWORD type = JVDT_NONE;
        node->GetType(key, &type);
        text += std::wstring(key.m_str ? key.m_str : L"") + L"=";
        if (type == JVDT_STRING)
            text += StringOf(node, key);
        else if (type == JVDT_INT) {
            int value = 0;
            node->GetInt(key, &value);
            text += std::to_wstring(value);
        } else
            text += L"#" + std::to_wstring(type);
        text += L";";
    }
    parsed.push_back(text);
    return CFqElement::ParseAttributes(node);
}

atl::CComPtr<RecordingElement> RecordingElement::Make()
{
    atl::CComObject<RecordingElement> *created = nullptr;
    // The new object has no reference yet; the returned pointer takes the first one.
    atl::CComObject<RecordingElement>::CreateInstance(&created);
    return atl::CComPtr<RecordingElement>(created);
}
