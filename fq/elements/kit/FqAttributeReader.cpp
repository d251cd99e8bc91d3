/*
 * Reads typed values out of markup data nodes and hands them on only when the stored form fits the
 * one asked for. The free functions look at the stored type first and pick the matching way to
 * read it; the reader's methods wrap them, or Util::Metadata, and answer true or false. A reader
 * asks the node's key filter before it reads, and for text, rectangles and pairs a node with a
 * filter also takes a shorter path. Object results carry a reference that passes to the caller.
 */
#include "FqAttributeReader.h"

#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqRuntime.h"

#include <string.h>

namespace {

// A binary value of exactly size bytes (a typed value's kind is its size), read without making a
// typed value object. Only for this library's nodes, whose GetBinary answers the typed value's bytes.
bool ReadBinaryOfSize(IJvData *node, LPCWSTR name, void *out, DWORD size)
{
    // The rectangle kind doubles as the buffer size: 16 bytes, which also holds the 8 of a
    // two-integer value. A larger size is refused before GetBinary could write to the buffer.
    BYTE bytes[JVVK_RECT];
    DWORD type = JVDT_NONE, stored = 0;
    // A value of another length is no match: 8 stored bytes read as a rectangle give stored 8
    // against size 16, and the read fails.
    if (size > sizeof(bytes) || FAILED(node->GetType(name, &type)) || type != JVDT_BINARY ||
        FAILED(node->GetBinary(name, bytes, size, &stored)) || stored != size)
        return false;
    // Copied only after every check, so a failed read leaves out as it was.
    memcpy(out, bytes, size);
    return true;
}

// Queries object for iid and passes the new reference to the caller, who must release it. On
// failure *out is not written.
HRESULT StoreObject(IUnknown *object, REFIID iid, void **out)
{
    atl::CComPtr<IUnknown> found;
    if (FAILED(found.QueryFrom(object, iid)) || !found)
        return E_FAIL;
    *out = found.Detach();
    return S_OK;
}

} // namespace

// Two stored forms need two calls: a binary value is opened as a typed value, anything else that
// can be a number goes to GetInt. Both read into a local first, which keeps *value intact on
// failure.
HRESULT ReadEnumAttribute(IJvDataRead *node, LPCWSTR name, int *value)
{
    if (!node || !value)
        return E_FAIL;
    DWORD type = 0;
    if (FAILED(node->GetType(name, &type)))
        return E_FAIL;
    if (type == JVDT_BINARY) {
        atl::CComPtr<IJvTypedValue> typed;
        if (FAILED(node->GetTypedValue(name, &typed)) || !typed)
            return E_FAIL;
        int read = 0;
        // The kind decides before GetInt is asked, so a rectangle or a pair under this name is
        // refused rather than read as a number.
        HRESULT hr = typed->GetKind() == JVVK_ENUM ? typed->GetInt(&read) : E_FAIL;
        typed = nullptr;
        if (FAILED(hr))
            return E_FAIL;
        *value = read;
        return S_OK;
    }
    // Number fields; a text that is one integer reads as that number, as markup text may keep it.
    switch (type) {
    // These types hold no number, so they are refused here without asking GetInt to convert them.
    case JVDT_INTERFACE:
    case JVDT_DATA:
    case JVDT_ARRAY:
    case JVDT_GUID:
        return E_FAIL;
    default:
        break;
    }
    int read = 0;
    if (FAILED(node->GetInt(name, &read)))
        return E_FAIL;
    *value = read;
    return S_OK;
}

atl::CComPtr<IJvTypedValue> FqReadTypedValue(IJvData *node, LPCWSTR name, DWORD kind)
{
    DWORD type = 0;
    if (!node || FAILED(node->GetType(name, &type)) || type != JVDT_BINARY)
        return nullptr;
    atl::CComPtr<IJvTypedValue> value;
    // The kind must match exactly; callers may then use the getter of that kind without testing it
    // again.
    if (FAILED(node->GetTypedValue(name, &value)) || !value || value->GetKind() != kind)
        return nullptr;
    return value;
}

HRESULT FqReadRect(IJvData *node, LPCWSTR name, RECT *out)
{
    atl::CComPtr<IJvTypedValue> value = FqReadTypedValue(node, name, JVVK_RECT);
    if (!value)
        return E_FAIL;
    return value->GetRect(out);
}

HRESULT GetMetadataSize(IJvData *node, LPCWSTR name, int *first, int *second)
{
    if (!node || !first || !second)
        return E_FAIL;
    atl::CComPtr<IJvTypedValue> value = FqReadTypedValue(node, name, JVVK_INTPAIR);
    if (!value)
        return E_FAIL;
    // Read into locals so that a failing GetIntPair cannot leave one output changed and the other
    // not.
    int a = 0, b = 0;
    HRESULT hr = value->GetIntPair(&a, &b);
    value = nullptr;
    if (FAILED(hr))
        return E_FAIL;
    *first = a;
    *second = b;
    return S_OK;
}

