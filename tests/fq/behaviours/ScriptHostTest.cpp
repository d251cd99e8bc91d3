// The script element as markup uses it: a window whose script (JScript and VBScript alike) reaches its
// frames by name, moves and hides them, handles their size changes and the button's clicks made with
// real input messages, attaches and detaches handlers; elements attached later become reachable; code
// queued before the engine starts runs once at the start; script files come through the virtual file
// system; script errors reach the error box with their line and never end the process; scripts cannot
// create outside objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "behaviours/script/CFqCoScript.h"
#include "behaviours/script/CFqScriptSite.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "mirrane/JvFileSystem.h"
#include "FqButton.h"
#include "FqFrame.h"
#include "FqScript.h"
#include "../controls/basic/ControlsTestSupport.h"
#include "FrameMsgTestSupport.h"

using atl::CComPtr;

namespace {

struct ErrorBox {
    std::vector<std::wstring> texts;
    int answer = IDYES;
};
ErrorBox g_box;

int RecordError(LPCWSTR text, LPCWSTR caption)
{
    g_box.texts.push_back(std::wstring(caption) + L"|" + text);
    return g_box.answer;
}

// The error box replaced for one test.
class ErrorBoxScope {
public:
    ErrorBoxScope()
    {
        g_box = ErrorBox();
        m_old = CFqScriptSite::SetErrorPrompt(&RecordError);
    }
    ~ErrorBoxScope() { CFqScriptSite::SetErrorPrompt(m_old); }

private:
    CFqScriptSite::ErrorPrompt m_old;
};

// The error texts for a failure message (ASCII enough to read).
std::string Narrow(const std::vector<std::wstring> &texts)
{
    std::string out;
    for (const std::wstring &text : texts)
        for (wchar_t c : text)
            out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring ConfigOf(IFqElement *element)
{
    atl::CComBSTR text;
    if (element)
        element->get_config(&text);
    return text.m_str ? text.m_str : L"";
}

// A global variable of the engine, read through the script element's "bin".
VARIANT Global(IFqScript *script, const wchar_t *name)
{
    VARIANT result;
    VariantInit(&result);
    VARIANT bin;
    VariantInit(&bin);
    if (FAILED(script->get_bin(&bin)) || V_VT(&bin) != VT_DISPATCH)
        return result;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    DISPPARAMS none = {};
    if (SUCCEEDED(V_DISPATCH(&bin)->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        V_DISPATCH(&bin)->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr);
    VariantClear(&bin);
    return result;
}

std::wstring GlobalText(IFqScript *script, const wchar_t *name)
{
    VARIANT value = Global(script, name);
    std::wstring text;
    if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)) && V_BSTR(&value))
        text = V_BSTR(&value);
    VariantClear(&value);
    return text;
}

HRESULT Load(IFqScript *script, const wchar_t *code) { return script->LoadCode(atl::CComBSTR(code).m_str); }

// ---- a window with a script, in each language

struct LanguageCase {
    const char *label;
    const char *language; // as markup writes it
    const char *code;     // runs at the start
    const wchar_t *detachClick;
    const wchar_t *touchLate;
};

// The script sits between the frames it reaches at once and "late", which is attached after it started.
const char kWindowMarkup[] =
    "<Win name='main' rect='0,0,300,200'><children>"
    "<Frame name='box' rect='10,10,60,40'/>"
    "<Frame name='other' rect='70,10,120,40'/>"
    "<Button name='ok' rect='20,100,100,130' text='OK'/>"
    "<Script name='host' language='%s' code='%s'/>"
    "<Frame name='late' rect='150,10,200,40'/>"
    "</children></Win>";

const LanguageCase kLanguages[] = {
    {"JScript", "javascript",
     "var clicks = 0;&#10;"
     "box.put_location(15, 25);&#10;"
     "other.hidden = true;&#10;"
     "box.OnSize = function (w, h) { box.config = \"size \" + w + \",\" + h; };&#10;"
     "ok.OnClick.attachEvent(function () { clicks++; ok.text = \"clicked \" + clicks; });&#10;",
     L"ok.OnClick.detachEvent(0);", L"late.config = \"seen \" + late.sizeX;"},
    // Handlers are objects whose default method runs (VBScript's own form of a function value).
    {"VBScript", "VBScript",
     "Dim clicks&#10;clicks = 0&#10;"
     "box.put_location 15, 25&#10;"
     "other.hidden = True&#10;"
     "Class BoxSized&#10;Public Default Sub Run(w, h)&#10;box.config = \"size \" &amp; w &amp; \",\" &amp; h&#10;"
     "End Sub&#10;End Class&#10;"
     "Class OkClicked&#10;Public Default Sub Run()&#10;clicks = clicks + 1&#10;ok.text = \"clicked \" &amp; clicks&#10;"
     "End Sub&#10;End Class&#10;"
     "box.OnSize.attachEvent New BoxSized&#10;"
     "ok.OnClick.attachEvent New OkClicked&#10;",
     L"ok.OnClick.detachEvent 0", L"late.config = \"seen \" & late.sizeX"},
};

