// The interfaces of the type-definition service (FqTypedefs.dll), a module of the platform layer. Fq's
// interface files name them (FqMarkupServices.idl) and take this one declaration, as they do for the
// data trees.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <msxml2.h>

#include "jv/JvData.h"

// A structured type (an element class): the types of its fields.
struct IFqStructType : public IDispatch {
    // S_OK with the type name of the field (inherited fields included); a failure when the type has no
    // such field.
    virtual HRESULT STDMETHODCALLTYPE GetFieldType(BSTR field, BSTR *typeName) = 0;
};

// Typed values and element trees from markup text. The operation order is the binary contract.
struct IFqTypedefMgr : public IDispatch {
    // Converts the value text as the named type into node under name. A structured type takes the text
    // as a markup element (or "@name" of an object of the environment) and stores its metadata node.
    virtual HRESULT STDMETHODCALLTYPE ConvertValue(BSTR name, BSTR text, BSTR typeName, IJvData *node) = 0;
    // Converts one markup element into tree under name; an empty type name takes the type from the
    // element's tag.
    virtual HRESULT STDMETHODCALLTYPE ConvertXmlNode(BSTR name, IXMLDOMNode *xml, BSTR typeName, IJvData *tree) = 0;
    // The canonical name of a type text: a type name in any letter case, or a class's creation key as
    // GUID text.
    virtual HRESULT STDMETHODCALLTYPE ResolveType(BSTR text, BSTR *typeName) = 0;
    // The type object; structured types answer IFqStructType.
    virtual HRESULT STDMETHODCALLTYPE GetType(BSTR typeName, IUnknown **type) = 0;
};

// Second face of the service: takes in typedef documents (the platform configuration's "typedefs").
struct IFqTypedefLoader : public IDispatch {
    // Adds the document's types; a type defined again replaces the earlier one. A failure, and nothing
    // taken in, when the file cannot be read or holds a bad definition.
    virtual HRESULT STDMETHODCALLTYPE LoadTypedefs(BSTR path) = 0;
};

__CRT_UUID_DECL(IFqStructType, 0x01D863E3, 0x52A4, 0x4830, 0x99, 0xDB, 0x8A, 0x16, 0x33, 0x49, 0x61, 0xFC)
__CRT_UUID_DECL(IFqTypedefMgr, 0x7992FE3F, 0xD7F3, 0x4988, 0xB6, 0xFB, 0xBA, 0xA3, 0x7C, 0x86, 0xD7, 0x58)
__CRT_UUID_DECL(IFqTypedefLoader, 0x5B0C7E21, 0x8F4A, 0x4D6B, 0x9C, 0x3E, 0x2A, 0x7D, 0x1F, 0x0B, 0x6E, 0x94)

#define IID_IFqStructType __uuidof(IFqStructType)
#define IID_IFqTypedefMgr __uuidof(IFqTypedefMgr)
#define IID_IFqTypedefLoader __uuidof(IFqTypedefLoader)
