// Ordering a list of elements by a comparer from outside: a consistent comparer gives its order (equal
// elements keep theirs); one that answers inconsistently or fails reorders what it likes but never makes
// the sort read outside the list, and every element stays exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ElementTestDoubles.h"
#include "elements/base/CFqSortSink.h"
#include "jv/JvString.h"
#include "runtime/CComSinkPtr.h"

namespace {

std::wstring NameOf(IFqElement *element)
{
    CJvBSTR name;
    element->get_name(&name);
    return name.GetString() ? name.GetString() : L"";
}

std::vector<atl::CComPtr<IFqElement>> Elements(const std::vector<std::wstring> &names)
{
    std::vector<atl::CComPtr<IFqElement>> elements;
    for (const std::wstring &name : names) {
        atl::CComPtr<IFqElement> element;
        element.Attach(NewPlainElement(name.c_str()));
        elements.push_back(element);
    }
    return elements;
}

std::vector<IFqElement *> Identities(const std::vector<atl::CComPtr<IFqElement>> &elements)
{
    std::vector<IFqElement *> same;
    for (const auto &element : elements)
        same.push_back(element.p);
    return same;
}

// The comparers under test, one member each.
class Comparers {
public:
    // By the first letter of the name only, so names that share it are equal.
    HRESULT ByFirstLetter(IFqElement *left, IFqElement *right, BOOL *before)
    {
        *before = NameOf(left)[0] < NameOf(right)[0];
        return S_OK;
    }
    HRESULT AlwaysBefore(IFqElement *, IFqElement *, BOOL *before)
    {
        *before = TRUE;
        return S_OK;
    }
    HRESULT Random(IFqElement *, IFqElement *, BOOL *before)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        *before = (m_seed >> 16) & 1;
        return S_OK;
    }
    HRESULT FailsSayingBefore(IFqElement *, IFqElement *, BOOL *before)
    {
        *before = TRUE;
        return E_FAIL;
    }

private:
    unsigned m_seed = 77;
};

} // namespace

TEST(SortElements, AConsistentComparerGivesItsOrderAndEqualsKeepTheirs)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < 60; ++i)
        names.push_back(std::wstring(1, static_cast<wchar_t>(L'a' + (i * 7) % 26)) + std::to_wstring(i));
    auto elements = Elements(names);
    Comparers comparers;
    CComSinkPtr<CFqSortSink<Comparers>> sorter;
    sorter.Create(&comparers)->Bind(&Comparers::ByFirstLetter);
    SortElements(elements, sorter.Get());

    std::vector<std::wstring> expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::wstring &a, const std::wstring &b) { return a[0] < b[0]; });
    std::vector<std::wstring> sorted;
    for (const auto &element : elements)
        sorted.push_back(NameOf(element));
    EXPECT_EQ(expected, sorted);

    // No comparer, or one whose owner went: the order stays.
    const auto before = Identities(elements);
    SortElements(elements, static_cast<IFqElementSort *>(nullptr));
    sorter->Unbind();
    SortElements(elements, sorter.Get());
    EXPECT_EQ(before, Identities(elements));
}

TEST(SortElements, AnInconsistentOrFailingComparerKeepsEveryElementOnce)
{
    const struct {
        const char *name;
        HRESULT (Comparers::*compare)(IFqElement *, IFqElement *, BOOL *);
    } cases[] = {
        {"always before", &Comparers::AlwaysBefore},
        {"random answers", &Comparers::Random},
        {"fails saying before", &Comparers::FailsSayingBefore},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t count : {2u, 17u, 200u}) {
            std::vector<std::wstring> names;
            for (size_t i = 0; i < count; ++i)
                names.push_back(std::to_wstring(i));
            auto elements = Elements(names);
            auto before = Identities(elements);
            Comparers comparers;
            CComSinkPtr<CFqSortSink<Comparers>> sorter;
            sorter.Create(&comparers)->Bind(c.compare);
            SortElements(elements, sorter.Get());
            auto after = Identities(elements);
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after) << count << " elements";
        }
    }
}
