// Rows of the list and items of the tree from a data provider of the extensions, found by name through
// the data-source manager: filled ahead of the markup's own, replaced when the provider reports a change,
// each with its own copy of its node; bad references fill nothing, and a change that comes after the
// control went reaches nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"
#include "markup/data/CFqCoDataSourceMgr.h"
#include "runtime/CFqRefSink.h"
#include "FqData.h"
#include "FqList.h"
#include "FqTree.h"
#include "../basic/ControlsTestSupport.h"

using atl::CComPtr;

namespace {

// A provider whose data the test replaces; it tells its listeners when asked to.
class TestProvider : public CFqDispatchSink<IFqDataProvider, &IID_IFqDataProvider> {
public:
    STDMETHOD(ProviderOperation1)(LONG_PTR) override { return E_NOTIMPL; }
    STDMETHOD(GetData)(IJvDataRead **data) override
    {
        if (!data)
            return E_POINTER;
        *data = root;
        if (!root)
            return E_FAIL;
        root->AddRef();
        return S_OK;
    }
    STDMETHOD(AddListener)(IFqDataChangeListener *listener) override
    {
        listeners.push_back(CComPtr<IFqDataChangeListener>(listener));
        return S_OK;
    }
    STDMETHOD(ProviderOperation4)(LONG_PTR) override { return E_NOTIMPL; }
    void Change(IJvData *data)
    {
        root = data;
        for (auto &listener : listeners)
            listener->OnDataChanged(0);
    }
    CComPtr<IJvData> root;
    std::vector<CComPtr<IFqDataChangeListener>> listeners;
};

CComPtr<IJvData> NewNode()
{
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

CComPtr<IJvArray> NewArray()
{
    CComPtr<IJvArray> array;
    Util::Data::CreateJvArray(&array);
    return array;
}

// {"rows": [{name, size}...]} with a string entry among them, which is no row.
CComPtr<IJvData> FileRows(const std::vector<std::pair<const wchar_t *, int>> &files)
{
    CComPtr<IJvData> root = NewNode();
    CComPtr<IJvArray> rows = NewArray();
    for (const auto &file : files) {
        CComPtr<IJvData> row = NewNode();
        row->PutString(L"name", file.first);
        if (file.second >= 0)
            row->PutInt(L"size", file.second);
        rows->AddData(row);
    }
    rows->AddString(L"not a row");
    root->PutArray(L"rows", rows);
    root->PutString(L"title", L"not an array");
    return root;
}

CComPtr<IJvData> TreeNode(const wchar_t *text, const std::vector<const wchar_t *> &children)
{
    CComPtr<IJvData> node = NewNode();
    node->PutString(L"text", text);
    if (!children.empty()) {
        CComPtr<IJvArray> array = NewArray();
        for (const wchar_t *child : children)
            array->AddData(TreeNode(child, {}));
        node->PutArray(L"children", array);
    }
    return node;
}

CComPtr<IJvData> Groups(const std::vector<CComPtr<IJvData>> &groups)
{
    CComPtr<IJvData> root = NewNode();
    CComPtr<IJvArray> array = NewArray();
    for (const auto &group : groups)
        array->AddData(group);
    root->PutArray(L"groups", array);
    return root;
}

CComPtr<TestProvider> Register(const wchar_t *name, IJvData *data)
{
    CComPtr<TestProvider> provider;
    provider.Attach(new TestProvider());
    provider->root = data;
    CComPtr<IFqDataSourceMgr> manager;
    EXPECT_TRUE(Util::Fq::GetDataSourceMgr(&manager) && manager);
    if (manager)
        manager->RegisterSource(CJvBSTR(name), provider);
    return provider;
}

std::wstring Text(BSTR text) { return text ? text : L""; }

class ItemSourceFixture : public MarkupWindowFixture {
protected:
    // Every row as "cell|cell".
    std::vector<std::wstring> Rows(IFqListCtrl *list, int columns)
    {
        std::vector<std::wstring> rows;
        int count = 0;
        list->GetItemCount(&count);
        for (int i = 0; i < count; ++i) {
            CComPtr<IFqListItem> item;
            list->GetItem(i, &item);
            std::wstring row;
            for (int c = 0; c < columns; ++c) {
                CJvBSTR cell;
                item->GetSubItemText(c, &cell);
                row += (c ? L"|" : L"") + Text(cell);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The tree's items as "text(child,child)", top level in order.
    std::wstring Items(IFqTreeCtrl *tree, DWORD first)
    {
        std::wstring all;
        for (DWORD item = first; item;) {
            CComPtr<IFqTreeItem> element;
            CJvBSTR text;
            if (SUCCEEDED(tree->GetItem(item, &element)) && element)
                element->get_text(&text);
            all += (all.empty() ? L"" : L",") + Text(text);
            DWORD child = 0, next = 0;
            if (SUCCEEDED(tree->GetChildItem(item, &child)) && child)
                all += L"(" + Items(tree, child) + L")";
            if (FAILED(tree->GetNextSiblingItem(item, &next)))
                break;
            item = next;
        }
        return all;
    }
};

TEST_F(ItemSourceFixture, ListRowsComeFromTheProviderAndFollowItsChanges)
{
    CComPtr<TestProvider> provider = Register(L"testFiles", FileRows({{L"a.txt", 12}, {L"b.png", -1}}));
    Open("<Win name='main' rect='0,0,300,200'><children>"
         "<ListCtrl name='list' rect='0,0,300,200' dataFields='name|size' dataSource='testFiles.rows'><children>"
         "<ListColumn text='Name' width='100'/><ListColumn text='Size' width='60'/>"
         "<ListItem texts='own|1'/></children></ListCtrl></children></Win>",
         300, 200);
    CComPtr<IFqListCtrl> list = Find<IFqListCtrl>(L"list");
    ASSERT_TRUE(list);
    // The provider's rows ahead of the markup's, a missing field an empty cell, an entry that is no node
    // no row.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt|12", L"b.png|", L"own|1"}), Rows(list, 2));
    ASSERT_EQ(1u, provider->listeners.size()) << "the list listens to its provider";

    // Each row holds a copy of its node: a sort writes into the copy, never into the provider's data.
    CComPtr<IFqListItem> row;
    CComPtr<IJvData> data;
    ASSERT_EQ(S_OK, list->GetItem(0, &row));
    ASSERT_EQ(S_OK, row->GetData(&data));
    ASSERT_TRUE(data);
    CJvBSTR name;
    EXPECT_EQ(S_OK, data->GetString(L"name", &name));
    EXPECT_EQ(L"a.txt", Text(name));
    data->PutInt(L"nColumn", 1);
    CComPtr<IJvArray> rows;
    CComPtr<IJvData> first;
    provider->root->GetArray(L"rows", &rows);
    rows->GetData(0, &first);
    EXPECT_FALSE(first->HasKey(L"nColumn"));

    provider->Change(FileRows({{L"c.ogg", 7}}));
    EXPECT_EQ((std::vector<std::wstring>{L"c.ogg|7", L"own|1"}), Rows(list, 2)) << "the provider's rows replaced";
    provider->Change(nullptr);
    EXPECT_EQ((std::vector<std::wstring>{L"own|1"}), Rows(list, 2)) << "a provider without data gives no rows";

    list = nullptr;
    m_win->Destroy();
    m_win = nullptr;
    provider->Change(FileRows({{L"late.txt", 1}})); // reaches nothing
}

TEST_F(ItemSourceFixture, TreeItemsComeFromTheProviderWithTheirChildren)
{
    CComPtr<TestProvider> provider =
        Register(L"testPeople", Groups({TreeNode(L"Friends", {L"Ann", L"Bob"}), TreeNode(L"Work", {})}));
    Open("<Win name='main' rect='0,0,300,200'><children>"
         "<TreeCtrl name='tree' rect='0,0,300,200' style='39' dataSource='testPeople.groups'><children>"
         "<TreeItem text='Mine'/></children></TreeCtrl></children></Win>",
         300, 200);
    CComPtr<IFqTreeCtrl> tree = Find<IFqTreeCtrl>(L"tree");
    ASSERT_TRUE(tree);
    DWORD root = 0;
    ASSERT_EQ(S_OK, tree->GetRootItem(&root));
    EXPECT_EQ(L"Friends(Ann,Bob),Work,Mine", Items(tree, root));

    // An item's data is a copy of its node without the children, which are items of their own.
    const DWORD friends = root;
    CComPtr<IJvData> data;
    ASSERT_EQ(S_OK, tree->GetItemData(friends, &data));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->HasKey(L"text"));
    EXPECT_FALSE(data->HasKey(L"children"));

    provider->Change(Groups({TreeNode(L"Family", {L"Dad"})}));
    tree->GetRootItem(&root);
    EXPECT_EQ(L"Family(Dad),Mine", Items(tree, root)) << "the provider's items replaced";
}

// References that name no array fill nothing and break nothing.
TEST_F(ItemSourceFixture, BadReferencesFillNoRows)
{
    Register(L"testBad", FileRows({{L"a.txt", 1}}));
    for (const char *reference : {"nodot", ".rows", "testBad.", "testNoSuchSource.rows", "testBad.title",
                                  "testBad.nothing"}) {
        Open((std::string("<Win name='main' rect='0,0,300,200'><children><ListCtrl name='list' rect='0,0,300,200' "
                          "dataFields='name' dataSource='") +
              reference + "'><children><ListColumn text='Name' width='100'/></children></ListCtrl></children></Win>")
                 .c_str(),
             300, 200);
        CComPtr<IFqListCtrl> list = Find<IFqListCtrl>(L"list");
        ASSERT_TRUE(list) << reference;
        int count = -1;
        list->GetItemCount(&count);
        EXPECT_EQ(0, count) << reference;
        list = nullptr;
        m_win->Destroy();
        m_win = nullptr;
    }
}

} // namespace
