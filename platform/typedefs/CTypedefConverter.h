// Turns markup text into typed data-tree values by the types of a typedef table.
//
// Element markup: <Frame name="panel" rect="0,0,10,10" cmd.group="g"> with child elements <children>
// (one element per child), <commands><declare>...</declare></commands>, <attachParam .../> (text values
// for the parent) and <field> for a field whose value is markup (a draw object, a node, a list).
// It becomes the node {iid, name, cmd.group, cmd.createGroup, properties {typed fields, name},
// children {...}, commands {declare {...}}, attachParam {...}}.
// A value of a structured type written as text is markup ("<Brush clrFrom='#FF0000'/>"), or "@name":
// the name of an object of the environment the tree is built in.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <string>

#include "jv/JvData.h"

#include "CTypedefTable.h"

class CTypedefConverter {
public:
    explicit CTypedefConverter(const CTypedefTable &table) : m_table(table) {}

    HRESULT ConvertValue(const std::wstring &name, const std::wstring &text, const std::wstring &type, IJvData *node);
    HRESULT ConvertXmlNode(const std::wstring &name, IXMLDOMNode *xml, const std::wstring &type, IJvData *tree);

    // Why the last conversion failed: the element path, the attribute and the reason.
    const std::wstring &Why() const { return m_why; }

private:
    HRESULT ConvertElement(const std::wstring &name, IXMLDOMNode *xml, const std::wstring &type, IJvData *tree);
    // Attributes and field children of an element into props; specials (name, cmd.*) into node when
    // given, and the structural children there too.
    HRESULT ConvertFields(const FqTypedefStruct &type, IXMLDOMNode *xml, IJvData *props, IJvData *node);
    HRESULT ConvertFieldMarkup(const std::wstring &field, const std::wstring &fieldType, IXMLDOMNode *xml,
                               IXMLDOMNode *owner, IJvData *props);
    HRESULT ConvertChildren(IXMLDOMNode *xml, IJvData *into);
    HRESULT ConvertPlainNode(IXMLDOMNode *xml, IJvData **out);
    HRESULT ConvertScalar(const std::wstring &name, const std::wstring &text, const std::wstring &type, IJvData *node);
    HRESULT Fail(const std::wstring &why);
    std::wstring Where(IXMLDOMNode *xml) const;

    const CTypedefTable &m_table;
    std::wstring m_why;
    int m_depth = 0;
};
