// The metadata manager: "file|node" names, the ".gmd" twin first, the cache and its switch, the
// accepted markup roots, failures that name the file and the node, and a file of many nodes read in
// steps that grow with them.
#include <gtest/gtest.h>

#include "fq/FqCacheApi.h"
#include "fq/FqObjectApi.h"

#include "MarkupTestSupport.h"
#include "XmlNodeListSteps.h"

namespace {

const char kHead[] = "<?xml version='1.0' encoding='utf-8'?>\n";

class MetadataMgr : public MarkupFixture {
protected:
    void SetUp() override
    {
        MarkupFixture::SetUp();
        Util::Fq::GetCacheMetaData(&m_cacheBefore);
        manager = Service<IFqMetadataMgr>(IID_IFqMetadataMgr);
        ASSERT_TRUE(manager);
    }
    void TearDown() override
    {
        Util::Fq::SetCacheMetaData(m_cacheBefore);
        manager = nullptr;
        MarkupFixture::TearDown();
    }
    HRESULT Get(const std::wstring &path, atl::CComPtr<IJvData> &out)
    {
        out = nullptr;
        return manager->GetMetadata(CJvBSTR(path.c_str()), &out);
    }
    // The ".gmd" twin of the file (a name in the scratch folder) holding the tree.
    void WriteTwin(const std::wstring &file, IJvData *tree)
    {
        atl::CComPtr<IJvBuffer> bytes;
        Util::Data::CreateJvBuffer(&bytes);
        ASSERT_EQ(S_OK, tree->SaveBinary(bytes));
        Write(file + L".gmd", std::string(reinterpret_cast<const char *>(bytes->GetData()), bytes->GetSize()));
    }
    std::string Brushes(const char *root = "xtml")
    {
        return std::string(kHead) + "<" + root + "><Brush name='one' clrFrom='#010101'/><Brush name='two'/></" + root +
               ">";
    }

