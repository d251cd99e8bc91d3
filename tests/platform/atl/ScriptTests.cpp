// Script clients of the test COM server: Wine's JScript engine in this process, and cscript in a
// child process. Objects are created by ProgID from script only in the child: Wine's JScript keeps
// one reference to the class factory per "new ActiveXObject", which would hold the server's lock
// for the rest of this process.
#include <gtest/gtest.h>

#include <activscp.h>

#include <cstring>
#include <string>

#include "AtlTestServer.h"
#include "AtlTestServerApi.h"
#include "AtlTestSupport.h"
#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "atl/ComVariant.h"

using namespace atl;

namespace {

const CLSID kClsidJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
// This id belongs to the 32-bit form of the parse interface. A 64-bit engine offers
// IActiveScriptParse64 under a different id, so the query in the test suits a 32-bit build.
const IID kIidActiveScriptParse32 = {0xbb1a2ae2, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};

// The calling convention must match the DLL's exports, because on 32-bit x86 a mismatch would
// unbalance the stack.
typedef HRESULT(STDAPICALLTYPE* EntryFn)();

// A script site that offers one named item, "calc".
class ScriptSite : public IActiveScriptSite {
public:
    // The item is borrowed without a reference, so the caller must keep it alive for as long as
    // the site is used.
    explicit ScriptSite(IUnknown* item) : m_item(item) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IActiveScriptSite)) {
            *ppv = static_cast<IActiveScriptSite*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the site lives on the test's stack and is never deleted by a
    // release. In return, the engine must have let go of it before the test's scope ends.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    // The engine calls this to turn a name it met in a script into an object. Returning a pointer
    // passes a reference to the engine, hence the AddRef.
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unknown, ITypeInfo** info) override
    {
        if (::lstrcmpW(name, L"calc") != 0)
            return TYPE_E_ELEMENTNOTFOUND;
        if (mask & SCRIPTINFO_IUNKNOWN) {
            *unknown = m_item;
            m_item->AddRef();
        }
        // Success with null type information is allowed; members are then found by name through
        // the object's IDispatch.
        if (mask & SCRIPTINFO_ITYPEINFO)
            *info = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError* error) override
    {
        EXCEPINFO excep = {};
        // The three strings filled in here belong to the caller. The description is copied into
        // lastError before they are freed, and SysFreeString accepts null for those left unset.
        error->GetExceptionInfo(&excep);
        lastError = excep.bstrDescription ? excep.bstrDescription : L"(no description)";
        ::SysFreeString(excep.bstrSource);
        ::SysFreeString(excep.bstrDescription);
        ::SysFreeString(excep.bstrHelpFile);
        return S_OK;
    }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }

    // Holds the latest error and is not cleared between expressions; it serves only to explain a
    // failed assertion.
    std::wstring lastError;

private:
    IUnknown* m_item;
};

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

class ScriptClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        m_path = atltest::ExeFolder() + L"atl_testserver.dll";
        // A full path keeps the DLL search order from picking up another file of the same name.
        m_module = ::LoadLibraryW(m_path.c_str());
        ASSERT_TRUE(m_module);
        // The step through void* avoids compiler warnings about casting between unlike function
        // pointer types.
        m_register = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(::GetProcAddress(m_module, "DllRegisterServer")));
        m_unregister =
            reinterpret_cast<EntryFn>(reinterpret_cast<void*>(::GetProcAddress(m_module, "DllUnregisterServer")));
        m_canUnloadNow = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(::GetProcAddress(m_module, "DllCanUnloadNow")));
        ASSERT_TRUE(m_register && m_unregister && m_canUnloadNow);
        ASSERT_EQ(S_OK, m_register());
    }
    // This runs even when SetUp stopped at a failed assertion, hence the null checks.
    // Unregistering comes before FreeLibrary because the function's code lives in the module.
    void TearDown() override
    {
        if (m_unregister)
            m_unregister();
        if (m_module)
            ::FreeLibrary(m_module);
    }

    atltest::ComApartment m_com;
    std::wstring m_path;
    HMODULE m_module = nullptr;
    EntryFn m_register = nullptr;
    EntryFn m_unregister = nullptr;
    EntryFn m_canUnloadNow = nullptr;
};

