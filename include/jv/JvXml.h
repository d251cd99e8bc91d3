// XML helpers of the platform library, over MSXML's DOM document.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include "jv/JvApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"

namespace Util {
namespace FS {

// Parses the XML file at an operating-system path (no virtual roots: the file system layer resolves
// them first and calls this). The file is read whole and parsed from memory, so its encoding comes from
// its own declaration or byte order mark. No external entities or DTDs are fetched. S_OK with a new
// document; E_POINTER, HRESULT_FROM_WIN32 of the open/read error, or E_FAIL for a parse error (pError,
// when given, gets the reason with line and position).
JV_API HRESULT LoadXmlFromOSPath(LPCWSTR osPath, IXMLDOMDocument** ppDoc, CJvStringW* pError = nullptr);
JV_API HRESULT LoadXmlFromMemory(const void* data, DWORD cb, IXMLDOMDocument** ppDoc, CJvStringW* pError = nullptr);

// The loader ConvertXMLToJvData uses for its path. The platform library installs the one that knows
// its virtual roots; the default (and a null argument) is LoadXmlFromOSPath.
typedef HRESULT (*PFN_JvXmlFileLoader)(LPCWSTR path, IXMLDOMDocument** ppDoc, CJvStringW* pError);
JV_API void SetXmlFileLoader(PFN_JvXmlFileLoader loader);

// The text of one attribute of a DOM node as a new BSTR (the caller frees it). 0 on success; E_FAIL,
// *pValue untouched, when the node has no attribute map or no such attribute.
JV_API HRESULT GetXmlNodeAttribute(IXMLDOMNode* pNode, LPCWSTR name, BSTR* pValue);

} // namespace FS

namespace Convert {

// Reads an XML file into a tree. The document element must be named rootName (compared without regard
// to letter case; a null or empty rootName accepts any). The document element itself becomes the tree:
// - every attribute becomes a string value under its name;
// - child elements are grouped by tag: under each tag an array holds one nested node per child of that
//   tag, in document order, each converted by the same rules;
// - text and CDATA directly inside an element (when not only white space) become the string "#text";
// - an attribute and a child tag of the same name: the attribute keeps the key, the children are dropped;
// - comments and processing instructions are skipped.
// Values already in the tree under the same keys are replaced; others stay. Nonzero on success; on
// failure strError says why and the tree is unchanged.
JV_API BOOL ConvertXMLToJvData(LPCWSTR path, CJvStringW& strError, IJvData* pTree, LPCWSTR rootName);
// The same conversion from a document element already parsed.
JV_API BOOL ConvertXMLElementToJvData(IXMLDOMElement* pElement, CJvStringW& strError, IJvData* pTree, LPCWSTR rootName);

// Replaces the special labels of markup text for a platform core, before the text is parsed:
//   %CORE%  the core's name
//   %SKIN%  the core's skin root, that is the core's name followed by "skin:"
// Labels are case-sensitive; any other text, other "%" signs included, is copied unchanged. The
// replacement is raw text, so a core name with markup characters yields markup that may not parse.
// A null core name counts as empty. S_OK and a new BSTR in *pOut (the caller frees it).
JV_API HRESULT ConvertXMLSpecialLabel(LPCWSTR text, LPCWSTR coreName, BSTR* pOut);

} // namespace Convert
} // namespace Util
