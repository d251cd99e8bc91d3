/*
 * Exercises a tree of named, typed values (nodes, arrays and byte buffers) through its COM-style
 * interfaces. Each test builds its own objects through the Util::Data factories, puts values in,
 * then reads them back through typed getters, so tests share nothing but constants and small
 * helpers. The first tests fix the rules for single values: type codes, conversions, and outputs
 * left alone on failure. Later ones cover key order, deep copy against merge, dotted paths, shared
 * names and the key filter. Reference counts and sentinel values stand in for what cannot be seen
 * from outside, such as who holds an object or whether a failed call wrote anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestHelpers.h"
#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "jv/JvDataKeyFilter.h"

namespace {

// {D1E2A3B4-0000-4000-8000-00000000AB01}
const IID IID_ITestThing = {0xD1E2A3B4, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xAB, 0x01}};

// An object that counts its references, to see what the tree holds and releases.
class CountedThing : public IUnknown {
public:
    // Starts at 1 for the test's own hold, so a value of 2 means exactly one other holder.
    LONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_ITestThing) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only counts and never deletes: the object is a local variable, and the test still reads refs
    // after the tree has let go.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

// Serves both as a value to store and as a sentinel that a failed GetGUID must leave in place.
const GUID kGuid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Lists the keys in index order, which is how the order tests see the node's layout. GetNameAt
// hands over a BSTR that the caller must free; a null one becomes "?", so a failed call shows up
// as a wrong name instead of a crash.
std::vector<std::wstring> Names(IJvDataRead* d)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < d->GetCount(); ++i) {
        BSTR b = nullptr;
        EXPECT_EQ(S_OK, d->GetNameAt(i, &b));
        out.push_back(b ? b : L"?");
        SysFreeString(b);
    }
    return out;
}

DWORD TypeOf(IJvDataRead* d, LPCWSTR name)
{
    // The start value matches no type code used in these tests, so a GetType that writes nothing
    // cannot pass for a real answer.
    DWORD t = 0xFFFF;
    d->GetType(name, &t);
    return t;
}

// Reads a string value and turns failure into the text "<fail>", so a comparison reports it
// directly. The length comes from the BSTR, not from a search for a terminator, so the whole
// stored value is compared.
std::wstring Str(IJvDataRead* d, LPCWSTR name)
{
    BSTR b = nullptr;
    if (FAILED(d->GetString(name, &b))) return L"<fail>";
    std::wstring s(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

} // namespace

TEST(JvData, EveryTypeRoundTripsThroughPutAndGet)
{
    Ref<IJvData> d;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&d));
    Ref<IJvData> child;
    Util::Data::CreateJvData(&child);
    child->PutInt(L"inner", 5);
    Ref<IJvArray> arr;
    Util::Data::CreateJvArray(&arr);
    arr->AddString(L"item");
    // Declared after d and therefore destroyed before it. The tree must give up its reference
    // while this object is still alive, which the Remove at the end of the test does.
    CountedThing thing;
    RECT rc = {1, -2, 300, 400};

    ASSERT_EQ(S_OK, d->PutBOOL(L"bFlag", TRUE));
    // These values sit where a wrong width or sign would show: -5 needs a signed char, 250 does
    // not fit a signed byte, 65535 fills a WORD, and the colour has its top bit set.
    ASSERT_EQ(S_OK, d->PutChar(L"cSigned", (char)-5));
    ASSERT_EQ(S_OK, d->PutByte(L"byByte", 250));
    ASSERT_EQ(S_OK, d->PutWORD(L"wPort", 65535));
    ASSERT_EQ(S_OK, d->PutDWORD(L"dwColour", 0xFF102030u));
    ASSERT_EQ(S_OK, d->PutInt(L"nX", -123456));
    // The sum is not exactly the double nearest 0.3, so the exact comparison further down also
    // catches a value that was rounded on its way through the node.
    ASSERT_EQ(S_OK, d->PutDouble(L"dRatio", 0.1 + 0.2));
    ASSERT_EQ(S_OK, d->PutGUID(L"guid", kGuid));
    ASSERT_EQ(S_OK, d->PutString(L"strText", L"中文 text"));
    ASSERT_EQ(S_OK, d->PutName(L"refName", L"button1"));
    ASSERT_EQ(S_OK, d->PutBinary(L"rect", &rc, sizeof(rc)));
    ASSERT_EQ(S_OK, d->PutInterface(L"pThing", IID_ITestThing, &thing));
    ASSERT_EQ(S_OK, d->PutData(L"child", child));
    ASSERT_EQ(S_OK, d->PutArray(L"list", arr));

    // The codes are written as numbers, so renumbering the constants fails here even though
    // everything still compiles.
    struct { LPCWSTR name; DWORD type; } types[] = {
        {L"bFlag", 1}, {L"cSigned", 2}, {L"byByte", 3}, {L"wPort", 4}, {L"dwColour", 6}, {L"nX", 7},
        {L"dRatio", 13}, {L"guid", 14}, {L"strText", 8}, {L"refName", 16}, {L"rect", 9},
        {L"pThing", 10}, {L"child", 11}, {L"list", 12},
    };
    for (auto& t : types) {
        EXPECT_EQ(t.type, TypeOf(d, t.name)) << t.name;
        EXPECT_EQ(S_OK, d->CheckType(t.name, t.type)) << t.name;
    }
    EXPECT_EQ(14, d->GetCount());

    BOOL b = FALSE;
    char c = 0;
    BYTE by = 0;
    WORD w = 0;
    DWORD dw = 0;
    int n = 0;
    double dbl = 0;
    GUID g = GUID_NULL;
    EXPECT_EQ(S_OK, d->GetBOOL(L"bFlag", &b));
    EXPECT_EQ(TRUE, b);
    EXPECT_EQ(S_OK, d->GetChar(L"cSigned", &c));
    EXPECT_EQ(-5, c);
    EXPECT_EQ(S_OK, d->GetByte(L"byByte", &by));
    EXPECT_EQ(250, by);
    EXPECT_EQ(S_OK, d->GetWORD(L"wPort", &w));
    EXPECT_EQ(65535, w);
    EXPECT_EQ(S_OK, d->GetDWORD(L"dwColour", &dw));
    EXPECT_EQ(0xFF102030u, dw);
    EXPECT_EQ(S_OK, d->GetInt(L"nX", &n));
    EXPECT_EQ(-123456, n);
    EXPECT_EQ(S_OK, d->GetDouble(L"dRatio", &dbl));
    EXPECT_EQ(0.1 + 0.2, dbl);
    EXPECT_EQ(S_OK, d->GetGUID(L"guid", &g));
    EXPECT_TRUE(IsEqualGUID(kGuid, g));
    EXPECT_EQ(L"中文 text", Str(d, L"strText"));
    EXPECT_EQ(L"button1", Str(d, L"refName"));
    RECT out = {};
    EXPECT_EQ(S_OK, Util::Data::GetRect(d, L"rect", &out));
    EXPECT_TRUE(EqualRect(&rc, &out));

    IUnknown* got = nullptr;
    EXPECT_EQ(S_OK, d->GetInterface(L"pThing", IID_ITestThing, (void**)&got));
    EXPECT_EQ(&thing, got);
    // GetInterface handed out its own reference. The count runs 1 at the start, 2 after
    // PutInterface, 3 after GetInterface and 2 again here; without this call the check for 2 below
    // would see 3.
    got->Release();
    IID iid = IID_NULL;
    EXPECT_EQ(S_OK, d->GetInterfaceIID(L"pThing", &iid));
    EXPECT_TRUE(IsEqualIID(IID_ITestThing, iid));

    Ref<IJvData> gotChild;
    EXPECT_EQ(S_OK, d->GetData(L"child", &gotChild));
    EXPECT_EQ((IJvData*)child, (IJvData*)gotChild);  // shared, not copied
    Ref<IJvArray> gotArr;
    EXPECT_EQ(S_OK, d->GetArray(L"list", &gotArr));
    EXPECT_EQ(1, gotArr->GetCount());

    // the tree holds one reference to the interface and drops it with the value
    EXPECT_EQ(2, thing.refs);
    // The second argument must match the stored type for the value to be removed; 0 would accept
    // any type.
    EXPECT_EQ(S_OK, d->Remove(L"pThing", JVDT_INTERFACE));
    EXPECT_EQ(1, thing.refs);
}

TEST(JvData, GetOfAbsentKeyFailsAndLeavesOutputUntouched)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    d->PutString(L"text", L"not a number");
    d->PutInt(L"number", 1);
    // Both ways to fail are run through the same checks: a key that is not there, and a key whose
    // string cannot be converted to any of the requested types.
    for (LPCWSTR key : {L"missing", L"text"}) {
        // 77 fits every numeric type here, char included, and is neither TRUE nor FALSE, so any
        // write by a failing getter is visible.
        BOOL b = 77;
        char c = 77;
        BYTE by = 77;
        WORD w = 77;
        DWORD dw = 77;
        int n = 77;
        double dbl = 77;
        GUID g = kGuid;
        EXPECT_FAILED(d->GetBOOL(key, &b));
        EXPECT_FAILED(d->GetChar(key, &c));
        EXPECT_FAILED(d->GetByte(key, &by));
        EXPECT_FAILED(d->GetWORD(key, &w));
        EXPECT_FAILED(d->GetDWORD(key, &dw));
        EXPECT_FAILED(d->GetInt(key, &n));
        EXPECT_FAILED(d->GetDouble(key, &dbl));
        EXPECT_FAILED(d->GetGUID(key, &g));
        EXPECT_EQ(77, b);
        EXPECT_EQ(77, c);
        EXPECT_EQ(77, by);
        EXPECT_EQ(77, w);
        EXPECT_EQ(77u, dw);
        EXPECT_EQ(77, n);
        EXPECT_EQ(77.0, dbl);
        EXPECT_TRUE(IsEqualGUID(kGuid, g));
    }
    // Made-up addresses that are compared but never dereferenced. They are raw pointers because a
    // smart pointer would try to release them, and they are not null so that a getter that clears
    // its output before failing is caught.
    BSTR s = (BSTR)0x1234;
    IJvData* node = (IJvData*)0x1234;
    IJvArray* arr = (IJvArray*)0x1234;
    IJvBuffer* buf = (IJvBuffer*)0x1234;
    void* itf = (void*)0x1234;
    EXPECT_FAILED(d->GetString(L"missing", &s));
    EXPECT_FAILED(d->GetString(L"number", &s));
    EXPECT_FAILED(d->GetData(L"number", &node));
    EXPECT_FAILED(d->GetArray(L"missing", &arr));
    EXPECT_FAILED(d->GetBuffer(L"text", &buf, nullptr));
    EXPECT_FAILED(d->GetInterface(L"number", IID_IUnknown, &itf));
    EXPECT_EQ((BSTR)0x1234, s);
    EXPECT_EQ((IJvData*)0x1234, node);
    EXPECT_EQ((IJvArray*)0x1234, arr);
    EXPECT_EQ((IJvBuffer*)0x1234, buf);
    EXPECT_EQ((void*)0x1234, itf);

    // the type query of an absent key says "none"
    DWORD t = 99;
    // Unlike the getters above, GetType does write its output when it fails: 99 becomes 0.
    EXPECT_FAILED(d->GetType(L"missing", &t));
    EXPECT_EQ(0u, t);
    // CheckType has three answers: S_OK for a match, S_FALSE for a key of another type and E_FAIL
    // for no key. S_FALSE passes SUCCEEDED, so callers have to compare with S_OK.
    EXPECT_EQ(E_FAIL, d->CheckType(L"missing", JVDT_INT));
    EXPECT_EQ(S_FALSE, d->CheckType(L"number", JVDT_STRING));
}

// Getters convert when the stored value can be read whole as the requested type, and fail without
// writing when text cannot.
TEST(JvData, IntegerGettersConvertBetweenNumericForms)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    int four = 7;
    // The value is 7 and the 4 is its size in bytes; a blob of exactly an int's size reads back as
    // that int.
    d->PutBinary(L"enumBlob", &four, 4);
    // Surrounding spaces and a sign are accepted, giving -42; the next two entries cover the
    // hexadecimal prefix (0xFF is 255) and a truth word in mixed case.
    d->PutString(L"decimal", L" -42 ");
    d->PutString(L"hex", L"0xFF");
    d->PutString(L"yes", L"True");
    d->PutString(L"fraction", L"2.5");
    d->PutString(L"mixed", L"12px");
    d->PutByte(L"small", 200);
    d->PutDouble(L"dbl", 3.9);

    int n = 0;
    EXPECT_EQ(S_OK, d->GetInt(L"enumBlob", &n));
    EXPECT_EQ(7, n);
    EXPECT_EQ(S_OK, d->GetInt(L"decimal", &n));
    EXPECT_EQ(-42, n);
    DWORD dw = 0;
    EXPECT_EQ(S_OK, d->GetDWORD(L"hex", &dw));
    EXPECT_EQ(255u, dw);
    BOOL b = FALSE;
    EXPECT_EQ(S_OK, d->GetBOOL(L"yes", &b));
    EXPECT_TRUE(b);
    double dbl = 0;
    EXPECT_EQ(S_OK, d->GetDouble(L"fraction", &dbl));
    EXPECT_EQ(2.5, dbl);
    // Sets a sentinel for the two failures below. Text must be an integer to its last character:
    // "12px" does not yield 12, nor "2.5" yield 2.
    n = 5;
    EXPECT_FAILED(d->GetInt(L"mixed", &n));
    EXPECT_FAILED(d->GetInt(L"fraction", &n));
    EXPECT_EQ(5, n);
    EXPECT_EQ(S_OK, d->GetInt(L"small", &n));
    EXPECT_EQ(200, n);
    // A stored double is cut towards zero, so 3.9 gives 3 and not 4, whereas the text "2.5" was
    // refused as an int.
    EXPECT_EQ(S_OK, d->GetInt(L"dbl", &n));
    EXPECT_EQ(3, n);
    // a string is never read as a node or buffer, a number never as a string
    BSTR s = nullptr;
    EXPECT_FAILED(d->GetString(L"small", &s));
}

// A typed value read from a blob takes its kind from the byte count, so a SIZE and a pair of ints
// cannot be told apart once stored.
TEST(JvData, TypedValueObjectsReportTheirKindBySize)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    SIZE sz = {640, 480};
    Util::Data::PutSize(d, L"size", sz);  // any 8-byte blob is an int pair
    Ref<IJvTypedValue> pair;
    Util::Data::CreateJvIntPairValue(3, 4, &pair);
    // The pair is stored as plain binary data, which is why the checks below find JVDT_BINARY and
    // GetPoint can read 3 and 4 from it.
    d->PutTypedValue(L"point", pair);
    d->PutInt(L"plainInt", 9);

    Ref<IJvTypedValue> v;
    ASSERT_EQ(S_OK, d->GetTypedValue(L"size", &v));
    EXPECT_EQ((DWORD)JVVK_INTPAIR, v->GetKind());
    int a = 0, b = 0;
    EXPECT_EQ(S_OK, v->GetIntPair(&a, &b));
    EXPECT_EQ(640, a);
    EXPECT_EQ(480, b);
    int e = 0;
    // A pair does not degrade to its first number: asking it for a single int fails.
    EXPECT_FAILED(v->GetInt(&e));

    EXPECT_EQ((DWORD)JVDT_BINARY, TypeOf(d, L"point"));
    POINT pt = {};
    EXPECT_EQ(S_OK, Util::Data::GetPoint(d, L"point", &pt));
    EXPECT_EQ(3, pt.x);
    EXPECT_EQ(4, pt.y);

    // an integer field is also a 4-byte enumeration value
    Ref<IJvTypedValue> en;
    ASSERT_EQ(S_OK, d->GetTypedValue(L"plainInt", &en));
    EXPECT_EQ((DWORD)JVVK_ENUM, en->GetKind());
    EXPECT_EQ(S_OK, en->GetInt(&e));
    EXPECT_EQ(9, e);

    // an exact-size reader refuses another size and leaves its output alone
    RECT rc = {9, 9, 9, 9};
    // The stored SIZE has 8 bytes and a RECT needs 16, so nothing is copied and the 9s remain.
    EXPECT_FAILED(Util::Data::GetRect(d, L"size", &rc));
    EXPECT_EQ(9, rc.left);
}

TEST(JvData, NameValuesReadAsTextAndAsUtf16Buffer)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    d->PutName(L"fill", L"背景");
    Ref<IJvBuffer> buf;
    DWORD flag = 99;
    ASSERT_EQ(S_OK, d->GetBuffer(L"fill", &buf, &flag));
    EXPECT_EQ(0u, flag);
    // Two characters of two bytes each make 4, so the size leaves out any terminator and callers
    // must not treat the data as a terminated string.
    ASSERT_EQ(4u, buf->GetSize());
    EXPECT_EQ(0, memcmp(L"背景", buf->GetData(), 4));
    EXPECT_EQ(L"背景", Str(d, L"fill"));
}

TEST(JvData, KeysKeepInsertionOrderThroughReplaceAndRemove)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    // enough keys for the hashed lookup
    for (int i = 0; i < 40; ++i) {
        wchar_t k[16];
        swprintf(k, 16, L"k%02d", i);
        d->PutInt(k, i);
    }
    // Replacing a value keeps the key's position, so the count stays at 40 and k05 is still found
    // at index 5.
    d->PutString(L"k05", L"now a string");  // replaced in place, type changes
    EXPECT_EQ(40, d->GetCount());
    std::vector<std::wstring> names = Names(d);
    EXPECT_EQ(L"k05", names[5]);
    EXPECT_EQ((DWORD)JVDT_STRING, TypeOf(d, L"k05"));

    EXPECT_FAILED(d->Remove(L"k05", JVDT_INT));      // wrong type: kept
    EXPECT_EQ(S_OK, d->Remove(L"k05", JVDT_STRING));
    EXPECT_EQ(S_OK, d->Remove(L"k00", 0));           // any type
    EXPECT_FAILED(d->Remove(L"k00", 0));
    EXPECT_EQ(38, d->GetCount());
    names = Names(d);
    EXPECT_EQ(L"k01", names[0]);
    // With k00 and k05 gone the order is k01, k02, k03, k04, k06, so index 4 holds k06: removal
    // closes the gap without reordering.
    EXPECT_EQ(L"k06", names[4]);
    // Looks up every remaining key after the positions have shifted; a lookup table still pointing
    // at old positions would return a neighbour's value or fail.
    for (int i = 1; i < 40; ++i) {
        if (i == 5) continue;
        wchar_t k[16];
        swprintf(k, 16, L"k%02d", i);
        int v = -1;
        EXPECT_EQ(S_OK, d->GetInt(k, &v)) << i;
        EXPECT_EQ(i, v);
    }
    d->PutInt(L"k00", 100);  // a new key goes to the end
    EXPECT_EQ(L"k00", Names(d).back());
    // keys are exact: case and the empty key
    EXPECT_FALSE(d->HasKey(L"K01"));
    EXPECT_EQ(S_OK, d->PutInt(L"", 1));
    EXPECT_TRUE(d->HasKey(L""));
}

TEST(JvData, NodeRefusesToHoldItself)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    // PutData stores the node itself and not a copy, so a node put into itself would hold its own
    // reference and never be freed.
    EXPECT_EQ(E_INVALIDARG, d->PutData(L"me", d));
    EXPECT_EQ(E_INVALIDARG, d->PutData(L"none", nullptr));
    // A refused put must not leave an empty key behind.
    EXPECT_EQ(0, d->GetCount());
}

TEST(JvData, CopyIsDeepAndMergeKeepsDestinationValues)
{
    Ref<IJvData> src, dst;
    Util::Data::CreateJvData(&src);
    Util::Data::CreateJvData(&dst);
    Ref<IJvData> props;
    Util::Data::CreateJvData(&props);
    props->PutString(L"text", L"from config");
    props->PutInt(L"width", 10);
    src->PutData(L"properties", props);
    src->PutString(L"name", L"source");

    ASSERT_EQ(S_OK, src->CopyTo(dst));
    // Changes the source after the copy; a shallow copy would share this node and show the new
    // text in dst.
    props->PutString(L"text", L"changed later");
    Ref<IJvData> copied;
    ASSERT_EQ(S_OK, dst->GetData(L"properties", &copied));
    EXPECT_NE((IJvData*)props, (IJvData*)copied);
    EXPECT_EQ(L"from config", Str(copied, L"text"));

    // merge: existing values win, nested nodes merge, missing keys arrive
    Ref<IJvData> markup, markupProps;
    Util::Data::CreateJvData(&markup);
    Util::Data::CreateJvData(&markupProps);
    markupProps->PutString(L"text", L"from markup");
    markup->PutData(L"properties", markupProps);
    markup->PutString(L"name", L"markup");
    ASSERT_EQ(S_OK, src->MergeInto(markup));
    EXPECT_EQ(L"markup", Str(markup, L"name"));
    // Read through the pointer created before the merge, which shows that the nested node was
    // filled in place: its own text stayed and width arrived from src. Had the merge swapped in
    // another node, width would be missing here.
    EXPECT_EQ(L"from markup", Str(markupProps, L"text"));
    int width = 0;
    EXPECT_EQ(S_OK, markupProps->GetInt(L"width", &width));
    EXPECT_EQ(10, width);

    // CopyTo replaces same-named values
    ASSERT_EQ(S_OK, src->CopyTo(markup));
    EXPECT_EQ(L"source", Str(markup, L"name"));
}

// A path is a list of steps separated by dots: a key name inside a node, a zero-based index inside
// an array.
TEST(JvData, CopyJvDataFieldFollowsPaths)
{
    Ref<IJvData> src, inner, item, dst;
    Util::Data::CreateJvData(&src);
    Util::Data::CreateJvData(&inner);
    Util::Data::CreateJvData(&item);
    Util::Data::CreateJvData(&dst);
    inner->PutString(L"strId", L"link-7");
    item->PutInt(L"nValue", 3);
    Ref<IJvArray> arr;
    Util::Data::CreateJvArray(&arr);
    arr->AddString(L"zero");
    arr->AddData(item);
    inner->PutArray(L"items", arr);
    src->PutData(L"run", inner);
    src->PutString(L"name", L"top");

    EXPECT_TRUE(Util::Data::CopyJvDataField(src, dst, L"name", L"name"));
    EXPECT_TRUE(Util::Data::CopyJvDataField(src, dst, L"run.strId", L"strId"));
    // Goes from run to the inner node, items to the array, 1 to its second element and nValue to
    // the number 3.
    EXPECT_TRUE(Util::Data::CopyJvDataField(src, dst, L"run.items.1.nValue", L"nValue"));
    EXPECT_TRUE(Util::Data::CopyJvDataField(src, dst, L"run.items.0", L"first"));
    // An empty path names the source node itself, and it arrives as a copy: the pointers differ
    // below although the contents agree.
    EXPECT_TRUE(Util::Data::CopyJvDataField(src, dst, L"", L"whole"));
    EXPECT_EQ(L"top", Str(dst, L"name"));
    EXPECT_EQ(L"link-7", Str(dst, L"strId"));
    EXPECT_EQ(L"zero", Str(dst, L"first"));
    int v = 0;
    EXPECT_EQ(S_OK, dst->GetInt(L"nValue", &v));
    EXPECT_EQ(3, v);
    Ref<IJvData> whole;
    ASSERT_EQ(S_OK, dst->GetData(L"whole", &whole));
    EXPECT_NE((IJvData*)src, (IJvData*)whole);
    EXPECT_EQ(L"top", Str(whole, L"name"));

    int before = dst->GetCount();
    // Each path breaks at a different step: no such key, stepping into a string, index 2 in an
    // array of two, an index that is no number, an empty last step, and stepping into a nested
    // string. None may add a key to dst.
    for (LPCWSTR bad : {L"missing", L"name.x", L"run.items.2", L"run.items.x", L"run.", L"run.strId.more"})
        EXPECT_FALSE(Util::Data::CopyJvDataField(src, dst, bad, L"bad")) << bad;
    EXPECT_EQ(before, dst->GetCount());
    EXPECT_FALSE(dst->HasKey(L"bad"));
}

TEST(JvArray, TypedItemsByIndex)
{
    Ref<IJvArray> a;
    ASSERT_EQ(S_OK, Util::Data::CreateJvArray(&a));
    Ref<IJvData> n1, n2;
    Util::Data::CreateJvData(&n1);
    Util::Data::CreateJvData(&n2);
    n1->PutString(L"keyTime", L"1");
    a->AddData(n1);
    a->AddString(L"{00000000-0000-0000-C000-000000000046}");
    a->AddInt(-3);
    // Inserting at 0 moves the rest up by one, giving n2, n1, the GUID text and -3; the indexes
    // used below depend on this order.
    a->InsertData(0, n2);
    EXPECT_EQ(4, a->GetCount());
    DWORD t = 0;
    EXPECT_EQ(S_OK, a->GetType(0, &t));
    EXPECT_EQ((DWORD)JVDT_DATA, t);
    Ref<IJvData> got;
    EXPECT_EQ(S_OK, a->GetData(1, &got));
    EXPECT_EQ((IJvData*)n1, (IJvData*)got);
    GUID g;
    // The item is a string, converted to a GUID on reading, as the node's getters convert text to
    // numbers.
    EXPECT_EQ(S_OK, a->GetGUID(2, &g));
    EXPECT_TRUE(IsEqualGUID(IID_IUnknown, g));
    int n = 0;
    EXPECT_EQ(S_OK, a->GetInt(3, &n));
    EXPECT_EQ(-3, n);
    n = 11;
    // With four items, 4 is one past the end and -1 lies before the start; both fail and leave n
    // at 11.
    EXPECT_FAILED(a->GetInt(4, &n));
    EXPECT_FAILED(a->GetInt(-1, &n));
    EXPECT_EQ(11, n);
    EXPECT_EQ(S_OK, a->RemoveAt(0));
    EXPECT_EQ(3, a->GetCount());
    // Same rule as for nodes: an array that held itself would keep itself alive for good.
    EXPECT_EQ(E_INVALIDARG, a->AddArray(a));

    // the read-only view is the same object
    atl::CComPtr<IJvArrayRead> r;
    ASSERT_EQ(S_OK, r.QueryFrom(a));
    EXPECT_EQ(3, r->GetCount());
}

TEST(JvBuffer, SizeDataAndAppend)
{
    Ref<IJvBuffer> b;
    ASSERT_EQ(S_OK, Util::Data::CreateJvBuffer(&b));
    EXPECT_EQ(0u, b->GetSize());
    ASSERT_EQ(S_OK, b->SetSize(16));
    ASSERT_NE(nullptr, b->GetData());
    // Bytes gained by SetSize read as zero, so callers may rely on that after growing an empty
    // buffer.
    for (DWORD i = 0; i < 16; ++i) EXPECT_EQ(0, b->GetData()[i]);
    memset(b->GetData(), 0xAB, 16);
    ASSERT_EQ(S_OK, b->Append("xyz", 3));
    EXPECT_EQ(19u, b->GetSize());
    EXPECT_EQ('z', b->GetData()[18]);
    // The source is bytes 16 to 18 of the same buffer. SetData must save or move them before it
    // shrinks or frees the storage, or "xyz" would be lost.
    ASSERT_EQ(S_OK, b->SetData(b->GetData() + 16, 3));  // a part of itself
    EXPECT_EQ(0, memcmp("xyz", b->GetData(), 3));
    b->Empty();
    EXPECT_EQ(0u, b->GetSize());
}

TEST(JvData, CreatedByClassIdAndQueriedForBothViews)
{
    // A raw pointer, so that this test owns the only reference and can read the count that the
    // last Release returns.
    IJvData* d = nullptr;
    ASSERT_EQ(S_OK, Util::Data::CreateJvObject(CLSID_JvData, IID_IJvData, (void**)&d));
    atl::CComPtr<IJvDataRead> r;
    ASSERT_EQ(S_OK, r.QueryFrom(d));
    EXPECT_EQ(static_cast<IJvDataRead*>(d), r);
    // The second view holds a reference to the same object; it has to go first for the next
    // Release to reach 0.
    r.Release();
    EXPECT_EQ(0u, d->Release());
    // Creation clears its output on failure, unlike the value getters, so the non-null start value
    // must turn into null.
    void* p = (void*)1;
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, Util::Data::CreateJvObject(IID_IUnknown, IID_IJvData, &p));
    EXPECT_EQ(nullptr, p);
}

// Names are kept once for every node that uses them while a bounded table has room, and by their entry
// after that: every name reads back as put, whatever its length, and a node's names outlive any other
// node that shared them.
TEST(JvData, NamesOfEveryLengthReadBackAsPutAndCommonOnesAreShared)
{
    // Note the names: longest has 48 characters and longer has 49. They differ only by one final
    // letter, so cutting a long name short would make two keys collide.
    const std::wstring longest(48, L'n'), longer(49, L'n'), long200(200, L'x');
    std::vector<std::wstring> names = {L"", L"a", L"properties", longest, longer, long200};
    for (int i = 0; i < 10000; ++i) // more distinct names than the shared table keeps
        names.push_back(L"#" + std::to_wstring(i));
    Ref<IJvData> first, second;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&first));
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&second));
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(S_OK, first->PutInt(names[i].c_str(), static_cast<int>(i))) << i;
        // The second node stores the negated index, so a value that leaked from one node to the
        // other through a shared name would be noticed.
        ASSERT_EQ(S_OK, second->PutInt(names[i].c_str(), -static_cast<int>(i))) << i;
    }
    ASSERT_EQ(static_cast<int>(names.size()), first->GetCount());
    for (size_t i = 0; i < names.size(); ++i) {
        int value = 0;
        EXPECT_EQ(S_OK, first->GetInt(names[i].c_str(), &value)) << i;
        EXPECT_EQ(static_cast<int>(i), value) << i;
        LPCWSTR name = nullptr;
        // This call lends a pointer to the stored name, so it is not freed here, in contrast to
        // the BSTR from GetNameAt below.
        ASSERT_EQ(S_OK, first->GetNameRefAt(static_cast<int>(i), &name));
        EXPECT_EQ(names[i], name) << i;
    }
    LPCWSTR inFirst = nullptr, inSecond = nullptr;
    first->GetNameRefAt(2, &inFirst);
    second->GetNameRefAt(2, &inSecond);
    // Compares addresses and not text: index 2 is "properties", put before the many numbered names
    // could fill the table.
    EXPECT_EQ(inFirst, inSecond) << "a common name is kept once";
    second.p->Release(); // the other node's entries go; the names of the first stay
    // The reference was given back by hand above; clearing the pointer keeps the smart pointer
    // from releasing it a second time.
    second.p = nullptr;
    // A step of 997 samples 11 of the 10006 names, from index 0 to 9970, which takes in the empty
    // name and both early and late entries.
    for (size_t i = 0; i < names.size(); i += 997) {
        BSTR name = nullptr;
        ASSERT_EQ(S_OK, first->GetNameAt(static_cast<int>(i), &name));
        EXPECT_EQ(names[i], std::wstring(name, SysStringLen(name))) << i;
        SysFreeString(name);
    }
}

namespace {

// Whether the node's key filter lets name through (what a reader checks before asking the node).
bool FilterLets(const JvKeyFilter* filter, const std::wstring& name)
{
    return JvKeyFilterMayHold(*filter, JvKeyFilterBits(name.c_str()));
}

// Every key of names is found and lets the filter through; every other of asked is absent.
void ExpectHoldsExactly(IJvData* d, const std::vector<std::wstring>& names, const std::vector<std::wstring>& asked,
                        const char* step)
{
    const JvKeyFilter* filter = Util::Data::GetKeyFilter(d);
    ASSERT_NE(nullptr, filter) << step;
    for (const std::wstring& n : names) {
        EXPECT_TRUE(d->HasKey(n.c_str())) << step << ": " << std::string(n.begin(), n.end());
        EXPECT_TRUE(FilterLets(filter, n)) << step << ": " << std::string(n.begin(), n.end());
    }
    // For absent names only HasKey is checked. The filter may let such a name through when its
    // bits are also set by held keys; that costs a lookup but gives no wrong answer.
    for (const std::wstring& n : asked) {
        bool held = false;
        for (const std::wstring& k : names) held = held || k == n;
        EXPECT_EQ(held, d->HasKey(n.c_str()) != FALSE) << step << ": " << std::string(n.begin(), n.end());
    }
}

} // namespace

// A node keeps a filter of its keys that readers check before asking for a name: it must never hide a
// key the node holds, through every way a node's keys change, and the look-ups it skips must answer
// as before for names that differ by case or length or share their first characters.
TEST(JvData, KeyFilterNeverHidesAHeldKey)
{
    // Chosen as near misses: some keys are prefixes of others (a and ab, text and texture), and
    // two share the start "normal".
    const std::vector<std::wstring> keys = {L"", L"a", L"ab", L"rect", L"abcdef", L"abcdefg", L"normalBackground",
                                            L"normalColor", L"text", L"texture", std::wstring(200, L'x')};
    std::vector<std::wstring> asked = keys;
    // Builds neighbours of each key: "text" adds "text2", "tex" and "Text". Some neighbours are
    // keys themselves, such as "a" cut from "ab", so whether a name is held is worked out per
    // check and not assumed.
    for (const std::wstring& k : keys) {
        asked.push_back(k + L"2");
        if (!k.empty()) {
            asked.push_back(k.substr(0, k.size() - 1));
            std::wstring upper = k;
            upper[0] = towupper(upper[0]);
            asked.push_back(upper);
        }
    }
    asked.push_back(std::wstring(201, L'x'));

    Ref<IJvData> d;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&d));
    // This pointer is kept for the whole test: it must stay valid and show the current bits as
    // keys come and go.
    const JvKeyFilter* filter = Util::Data::GetKeyFilter(d);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(0u, *filter) << "an empty node lets nothing through";
    for (size_t i = 0; i < keys.size(); ++i) d->PutInt(keys[i].c_str(), (int)i);
    ExpectHoldsExactly(d, keys, asked, "put");
    EXPECT_EQ(filter, Util::Data::GetKeyFilter(d)) << "the filter lives with the node";

    // Past the linear search, then keys removed: the others, sharing bits with them or not, stay found.
    std::vector<std::wstring> many = keys;
    for (int i = 0; i < 40; ++i) {
        many.push_back(L"k" + std::to_wstring(i));
        d->PutInt(many.back().c_str(), i);
    }
    ExpectHoldsExactly(d, many, asked, "many");
    std::vector<std::wstring> kept;
    // Of the 51 keys those at odd positions go, leaving 26. This splits related pairs: "ab" stays
    // while "a" goes, and "text" stays while "texture" goes, so clearing a removed key's bits must
    // not hide its relative.
    for (size_t i = 0; i < many.size(); ++i) {
        if (i % 2) {
            EXPECT_EQ(S_OK, d->Remove(many[i].c_str(), JVDT_NONE));
        } else {
            kept.push_back(many[i]);
        }
    }
    // The removed names join the questions, so they are now checked to be absent.
    std::vector<std::wstring> askedToo = asked;
    askedToo.insert(askedToo.end(), many.begin(), many.end());
    ExpectHoldsExactly(d, kept, askedToo, "removed");

    // Copies, merges and the binary form carry the filter with the keys.
    Ref<IJvData> copy, merged, loaded;
    Ref<IJvBuffer> bytes;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&copy));
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&merged));
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&loaded));
    ASSERT_EQ(S_OK, Util::Data::CreateJvBuffer(&bytes));
    ASSERT_EQ(S_OK, d->CopyTo(copy));
    ASSERT_EQ(S_OK, d->MergeInto(merged));
    ASSERT_EQ(S_OK, d->SaveBinary(bytes));
    // Loading must replace what the node held; this key is asked for afterwards and must be gone.
    loaded->PutInt(L"replaced", 1);
    ASSERT_EQ(S_OK, loaded->LoadBuffer(bytes));
    ExpectHoldsExactly(copy, kept, askedToo, "copy");
    ExpectHoldsExactly(merged, kept, askedToo, "merge");
    askedToo.push_back(L"replaced");
    ExpectHoldsExactly(loaded, kept, askedToo, "binary");

    d->RemoveAll();
    EXPECT_EQ(0u, *filter) << "an emptied node lets nothing through";
    // With no names expected, every question must be answered with "not held".
    ExpectHoldsExactly(d, {}, askedToo, "emptied");
    EXPECT_EQ(nullptr, Util::Data::GetKeyFilter(nullptr));
}

// Names asked through one buffer rewritten between calls are looked up as they stand at each call.
TEST(JvData, NamesAskedThroughAReusedBufferAreReadAtEachCall)
{
    Ref<IJvData> d;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&d));
    d->PutInt(L"texture", 7);
    d->PutInt(L"te", 2);
    wchar_t buffer[16] = L"text";
    const struct {
        const wchar_t* text;
        bool held;
    } cases[] = {{L"text", false}, {L"texture", true}, {L"tex", false}, {L"te", true}, {L"texture2", false}};
    // One address carries five different texts, so an answer remembered by pointer would be wrong
    // at the next step. Going from "texture" to "tex" also leaves old letters behind the
    // terminator, which the lookup must not read.
    for (const auto& c : cases) {
        wcscpy(buffer, c.text);
        int v = 0;
        EXPECT_EQ(c.held, SUCCEEDED(d->GetInt(buffer, &v))) << c.text;
    }
}