HRESULT ReadFontAttribute(IJvData *node, BSTR name, IFqFont **font)
{
    return ReadObjectAttribute(node, name, IID_IFqFont, reinterpret_cast<void **>(font));
}

// Each of the three accepted forms is first turned into an object, then StoreObject asks that
// object for iid. An object that lacks the interface therefore fails the same way whichever form
// it came from.
HRESULT ReadObjectAttribute(IJvData *node, BSTR name, REFIID iid, void **out)
{
    if (!node || !out)
        return E_FAIL;
    DWORD type = JVDT_NONE;
    if (FAILED(node->GetType(name, &type)))
        return E_FAIL;
    switch (type) {
    case JVDT_INTERFACE: {
        atl::CComPtr<IUnknown> object;
        if (FAILED(Util::Data::GetInterface(node, name, object)))
            return E_FAIL;
        // Success without an object: *out is not written, so a caller must set its pointer to null
        // beforehand and test it afterwards as well as the result.
        if (!object)
            return S_OK;
        return StoreObject(object, iid, out);
    }
    case JVDT_DATA: {
        atl::CComPtr<IJvData> markup;
        if (FAILED(node->GetData(name, &markup)))
            return E_FAIL;
        atl::CComPtr<IFqElement> element;
        if (FAILED(Util::Metadata::TransMd2FqElement(markup, &element, nullptr, nullptr)))
            return E_FAIL;
        if (!element)
            return S_OK;
        // The element is held only by this local; the reference StoreObject hands out is what
        // keeps it alive after the return.
        return StoreObject(element, iid, out);
    }
    case JVDT_NAME: {
        // An empty name refers to nothing: the read's status is a failure.
        CJvBSTR key;
        if (FAILED(node->GetString(name, &key)) || key.IsEmpty())
            return E_FAIL;
        atl::CComPtr<IFqEnvironmentMgr> environments;
        if (!Util::Fq::GetEnvironmentMgr(&environments) || !environments)
            return E_FAIL;
        atl::CComPtr<IUnknown> object;
        // The key must already be known to the environments; a failed lookup is an error, unlike
        // the null interface above, which succeeds.
        if (FAILED(environments->GetObject(key.GetString(), &object)))
            return E_FAIL;
        return StoreObject(object, iid, out);
    }
    default:
        return E_FAIL;
    }
}

bool FqAttributeReader::ReadBool(LPCWSTR name, BOOL *out) const
{
    // The filter is only sure when it says no. A yes may be wrong, so the read below still
    // decides; this pattern repeats in the other reads.
    if (!MayHold(name))
        return false;
    // A reader without a filter gets a yes from MayHold for any name, so a null node has to be
    // caught here.
    return m_node && SUCCEEDED(Util::Metadata::GetBOOL(m_node, name, out));
}

bool FqAttributeReader::ReadInt(LPCWSTR name, int *out) const
{
    if (!MayHold(name))
        return false;
    return m_node && SUCCEEDED(Util::Metadata::Get(m_node, name, out));
}

bool FqAttributeReader::ReadUInt(LPCWSTR name, unsigned int *out) const
{
    if (!MayHold(name))
        return false;
    return m_node && SUCCEEDED(Util::Metadata::Get(m_node, name, out));
}

bool FqAttributeReader::ReadByte(LPCWSTR name, BYTE *out) const
{
    if (!MayHold(name))
        return false;
    return m_node && SUCCEEDED(Util::Metadata::Get(m_node, name, out));
}

bool FqAttributeReader::ReadDouble(LPCWSTR name, double *out) const
{
    if (!MayHold(name))
        return false;
    return m_node && SUCCEEDED(Util::Metadata::Get(m_node, name, out));
}

// DWORD is unsigned long on Windows, a different type from unsigned int, so this call and the one
// in ReadUInt may bind to different overloads of Get. Keep the type of out when changing either.
bool FqAttributeReader::ReadColor(LPCWSTR name, DWORD *out) const
{
    if (!MayHold(name))
        return false;
    return m_node && SUCCEEDED(Util::Metadata::Get(m_node, name, out));
}

// Takes an int like ReadInt, but goes through ReadEnumAttribute and so also accepts a typed value
// of the enum kind.
bool FqAttributeReader::ReadEnum(LPCWSTR name, int *out) const
{
    if (!MayHold(name))
        return false;
    return m_node && SUCCEEDED(ReadEnumAttribute(m_node, name, out));
}