TEST_F(ScriptClient, JScriptCallsTheServerByName)
{
    CComPtr<IDispatch> calc;
    ASSERT_EQ(S_OK, calc.CoCreateInstance(CLSID_FqAtlCalc, nullptr, CLSCTX_INPROC_SERVER));
    // Locals are destroyed in reverse order, so on an early return the engine goes before the site
    // it calls, and the site before the object it borrows.
    ScriptSite site(calc);
    CComPtr<IActiveScript> engine;
    ASSERT_EQ(S_OK, engine.CoCreateInstance(kClsidJScript, nullptr, CLSCTX_INPROC_SERVER));
    CComPtr<IActiveScriptParse32> parse;
    ASSERT_EQ(S_OK, engine->QueryInterface(kIidActiveScriptParse32, reinterpret_cast<void**>(&parse)));
    // The site is set first because the engine turns to it for the named item, and InitNew must
    // precede any parsing.
    ASSERT_EQ(S_OK, engine->SetScriptSite(&site));
    ASSERT_EQ(S_OK, parse->InitNew());
    // The name must equal the one GetItemInfo compares with; the visible flag lets scripts use it
    // as a global name.
    ASSERT_EQ(S_OK, engine->AddNamedItem(L"calc", SCRIPTITEM_ISVISIBLE));
    ASSERT_EQ(S_OK, engine->SetScriptState(SCRIPTSTATE_STARTED));

    struct Case {
        const wchar_t* expression;
        const wchar_t* expected;
    } cases[] = {
        {L"calc.Add(2, 3)", L"5"},
        {L"calc.Join('Fq', '界面')", L"Fq界面"},
        {L"(function () { calc.Name = 'named'; return calc.Name; })()", L"named"},
        {L"calc.Echo('echo') + calc.Scale(2, 3)", L"echo6"},
        {L"calc.Self().Add(20, 22)", L"42"},
        {L"(function () { try { calc.Fail(-2147024891); return 'no'; } catch (e) { return 'caught ' + e.number; } })()",
         L"caught -2147024891"},
        {L"(function () { try { calc.Subtract(1, 2); return 'no'; } catch (e) { return 'caught'; } })()", L"caught"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.expression));
        CComVariant result;
        EXCEPINFO excep = {};
        // The expression flag makes the engine hand back a value, which is why the cases with
        // statements are wrapped in functions called on the spot.
        HRESULT hr = parse->ParseScriptText(c.expression, nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION,
                                            &result, &excep);
        ASSERT_EQ(S_OK, hr) << Narrow(site.lastError);
        // Converting to text lets one comparison serve all cases: the number 5 becomes "5", while
        // "echo" plus 6 has already become "echo6" in the script.
        ASSERT_EQ(S_OK, result.ChangeType(VT_BSTR));
        EXPECT_STREQ(c.expected, result.bstrVal);
    }
    // Close makes the engine drop the site and the named item. The test's own pointers must go as
    // well before the unload check, since calc alone would keep the server in use.
    EXPECT_EQ(S_OK, engine->Close());
    parse.Release();
    engine.Release();
    calc.Release();
    // Every reference the engine took is given back.
    EXPECT_EQ(S_OK, m_canUnloadNow());
}

TEST_F(ScriptClient, CScriptInAChildProcessCallsTheServer)
{
    // GetTempPathW returns a path ending in a backslash, so the file name is appended directly.
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    struct Case {
        const char* name;
        const char* script;
        // The child reports through its exit code: 0 for success, 2 for a wrong result, 3 for an
        // exception, and 4 if Fail did not raise the expected number.
        DWORD expected;
    } cases[] = {
        {"calls",
         "try {\n"
         "  var c = new ActiveXObject('FqAtlTest.Calc.1');\n"
         "  c.Name = 'cscript';\n"
         "  if (c.Add(2, 3) != 5 || c.Join(c.Name, '!') != 'cscript!') WScript.Quit(2);\n"
         "  var failed = false;\n"
         "  try { c.Fail(-2147024891); } catch (e) { failed = (e.number == -2147024891); }\n"
         "  WScript.Quit(failed ? 0 : 4);\n"
         "} catch (e) { WScript.Quit(3); }\n",
         0},
        // The script's own failure path, so that a silent script error cannot pass as success.
        {"unknown class",
         "try { var c = new ActiveXObject('FqAtlTest.Missing'); WScript.Quit(0); } catch (e) { WScript.Quit(3); }\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring script = std::wstring(folder) + L"fqatl_client.js";
        // Both cases reuse one file name, and CREATE_ALWAYS truncates what is there. The file is
        // opened unshared, so it must be closed before cscript can read it.
        HANDLE file = ::CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ::WriteFile(file, c.script, static_cast<DWORD>(strlen(c.script)), &written, nullptr);
        ::CloseHandle(file);
        // The quotes keep a temporary path with spaces together as one argument.
        EXPECT_EQ(c.expected, atltest::RunChild(L"cscript.exe //nologo \"" + script + L"\""));
        ::DeleteFileW(script.c_str());
    }
}