class ScriptWindowTest : public MarkupWindowFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ScriptWindowTest, ScriptReachesFramesByNameAndHandlesTheirEvents)
{
    ErrorBoxScope box;
    const LanguageCase &c = GetParam();
    char markup[2048];
    snprintf(markup, sizeof markup, kWindowMarkup, c.language, c.code);
    ASSERT_NO_FATAL_FAILURE(Open(markup, 300, 200));
    CComPtr<IFqScript> script = Find<IFqScript>(L"host");
    CComPtr<IFqFrame> frame = Find<IFqFrame>(L"box"), other = Find<IFqFrame>(L"other"), late = Find<IFqFrame>(L"late");
    CComPtr<IFqButton> ok = Find<IFqButton>(L"ok");
    ASSERT_TRUE(script && frame && other && late && ok);
    EXPECT_TRUE(g_box.texts.empty()) << Narrow(g_box.texts);

    // Moved and hidden by the code of the markup.
    POINT location = {};
    frame->get_location(&location);
    EXPECT_EQ(15, location.x);
    EXPECT_EQ(25, location.y);
    BOOL hidden = FALSE;
    other->get_hidden(&hidden);
    EXPECT_TRUE(hidden);

    // OnSize with the new size.
    frame->put_size(SIZE{120, 40});
    EXPECT_EQ(L"size 120,40", ConfigOf(frame));

    // OnClick on a click of real input; detached, the next click runs nothing.
    Click(60, 115);
    PumpMessages();
    atl::CComBSTR text;
    ok->get_text(&text);
    EXPECT_STREQ(L"clicked 1", text.m_str);
    EXPECT_EQ(S_OK, Load(script, c.detachClick));
    Click(60, 115);
    PumpMessages();
    text.Empty();
    ok->get_text(&text);
    EXPECT_STREQ(L"clicked 1", text.m_str);

    // Attached after the script started: published when it attached.
    EXPECT_EQ(S_OK, Load(script, c.touchLate));
    EXPECT_EQ(L"seen 50", ConfigOf(late));
    EXPECT_TRUE(g_box.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptWindowTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase> &info) { return std::string(info.param.label); });

// ---- the element alone

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override
    {
        for (IFqElement *element : m_made)
            element->Detach();
        m_made.clear();
        CoUninitialize();
    }
    template <class I>
    CComPtr<I> Make(REFIID key, const wchar_t *name = nullptr)
    {
        CComPtr<I> made;
        if (FAILED(Util::Fq::CreateObject(key, key, reinterpret_cast<void **>(&made))) || !made)
            return made;
        if (name)
            made->put_name(atl::CComBSTR(name).m_str);
        m_made.push_back(CComPtr<IFqElement>(made.p));
        return made;
    }
    CComPtr<IFqScript> MakeScript(IFqElement *host)
    {
        CComPtr<IFqScript> script = Make<IFqScript>(IID_IFqScript);
        if (script && host)
            script->AttachTo(host, nullptr);
        return script;
    }

    ErrorBoxScope m_box;
    std::vector<CComPtr<IFqElement>> m_made;
};