bool FqAttributeReader::ReadText(LPCWSTR name, CJvBSTR *out) const
{
    if (!MayHold(name))
        return false;
    if (m_keys) {
        // This library's node: the text read in place and copied once. A '$' text (a bundle key) goes
        // the general way below.
        LPCWSTR value = nullptr;
        int length = 0;
        // Compared with S_OK itself, so another success code such as S_FALSE also counts as no
        // text.
        if (m_node->GetStringRef(name, &value, &length) != S_OK || !value)
            return false;
        // Empty text is present text and answers true; the length test comes first so that
        // value[0] is not looked at then. For example "^$5" hands on "$5", while "$5" leaves this
        // block for the general read.
        if (length == 0 || value[0] != L'$') {
            // The '^' escape drops its mark; the copy ends at the first zero, as the general way's does.
            *out = length > 0 && value[0] == L'^' ? value + 1 : value;
            return true;
        }
    }
    wchar_t *text = nullptr;
    if (!m_node || FAILED(Util::Metadata::Get(m_node, name, &text)) || !text)
        return false;
    *out = text;
    // The text belongs to Util::Metadata and goes back through FreeData, after the assignment
    // above has taken its copy.
    Util::Metadata::FreeData(text);
    return true;
}

bool FqAttributeReader::ReadDraw(LPCWSTR name, atl::CComPtr<IFqDraw> *out) const
{
    if (!MayHold(name))
        return false;
    atl::CComPtr<IFqDraw> draw;
    // The null test is separate because a successful read can still yield no object; *out then
    // keeps what it held.
    if (!m_node || FAILED(Util::Metadata::GetElement(m_node, name, &draw)) || !draw)
        return false;
    *out = std::move(draw);
    return true;
}

bool FqAttributeReader::ReadFont(LPCWSTR name, atl::CComPtr<IFqFont> *out) const
{
    if (!MayHold(name))
        return false;
    atl::CComPtr<IFqFont> font;
    // ReadFontAttribute wants a BSTR, so the name is wrapped in a temporary that lives until the
    // call is over. It can succeed without writing a font, hence the test of the pointer.
    if (!m_node || FAILED(ReadFontAttribute(m_node, CJvBSTR(name), &font)) || !font)
        return false;
    *out = std::move(font);
    return true;
}

bool FqAttributeReader::ReadRect(LPCWSTR name, RECT *out) const
{
    if (!MayHold(name))
        return false;
    // A RECT is four 32-bit values, 16 bytes in all, so the stored bytes are copied straight into
    // it.
    if (m_keys)
        return ReadBinaryOfSize(m_node, name, out, JVVK_RECT);
    RECT rect;
    if (!m_node || FAILED(FqReadRect(m_node, name, &rect)))
        return false;
    *out = rect;
    return true;
}

bool FqAttributeReader::ReadPair(LPCWSTR name, int *first, int *second) const
{
    if (!MayHold(name))
        return false;
    // Two 32-bit ints make the 8 bytes of the pair kind, so the array can take the raw bytes: the
    // first four become first, the next four second.
    int pair[2] = {};
    if (m_keys) {
        if (!ReadBinaryOfSize(m_node, name, pair, JVVK_INTPAIR))
            return false;
    } else if (FAILED(GetMetadataSize(m_node, name, &pair[0], &pair[1]))) {
        return false;
    }
    *first = pair[0];
    *second = pair[1];
    return true;
}

// The pair's first integer is x and its second y; ReadSize below takes them as width and height.
bool FqAttributeReader::ReadPoint(LPCWSTR name, POINT *out) const
{
    int x = 0, y = 0;
    if (!ReadPair(name, &x, &y))
        return false;
    *out = POINT{x, y};
    return true;
}

bool FqAttributeReader::ReadSize(LPCWSTR name, SIZE *out) const
{
    int cx = 0, cy = 0;
    if (!ReadPair(name, &cx, &cy))
        return false;
    *out = SIZE{cx, cy};
    return true;
}

bool FqAttributeReader::ReadNode(LPCWSTR name, atl::CComPtr<IJvData> *out) const
{
    if (!MayHold(name))
        return false;
    atl::CComPtr<IJvData> node;
    if (!m_node || FAILED(Util::Metadata::GetInterface(m_node, name, &node)) || !node)
        return false;
    *out = std::move(node);
    return true;
}

bool FqAttributeReader::ReadArray(LPCWSTR name, atl::CComPtr<IJvArray> *out) const
{
    if (!MayHold(name))
        return false;
    atl::CComPtr<IJvArray> array;
    if (!m_node || FAILED(Util::Metadata::GetInterface(m_node, name, &array)) || !array)
        return false;
    *out = std::move(array);
    return true;
}

bool FqAttributeReader::ReadObject(LPCWSTR name, atl::CComPtr<IUnknown> *out) const
{
    if (!MayHold(name))
        return false;
    atl::CComPtr<IUnknown> object;
    // No test for a null object here: the read then succeeds, and moving the null into *out
    // releases what the caller held.
    if (!m_node || FAILED(Util::Metadata::GetElementObject(m_node, name, &object)))
        return false;
    *out = std::move(object);
    return true;
}