    atl::CComPtr<IFqMetadataMgr> manager;
    int m_cacheBefore = 1;
};

TEST_F(MetadataMgr, FileAndNodeNames)
{
    const std::wstring file = Write(L"a.xtml", Brushes());
    atl::CComPtr<IJvData> tree, one, whole, same;
    ASSERT_EQ(S_OK, Get(file, tree));
    EXPECT_EQ(2, tree->GetCount());
    ASSERT_EQ(S_OK, Get(file + L"|one", one));
    CJvBSTR iid;
    EXPECT_EQ(S_OK, one->GetString(L"iid", &iid));
    ASSERT_EQ(S_OK, Get(file + L"|", whole)) << "a separator at the end names the whole tree";
    EXPECT_EQ(2, whole->GetCount());
    EXPECT_EQ(E_FAIL, Get(file + L"|three", same));
    EXPECT_TRUE(Logged({file + L"|three"})) << "the failure names the file and the node";
    EXPECT_EQ(E_FAIL, Get(L"|" + file, same)) << "a separator first is part of the file name";
}

// A markup file of many named nodes is read in node-list steps that grow with the nodes, not with their
// square (a list read by index walks from the first child).
TEST_F(MetadataMgr, AFileOfManyNodesIsReadInStepsThatGrowWithTheNodes)
{
    Util::Fq::SetCacheMetaData(0);
    for (int count : {200, 800}) {
        std::string xml = std::string(kHead) + "<xtml>";
        for (int i = 0; i < count; ++i)
            xml += "<Brush name='b" + std::to_string(i) + "' clrFrom='#010101'/>";
        xml += "</xtml>";
        const std::wstring file = Write(L"many" + std::to_wstring(count) + L".xtml", xml);
        XmlNodeListSteps steps;
        ASSERT_TRUE(steps.Installed());
        atl::CComPtr<IJvData> tree;
        ASSERT_EQ(S_OK, Get(file, tree));
        EXPECT_EQ(count, tree->GetCount());
        EXPECT_LE(XmlNodeListSteps::Steps(), 4LL * count) << count << " nodes";
    }
}

TEST_F(MetadataMgr, TheTwinIsReadFirstAndTheXmlFileIsNotConsulted)
{
    const std::wstring file = Write(L"b.xtml", Brushes());
    atl::CComPtr<IJvData> twin, node;
    Util::Data::CreateJvData(&twin);
    Util::Data::CreateJvData(&node);
    node->PutString(L"iid", L"00000000-0000-0000-0000-000000000000");
    twin->PutData(L"fromTwin", node);
    WriteTwin(L"b.xtml", twin);

    atl::CComPtr<IJvData> tree, fromTwin;
    ASSERT_EQ(S_OK, Get(file, tree));
    EXPECT_EQ(1, tree->GetCount());
    EXPECT_EQ(S_OK, Get(file + L"|fromTwin", fromTwin));

    // Only the twin, without the XML file.
    const std::wstring alone = Path(L"alone.xtml");
    WriteTwin(L"alone.xtml", twin);
    EXPECT_EQ(S_OK, Get(alone + L"|fromTwin", fromTwin));
}

TEST_F(MetadataMgr, AnEmptyOrDamagedTwinIsNoEmptyTree)
{
    // Beside the XML file the XML is loaded instead; alone the load fails. Nothing empty is cached.
    struct Case {
        const char *what;
        std::string twin;
    } cases[] = {{"empty", ""}, {"damaged", "this is no binary tree"}};
    int n = 0;
    for (const Case &c : cases) {
        const std::wstring file = Write(L"c" + std::to_wstring(n) + L".xtml", Brushes());
        Write(L"c" + std::to_wstring(n) + L".xtml.gmd", c.twin);
        atl::CComPtr<IJvData> tree;
        ASSERT_EQ(S_OK, Get(file, tree)) << c.what;
        EXPECT_EQ(2, tree->GetCount()) << c.what << ": the XML stands in";
        EXPECT_TRUE(Logged({file + L".gmd"})) << c.what;

        const std::wstring alone = Path(L"d" + std::to_wstring(n++) + L".xtml");
        Write(alone.substr(m_folder.size()) + L".gmd", c.twin);
        EXPECT_EQ(E_FAIL, Get(alone, tree)) << c.what;
    }
}

TEST_F(MetadataMgr, TheCacheAndItsSwitch)
{
    const std::wstring file = Write(L"e.xtml", Brushes());
    Util::Fq::SetCacheMetaData(1);
    atl::CComPtr<IJvData> first, one, two;
    ASSERT_EQ(S_OK, Get(file, first));
    // The file changes on disk: with caching on, the tree loaded first is served, for every node.
    Write(L"e.xtml", std::string(kHead) + "<xtml><Brush name='other'/></xtml>");
    ASSERT_EQ(S_OK, Get(file + L"|one", one));
    ASSERT_EQ(S_OK, Get(file + L"|two", two));
    atl::CComPtr<IJvData> again;
    ASSERT_EQ(S_OK, Get(file, again));
    EXPECT_EQ(first.p, again.p) << "the cached tree itself, not a copy";

    // Switched off: a file loaded earlier is still served from the cache; a new one is loaded each time.
    Util::Fq::SetCacheMetaData(0);
    atl::CComPtr<IJvData> cached;
    ASSERT_EQ(S_OK, Get(file + L"|one", cached));
    const std::wstring fresh = Write(L"f.xtml", Brushes());
    atl::CComPtr<IJvData> a, b;
    ASSERT_EQ(S_OK, Get(fresh, a));
    ASSERT_EQ(S_OK, Get(fresh, b));
    EXPECT_NE(a.p, b.p);

    // ClearCache drops the files under a prefix only.
    Util::Fq::SetCacheMetaData(1);
    const std::wstring keep = Write(L"keep\\g.xtml", Brushes());
    atl::CComPtr<IJvData> kept, keptAgain;
    ASSERT_EQ(S_OK, Get(keep, kept));
    EXPECT_EQ(S_OK, manager->ClearCache(CJvBSTR(file.c_str())));
    atl::CComPtr<IJvData> reloaded;
    ASSERT_EQ(S_OK, Get(file, reloaded));
    EXPECT_NE(first.p, reloaded.p);
    EXPECT_EQ(1, reloaded->GetCount()) << "read again from the changed file";
    ASSERT_EQ(S_OK, Get(keep, keptAgain));
    EXPECT_EQ(kept.p, keptAgain.p);
}

TEST_F(MetadataMgr, MarkupRoots)
{
    struct Case {
        const char *root;
        HRESULT hr;
    } cases[] = {{"xtml", S_OK}, {"Config", S_OK}, {"UI", S_OK}, {"window", E_FAIL}};
    int n = 0;
    for (const Case &c : cases) {
        const std::wstring file = Write(L"r" + std::to_wstring(n++) + L".xml", Brushes(c.root));
        atl::CComPtr<IJvData> tree;
        EXPECT_EQ(c.hr, Get(file, tree)) << c.root;
    }
}

TEST_F(MetadataMgr, BadMarkupFailsNamingTheFileAndTheNode)
{
    struct Case {
        const char *what;
        std::string text;
        std::wstring node;
    } cases[] = {
        {"unknown class", std::string(kHead) + "<xtml><Brush name='ok'/><Gadget name='bad'/></xtml>", L"bad"},
        {"wrong type", std::string(kHead) + "<xtml><Frame name='frame' alpha='x'/></xtml>", L"frame"},
        {"not XML", "<xtml><unclosed></xtml>", L""},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::wstring file = Write(L"bad" + std::to_wstring(n++) + L".xtml", c.text);
        atl::CComPtr<IJvData> tree;
        EXPECT_EQ(E_FAIL, Get(file, tree)) << c.what;
        EXPECT_TRUE(Logged({c.node.empty() ? file : file + L"|" + c.node})) << c.what;
        // Not cached: once mended, the file loads.
        Write(file.substr(m_folder.size()), Brushes());
        EXPECT_EQ(S_OK, Get(file, tree)) << c.what;
    }
    atl::CComPtr<IJvData> tree;
    EXPECT_EQ(E_FAIL, Get(Path(L"missing.xtml"), tree));
    EXPECT_TRUE(Logged({Path(L"missing.xtml")}));
}

TEST_F(MetadataMgr, WithoutTheTypeDefinitionServiceNamedNodesFailTheLoad)
{
    Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
    const std::wstring file = Write(L"h.xtml", Brushes());
    atl::CComPtr<IJvData> tree;
    EXPECT_EQ(E_FAIL, Get(file, tree));
    const std::wstring unnamed = Write(L"i.xtml", std::string(kHead) + "<xtml><!-- nothing named --><Brush/></xtml>");
    EXPECT_EQ(S_OK, Get(unnamed, tree)) << "nothing to convert";
    ProvideShippedTypedefs();
    EXPECT_EQ(S_OK, Get(file, tree)) << "the failure was not cached";
}

} // namespace