TEST_F(ScriptHostTest, CodeQueuedBeforeTheStartRunsOnceAtTheStartAndLaterCodeAtOnce)
{
    CComPtr<IFqScript> script = MakeScript(nullptr);
    ASSERT_TRUE(script);
    EXPECT_EQ(S_FALSE, Load(script, L"var runs = (typeof runs == 'undefined' ? 0 : runs) + 1; var order = 'a';"));
    EXPECT_EQ(S_FALSE, Load(script, L"order += 'b';"));
    EXPECT_EQ(S_FALSE, Load(script, L"")); // queued, parses nothing
    EXPECT_EQ(E_INVALIDARG, script->LoadCode(nullptr));
    EXPECT_EQ(E_INVALIDARG, script->LoadCodeFile(nullptr));
    // Chosen before the start; after it the language stays.
    EXPECT_EQ(E_INVALIDARG, script->put_language(atl::CComBSTR(L"perl").m_str));
    EXPECT_EQ(S_OK, script->put_language(atl::CComBSTR(L"JavaScript").m_str));
    VARIANT bin;
    VariantInit(&bin);
    EXPECT_EQ(S_OK, script->get_bin(&bin));
    EXPECT_EQ(VT_EMPTY, V_VT(&bin));

    ASSERT_EQ(S_OK, script->Init());
    EXPECT_EQ(L"1", GlobalText(script, L"runs"));
    EXPECT_EQ(L"ab", GlobalText(script, L"order"));
    EXPECT_EQ(S_OK, Load(script, L"order += 'c';"));
    EXPECT_EQ(L"ab" L"c", GlobalText(script, L"order"));
    EXPECT_EQ(S_OK, script->put_language(atl::CComBSTR(L"vbscript").m_str));
    EXPECT_EQ(S_OK, Load(script, L"order += 'd';")); // still JScript
    EXPECT_EQ(L"abcd", GlobalText(script, L"order"));
    EXPECT_EQ(L"1", GlobalText(script, L"runs"));
    // JSON is there (the newer JScript built-ins).
    EXPECT_EQ(S_OK, Load(script, L"var json = JSON.stringify({a: 1});"));
    EXPECT_EQ(L"{\"a\":1}", GlobalText(script, L"json"));
    EXPECT_TRUE(g_box.texts.empty());
}

TEST_F(ScriptHostTest, NamesArePublishedDepthFirstAndTheFirstOfANameWins)
{
    CComPtr<IFqFrame> host = Make<IFqFrame>(IID_IFqFrame, L"host");
    CComPtr<IFqFrame> outer = Make<IFqFrame>(IID_IFqFrame, L"twin"), inner = Make<IFqFrame>(IID_IFqFrame, L"deep");
    CComPtr<IFqFrame> second = Make<IFqFrame>(IID_IFqFrame, L"twin");
    ASSERT_TRUE(host && outer && inner && second);
    ASSERT_EQ(S_OK, host->InsertChild(outer, nullptr));
    ASSERT_EQ(S_OK, outer->InsertChild(inner, nullptr));
    ASSERT_EQ(S_OK, host->InsertChild(second, nullptr));
    CComPtr<IFqScript> script = MakeScript(host);
    ASSERT_EQ(S_OK, script->Init());

    EXPECT_EQ(S_OK, Load(script, L"host.config = 'h'; twin.config = 'first'; deep.config = 'd'; me.LoadCode('var m = 1;');"));
    EXPECT_EQ(L"h", ConfigOf(host));
    EXPECT_EQ(L"first", ConfigOf(outer));
    EXPECT_EQ(L"", ConfigOf(second));
    EXPECT_EQ(L"d", ConfigOf(inner));
    EXPECT_EQ(L"1", GlobalText(script, L"m"));

    // Attached below the host after the start: reachable; a later "twin" does not take the name.
    CComPtr<IFqFrame> below = Make<IFqFrame>(IID_IFqFrame, L"below"), third = Make<IFqFrame>(IID_IFqFrame, L"twin");
    ASSERT_EQ(S_OK, inner->InsertChild(below, nullptr));
    ASSERT_EQ(S_OK, host->InsertChild(third, nullptr));
    EXPECT_EQ(S_OK, Load(script, L"below.config = 'b'; twin.config = 'again';"));
    EXPECT_EQ(L"b", ConfigOf(below));
    EXPECT_EQ(L"again", ConfigOf(outer));
    EXPECT_EQ(L"", ConfigOf(third));

    // Detached, it stays reachable.
    ASSERT_EQ(S_OK, inner->RemoveChild(below));
    EXPECT_EQ(S_OK, Load(script, L"below.config = 'still';"));
    EXPECT_EQ(L"still", ConfigOf(below));
    EXPECT_TRUE(g_box.texts.empty());
}

