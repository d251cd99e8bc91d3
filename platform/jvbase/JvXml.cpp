/*
 * Loads XML through MSXML and converts an element tree into JvData nodes. ConvertXMLToJvData sets
 * up COM, gets a document from g_loader or LoadXmlFromOSPath, and passes its root to
 * ConvertXMLElementToJvData. From there ConvertElement and ConvertChildren call each other down
 * the tree: attributes become strings, child elements become arrays of nodes under their tag, and
 * text goes under "#text". The result is built in a temporary node and moved to the caller's tree
 * only when all of it succeeded.
 */
#include "jv/JvXml.h"
#include "jv/JvXmlChildren.h"

#include "atl/ComPtr.h"

#include <string.h>
#include <wchar.h>
#include <string>

#include "CJvDataArray.h"
#include "CJvDataNode.h"
#include "jv/JvDataBinary.h"

namespace {

// Published class ids of the DOM document: MSXML 6, MSXML 3 and the version-independent one.
const CLSID kDomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
const CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
const CLSID kDomDocument = {0x2933bf90, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
// IXMLDOMDocument2, for setProperty (mingw's uuid library lacks its id).
const IID kIidDomDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Also keeps an accepted size within the DWORD that LoadXmlFromOSPath casts it to.
const DWORD kMaxXmlFile = 256u * 1024 * 1024;
const int kMaxXmlDepth = JVDATA_BINARY_MAX_DEPTH;

// While this is null, ConvertXMLToJvData loads with LoadXmlFromOSPath.
Util::FS::PFN_JvXmlFileLoader g_loader = nullptr;

HRESULT CreateDocument(IXMLDOMDocument** ppDoc)
{
    const CLSID* ids[] = {&kDomDocument60, &kDomDocument30, &kDomDocument};
    HRESULT hr = E_FAIL;
    // Tried in order of preference; the first class that can be created is used.
    for (const CLSID* id : ids) {
        hr = CoCreateInstance(*id, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument, (void**)ppDoc);
        if (SUCCEEDED(hr)) break;
        // Without COM on this thread the other classes would fail the same way, so the caller gets
        // this code at once.
        if (hr == CO_E_NOTINITIALIZED) return hr;
    }
    if (FAILED(hr)) return hr;
    (*ppDoc)->put_async(VARIANT_FALSE);
    (*ppDoc)->put_validateOnParse(VARIANT_FALSE);
    (*ppDoc)->put_resolveExternals(VARIANT_FALSE);
    // No DTDs: nothing we read needs one, and entity expansion is a memory bomb. MSXML 3 may not
    // know the property; the callers also refuse a document that kept a doctype.
    atl::CComPtr<IXMLDOMDocument2> doc2;
    // The property is optional: a document without IXMLDOMDocument2 is used as it is, and the
    // result of setProperty is not tested.
    if (SUCCEEDED(doc2.QueryFrom(*ppDoc, kIidDomDocument2)) && doc2) {
        VARIANT on;
        VariantInit(&on);
        on.vt = VT_BOOL;
        on.boolVal = VARIANT_TRUE;
        doc2->setProperty(const_cast<BSTR>(L"ProhibitDTD"), on);
    }
    return S_OK;
}

// True when the bytes hold "<!DOCTYPE" in an 8-bit encoding or in UTF-16 of either byte order. Wine's
// MSXML ignores ProhibitDTD, so a DTD is refused before the parser can expand its entities.
bool HasDoctype(const BYTE* data, DWORD cb)
{
    static const char kTag[] = "<!DOCTYPE";
    const DWORD n = sizeof(kTag) - 1;
    // Step 1 compares neighbouring bytes, for 8-bit text. Step 2 compares every other byte,
    // starting at 0 for little-endian and at 1 for big-endian UTF-16; the bytes in between are not
    // looked at.
    for (DWORD step = 1; step <= 2; ++step) {
        for (DWORD lead = 0; lead < step; ++lead) {
            // The tag has 9 characters, so at step 2 the last byte compared is i + 16, which must
            // lie below cb. The search covers the whole input, so a document that merely quotes
            // the tag in a comment is refused as well.
            for (DWORD i = lead; i + (n - 1) * step < cb; i += step) {
                DWORD k = 0;
                while (k < n && data[i + k * step] == (BYTE)kTag[k]) ++k;
                if (k == n) return true;
            }
        }
    }
    return false;
}

void DescribeParseError(IXMLDOMDocument* doc, CJvStringW* pError)
{
    if (!pError) return;
    atl::CComPtr<IXMLDOMParseError> pe;
    long code = 0, line = 0, pos = 0;
    BSTR reason = nullptr;
    // If no error object can be had, the zeros and the empty reason set above go into the message.
    if (SUCCEEDED(doc->get_parseError(&pe)) && pe) {
        pe->get_errorCode(&code);
        pe->get_line(&line);
        pe->get_linepos(&pos);
        pe->get_reason(&reason);
    }
    pError->Format(L"XML parse error 0x%08lX on line %ld, position %ld: %ls", (unsigned long)code, line, pos,
                   reason ? reason : L"");
    // Takes off white space at the end, such as a line break that closes the reason.
    pError->TrimRight();
    SysFreeString(reason);
}

} // namespace

namespace Util {
namespace FS {

HRESULT GetXmlNodeAttribute(IXMLDOMNode* pNode, LPCWSTR name, BSTR* pValue)
{
    if (!pNode || !name || !pValue) return E_FAIL;
    atl::CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(pNode->get_attributes(&attributes)) || !attributes) return E_FAIL;
    BSTR key = SysAllocString(name);
    atl::CComPtr<IXMLDOMNode> attribute;
    HRESULT hr = attributes->getNamedItem(key, &attribute);
    SysFreeString(key);
    // getNamedItem reports a missing attribute as S_FALSE, which FAILED would let through, hence
    // the comparison with S_OK.
    if (hr != S_OK || !attribute) return E_FAIL;
    // On success this string passes to the caller, who frees it. An attribute without text gives
    // an empty string, not null.
    BSTR text = nullptr;
    if (FAILED(attribute->get_text(&text))) return E_FAIL;
    *pValue = text ? text : SysAllocString(L"");
    return 0;
}

HRESULT LoadXmlFromMemory(const void* data, DWORD cb, IXMLDOMDocument** ppDoc, CJvStringW* pError)
{
    // Null data is allowed when cb is 0; the parser then decides about the empty input.
    if (!ppDoc || (!data && cb)) return E_POINTER;
    *ppDoc = nullptr;
    if (cb && HasDoctype(static_cast<const BYTE*>(data), cb)) {
        if (pError) pError->Format(L"a document type declaration is not accepted");
        return E_FAIL;
    }
    atl::CComPtr<IXMLDOMDocument> doc;
    HRESULT hr = CreateDocument(&doc);
    if (FAILED(hr)) {
        if (pError) pError->Format(L"no XML DOM document (0x%08lX)", (unsigned long)hr);
        return hr;
    }
    // Passing raw bytes, not a string, lets the parser find the encoding from the byte order mark
    // or the XML declaration.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, cb);
    if (!sa) return E_OUTOFMEMORY;
    void* pv = nullptr;
    if (cb && SUCCEEDED(SafeArrayAccessData(sa, &pv))) {
        memcpy(pv, data, cb);
        SafeArrayUnaccessData(sa);
    }
    VARIANT src;
    VariantInit(&src);
    src.vt = VT_ARRAY | VT_UI1;
    src.parray = sa;
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = doc->load(src, &ok);
    // src owns the array, so this destroys sa too, whether or not the load worked.
    VariantClear(&src);
    // Malformed XML can come back as a success code with ok false, so both are tested.
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        DescribeParseError(doc, pError);
        return E_FAIL;
    }
    *ppDoc = doc.Detach();
    return S_OK;
}

HRESULT LoadXmlFromOSPath(LPCWSTR osPath, IXMLDOMDocument** ppDoc, CJvStringW* pError)
{
    if (!ppDoc || !osPath) return E_POINTER;
    *ppDoc = nullptr;
    HANDLE h = CreateFileW(osPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Read before Format runs, as later calls may overwrite the thread's last error.
        DWORD err = GetLastError();
        if (pError) pError->Format(L"cannot open %ls (error %lu)", osPath, (unsigned long)err);
        return HRESULT_FROM_WIN32(err);
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size) || size.QuadPart > kMaxXmlFile) {
        CloseHandle(h);
        if (pError) pError->Format(L"cannot read %ls: too large or no size", osPath);
        return E_FAIL;
    }
    DWORD cb = (DWORD)size.QuadPart;
    // An empty file still asks for one byte and goes on to LoadXmlFromMemory with cb 0.
    BYTE* bytes = (BYTE*)HeapAlloc(GetProcessHeap(), 0, cb ? cb : 1);
    if (!bytes) {
        CloseHandle(h);
        return E_OUTOFMEMORY;
    }
    DWORD got = 0;
    BOOL read = ReadFile(h, bytes, cb, &got, nullptr);
    // Saved before CloseHandle, which may change it. It is used only when ReadFile itself failed.
    DWORD err = GetLastError();
    CloseHandle(h);
    HRESULT hr;
    // A short read counts as a failure too, with E_FAIL because there is no system error to pass
    // on.
    if (!read || got != cb) {
        if (pError) pError->Format(L"cannot read %ls", osPath);
        hr = read ? E_FAIL : HRESULT_FROM_WIN32(err);
    } else {
        hr = LoadXmlFromMemory(bytes, cb, ppDoc, pError);
    }
    HeapFree(GetProcessHeap(), 0, bytes);
    return hr;
}

