/*
 * Tests the registry wrapper against the current user's real registry: typed values, sub-keys,
 * iteration, tree deletion and the handle's reference count. The fixture creates a key first and
 * Root() opens it anew, so whatever a test puts below it goes away with it. Thrown() turns an
 * exception into a value, which lets failures be compared by method text and code. CountingHandle
 * watches for the moment of the real close and needs no key of the fixture.
 */
#include "RegistryKey.h"

#include <gtest/gtest.h>

#include <set>
#include <stdio.h>
#include <string>

namespace {

// Each run works below its own key under HKCU\Software and removes it afterwards.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t name[96];
        // Process id and tick count keep two runs apart; at most 28 + 10 + 1 + 10 characters and
        // the terminator fit well into the 96.
        swprintf(name, 96, L"Software\\SolvaneEngineTests-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        m_path = name;
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str()); }

    CRegistryKey Root() const { return CRegistryKey(HKEY_CURRENT_USER, m_path.c_str()); }

    std::wstring m_path;
};

// Runs f and returns a copy of the CExceptionBase it throws. If f returns normally, the text and
// the code 0xFFFFFFFF match no expected case, so a missing exception shows up as a failed
// comparison. Other exception types pass through.
template <class F>
CExceptionBase Thrown(F f)
{
    try
    {
        f();
    }
    catch (const CExceptionBase& e)
    {
        return e;
    }
    return CExceptionBase(L"(nothing thrown)", 0xFFFFFFFF);
}

// Counts the calls of Close and still lets the base class close the key. The counter lives outside
// the object, so it can be read after the last reference is given up.
class CountingHandle : public CRegistryHandle
{
public:
    CountingHandle(HKEY key, int* closes) : CRegistryHandle(key), m_closes(closes) {}

protected:
    void Close() override
    {
        ++*m_closes;
        CRegistryHandle::Close();
    }

private:
    int* m_closes;
};

}  // namespace

TEST_F(RegistryTest, ValuesWriteAndReadBack)
{
    CRegistryKey key = Root();
    key.SetValue(L"Text", L"hello", REG_SZ);
    key.SetValue(L"Expand", L"%TEMP%\\x", REG_EXPAND_SZ);
    key.SetValue(L"Number", DWORD(0x12345678), REG_DWORD);
    // The zero byte in the middle shows that the length counts and not a terminator; the expected
    // string is built with length 4 for the same reason.
    const BYTE bytes[] = {0x0A, 0xFF, 0x00, 0x7F};
    key.SetValue(L"Bytes", bytes, sizeof(bytes));
    key.SetValue(L"Empty", L"", REG_SZ);

    std::wstring text;
    EXPECT_TRUE(key.QueryValue(L"Text", text));
    EXPECT_EQ(L"hello", text);
    EXPECT_TRUE(key.QueryValue(L"Expand", text));
    EXPECT_EQ(L"%TEMP%\\x", text);
    EXPECT_TRUE(key.QueryValue(L"Empty", text));
    EXPECT_EQ(L"", text);

    DWORD number = 0;
    EXPECT_TRUE(key.QueryValue(L"Number", number));
    EXPECT_EQ(0x12345678u, number);

    std::string data;
    DWORD size = 0;
    EXPECT_TRUE(key.QueryValue(L"Bytes", data, &size));
    EXPECT_EQ(4u, size);
    EXPECT_EQ(std::string("\x0A\xFF\x00\x7F", 4), data);

    // The text is written with its terminator.
    DWORD type = 0, stored = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key.GetKey(), L"Text", nullptr, &type, nullptr, &stored));
    // Five letters and the terminator are 6 characters of 2 bytes each, which makes 12.
    EXPECT_EQ(12u, stored);

    key.FlushKey();
}

TEST_F(RegistryTest, TypeMismatchIsFalseAndLeavesOutputUnchanged)
{
    CRegistryKey key = Root();
    key.SetValue(L"Number", DWORD(7), REG_DWORD);
    key.SetValue(L"Text", L"abc", REG_SZ);
    const BYTE four[] = {1, 2, 3, 4};
    // Four bytes are as long as a DWORD, so here only the stored type can make the read fail.
    key.SetValue(L"Four", four, 4);

    std::wstring text = L"unchanged";
    EXPECT_FALSE(key.QueryValue(L"Number", text));
    EXPECT_EQ(L"unchanged", text);

    DWORD number = 99;
    EXPECT_FALSE(key.QueryValue(L"Text", number));
    EXPECT_FALSE(key.QueryValue(L"Four", number));
    EXPECT_EQ(99u, number);

    std::string bytes = "keep";
    EXPECT_FALSE(key.QueryValue(L"Text", bytes, nullptr));
    EXPECT_EQ("keep", bytes);

    // A REG_DWORD of the wrong size is an error with code 0.
    const BYTE two[] = {1, 2};
    // The raw call is needed to store two bytes as REG_DWORD; the wrapper's number overload takes
    // a whole DWORD.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.GetKey(), L"Short", 0, REG_DWORD, two, 2));
    CExceptionBase e = Thrown([&] { key.QueryValue(L"Short", number); });
    EXPECT_EQ(L"CRegistryKey::QueryValue()", e.GetWhere());
    EXPECT_EQ(0u, e.GetCode());
}

