// Stand-ins of the markup tests for the services the config agents call outside their own files: the
// metadata explain service (builds one element from a node: "iid", "parent", "properties") and a
// type-definition service with one structured config type. Registered once for the whole program
// before the first test, so the product's look-ups keep finding them.
//
// The config type "TestConfig" has the fields
//     text        string  stored as a string
//     count       int     stored as an int (text that is not a number does not convert)
//     background  draw    a structured type: converted into a node that builds a plain element named
//                         by the text
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"
#include "jv/JvData.h"
#include "FqMarkupServices.h"

extern const wchar_t kTestConfigType[];

// What the stand-ins saw.
struct StandInLog {
    int explains = 0;
    int conversions = 0;
};
StandInLog &StandIns();

// A node {iid, properties} describing an element of the creation key; properties may be null.
atl::CComPtr<IJvData> ElementNode(REFGUID key, IJvData *properties);
atl::CComPtr<IJvData> NewNode();
std::wstring GuidText(REFGUID guid);
// A string value of a node, "<absent>" when there is none.
std::wstring StringOf(IJvDataRead *node, LPCWSTR key);

// An element that records the property nodes it is given, as "key=value" texts of their string values.
class RecordingElementImpl : public CFqElement {
public:
    HRESULT ParseAttributes(IJvData *node) override;
    std::vector<std::wstring> parsed; // one text per call: "a=1;b=2;" ("<null>" for a null node)
};

class RecordingElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<RecordingElement>,
                         public IFqElementImpl<RecordingElement, IFqElement, &IID_IFqElement> {
public:
    BEGIN_COM_MAP(RecordingElement)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    RecordingElement() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    RecordingElementImpl &GetImpl() { return m_impl; }

    // A new one with the caller's reference.
    static atl::CComPtr<RecordingElement> Make();

private:
    RecordingElementImpl m_impl;
};
