// The control kit's attribute reader: each kind read from the node, handed to a field, an interface
// setter or a callable; absent or mistyped attributes change nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ElementTestDoubles.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqMetadataApi.h"

namespace {

// Hands the caller a fresh node in which each name holds one kind of value. The tests compare
// against these exact values and also ask a name for a kind it does not hold, so changing an entry
// here touches several tests at once.
CComPtr<IJvData> NodeWithValues()
{
    CComPtr<IJvData> node;
    // Attach takes over the reference that comes with the new node. Assigning it to the smart
    // pointer instead would add a second reference that nobody releases.
    node.Attach(NewData());
    using namespace Util::Metadata;
    // BOOL is a typedef of int, so an overloaded Put could not tell TRUE from the integer 1. The
    // boolean therefore goes in through a function of its own name.
    PutBOOL(node, L"flag", TRUE);
    Put(node, L"number", -7);
    // Above INT_MAX (2147483647), so a value squeezed through a signed int would come back as
    // -294967296 and the comparison would fail.
    Put(node, L"count", 4000000000u);
    // Above 127, so a detour through a signed char would turn 200 into -56.
    Put(node, L"byte", BYTE(200));
    // A quarter has an exact binary form, which is why the test may compare it with plain
    // equality.
    Put(node, L"ratio", 0.25);
    Put(node, L"color", DWORD(0x80112233));
    Put(node, L"text", L"hello");
    CComPtr<IJvTypedValue> value;
    Util::Data::CreateJvEnumValue(3, &value);
    node->PutTypedValue(L"choice", value);
    // The pointer is emptied before its address goes out again. Otherwise the next creation would
    // overwrite it and the reference to the enum value would leak.
    value = nullptr;
    const RECT rect = {1, 2, 3, 4};
    // The rectangle is stored as its raw bytes, four 32-bit fields or 16 bytes in all.
    Util::Data::CreateJvTypedValue(&rect, sizeof(rect), &value);
    node->PutTypedValue(L"rect", value);
    value = nullptr;
    // One pair serves two kinds: read as a point it is x=5, y=6, and read as a size it is cx=5,
    // cy=6.
    Util::Data::CreateJvIntPairValue(5, 6, &value);
    node->PutTypedValue(L"pair", value);
    return node;
}

// A setter target shaped like an interface method.
struct Target {
    // One list for both setters, so a test can check the order of the calls as well as their
    // values.
    std::vector<std::wstring> calls;
    HRESULT put_text(BSTR value)
    {
        // A null BSTR is a valid way to pass an empty string, but building a wstring from a null
        // pointer is undefined. It is written as "(null)", which also keeps it apart from an empty
        // text.
        calls.push_back(std::wstring(L"text=") + (value ? value : L"(null)"));
        return S_OK;
    }
    HRESULT put_number(int value)
    {
        calls.push_back(L"number=" + std::to_wstring(value));
        return S_OK;
    }
};

} // namespace

TEST(AttributeReader, EachKindReadsItsValueAndNothingElse)
{
    CComPtr<IJvData> node = NodeWithValues();
    FqAttributeReader read(node);

    // Each starting value differs from what the node holds, so a read that answers true without
    // writing its target still fails below.
    BOOL flag = FALSE;
    int number = 0, choice = 0;
    unsigned int count = 0;
    BYTE byte = 0;
    double ratio = 0;
    DWORD color = 0;
    CJvBSTR text;
    RECT rect = {};
    POINT point = {};
    SIZE size = {};
    EXPECT_TRUE(read.Bool(L"flag", flag));
    EXPECT_TRUE(read.Int(L"number", number));
    EXPECT_TRUE(read.UInt(L"count", count));
    EXPECT_TRUE(read.Byte(L"byte", byte));
    EXPECT_TRUE(read.Double(L"ratio", ratio));
    EXPECT_TRUE(read.Color(L"color", color));
    EXPECT_TRUE(read.Text(L"text", text));
    EXPECT_TRUE(read.Enum(L"choice", choice));
    EXPECT_TRUE(read.Rect(L"rect", rect));
    EXPECT_TRUE(read.Point(L"pair", point));
    EXPECT_TRUE(read.Size(L"pair", size));
    EXPECT_EQ(TRUE, flag);
    EXPECT_EQ(-7, number);
    EXPECT_EQ(4000000000u, count);
    EXPECT_EQ(200, byte);
    EXPECT_EQ(0.25, ratio);
    EXPECT_EQ(0x80112233u, color);
    EXPECT_STREQ(L"hello", text.GetString());
    EXPECT_EQ(3, choice);
    // The first and the last field are enough to notice a shifted or reversed copy: left must be 1
    // and bottom 4.
    EXPECT_EQ(1, rect.left);
    EXPECT_EQ(4, rect.bottom);
    EXPECT_EQ(5, point.x);
    EXPECT_EQ(6, point.y);
    EXPECT_EQ(5, size.cx);
    EXPECT_EQ(6, size.cy);
    // An enumeration also reads from a plain integer field.
    EXPECT_TRUE(read.Enum(L"number", choice));
    // The variable still held 3 from the read of "choice", so -7 shows that the second read really
    // wrote to it.
    EXPECT_EQ(-7, choice);
}