void SetXmlFileLoader(PFN_JvXmlFileLoader loader) { g_loader = loader; }

} // namespace FS
} // namespace Util

namespace {

// Declared ahead because ConvertChildren calls it for each child element it stores, and it calls
// ConvertChildren in turn.
bool ConvertElement(IXMLDOMNode* element, CJvDataNode& out, int depth, CJvStringW& err);

bool ConvertAttributes(IXMLDOMNode* element, CJvDataNode& out, CJvStringW& err)
{
    atl::CComPtr<IXMLDOMNamedNodeMap> attrs;
    // An element without an attribute map simply has nothing to convert.
    if (FAILED(element->get_attributes(&attrs)) || !attrs) return true;
    long n = 0;
    attrs->get_length(&n);
    bool ok = true;
    for (long i = 0; i < n && ok; ++i) {
        atl::CComPtr<IXMLDOMNode> a;
        // An attribute that cannot be fetched is skipped; only a failure to store one ends the
        // conversion.
        if (FAILED(attrs->get_item(i, &a)) || !a) continue;
        BSTR name = nullptr;
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(a->get_nodeName(&name)) && name && SUCCEEDED(a->get_nodeValue(&value))) {
            // If the conversion to a string fails, vt is still not VT_BSTR and the attribute is
            // stored as empty text.
            if (value.vt != VT_BSTR) VariantChangeType(&value, &value, 0, VT_BSTR);
            JvValue v;
            const wchar_t* t = value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"";
            UINT len = value.vt == VT_BSTR ? SysStringLen(value.bstrVal) : 0;
            // SetText copies the characters, so value and name can be freed below.
            ok = v.SetText(JVDT_STRING, t, len) && out.Set(name, SysStringLen(name), static_cast<JvValue&&>(v));
            if (!ok) err = L"out of memory";
        }
        VariantClear(&value);
        SysFreeString(name);
    }
    return ok;
}

