/*
 * Reads and writes typed values on metadata nodes and turns stored values into texts, COM objects
 * or elements. The typed accessors check the node for null and pass the call on to the node's own
 * method, mostly with its result code unchanged. Texts read through Get also go through
 * ApplyStringRules, while Put applies no rule. GetElement rests on GetElementObject, which follows
 * the stored type and may call TransMd2FqElement, and that function holds the one piece of shared
 * state, the cached explain service.
 */
#include "fq/FqMetadataApi.h"

#include "atl/ComPtr.h"

#include <string.h>
#include <utility>

#include "atl/ComPtr.h"

#include "fq/FqElementApi.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvStringBundle.h"

namespace {

// The string rules on a value. Returns false for a '$' key without a bundle text.
bool ApplyStringRules(LPCWSTR value, UINT length, CJvBSTR &out)
{
    // Tested first because the branches below read value[0].
    if (length == 0) {
        out = CJvBSTR(value, 0);
        return true;
    }
    // "$title" looks up the key "title". The bundle text is taken as it is: a '$' or '^' at its
    // start is not interpreted again.
    if (value[0] == L'$') {
        CJvBSTR key(value + 1, (int)length - 1);
        LPCWSTR text = JvStringBundle::LoadStringW(key.GetString());
        if (!text)
            return false;
        out = CJvBSTR(text);
        return true;
    }
    // '^' escapes the rules and only one is stripped: "^$5" gives "$5" and "^^a" gives "^a".
    if (value[0] == L'^') {
        out = CJvBSTR(value + 1, (int)length - 1);
        return true;
    }
    out = CJvBSTR(value, (int)length);
    return true;
}

} // namespace