TEST(AttributeReader, AbsentOrMistypedAttributesLeaveTheTargetAsItWas)
{
    CComPtr<IJvData> node = NodeWithValues();
    FqAttributeReader read(node);
    // The targets start with values found nowhere under the names asked for, so a partial write or
    // a reset to zero by a failed read would show.
    int number = 42;
    RECT rect = {9, 9, 9, 9};
    POINT point = {9, 9};
    CComPtr<IFqDraw> draw;
    CComPtr<IFqFont> font;
    bool called = false;
    // The parameter is generic so that the same callable fits the integer an enum read passes and
    // the string a text read passes. It only notes that it was called, which must not happen here.
    auto never = [&](auto) { called = true; };

    EXPECT_FALSE(read.Int(L"missing", number));
    EXPECT_FALSE(read.Rect(L"pair", rect));   // a pair is no rectangle
    EXPECT_FALSE(read.Point(L"rect", point)); // nor a rectangle a pair
    EXPECT_FALSE(read.Enum(L"text", never));
    EXPECT_FALSE(read.Draw(L"number", draw));
    EXPECT_FALSE(read.Font(L"text", font));
    EXPECT_FALSE(read.Text(L"missing", never));
    EXPECT_EQ(42, number);
    EXPECT_EQ(9, rect.left);
    EXPECT_EQ(9, point.x);
    EXPECT_FALSE(draw);
    EXPECT_FALSE(font);
    EXPECT_FALSE(called);

    // A null node reads nothing.
    FqAttributeReader none(nullptr);
    EXPECT_FALSE(none.Int(L"number", number));
    // The names asked for here exist in the node above, so the refusal comes from the null node
    // and not from an unknown name.
    EXPECT_FALSE(none.Point(L"pair", point));
    EXPECT_EQ(42, number);
}

