// The element cache over the real theme manager and the shipped type definitions: one element per
// theme value name until it detaches, nothing cached for names without a value.
#include <gtest/gtest.h>

#include <fstream>

#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "jv/JvUtil.h"
#include "FqMarkupServices.h"

#include "DataTestSupport.h"
#include "ShippedTypedefs.h"

namespace {

// Sets up what building a cached element needs: the type definitions as a service, and a theme
// file parsed into the theme manager. Values are addressed as namespace, group and value name, so
// "logo" becomes "cache.g.logo".
class ElementCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        typedefs = LoadShippedTypedefs();
        ASSERT_TRUE(typedefs);
        ASSERT_EQ(S_OK, Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs));
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test runs going on at the same time from sharing a file.
        file = std::wstring(temp) + L"fq_element_cache_" + std::to_wstring(GetCurrentProcessId()) + L".xml";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the theme manager reads it. The markup in "logo" is escaped because it sits
        // inside an XML attribute.
        std::ofstream(file.c_str()) << "<?xml version='1.0' encoding='utf-8'?>\n"
                                       "<Theme namespace='cache'><TG name='g'>"
                                       "<TV name='logo' type='Element' value=\"&lt;Element name='cached'/&gt;\"/>"
                                       "<TV name='bad' type='Element' value='not markup'/>"
                                       "</TG></Theme>";
        atl::CComPtr<IFqThemeMgr> themes;
        ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqThemeMgr, nullptr, reinterpret_cast<void **>(&themes)));
        ASSERT_EQ(S_OK, themes->ParseThemeGroup(CJvBSTR(file.c_str()), CJvBSTR(L"cache")));
        ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqElementCacheMgr, L"", reinterpret_cast<void **>(&cache)));
    }
    void TearDown() override
    {
        cache = nullptr;
        Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
        DeleteFileW(file.c_str());
    }
    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IFqElementCacheMgr> cache;
    std::wstring file;
};

TEST_F(ElementCache, OneElementPerNameUntilItDetaches)
{
    GUID first = GUID_NULL, second = GUID_NULL;
    atl::CComPtr<IFqElement> a, b, c;
    ASSERT_EQ(S_OK, cache->GetElement(CJvBSTR(L"cache.g.logo"), CJvBSTR(L"Element"), &first, &a));
    ASSERT_TRUE(a);
    CJvBSTR name;
    a->get_name(&name);
    EXPECT_STREQ(L"cached", name.GetString());
    EXPECT_TRUE(IsEqualGUID(IID_IFqElement, first));
    // The type of the second request is not looked at.
    ASSERT_EQ(S_OK, cache->GetElement(CJvBSTR(L"cache.g.logo"), CJvBSTR(L"NoSuchType"), &second, &b));
    EXPECT_EQ(a.p, b.p);
    EXPECT_TRUE(IsEqualGUID(first, second));

    a->Detach();
    ASSERT_EQ(S_OK, cache->GetElement(CJvBSTR(L"cache.g.logo"), CJvBSTR(L"Element"), &second, &c));
    // The test still holds the first element, so its address cannot be reused and differing
    // pointers really mean two objects.
    EXPECT_NE(a.p, c.p) << "a new element after the first detached";
    c->Detach();
}

TEST_F(ElementCache, NamesWithoutAUsableValueFailAndCacheNothing)
{
    // The first name is not in the theme at all; the second has a value that does not parse as
    // markup.
    for (const wchar_t *name : {L"cache.g.none", L"cache.g.bad"}) {
        GUID id = IID_IFqDataSetter;
        // A raw pointer, because a smart pointer would try to release this made-up address.
        IFqElement *element = reinterpret_cast<IFqElement *>(0x4);
        EXPECT_EQ(E_FAIL, cache->GetElement(CJvBSTR(name), CJvBSTR(L"Element"), &id, &element));
        EXPECT_TRUE(IsEqualGUID(IID_IFqDataSetter, id)) << "out values untouched";
        EXPECT_EQ(reinterpret_cast<IFqElement *>(0x4), element);
    }
    // Without the type-definition service nothing new is built.
    Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
    GUID id = GUID_NULL;
    atl::CComPtr<IFqElement> element;
    // "logo" has a usable value, so the failure comes from the withdrawn service alone. TearDown
    // withdraws it a second time.
    EXPECT_EQ(E_FAIL, cache->GetElement(CJvBSTR(L"cache.g.logo"), CJvBSTR(L"Element"), &id, &element));
}

} // namespace