namespace Util {
namespace Metadata {

HRESULT Get(IJvDataRead *node, LPCWSTR name, DWORD *value)
{
    if (!node)
        return E_FAIL;
    return node->GetDWORD(name, value);
}

HRESULT Get(IJvDataRead *node, LPCWSTR name, tagARGB *value)
{
    if (!node)
        return E_FAIL;
    // The node writes straight into the colour, so tagARGB has to keep the size of a DWORD; the
    // Put for tagARGB copies the same raw bytes the other way.
    return node->GetDWORD(name, reinterpret_cast<DWORD *>(value));
}

HRESULT Get(IJvDataRead *node, LPCWSTR name, unsigned int *value)
{
    // Unlike the DWORD overload, this one reads into a local: *value stays untouched on failure,
    // each failure code becomes E_FAIL, and a null value merely tests whether the name can be
    // read.
    DWORD read = 0;
    if (!node || node->GetDWORD(name, &read) < 0)
        return E_FAIL;
    if (value)
        *value = read;
    return S_OK;
}

HRESULT Put(IJvData *node, LPCWSTR name, unsigned int value)
{
    if (!node)
        return E_FAIL;
    return node->PutDWORD(name, value);
}

HRESULT Put(IJvData *node, LPCWSTR name, DWORD value)
{
    if (!node)
        return E_FAIL;
    return node->PutDWORD(name, value);
}

HRESULT Put(IJvData *node, LPCWSTR name, tagARGB value)
{
    if (!node)
        return E_FAIL;
    DWORD packed;
    memcpy(&packed, &value, sizeof(packed));
    return node->PutDWORD(name, packed);
}

HRESULT Get(IJvDataRead *node, LPCWSTR name, WORD *value) { return node ? node->GetWORD(name, value) : E_FAIL; }
HRESULT Put(IJvData *node, LPCWSTR name, WORD value) { return node ? node->PutWORD(name, value) : E_FAIL; }
// BOOL is a typedef of int, so an overload of Get or Put would clash with the int one; Put with a
// BOOL argument compiles but goes to PutInt.
HRESULT GetBOOL(IJvDataRead *node, LPCWSTR name, BOOL *value) { return node ? node->GetBOOL(name, value) : E_FAIL; }
HRESULT PutBOOL(IJvData *node, LPCWSTR name, BOOL value) { return node ? node->PutBOOL(name, value) : E_FAIL; }
HRESULT Get(IJvDataRead *node, LPCWSTR name, int *value) { return node ? node->GetInt(name, value) : E_FAIL; }
HRESULT Put(IJvData *node, LPCWSTR name, int value) { return node ? node->PutInt(name, value) : E_FAIL; }
HRESULT Get(IJvDataRead *node, LPCWSTR name, double *value) { return node ? node->GetDouble(name, value) : E_FAIL; }
HRESULT Put(IJvData *node, LPCWSTR name, double value) { return node ? node->PutDouble(name, value) : E_FAIL; }
HRESULT Get(IJvDataRead *node, LPCWSTR name, BYTE *value) { return node ? node->GetByte(name, value) : E_FAIL; }
HRESULT Put(IJvData *node, LPCWSTR name, BYTE value) { return node ? node->PutByte(name, value) : E_FAIL; }
HRESULT Get(IJvDataRead *node, LPCWSTR name, char *value) { return node ? node->GetChar(name, value) : E_FAIL; }
HRESULT Put(IJvData *node, LPCWSTR name, char value) { return node ? node->PutChar(name, value) : E_FAIL; }

// On success the caller owns the string, a BSTR to be released with FreeData; on failure *value is
// untouched.
HRESULT Get(IJvDataRead *node, LPCWSTR name, wchar_t **value)
{
    if (!node || !value)
        return E_FAIL;
    CJvBSTR read;
    // Compared with S_OK, so a success code such as S_FALSE also counts as no value.
    if (node->GetString(name, &read) != S_OK)
        return E_FAIL;
    CJvBSTR out;
    if (!ApplyStringRules(read.m_str ? read.m_str : L"", read.Length(), out))
        return E_FAIL;
    // The empty value is handed out as read; never a null string for a value that exists.
    *value = out.m_str ? out.Detach() : SysAllocString(L"");
    return S_OK;
}

// Nothing is escaped here: a literal "$5" has to be passed as "^$5" for Get to give it back.
HRESULT Put(IJvData *node, LPCWSTR name, LPCWSTR value) { return node ? node->PutString(name, value) : E_FAIL; }

HRESULT GetInterface(IJvDataRead *node, LPCWSTR name, IJvData **value)
{
    return node ? node->GetData(name, value) : E_FAIL;
}

HRESULT PutInterface(IJvData *node, LPCWSTR name, IJvData *value)
{
    return node ? node->PutData(name, value) : E_FAIL;
}

HRESULT GetInterface(IJvDataRead *node, LPCWSTR name, IJvArray **value)
{
    return node ? node->GetArray(name, value) : E_FAIL;
}

HRESULT PutInterface(IJvData *node, LPCWSTR name, IJvArray *value)
{
    return node ? node->PutArray(name, value) : E_FAIL;
}

HRESULT FreeData(wchar_t *&value)
{
    // Takes a BSTR, as Get hands out, and accepts null; memory from another allocator must not
    // come here.
    SysFreeString(value);
    return S_OK;
}

CJvBSTR TransStringValue(CJvBSTR text)
{
    CJvBSTR out;
    // A '$' key without a bundle text comes back unchanged, '$' included, where Get would fail.
    if (!ApplyStringRules(text.GetString(), text.Length(), out))
        return text;
    return out;
}

CJvBSTR BufferToBSTR(IJvBuffer *buffer)
{
    if (!buffer || !buffer->GetData())
        return CJvBSTR();
    // The size is in bytes and a wchar_t has two on Windows: 10 bytes give 5 characters, and an
    // odd last byte is dropped. The data needs no terminator.
    const int characters = static_cast<int>(buffer->GetSize() / sizeof(wchar_t));
    return CJvBSTR(reinterpret_cast<LPCWSTR>(buffer->GetData()), characters);
}

HRESULT GetElementObject(IJvData *node, LPCWSTR name, IUnknown **out)
{
    if (!node || !name || !out)
        return E_FAIL;
    *out = nullptr;
    DWORD type = JVDT_NONE;
    if (FAILED(node->GetType(name, &type)))
        return E_FAIL;
    atl::CComPtr<IUnknown> object;
    switch (type) {
    // A stored null interface can pass here, giving S_OK with a null *out; GetElement handles that
    // case.
    case JVDT_INTERFACE:
        if (FAILED(Util::Data::GetInterface(node, name, object)))
            return E_FAIL;
        break;
    case JVDT_DATA: {
        atl::CComPtr<IJvData> nested;
        // Starts null, so the explain service builds a new element instead of filling one. No
        // environment is pushed around the call, unlike in RawCreateFqElementByMetadata.
        atl::CComPtr<IFqElement> element;
        if (FAILED(node->GetData(name, &nested)) || !nested ||
            FAILED(TransMd2FqElement(nested, &element, nullptr, nullptr)))
            return E_FAIL;
        object = element;
        break;
    }
    case JVDT_NAME: {
        atl::CComPtr<IJvBuffer> bytes;
        // Starts non-zero, so a buffer is accepted only if GetBuffer itself sets the flags to 0.
        DWORD flags = 1;
        atl::CComPtr<IFqEnvironmentMgr> environments;
        if (FAILED(node->GetBuffer(name, &bytes, &flags)) || flags != 0 || !Util::Fq::GetEnvironmentMgr(&environments) ||
            !environments)
            return E_FAIL;
        // The object pointer decides the outcome, not the result code. The temporary string lives
        // until the call returns.
        environments->GetObject(BufferToBSTR(bytes).GetString(), &object);
        if (!object)
            return E_FAIL;
        break;
    }
    default:
        return E_FAIL;
    }
    *out = object.Detach();
    return S_OK;
}

// Set *draw to null before the call, since S_OK alone does not prove that it was written. When it
// is written, the caller owns the reference.
HRESULT GetElement(IJvData *node, LPCWSTR name, IFqDraw **draw)
{
    if (!draw)
        return E_FAIL;
    atl::CComPtr<IUnknown> object;
    if (FAILED(GetElementObject(node, name, &object)))
        return E_FAIL;
    if (!object)
        return S_OK; // a stored null: *draw untouched
    atl::CComPtr<IFqDraw> answer;
    if (FAILED(answer.QueryFrom(object)) || !answer)
        return E_FAIL;
    *draw = answer.Detach();
    return S_OK;
}

// The environment and core name arguments are ignored. A non-null *element is taken as the element
// to fill, so pass a null one to have it built.
HRESULT TransMd2FqElement(IJvData *metadata, IFqElement **element, IFqEnvironment *, LPCWSTR)
{
    // Kept from the first successful look-up until the module unloads; a failed look-up is retried.
    static atl::CComPtr<IFqMetadataExplain> s_explain;
    if (!s_explain) {
        atl::CComPtr<IFqMetadataExplain> explain;
        if (!Util::Fq::GetMetadataExplain(&explain) || !explain)
            return E_FAIL;
        s_explain = std::move(explain);
    }
    return s_explain->Explain(metadata, element);
}

} // namespace Metadata
} // namespace Util