// Nested trees (attach parameters, "properties"), arrays (grid definitions, trigger lists) and element
// references: a tree is no array nor an array a tree, and a stored null reference is handed on as null
// (a class clears what it held) where a stored null tree or array reads as absent.
TEST(AttributeReader, NestedTreesArraysAndElementReferences)
{
    CComPtr<IJvData> node = NodeWithValues(), child;
    child.Attach(NewData());
    Util::Metadata::Put(child, L"dock", 2);
    CComPtr<IJvArray> list;
    ASSERT_EQ(S_OK, Util::Data::CreateJvArray(&list));
    ASSERT_EQ(S_OK, list->AddData(child));
    ASSERT_EQ(S_OK, node->PutData(L"child", child));
    ASSERT_EQ(S_OK, node->PutArray(L"list", list));
    // The same object is stored twice in different ways: under "child" as a nested tree and under
    // "target" as an interface reference. Only the second is read through Object below.
    ASSERT_EQ(S_OK, node->PutInterface(L"target", IID_IUnknown, child));
    // The name is present here although its reference is null. That sets it apart from "missing",
    // which was never put.
    ASSERT_EQ(S_OK, node->PutInterface(L"cleared", IID_IUnknown, nullptr));
    FqAttributeReader read(node);

    CComPtr<IJvData> nested;
    EXPECT_TRUE(read.Node(L"child", nested));
    // Comparing the raw pointers shows that the reader hands out the stored tree itself and not a
    // copy. The array below is checked in the same way.
    EXPECT_EQ(child.p, nested.p);
    EXPECT_EQ(2, FqAttributeReader(nested).IntOr(L"dock", 0));
    CComPtr<IJvArray> array;
    EXPECT_TRUE(read.Array(L"list", array));
    EXPECT_EQ(list.p, array.p);

    int objects = 0;
    // An address that no object has, used only for comparison and never dereferenced. It shows
    // that the callable really replaced the value.
    IUnknown *last = reinterpret_cast<IUnknown *>(1);
    // The callable keeps the bare pointer without a reference of its own. That is enough here
    // because child holds the object until the test ends.
    auto take = [&](IUnknown *object) { ++objects; last = object; };
    EXPECT_TRUE(read.Object(L"target", take));
    EXPECT_EQ(static_cast<IUnknown *>(child.p), last);
    EXPECT_TRUE(read.Object(L"cleared", take));
    EXPECT_EQ(nullptr, last);
    // Two calls so far, one for the stored object and one for the stored null. The count is
    // compared again after the failed reads.
    EXPECT_EQ(2, objects);

    // Four ways of not being a tree: an array, a text, a name never put and a null reference. The
    // last one succeeds through Object but fails through Node.
    struct Miss {
        LPCWSTR name;
    } misses[] = {{L"list"}, {L"text"}, {L"missing"}, {L"cleared"}};
    for (const Miss &m : misses) {
        CComPtr<IJvData> none;
        EXPECT_FALSE(read.Node(m.name, none)) << m.name;
        EXPECT_FALSE(none) << m.name;
    }
    CComPtr<IJvArray> noArray;
    EXPECT_FALSE(read.Array(L"child", noArray));
    EXPECT_FALSE(read.Array(L"text", noArray));
    EXPECT_FALSE(read.Object(L"number", take));
    EXPECT_FALSE(read.Object(L"missing", take));
    // Still two, so neither the integer nor the absent name reached the callable.
    EXPECT_EQ(2, objects);
    EXPECT_FALSE(FqAttributeReader(nullptr).Node(L"child", nested));
}

TEST(AttributeReader, SettersCallablesAndFallbacksInTheOrderOfTheCalls)
{
    CComPtr<IJvData> node = NodeWithValues();
    FqAttributeReader read(node);
    Target target;
    EXPECT_TRUE(read.Text(L"text", &target, &Target::put_text));
    EXPECT_FALSE(read.Text(L"missing", &target, &Target::put_text));
    EXPECT_TRUE(read.Int(L"number", &target, &Target::put_number));
    // The callable multiplies by ten, so the 3 stored under "choice" arrives as 30. That entry can
    // only have come through the lambda.
    EXPECT_TRUE(read.Enum(L"choice", [&](int v) { target.put_number(v * 10); }));
    // The attribute exists, but without an object there is nothing to call the setter on. The read
    // answers false and adds no entry to the list.
    EXPECT_FALSE(read.Int(L"number", static_cast<Target *>(nullptr), &Target::put_number));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. Three entries for five reads: the absent text and the null target left none.
    EXPECT_EQ((std::vector<std::wstring>{L"text=hello", L"number=-7", L"number=30"}), target.calls);

    // The fallback counts only when the read fails: -7 wins over 5 for a present name, and 5 is
    // returned for an absent one.
    EXPECT_EQ(-7, read.IntOr(L"number", 5));
    EXPECT_EQ(5, read.IntOr(L"missing", 5));
    EXPECT_EQ(FALSE, read.BoolOr(L"missing", FALSE));
    EXPECT_STREQ(L"fallback", read.TextOr(L"missing", CJvBSTR(L"fallback")).GetString());
}

