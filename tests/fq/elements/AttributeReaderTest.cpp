// The control kit's attribute reader: each kind read from the node, handed to a field, an interface
// setter or a callable; absent or mistyped attributes change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementTestDoubles.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqMetadataApi.h"

namespace {

CComPtr<IJvData> NodeWithValues()
{
    CComPtr<IJvData> node;
    node.Attach(NewData());
    using namespace Util::Metadata;
    PutBOOL(node, L"flag", TRUE);
    Put(node, L"number", -7);
    Put(node, L"count", 4000000000u);
    Put(node, L"byte", BYTE(200));
    Put(node, L"ratio", 0.25);
    Put(node, L"color", DWORD(0x80112233));
    Put(node, L"text", L"hello");
    CComPtr<IJvTypedValue> value;
    Util::Data::CreateJvEnumValue(3, &value);
    node->PutTypedValue(L"choice", value);
    value = nullptr;
    const RECT rect = {1, 2, 3, 4};
    Util::Data::CreateJvTypedValue(&rect, sizeof(rect), &value);
    node->PutTypedValue(L"rect", value);
    value = nullptr;
    Util::Data::CreateJvIntPairValue(5, 6, &value);
    node->PutTypedValue(L"pair", value);
    return node;
}

// A setter target shaped like an interface method.
struct Target {
    std::vector<std::wstring> calls;
    HRESULT put_text(BSTR value)
    {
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
    EXPECT_EQ(1, rect.left);
    EXPECT_EQ(4, rect.bottom);
    EXPECT_EQ(5, point.x);
    EXPECT_EQ(6, point.y);
    EXPECT_EQ(5, size.cx);
    EXPECT_EQ(6, size.cy);
    // An enumeration also reads from a plain integer field.
    EXPECT_TRUE(read.Enum(L"number", choice));
    EXPECT_EQ(-7, choice);
}

TEST(AttributeReader, AbsentOrMistypedAttributesLeaveTheTargetAsItWas)
{
    CComPtr<IJvData> node = NodeWithValues();
    FqAttributeReader read(node);
    int number = 42;
    RECT rect = {9, 9, 9, 9};
    POINT point = {9, 9};
    CComPtr<IFqDraw> draw;
    CComPtr<IFqFont> font;
    bool called = false;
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
    EXPECT_FALSE(none.Point(L"pair", point));
    EXPECT_EQ(42, number);
}

TEST(AttributeReader, SettersCallablesAndFallbacksInTheOrderOfTheCalls)
{
    CComPtr<IJvData> node = NodeWithValues();
    FqAttributeReader read(node);
    Target target;
    EXPECT_TRUE(read.Text(L"text", &target, &Target::put_text));
    EXPECT_FALSE(read.Text(L"missing", &target, &Target::put_text));
    EXPECT_TRUE(read.Int(L"number", &target, &Target::put_number));
    EXPECT_TRUE(read.Enum(L"choice", [&](int v) { target.put_number(v * 10); }));
    EXPECT_FALSE(read.Int(L"number", static_cast<Target *>(nullptr), &Target::put_number));
    EXPECT_EQ((std::vector<std::wstring>{L"text=hello", L"number=-7", L"number=30"}), target.calls);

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
    EXPECT_EQ(E_POINTER, FqGetPair(POINT{1, 2}, &x, nullptr));
    EXPECT_EQ(S_OK, FqGetPair(POINT{1, 2}, &x, &y));
    EXPECT_EQ(2, y);
    int l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(E_POINTER, FqGetRect(RECT{1, 2, 3, 4}, &l, &t, &r, nullptr));
    EXPECT_EQ(S_OK, FqGetRect(RECT{1, 2, 3, 4}, &l, &t, &r, &b));
    EXPECT_EQ(4, b);
    // An empty object field answers S_OK and writes nothing; a part getter without the part fails.
    CComPtr<IFqDraw> none;
    IFqDraw *out = reinterpret_cast<IFqDraw *>(0x1);
    EXPECT_EQ(S_OK, FqGetObject(none, &out));
    EXPECT_EQ(reinterpret_cast<IFqDraw *>(0x1), out);
    BOOL flag = FALSE;
    EXPECT_EQ(E_FAIL, FqGetFromPart(none, &IFqDraw::get_colorize, &flag));
}