bool ConvertChildren(IXMLDOMNode* element, CJvDataNode& out, int depth, CJvStringW& err)
{
    // Collects the text of all direct children. As an example, <r a="1"><b/>x<b/>y</r> gives a =
    // "1", b = an array of two nodes and #text = "xy".
    std::wstring text;
    bool ok = true;
    Util::FS::ForEachXmlChild(element, [&](IXMLDOMNode* k) {
        DOMNodeType type = NODE_INVALID;
        k->get_nodeType(&type);
        if (type == NODE_ELEMENT) {
            BSTR tag = nullptr;
            if (SUCCEEDED(k->get_nodeName(&tag)) && tag) {
                size_t tagLen = SysStringLen(tag);
                // Null means the first child with this tag. An array was made by an earlier
                // sibling and is extended. A string came from ConvertAttributes, which ran before,
                // and the child element is then left out.
                const JvValue* existing = out.FindN(tag, tagLen);
                if (!existing || existing->type == JVDT_ARRAY) {
                    CJvDataArray* arr = existing ? existing->array : nullptr;  // borrowed: the node holds it
                    if (!arr) {
                        atl::CComPtr<CJvDataArray> made;
                        made.Attach(CJvDataArray::Create());
                        JvValue v;
                        if (made) v.SetArray(made);
                        ok = made && out.Set(tag, tagLen, static_cast<JvValue&&>(v));
                        // Stays valid after made lets go, because the node now holds the array. If
                        // Set failed, ok is false and arr is not used.
                        arr = made;
                    }
                    if (ok) {
                        atl::CComPtr<CJvDataNode> child;
                        child.Attach(CJvDataNode::Create());
                        // The child is converted with everything below it before it is appended,
                        // so the array does not receive a half-filled node.
                        ok = child && ConvertElement(k, *child, depth + 1, err);
                        if (ok) {
                            JvValue v;
                            v.SetNode(child);
                            ok = arr->Append(static_cast<JvValue&&>(v));
                        }
                    }
                    // A deeper call may already have given its reason, such as the nesting limit;
                    // only an unexplained failure is reported as lack of memory.
                    if (!ok && err.IsEmpty()) err = L"out of memory";
                }
                // else: an attribute of that name keeps the key
            }
            SysFreeString(tag);
        } else if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
            BSTR t = nullptr;
            if (SUCCEEDED(k->get_text(&t)) && t) {
                // append may throw. Catching it here keeps the exception from leaving the callback
                // and lets SysFreeString still run for t.
                try {
                    text.append(t, SysStringLen(t));
                } catch (...) {
                    ok = false;
                    err = L"out of memory";
                }
            }
            SysFreeString(t);
        }
        return ok;
    });
    // Text made up only of blanks and line breaks, such as the indentation between elements, is
    // dropped. Any other text is stored untrimmed.
    if (ok && !text.empty() && text.find_first_not_of(L" \t\r\n") != std::wstring::npos) {
        JvValue v;
        ok = v.SetText(JVDT_STRING, text.data(), (DWORD)text.size()) &&
             out.Set(L"#text", 5, static_cast<JvValue&&>(v));
        if (!ok) err = L"out of memory";
    }
    return ok;
}