TEST(PropertyKit, GettersRefuseNullOutputsAndCopyFields)
{
    int value = 0;
    EXPECT_EQ(E_POINTER, FqGetValue(3, static_cast<int *>(nullptr)));
    EXPECT_EQ(S_OK, FqGetValue(3, &value));
    EXPECT_EQ(3, value);
    int x = 0, y = 0;
    // A single null among the outputs is enough for a refusal. What happens to the valid output in
    // that case is not checked, so callers should not rely on it.
    EXPECT_EQ(E_POINTER, FqGetPair(POINT{1, 2}, &x, nullptr));
    EXPECT_EQ(S_OK, FqGetPair(POINT{1, 2}, &x, &y));
    EXPECT_EQ(2, y);
    int l = 0, t = 0, r = 0, b = 0;
    // Only the last of the four outputs is null, so a check that stopped at the first pointer
    // would not pass.
    EXPECT_EQ(E_POINTER, FqGetRect(RECT{1, 2, 3, 4}, &l, &t, &r, nullptr));
    EXPECT_EQ(S_OK, FqGetRect(RECT{1, 2, 3, 4}, &l, &t, &r, &b));
    EXPECT_EQ(4, b);
    // An empty object field answers S_OK and writes nothing; a part getter without the part fails.
    CComPtr<IFqDraw> none;
    // A marker address that is only compared. If the getter wrote null for the empty field, the
    // comparison below would fail, so a caller has to initialise its own pointer before asking.
    IFqDraw *out = reinterpret_cast<IFqDraw *>(0x1);
    EXPECT_EQ(S_OK, FqGetObject(none, &out));
    EXPECT_EQ(reinterpret_cast<IFqDraw *>(0x1), out);
    BOOL flag = FALSE;
    // The method pointer is valid but the part is null, so the helper has to answer before it
    // makes the call.
    EXPECT_EQ(E_FAIL, FqGetFromPart(none, &IFqDraw::get_colorize, &flag));
}

