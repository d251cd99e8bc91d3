// The property kit's getter shapes: each answers a null out pointer as its caller says (E_POINTER
// unless said), the field macros with their class's declared answer, and the controls whose contracts
// name another answer give it.
#include <gtest/gtest.h>

#include "atl/ComPtr.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqObjectApi.h"
#include "FqAnimation.h"
#include "FqComboBox.h"
#include "FqComboBox2.h"
#include "FqList.h"
#include "FqMenu.h"
#include "FqTabCtrl.h"

namespace {

// Names its answer for a null out pointer in kNullOutAnswer, which the getter macro picks up.
// Undeclared has the same field without that constant and so falls back to E_POINTER.
struct Declared {
    static const HRESULT kNullOutAnswer = E_FAIL;
    int field = 7;
    HRESULT get_field(int *value);
};
// Supplies the body of the get_field declared in the struct; without it the calls in the test
// would not link.
FQ_FIELD_GETTER(Declared, field, int, field)

struct Undeclared {
    int field = 7;
    HRESULT get_field(int *value);
};
FQ_FIELD_GETTER(Undeclared, field, int, field)

// Each shape answers what its caller gives (E_POINTER without one, as the reader's tests show); the
// field macros give their class's declared answer.
TEST(PropertyKit, EachShapeAnswersANullOutPointerAsItsCallerSays)
{
    const POINT pair = {1, 2};
    const RECT rect = {1, 2, 3, 4};
    const atl::CComPtr<IUnknown> none;
    int a = 0, b = 0, c = 0;
    // E_INVALIDARG differs from the default E_POINTER, so a shape passes only if it uses the
    // answer it was given. In the pair and rectangle calls just one out pointer is null, which
    // must be enough to refuse. The casts supply the pointee type that a bare nullptr lacks.
    const HRESULT given[] = {
        FqGetValue(5, static_cast<int *>(nullptr), E_INVALIDARG),
        FqGetPair(pair, nullptr, &a, E_INVALIDARG),
        FqGetRect(rect, nullptr, &a, &b, &c, E_INVALIDARG),
        FqGetObject(none, static_cast<IUnknown **>(nullptr), E_INVALIDARG),
        CopyText(L"x", nullptr, E_INVALIDARG),
    };
    for (size_t i = 0; i < sizeof(given) / sizeof(given[0]); ++i)
        EXPECT_EQ(E_INVALIDARG, given[i]) << "shape " << i;
    // With a valid pointer the third argument plays no part: the call succeeds and writes 5.
    EXPECT_EQ(S_OK, FqGetValue(5, &a, E_INVALIDARG));
    EXPECT_EQ(5, a);

    Declared declared;
    Undeclared undeclared;
    EXPECT_EQ(E_FAIL, declared.get_field(nullptr)) << "the class's declared answer";
    EXPECT_EQ(E_POINTER, undeclared.get_field(nullptr));
    EXPECT_EQ(S_OK, declared.get_field(&a));
    EXPECT_EQ(7, a);
}

// The result of CreateObject is not looked at here. A control that could not be made is meant to
// show up as a null pointer, so callers must test what they get before using it.
template <class I> atl::CComPtr<I> Make(REFIID key)
{
    atl::CComPtr<I> made;
    Util::Fq::CreateObject(key, made);
    return made;
}

// Controls whose contracts answer a null out pointer otherwise than E_POINTER.
TEST(PropertyKit, ControlsGiveTheirOwnAnswerForANullOutPointer)
{
    atl::CComPtr<IFqListItem> listItem = Make<IFqListItem>(IID_IFqListItem);
    atl::CComPtr<IFqTabButton> tab = Make<IFqTabButton>(IID_IFqTabButton);
    atl::CComPtr<IFqComboBoxList> list = Make<IFqComboBoxList>(IID_IFqComboBoxList);
    atl::CComPtr<IFqComboBoxList2> list2 = Make<IFqComboBoxList2>(IID_IFqComboBoxList2);
    atl::CComPtr<IFqMenuItem> menuItem = Make<IFqMenuItem>(IID_IFqMenuItem);
    atl::CComPtr<IFqPaddingEffect> padding = Make<IFqPaddingEffect>(IID_IFqPaddingEffect);
    // Has to come before the table, because the table's initialisers already call the getters
    // through these pointers.
    ASSERT_TRUE(listItem && tab && list && list2 && menuItem && padding);
    // Holds the answers themselves, not the calls: each getter runs once while the array is
    // filled, and the loop below merely compares.
    struct Case {
        const char *getter;
        HRESULT answer, expected;
    } cases[] = {
        {"list item style", listItem->get_style(nullptr), E_FAIL},
        {"list item clrText", listItem->get_clrText(nullptr), E_FAIL},
        {"tab button textimagerelation", tab->get_textimagerelation(nullptr), E_FAIL},
        {"combo list itemHeight", list->get_itemHeight(nullptr), E_INVALIDARG},
        {"combo list multiple", list->get_multiple(nullptr), E_INVALIDARG},
        {"third combo list GetCount", list2->GetCount(nullptr), E_INVALIDARG},
        {"third combo list GetCurSel", list2->GetCurSel(nullptr), E_INVALIDARG},
        {"third combo list GetHotItem", list2->GetHotItem(nullptr), E_INVALIDARG},
        {"menu item cmdId", menuItem->get_cmdId(nullptr), E_INVALIDARG},
        {"menu item check", menuItem->get_check(nullptr), E_INVALIDARG},
        {"menu item text", menuItem->get_text(nullptr), E_INVALIDARG},
        {"padding effect padding", padding->get_padding(nullptr), E_INVALIDARG},
        {"padding effect normalDraw", padding->get_normalDraw(nullptr), E_INVALIDARG},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, c.answer) << c.getter;
    // The casts give the braced list one common element type, without which its type could not be
    // deduced. The loop above uses EXPECT, so a wrong answer does not keep the elements from being
    // detached.
    for (IFqElement *element : {static_cast<IFqElement *>(listItem), static_cast<IFqElement *>(tab),
                                static_cast<IFqElement *>(list), static_cast<IFqElement *>(list2),
                                static_cast<IFqElement *>(menuItem), static_cast<IFqElement *>(padding)})
        element->Detach();
}

} // namespace