bool ConvertElement(IXMLDOMNode* element, CJvDataNode& out, int depth, CJvStringW& err)
{
    // The root comes in at depth 1, so exactly kMaxXmlDepth levels are accepted. One level more
    // fails the whole conversion, which also bounds the recursion.
    if (depth > kMaxXmlDepth) {
        err = L"XML nested too deeply";
        return false;
    }
    // Attributes must come first: ConvertChildren tells from the keys already present which names
    // they have taken.
    return ConvertAttributes(element, out, err) && ConvertChildren(element, out, depth, err);
}

} // namespace

namespace Util {
namespace Convert {

BOOL ConvertXMLElementToJvData(IXMLDOMElement* pElement, CJvStringW& strError, IJvData* pTree, LPCWSTR rootName)
{
    strError.Empty();
    CJvDataNode* tree = CJvDataNode::FromInterface(pTree);
    if (!pElement || !tree) {
        strError = L"no element or no tree";
        return FALSE;
    }
    BSTR name = nullptr;
    pElement->get_nodeName(&name);
    // The name is compared without regard to case; a null or empty rootName accepts any root.
    if (rootName && *rootName && (!name || _wcsicmp(name, rootName) != 0)) {
        strError.Format(L"root element <%ls> is not <%ls>", name ? name : L"", rootName);
        SysFreeString(name);
        return FALSE;
    }
    SysFreeString(name);
    // Conversion goes into this node, so an error halfway does not leave partial content in pTree.
    atl::CComPtr<CJvDataNode> tmp;
    tmp.Attach(CJvDataNode::Create());
    if (!tmp) {
        strError = L"out of memory";
        return FALSE;
    }
    bool ok = ConvertElement(pElement, *tmp, 1, strError) && tmp->MoveContentTo(*tree);
    if (!ok && strError.IsEmpty()) strError = L"out of memory";
    return ok ? TRUE : FALSE;
}

BOOL ConvertXMLToJvData(LPCWSTR path, CJvStringW& strError, IJvData* pTree, LPCWSTR rootName)
{
    strError.Empty();
    if (!path || !pTree) {
        strError = L"no path or no tree";
        return FALSE;
    }
    // a thread without COM gets it for the length of the call
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_OK and S_FALSE both have to be balanced by CoUninitialize. If the thread already runs in
    // another apartment mode the call fails, and COM stays usable without one.
    bool uninit = SUCCEEDED(init);
    BOOL result = FALSE;
    {
        // The document goes before COM does.
        atl::CComPtr<IXMLDOMDocument> doc;
        HRESULT hr = g_loader ? g_loader(path, &doc, &strError) : Util::FS::LoadXmlFromOSPath(path, &doc, &strError);
        if (SUCCEEDED(hr) && doc) {
            atl::CComPtr<IXMLDOMElement> root;
            // A document without a root can answer with a success code and a null pointer, so root
            // is tested too.
            if (SUCCEEDED(doc->get_documentElement(&root)) && root) {
                result = ConvertXMLElementToJvData(root, strError, pTree, rootName);
            } else {
                strError = L"the document has no root element";
            }
        } else if (strError.IsEmpty()) {
            // Used only when the loader left no message of its own.
            strError.Format(L"cannot load %ls (0x%08lX)", path, (unsigned long)hr);
        }
    }
    // Comes after the inner block so that doc and root are released while COM is still up.
    if (uninit) CoUninitialize();
    return result;
}

HRESULT ConvertXMLSpecialLabel(LPCWSTR text, LPCWSTR coreName, BSTR* pOut)
{
    if (!pOut) return E_POINTER;
    *pOut = nullptr;
    if (!text) text = L"";
    if (!coreName) coreName = L"";
    std::wstring out;
    try {
        // %SKIN% stands for the core name followed by "skin:": with coreName "x:", "%SKIN%a.xml"
        // becomes "x:skin:a.xml" and "%CORE%a.xml" becomes "x:a.xml".
        std::wstring skin = std::wstring(coreName) + L"skin:";
        const wchar_t* p = text;
        while (*p) {
            if (*p == L'%') {
                // The match is case-sensitive. wcsncmp stops at the terminator, so a cut-off "%CO"
                // at the end of the text is not read past.
                if (wcsncmp(p, L"%CORE%", 6) == 0) {
                    out += coreName;
                    p += 6;
                    continue;
                }
                if (wcsncmp(p, L"%SKIN%", 6) == 0) {
                    out += skin;
                    p += 6;
                    continue;
                }
            }
            // Everything else is copied as it stands, including a % that starts neither label.
            // Inserted names are not scanned again, because p moves only through text.
            out += *p++;
        }
    } catch (...) {
        // Exceptions from the string operations end here, so callers see only an HRESULT, with
        // *pOut still null.
        return E_OUTOFMEMORY;
    }
    BSTR b = SysAllocStringLen(out.data(), (UINT)out.size());
    if (!b) return E_OUTOFMEMORY;
    *pOut = b;
    return S_OK;
}

} // namespace Convert
} // namespace Util