namespace {

// The same content behind another implementation of the node: the reader then asks it for every
// name the general way, so the two must answer alike.
class ForwardingNode : public IJvData {
public:
    // Takes no reference, so the inner node must outlive this object.
    explicit ForwardingNode(IJvData *inner) : m_inner(inner) {}
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // The count is kept only to answer callers. Reaching zero deletes nothing, so no pointer to
    // this object may be used after its scope ends.
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; } // lives on the test's stack
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        // Only these three identifiers are answered, and with this object rather than the inner
        // one. A query for anything else is refused here instead of being passed on, so it cannot
        // reach through to the inner node.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IJvDataRead) || IsEqualIID(iid, IID_IJvData)) {
            *out = static_cast<IJvData *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // From here on the methods pass their arguments and the result straight through, failures
    // included. Puts and removals land in the inner node too, so a reader on either object sees
    // the same content.
    int STDMETHODCALLTYPE GetCount() override { return m_inner->GetCount(); }
    HRESULT STDMETHODCALLTYPE GetNameAt(int i, BSTR *n) override { return m_inner->GetNameAt(i, n); }
    HRESULT STDMETHODCALLTYPE GetNameRefAt(int i, LPCWSTR *n) override { return m_inner->GetNameRefAt(i, n); }
    HRESULT STDMETHODCALLTYPE GetType(LPCWSTR n, DWORD *t) override { return m_inner->GetType(n, t); }
    HRESULT STDMETHODCALLTYPE GetTypeAt(int i, DWORD *t) override { return m_inner->GetTypeAt(i, t); }
    HRESULT STDMETHODCALLTYPE CheckType(LPCWSTR n, DWORD t) override { return m_inner->CheckType(n, t); }
    BOOL STDMETHODCALLTYPE HasKey(LPCWSTR n) override { return m_inner->HasKey(n); }
    HRESULT STDMETHODCALLTYPE GetBOOL(LPCWSTR n, BOOL *v) override { return m_inner->GetBOOL(n, v); }
    HRESULT STDMETHODCALLTYPE GetChar(LPCWSTR n, char *v) override { return m_inner->GetChar(n, v); }
    HRESULT STDMETHODCALLTYPE GetByte(LPCWSTR n, BYTE *v) override { return m_inner->GetByte(n, v); }
    HRESULT STDMETHODCALLTYPE GetWORD(LPCWSTR n, WORD *v) override { return m_inner->GetWORD(n, v); }
    HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR n, DWORD *v) override { return m_inner->GetDWORD(n, v); }
    HRESULT STDMETHODCALLTYPE GetInt(LPCWSTR n, int *v) override { return m_inner->GetInt(n, v); }
    HRESULT STDMETHODCALLTYPE GetDouble(LPCWSTR n, double *v) override { return m_inner->GetDouble(n, v); }
    HRESULT STDMETHODCALLTYPE GetGUID(LPCWSTR n, GUID *v) override { return m_inner->GetGUID(n, v); }
    HRESULT STDMETHODCALLTYPE GetString(LPCWSTR n, BSTR *v) override { return m_inner->GetString(n, v); }
    HRESULT STDMETHODCALLTYPE GetStringRef(LPCWSTR n, LPCWSTR *v, int *l) override { return m_inner->GetStringRef(n, v, l); }
    HRESULT STDMETHODCALLTYPE GetBuffer(LPCWSTR n, IJvBuffer **b, DWORD *f) override { return m_inner->GetBuffer(n, b, f); }
    HRESULT STDMETHODCALLTYPE GetBinary(LPCWSTR n, void *d, DWORD c, DWORD *s) override { return m_inner->GetBinary(n, d, c, s); }
    HRESULT STDMETHODCALLTYPE GetTypedValue(LPCWSTR n, IJvTypedValue **v) override { return m_inner->GetTypedValue(n, v); }
    HRESULT STDMETHODCALLTYPE GetInterface(LPCWSTR n, REFIID i, void **v) override { return m_inner->GetInterface(n, i, v); }
    HRESULT STDMETHODCALLTYPE GetInterfaceIID(LPCWSTR n, IID *i) override { return m_inner->GetInterfaceIID(n, i); }
    HRESULT STDMETHODCALLTYPE GetData(LPCWSTR n, IJvData **d) override { return m_inner->GetData(n, d); }
    HRESULT STDMETHODCALLTYPE GetArray(LPCWSTR n, IJvArray **a) override { return m_inner->GetArray(n, a); }
    HRESULT STDMETHODCALLTYPE CopyTo(IJvData *d) override { return m_inner->CopyTo(d); }
    HRESULT STDMETHODCALLTYPE MergeInto(IJvData *d) override { return m_inner->MergeInto(d); }
    HRESULT STDMETHODCALLTYPE SaveBinary(IJvBuffer *b) override { return m_inner->SaveBinary(b); }
    HRESULT STDMETHODCALLTYPE PutBOOL(LPCWSTR n, BOOL v) override { return m_inner->PutBOOL(n, v); }
    HRESULT STDMETHODCALLTYPE PutChar(LPCWSTR n, char v) override { return m_inner->PutChar(n, v); }
    HRESULT STDMETHODCALLTYPE PutByte(LPCWSTR n, BYTE v) override { return m_inner->PutByte(n, v); }
    HRESULT STDMETHODCALLTYPE PutWORD(LPCWSTR n, WORD v) override { return m_inner->PutWORD(n, v); }
    HRESULT STDMETHODCALLTYPE PutDWORD(LPCWSTR n, DWORD v) override { return m_inner->PutDWORD(n, v); }
    HRESULT STDMETHODCALLTYPE PutInt(LPCWSTR n, int v) override { return m_inner->PutInt(n, v); }
    HRESULT STDMETHODCALLTYPE PutDouble(LPCWSTR n, double v) override { return m_inner->PutDouble(n, v); }
    HRESULT STDMETHODCALLTYPE PutGUID(LPCWSTR n, REFGUID v) override { return m_inner->PutGUID(n, v); }
    HRESULT STDMETHODCALLTYPE PutString(LPCWSTR n, LPCWSTR v) override { return m_inner->PutString(n, v); }
    HRESULT STDMETHODCALLTYPE PutStringLen(LPCWSTR n, LPCWSTR v, int l) override { return m_inner->PutStringLen(n, v, l); }
    HRESULT STDMETHODCALLTYPE PutName(LPCWSTR n, LPCWSTR v) override { return m_inner->PutName(n, v); }
    HRESULT STDMETHODCALLTYPE PutBuffer(LPCWSTR n, IJvBuffer *b) override { return m_inner->PutBuffer(n, b); }
    HRESULT STDMETHODCALLTYPE PutBinary(LPCWSTR n, const void *p, DWORD c) override { return m_inner->PutBinary(n, p, c); }
    HRESULT STDMETHODCALLTYPE PutTypedValue(LPCWSTR n, IJvTypedValue *v) override { return m_inner->PutTypedValue(n, v); }
    HRESULT STDMETHODCALLTYPE PutInterface(LPCWSTR n, REFIID i, IUnknown *u) override { return m_inner->PutInterface(n, i, u); }
    HRESULT STDMETHODCALLTYPE PutData(LPCWSTR n, IJvData *d) override { return m_inner->PutData(n, d); }
    HRESULT STDMETHODCALLTYPE PutArray(LPCWSTR n, IJvArray *a) override { return m_inner->PutArray(n, a); }
    HRESULT STDMETHODCALLTYPE Remove(LPCWSTR n, DWORD t) override { return m_inner->Remove(n, t); }
    HRESULT STDMETHODCALLTYPE RemoveAll() override { return m_inner->RemoveAll(); }
    HRESULT STDMETHODCALLTYPE LoadBinary(DWORD c, const BYTE *b) override { return m_inner->LoadBinary(c, b); }
    HRESULT STDMETHODCALLTYPE LoadBuffer(IJvBuffer *b) override { return m_inner->LoadBuffer(b); }