TEST_F(RegistryTest, FailuresCarryMethodTextAndCode)
{
    CRegistryKey key = Root();
    struct Case
    {
        const wchar_t* where;
        DWORD code;
        CExceptionBase thrown;
    };
    std::wstring text;
    // The failing calls run while the array is filled, in the order written, and the loop below
    // only compares. DeleteKeyTree reports the constructor's text because its failure arises on
    // opening the key.
    Case cases[] = {
        {L"CRegistryKey::CRegistryKey(HKEY hKey ...)", ERROR_FILE_NOT_FOUND,
         Thrown([&] { CRegistryKey(HKEY_CURRENT_USER, (m_path + L"\\missing").c_str()); })},
        {L"CRegistryKey::CRegistryKey(HKEY hKey ...)", ERROR_FILE_NOT_FOUND,
         Thrown([&] { key.OpenSubKey(L"missing", KEY_READ); })},
        {L"CRegistryKey::QueryValue()", ERROR_FILE_NOT_FOUND, Thrown([&] { key.QueryValue(L"missing", text); })},
        {L"CRegistryKey::DeleteValue()", ERROR_FILE_NOT_FOUND, Thrown([&] { key.DeleteValue(L"missing"); })},
        {L"CRegistryKey::DeleteKey()", ERROR_FILE_NOT_FOUND, Thrown([&] { key.DeleteKey(L"missing"); })},
        {L"CRegistryKey::SetValue()", ERROR_INVALID_FLAGS, Thrown([&] { key.SetValue(L"x", L"text", REG_DWORD); })},
        {L"CRegistryKey::SetValue()", ERROR_INVALID_FLAGS, Thrown([&] { key.SetValue(L"x", DWORD(1), REG_SZ); })},
        {L"CRegistryKey::CreateKey()", ERROR_KEY_DELETED, Thrown([&] {
             // gone still holds an open handle when its key is deleted, so Windows answers the
             // next creation through it with ERROR_KEY_DELETED instead of "not found".
             CRegistryKey gone = key.CreateKey(L"Gone");
             key.DeleteKey(L"Gone");
             gone.CreateKey(L"child");
         })},
        {L"CRegistryKey::CRegistryKey(HKEY hKey ...)", ERROR_FILE_NOT_FOUND,
         Thrown([&] { key.DeleteKeyTree(L"missing"); })},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.where, c.thrown.GetWhere());
        EXPECT_EQ(c.code, c.thrown.GetCode()) << c.where;
    }
    // The error text is the system's message for the code.
    EXPECT_GT(wcslen(cases[0].thrown.GetErrorText()), 0u);
    // A code without a message ends the lookup; it never spins.
    CExceptionBase unknown(L"x", 0x2000ABCD);
    EXPECT_NE(nullptr, unknown.GetErrorText());
    EXPECT_FALSE(key.HasSubKey(L"x"));
}