TEST_F(ScriptHostTest, ScriptFilesComeThroughTheVirtualFileSystem)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring dir = std::wstring(folder) + L"fq_script_files\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    const char body[] = "var greeting = '\xE4\xBD\xA0\xE5\xA5\xBD'; var fromFile = (typeof order == 'undefined');";
    HANDLE out = CreateFileW((dir + L"init.js").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, body, sizeof body - 1, &written, nullptr);
    CloseHandle(out);
    ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, dir.c_str(), L"ScriptTest", 1, 0, 1));

    // "file" runs before "code", whatever the order of the attributes.
    MarkupScope scope;
    CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, scope.Build("<Frame name='page'><children>"
                                "<Script code=\"var order = 'code';\" file='ScriptTest:init.js'/>"
                                "<Script name='missing' file='ScriptTest:none.js'/>"
                                "</children></Frame>",
                                &root));
    CComPtr<IFqElement> found;
    ASSERT_EQ(S_OK, root->GetAttached(0, &found));
    atl::CComQIPtr<IFqScript> script(found.p);
    ASSERT_TRUE(script);
    EXPECT_EQ(L"\u4F60\u597D", GlobalText(script, L"greeting"));
    EXPECT_EQ(L"-1", GlobalText(script, L"fromFile"));
    EXPECT_EQ(L"code", GlobalText(script, L"order"));
    // A file that is not there: nothing parsed, no error.
    EXPECT_TRUE(g_box.texts.empty());

    root->Detach();
    FS::RemoveFileSystem(L"ScriptTest");
    DeleteFileW((dir + L"init.js").c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST_F(ScriptHostTest, AnErrorReachesTheBoxWithItsLineAndNoStopsTheScript)
{
    CComPtr<IFqFrame> host = Make<IFqFrame>(IID_IFqFrame, L"frame");
    CComPtr<IFqScript> script = MakeScript(host);
    ASSERT_EQ(S_OK, script->Init());
    ASSERT_EQ(S_OK, Load(script, L"var calls = 0;\n"
                                 L"frame.OnMouseLeave = function () {\n"
                                 L"  calls++; throw new Error('handler failed');\n"
                                 L"};\n"));
    SendFrameMsg(host, FQMSG_MOUSELEAVE);
    ASSERT_EQ(1u, g_box.texts.size());
    const std::wstring &text = g_box.texts[0];
    EXPECT_EQ(0u, text.find(L"Script|")) << "the caption";
    EXPECT_NE(std::wstring::npos, text.find(L"Line:3\n")) << std::string(text.begin(), text.end());
    EXPECT_NE(std::wstring::npos, text.find(L"handler failed"));
    EXPECT_EQ(L"1", GlobalText(script, L"calls"));

    // A parse error too; answered No, the engine is disconnected and the element stays.
    g_box.answer = IDNO;
    EXPECT_EQ(S_OK, Load(script, L"var ok = 1;\nthis is not script"));
    ASSERT_EQ(2u, g_box.texts.size());
    EXPECT_NE(std::wstring::npos, g_box.texts[1].find(L"Line:2\n")) << std::string(g_box.texts[1].begin(), g_box.texts[1].end());
    BOOL valid = FALSE;
    script->IsValid(&valid);
    EXPECT_TRUE(valid);
}

struct SafetyCase {
    const char *label;
    const wchar_t *language;
    const wchar_t *code; // sets "made" to what it got
};

TEST_F(ScriptHostTest, ScriptsCannotCreateOrBindOutsideObjects)
{
    // The object the scripts ask for exists here: refusing it is the host's doing.
    CLSID fso = {};
    ASSERT_EQ(S_OK, CLSIDFromProgID(L"Scripting.FileSystemObject", &fso));
    CComPtr<IUnknown> direct;
    ASSERT_EQ(S_OK, CoCreateInstance(fso, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void **>(&direct)));
    direct = nullptr;

    const SafetyCase cases[] = {
        {"ActiveXObject", L"javascript",
         L"var made = 'none'; try { made = typeof new ActiveXObject('Scripting.FileSystemObject'); } catch (e) {}"},
        {"GetObject", L"javascript", L"var made = 'none'; try { made = typeof GetObject('C:\\\\windows\\\\win.ini'); } catch (e) {}"},
        {"CreateObject", L"vbscript",
         L"Dim made\nmade = \"none\"\nOn Error Resume Next\nSet o = CreateObject(\"Scripting.FileSystemObject\")\n"
         L"If IsObject(o) Then made = \"object\"\n"},
        {"VBScript GetObject", L"vbscript",
         L"Dim made\nmade = \"none\"\nOn Error Resume Next\nSet o = GetObject(\"C:\\windows\\win.ini\")\n"
         L"If IsObject(o) Then made = \"object\"\n"},
    };
    for (const SafetyCase &c : cases) {
        CComPtr<IFqScript> script = MakeScript(nullptr);
        ASSERT_EQ(S_OK, script->put_language(atl::CComBSTR(c.language).m_str)) << c.label;
        ASSERT_EQ(S_OK, script->Init()) << c.label;
        Load(script, c.code);
        EXPECT_EQ(L"none", GlobalText(script, L"made")) << c.label;
    }
}

} // namespace