private:
    IJvData *m_inner; // borrowed
    // Starts at one for the scope that declares the object, so balanced AddRef and Release calls
    // bring it back to one.
    ULONG m_refs = 1;
};

// Every kind read from one node, as text: "name=value" when read, "name-" when not.
std::wstring ReadAll(const FqAttributeReader &read, LPCWSTR name)
{
    std::wstring out;
    // A failed read leaves only the dash and drops the value, so whatever its variable held does
    // not enter the comparison. A rectangle that was not read gives "rect- ".
    auto mark = [&](LPCWSTR kind, bool got, const std::wstring &value) {
        out += std::wstring(kind) + (got ? L"=" + value : L"-") + L" ";
    };
    BOOL b = 0;
    int i = 0;
    unsigned int u = 0;
    BYTE y = 0;
    double d = 0;
    DWORD c = 0;
    CJvBSTR t;
    RECT r = {};
    POINT p = {};
    SIZE s = {};
    mark(L"bool", read.ReadBool(name, &b), std::to_wstring(b));
    mark(L"int", read.ReadInt(name, &i), std::to_wstring(i));
    mark(L"uint", read.ReadUInt(name, &u), std::to_wstring(u));
    mark(L"byte", read.ReadByte(name, &y), std::to_wstring(y));
    mark(L"double", read.ReadDouble(name, &d), std::to_wstring(d));
    mark(L"color", read.ReadColor(name, &c), std::to_wstring(c));
    mark(L"enum", read.ReadEnum(name, &i), std::to_wstring(i));
    // The result is needed twice, for the mark and to decide whether there is a text to format, so
    // the read comes first. std::addressof yields the address of the string object itself,
    // whatever operator& its class defines.
    const bool gotText = read.ReadText(name, std::addressof(t));
    // Pointer and length together keep characters after an embedded zero, and the length is
    // appended, so "hello" becomes "hello#5". Two texts that merely look alike when printed still
    // differ.
    mark(L"text", gotText, gotText ? std::wstring(t.GetString(), t.Length()) + L"#" + std::to_wstring(t.Length()) : L"");
    mark(L"rect", read.ReadRect(name, &r),
         std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
             std::to_wstring(r.bottom));
    mark(L"point", read.ReadPoint(name, &p), std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    mark(L"size", read.ReadSize(name, &s), std::to_wstring(s.cx) + L"," + std::to_wstring(s.cy));
    return out;
}

} // namespace