TEST_F(RegistryTest, CreateKeyReportsWhetherItExisted)
{
    CRegistryKey key = Root();
    // 5 is neither of the two answers, so the check for 0 also proves that CreateKey wrote to it.
    BOOL existed = 5;
    CRegistryKey child = key.CreateKey(L"Child", L"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &existed);
    EXPECT_EQ(0, existed);
    child.SetValue(L"v", DWORD(1));
    key.CreateKey(L"Child", L"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &existed);
    EXPECT_EQ(1, existed);
    EXPECT_TRUE(key.HasSubKey(L"Child"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, (m_path + L"\\Child").c_str()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, (m_path + L"\\Other").c_str()));
}

TEST_F(RegistryTest, SubKeyIteration)
{
    CRegistryKey key = Root();
    EXPECT_TRUE(key.BeginSubkeyIteration() == key.EndSubkeyIteration());

    const std::set<std::wstring> names = {L"a", L"bb", L"a much longer sub-key name", L"\x4e2d\x6587"};
    for (const std::wstring& n : names)
        key.CreateKey(n.c_str());

    std::set<std::wstring> seen;
    int count = 0;
    for (CRegistryKey::SubkeyIterator it = key.BeginSubkeyIteration(); it != key.EndSubkeyIteration(); ++it)
    {
        // A set compares the names without relying on their order, but hides repeats; the separate
        // count catches a name returned twice.
        seen.insert(it.GetName());
        ++count;
    }
    EXPECT_EQ(names, seen);
    EXPECT_EQ(4, count);

    // Copies of an iterator are equal and advance independently.
    CRegistryKey::SubkeyIterator first = key.BeginSubkeyIteration();
    CRegistryKey::SubkeyIterator copy = first;
    EXPECT_TRUE(first == copy);
    ++copy;
    EXPECT_TRUE(first != copy);
}

TEST_F(RegistryTest, ValueIteration)
{
    CRegistryKey key = Root();
    EXPECT_TRUE(key.BeginValueIteration() == key.EndValueIteration());

    const BYTE bin[] = {0x0A, 0xFF};
    key.SetValue(L"Bin", bin, 2);
    key.SetValue(L"Dw", DWORD(0xCAFE), REG_DWORD);
    key.SetValue(L"Sz", L"text value", REG_SZ);
    // The cast selects the byte overload, and size 0 stores a value without data.
    key.SetValue(L"NoData", static_cast<const BYTE*>(nullptr), 0);

    int count = 0;
    for (CRegistryKey::ValueIterator it = key.BeginValueIteration(); it != key.EndValueIteration(); ++it)
    {
        ++count;
        std::wstring name = it.GetName();
        // The text set beforehand shows whether GetValueAsString wrote: for the value without data
        // it must stay.
        std::wstring text = L"before";
        it.GetValueAsString(text);
        DWORD dw = 0;
        if (name == L"Bin")
        {
            EXPECT_EQ(DWORD(REG_BINARY), it.GetType());
            EXPECT_EQ(L"0aff", text);
            EXPECT_EQ(std::string("\x0A\xFF", 2), it.GetValueAsBytes());
            EXPECT_FALSE(it.GetValueAsDWord(dw));
        }
        else if (name == L"Dw")
        {
            EXPECT_EQ(DWORD(REG_DWORD), it.GetType());
            EXPECT_TRUE(it.GetValueAsDWord(dw));
            EXPECT_EQ(0xCAFEu, dw);
            // The bytes are shown in stored order, lowest first: 0x0000CAFE lies in memory as FE
            // CA 00 00.
            EXPECT_EQ(L"feca0000", text);
        }
        else if (name == L"Sz")
        {
            EXPECT_EQ(L"text value", text);
            EXPECT_EQ(22u, it.GetDataSize());
        }
        else if (name == L"NoData")
        {
            EXPECT_EQ(0u, it.GetDataSize());
            EXPECT_EQ(L"before", text);
        }
        else
            ADD_FAILURE() << "unexpected value";
    }
    EXPECT_EQ(4, count);
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesEveryLevel)
{
    CRegistryKey key = Root();
    CRegistryKey top = key.CreateKey(L"Top");
    top.SetValue(L"v", L"1");
    for (const wchar_t* path : {L"A", L"A\\B", L"A\\B\\C", L"A\\D", L"E", L"F"})
        top.CreateKey(path).SetValue(L"x", DWORD(2));

    key.DeleteKeyTree(L"Top");
    EXPECT_FALSE(key.HasSubKey(L"Top"));
    // The tree's parent must survive: it can still be iterated and has no sub-key left.
    EXPECT_TRUE(key.BeginSubkeyIteration() == key.EndSubkeyIteration());
}

// Follows the count: 1 from new, 2 after AddRef, 3 with the iterator, 2 after the first Release, 1
// once the iterator is gone, 0 after the second Release. Only the step to 0 closes the key.
TEST(RegistryHandle, LastReleaseClosesOnce)
{
    HKEY raw = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw));
    int closes = 0;
    CRegistryHandle* handle = new CountingHandle(raw, &closes);
    EXPECT_EQ(handle, CRegistryHandle::AddRef(handle));
    EXPECT_EQ(nullptr, CRegistryHandle::AddRef(nullptr));
    {
        // Iterators hold their own reference.
        CRegSubKeyIterator it(handle);
        EXPECT_EQ(nullptr, handle->Release());
        EXPECT_EQ(0, closes);
    }
    EXPECT_EQ(0, closes);
    EXPECT_EQ(nullptr, handle->Release());
    EXPECT_EQ(1, closes);
}