// The reader skips names a node of this library certainly lacks and reads some kinds in place; a
// node of any other implementation is asked every name. Both must give the same answers for present,
// absent and mistyped names, names that differ only by case or length or share a long prefix, and
// texts with the string rules' marks.
TEST(AttributeReader, OwnNodesAnswerAsAnyOtherImplementationDoes)
{
    CComPtr<IJvData> node = NodeWithValues();
    using namespace Util::Metadata;
    Put(node, L"caret", L"^$not a key");
    Put(node, L"caretOnly", L"^");
    Put(node, L"empty", L"");
    Put(node, L"digits", L" 12 ");
    // The length is given because the text has a zero in the middle: five characters, of which a
    // zero-terminated reading sees only "ab".
    node->PutStringLen(L"zero", L"ab\0cd", 5);
    // This name and the next differ only in their last character and hold different kinds. The
    // list below adds an absent sibling ending in 3 and the shorter "normalBack".
    Put(node, L"normalBackground", 1);
    Put(node, L"normalBackground2", L"two");
    Put(node, L"bundle", L"$no.such.key");
    // Twelve bytes lie between the 8 of a point or size and the 16 of a rectangle, so the data has
    // the wrong length for all three.
    const BYTE odd[12] = {1};
    node->PutBinary(L"twelve", odd, sizeof(odd));
    node->PutBinary(L"nothing", nullptr, 0);
    // ReadAll asks every name for all eleven kinds, so each present name is also tried as kinds it
    // does not hold. The empty name and prefixes such as "f" and "fl" are included.
    const std::vector<std::wstring> names = {
        L"flag", L"number", L"count", L"byte", L"ratio", L"color", L"text", L"choice", L"rect", L"pair",
        L"caret", L"caretOnly", L"empty", L"digits", L"zero", L"normalBackground", L"normalBackground2",
        L"normalBackground3", L"normalBack", L"bundle", L"twelve", L"nothing", L"Text", L"TEXT", L"tex",
        L"texts", L"rectangle", L"", L"missing", L"f", L"fl"};
    // Declared after the node and before the readers. Locals are destroyed in reverse order, so
    // the readers go first, then this wrapper, then the node it borrows.
    ForwardingNode other(node);
    // The comparison rests on this condition. If the wrapper had a key filter too, both readers
    // could take the same short way and their agreement would show nothing.
    ASSERT_EQ(nullptr, Util::Data::GetKeyFilter(&other)) << "another implementation has no key filter";
    FqAttributeReader own(node), general(&other);
    // The general reader supplies the expected value, so a failure shows how the reader of the
    // library's own node departs from it.
    for (const std::wstring &name : names)
        EXPECT_EQ(ReadAll(general, name.c_str()), ReadAll(own, name.c_str())) << "\"" << std::string(name.begin(), name.end()) << "\"";
    CJvBSTR text;
    // The loop shows only that both ways agree, which they would also do if both were wrong. The
    // reads from here on pin down the actual results.
    EXPECT_TRUE(own.ReadText(L"zero", std::addressof(text)));
    EXPECT_EQ(2u, text.Length()) << "a text ends at its first zero";
    EXPECT_TRUE(own.ReadText(L"caret", std::addressof(text)));
    EXPECT_STREQ(L"$not a key", text.GetString()) << "the escape mark goes, the rest is not a bundle key";
    EXPECT_FALSE(own.ReadText(L"bundle", std::addressof(text))) << "a bundle key without a text reads nothing";
}

// The reader follows the node while it reads: a name put after the reader was made (by a setter, say)
// is read, a name removed is not, and a name asked through one buffer rewritten between calls is the
// buffer's text at each call.
TEST(AttributeReader, FollowsChangesOfTheNodeAndReadsNamesAsTheyStandAtEachCall)
{
    CComPtr<IJvData> node;
    node.Attach(NewData());
    FqAttributeReader read(node);
    int value = 0;
    // Asking before the name exists matters: a reader that remembered its first answer would still
    // miss the name after the put below.
    EXPECT_FALSE(read.Int(L"later", value));
    Util::Metadata::Put(node, L"later", 5);
    EXPECT_TRUE(read.Int(L"later", value));
    EXPECT_EQ(5, value);
    for (int i = 0; i < 40; ++i) // past the node's linear search
        Util::Metadata::Put(node, (L"k" + std::to_wstring(i)).c_str(), i);
    EXPECT_TRUE(read.Int(L"k39", value));
    EXPECT_EQ(39, value);
    node->Remove(L"later", JVDT_NONE);
    EXPECT_FALSE(read.Int(L"later", value));
    node->RemoveAll();
    // The names went all at once this time, without a Remove for each, and the reader has to
    // notice that as well.
    EXPECT_FALSE(read.Int(L"k0", value));

    Util::Metadata::Put(node, L"texture", 7);
    // The address stays the same while the text changes from "text" to "texture" to "tex". A
    // reader that recognised names by their pointer would repeat its earlier answer, and one that
    // compared only a prefix would find "texture" too early.
    wchar_t buffer[16] = L"text";
    EXPECT_FALSE(read.Int(buffer, value));
    wcscpy(buffer, L"texture");
    EXPECT_TRUE(read.Int(buffer, value));
    EXPECT_EQ(7, value);
    wcscpy(buffer, L"tex");
    EXPECT_FALSE(read.Int(buffer, value));
}
