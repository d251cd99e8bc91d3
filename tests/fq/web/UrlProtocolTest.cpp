// The "jvfile:" protocol over a package root mounted on a folder of the test's own: MIME types from
// extensions and first bytes, the data, registered sources, the paths it refuses, bindings that share
// nothing, the counted scheme registration, and real URL bindings of the system's URL library.
#include "WebTestSupport.h"

#include <urlmon.h>

#include <fstream>
#include <memory>

#include "atl/ComBSTR.h"
#include "mirrane/JvFileSystem.h"
#include "web/CIEUrlBinding.h"
#include "web/CIEUrlProtocol.h"
#include "web/IFqUrlSource.h"

namespace {

const wchar_t kRoot[] = L"WebPkg:";
// The length is given because the bytes hold zeros: built from the literal alone, the string would
// end after the eight bytes before the first zero. With it, all 16 bytes reach the file and the
// comparisons.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// Binary mode keeps a line feed in the content from becoming two bytes, so the size on disk equals
// bytes.size(). The stream closes on return, which lets a binding open the file right after. An
// existing file is overwritten.
void WriteFile(const std::wstring &path, const std::string &bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a protocol reported to its sink.
class RecordingSink : public IInternetProtocolSink {
public:
    std::vector<std::pair<ULONG, std::wstring>> progress;
    std::vector<std::vector<ULONG>> data;
    std::vector<HRESULT> results;

    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IInternetProtocolSink) {
            *out = static_cast<IInternetProtocolSink *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The sink lives on the test's stack, so the counts are constants and Release deletes nothing;
    // it has to outlive the reports made to it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(Switch)(PROTOCOLDATA *) override { return S_OK; }
    STDMETHOD(ReportProgress)(ULONG code, LPCWSTR text) override
    {
        // A null text is kept as an empty string, so the two look alike in the record.
        progress.emplace_back(code, text ? text : L"");
        return S_OK;
    }
    STDMETHOD(ReportData)(DWORD flags, ULONG progressValue, ULONG progressMax) override
    {
        data.push_back({flags, progressValue, progressMax});
        return S_OK;
    }
    STDMETHOD(ReportResult)(HRESULT hr, DWORD, LPCWSTR) override
    {
        results.push_back(hr);
        return S_OK;
    }
    // The first verified MIME type. "(none)" means that no such report came, which differs from an
    // empty text: the noext row below expects a report whose text is empty.
    std::wstring MimeType() const
    {
        for (const auto &p : progress)
            if (p.first == BINDSTATUS_VERIFIEDMIMETYPEAVAILABLE)
                return p.second;
        return L"(none)";
    }
};

// A data source of program code: a fixed text, its calls counted.
class TextSource : public IFqUrlSource {
public:
    std::string text = "<p>from code</p>";
    // Switches that make Open or Read answer E_FAIL. A failed Open still counts in opens and
    // leaves its outputs unwritten.
    bool failOpen = false, failRead = false;
    int opens = 0, closes = 0;
    size_t at = 0;
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        *out = iid == IID_IUnknown ? static_cast<IUnknown *>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // A real count, because a test reads it back, but reaching zero deletes nothing: the object
    // belongs to the test's stack.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(Open)(BSTR, BSTR *mimeType, ULONG *size) override
    {
        ++opens;
        if (failOpen)
            return E_FAIL;
        // Each successful Open starts over at the first byte, so one source can serve several
        // bindings one after another.
        at = 0;
        *mimeType = SysAllocString(L"text/html");
        *size = static_cast<ULONG>(text.size());
        return S_OK;
    }
    STDMETHOD(Read)(void *buffer, ULONG wanted, ULONG *read) override
    {
        if (failRead) {
            *read = 0;
            return E_FAIL;
        }
        // Limited to what is left. The 16 bytes of text, asked for ten at a time, come as 10, 6
        // and then 0, each with S_OK: the end shows in the count, not in the result.
        const size_t n = std::min<size_t>(wanted, text.size() - at);
        memcpy(buffer, text.data() + at, n);
        at += n;
        *read = static_cast<ULONG>(n);
        return S_OK;
    }
    STDMETHOD(Close)() override
    {
        ++closes;
        return S_OK;
    }
    // Starts at one for the test's own hold, so a value of 1 means that nobody else keeps the
    // source.
    ULONG refs = 1;
};

// Reads until a call answers anything but S_OK. Bytes are appended before the result is looked at,
// so a last piece that comes with another code is kept, and got is reset each round so that a call
// leaving it alone adds nothing. chunk may not exceed the 64 bytes of buffer. The guard turns a
// protocol that does not end into a failed comparison instead of a hang.
std::string ReadAll(IInternetProtocol *binding, ULONG chunk = 5)
{
    std::string all;
    char buffer[64];
    for (int guard = 0; guard < 10000; ++guard) {
        ULONG got = 0;
        HRESULT hr = binding->Read(buffer, chunk, &got);
        all.append(buffer, got);
        if (hr != S_OK)
            break;
    }
    return all;
}

// Mounts a folder as the package root and takes the class factory from the protocol object itself.
// NewBinding asks that factory for the bindings a test drives by hand.
class UrlProtocol : public ActiveXTest {
protected:
    void SetUp() override
    {
        ActiveXTest::SetUp();
        ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, folder.path.c_str(), kRoot, TRUE, 0, TRUE));
        CreateDirectoryW((folder.path + L"sub").c_str(), nullptr);
        ASSERT_EQ(S_OK, CIEUrlProtocol::Create(&protocol.p));
        factory.QueryFrom(protocol);
        ASSERT_TRUE(factory);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the interfaces go first, then the root they served from, then the
        // base fixture.
        factory = nullptr;
        protocol = nullptr;
        FS::RemoveFileSystem(kRoot);
        ActiveXTest::TearDown();
    }
    // The result code is dropped here; a failed creation shows as an empty pointer.
    atl::CComPtr<IInternetProtocol> NewBinding()
    {
        atl::CComPtr<IInternetProtocol> binding;
        factory->CreateInstance(nullptr, IID_IInternetProtocol, reinterpret_cast<void **>(&binding.p));
        return binding;
    }

    // Declared first and so destroyed last: the directory is removed only after the pointers below
    // are gone.
    TempFolder folder;
    atl::CComPtr<IIEUrlProtocol> protocol;
    atl::CComPtr<IClassFactory> factory;
};

} // namespace

TEST_F(UrlProtocol, ServesPackageFilesWithTheirMimeTypes)
{
    // What decides the type differs by row: img.dat and sub\icon are known by their first bytes,
    // photo.PNG holds JPEG bytes that win over its extension, fake.gif holds no picture bytes and
    // keeps its extension's type, and style.css stays text/css although it starts with BM like a
    // bitmap. Other rows vary the URL: a path without a leading slash, the scheme in capitals, and
    // a space that has to find a file whose name on disk holds %20.
    const struct {
        const wchar_t *file; // on disk
        const wchar_t *url;
        std::string content;
        const wchar_t *mimeType;
    } cases[] = {
        {L"img.dat", L"jvfile:WebPkg:\\img.dat", kPng, L"image/png"},
        {L"style.css", L"jvfile:WebPkg:\\style.css", "BM is not a bitmap here", L"text/css"},
        {L"fake.gif", L"jvfile:WebPkg:\\fake.gif", "plain words, no picture", L"image/gif"},
        {L"photo.PNG", L"jvfile:WebPkg:\\photo.PNG", "\xFF\xD8\xFF\xE0 and so on", L"image/jpeg"},
        {L"tiny.png", L"jvfile:WebPkg:\\tiny.png", "\x89PNG", L"image/png"},
        {L"noext", L"jvfile:WebPkg:\\noext", "nothing known about this", L""},
        {L"sub\\icon", L"jvfile:WebPkg:sub/icon", std::string("\0\0\1\0\1\0\x10\x10\0\0\0", 11), L"image/x-icon"},
        {L"page.htm", L"JVFILE:WebPkg:\\page.htm", "<html></html>", L"text/html"},
        {L"a%20b.js", L"jvfile:WebPkg:\\a b.js", "var a;", L"application/x-javascript"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.url, c.url + wcslen(c.url)));
        WriteFile(folder.path + c.file, c.content);
        RecordingSink sink;
        atl::CComPtr<IInternetProtocol> binding = NewBinding();
        ASSERT_EQ(S_OK, binding->Start(c.url, &sink, nullptr, 0, 0));
        EXPECT_EQ(c.mimeType, sink.MimeType());
        // An ASSERT, since the lines below index into the list.
        ASSERT_EQ(4u, sink.progress.size());
        EXPECT_EQ(static_cast<ULONG>(BINDSTATUS_FINDINGRESOURCE), sink.progress[0].first);
        EXPECT_EQ(L"jvmsgfile", sink.progress[2].second);
        // For the 16 bytes of img.dat the two reports say 0 of 16 and 16 of 16, and both have come
        // before the first Read.
        const ULONG size = static_cast<ULONG>(c.content.size());
        EXPECT_EQ((std::vector<std::vector<ULONG>>{{BSCF_FIRSTDATANOTIFICATION, 0, size},
                                                   {BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE, size, size}}),
                  sink.data);
        EXPECT_TRUE(sink.results.empty()) << "the result comes with the end of the data";
        EXPECT_EQ(c.content, ReadAll(binding));
        EXPECT_EQ(std::vector<HRESULT>{S_OK}, sink.results);
        // Nonzero beforehand, so the zero expected below has to be written by Read.
        ULONG got = 9;
        char byte;
        EXPECT_EQ(S_FALSE, binding->Read(&byte, 1, &got)) << "the file is let go at its end";
        EXPECT_EQ(0u, got);
    }
}

TEST_F(UrlProtocol, RefusesEveryPathOutsideThePackageRoots)
{
    // The rows built from this path name a file that exists, so a missing target cannot explain
    // their refusal. page.htm does the same for the rows with a stream suffix.
    TempFolder outside;
    WriteFile(outside.path + L"secret.txt", "secret");
    WriteFile(folder.path + L"page.htm", "<html></html>");
    const std::wstring secret = outside.path + L"secret.txt";
    // In order: climbing out with either slash, a drive path inside the root, stream suffixes,
    // device names, a file that is not there, paths without a package root, the OSRoot name in two
    // letter cases, a root nobody mounted, and malformed or foreign schemes. secret.substr(3)
    // leaves out the drive, so C:\a\secret.txt becomes a\secret.txt.
    const std::wstring refused[] = {
        L"jvfile:WebPkg:\\..\\secret.txt",
        L"jvfile:WebPkg:\\sub\\..\\..\\secret.txt",
        L"jvfile:WebPkg:/../secret.txt",
        L"jvfile:WebPkg:..\\" + secret.substr(3),
        L"jvfile:WebPkg:C:\\windows\\win.ini",
        L"jvfile:WebPkg:\\page.htm:stream",
        L"jvfile:WebPkg:\\page.htm::$DATA",
        L"jvfile:WebPkg:\\CON",
        L"jvfile:WebPkg:\\sub\\NUL.htm",
        L"jvfile:WebPkg:\\missing.htm",
        L"jvfile:" + secret,
        L"jvfile:C:\\windows\\win.ini",
        L"jvfile:\\\\fileserver\\share\\page.htm",
        L"jvfile:\\\\?\\" + secret,
        L"jvfile:\\\\.\\" + secret,
        L"jvfile:OSRoot:" + secret,
        L"jvfile:osroot:" + secret,
        L"jvfile:Unmounted:\\page.htm",
        L"jvfile:",
        L"jvfileWebPkg:\\page.htm",
        L"http:WebPkg:\\page.htm",
    };
    for (const std::wstring &url : refused) {
        SCOPED_TRACE(std::string(url.begin(), url.end()));
        RecordingSink sink;
        atl::CComPtr<IInternetProtocol> binding = NewBinding();
        // The refusal is told twice, as the return value of Start and as one ReportResult to the
        // sink, so a client waiting on either learns of it.
        EXPECT_EQ(INET_E_RESOURCE_NOT_FOUND, binding->Start(url.c_str(), &sink, nullptr, 0, 0));
        EXPECT_EQ(std::vector<HRESULT>{INET_E_RESOURCE_NOT_FOUND}, sink.results) << "the binding is always ended";
        EXPECT_TRUE(sink.progress.empty());
        EXPECT_TRUE(sink.data.empty());
        EXPECT_EQ("", ReadAll(binding));
    }
}

TEST_F(UrlProtocol, RegisteredSourcesAnswerTheirExactUrlOnly)
{
    // The protocol is a fixture member and outlives these two stack objects, so they have to be
    // unregistered before the test returns.
    TextSource first, second;
    atl::CComBSTR url(L"jvfile:WebPkg:\\generated.htm");
    // The name differs from the registered URL only in letter case, which Windows file names
    // ignore. The content therefore tells whether the source or the file answered.
    WriteFile(folder.path + L"GENERATED.htm", "from the file");
    EXPECT_EQ(S_OK, protocol->RegisterUrlSource(url, &first));
    EXPECT_EQ(S_OK, protocol->RegisterUrlSource(url, &second)) << "the first stays";
    {
        RecordingSink sink;
        atl::CComPtr<IInternetProtocol> binding = NewBinding();
        ASSERT_EQ(S_OK, binding->Start(url, &sink, nullptr, 0, 0));
        EXPECT_EQ(L"text/html", sink.MimeType());
        EXPECT_EQ(first.text, ReadAll(binding, 4));
        EXPECT_EQ(std::vector<HRESULT>{S_OK}, sink.results);
        EXPECT_EQ(1, first.opens);
        EXPECT_EQ(1, first.closes) << "closed when its data ran out";
        EXPECT_EQ(0, second.opens);
    }
    {
        RecordingSink sink;
        atl::CComPtr<IInternetProtocol> binding = NewBinding();
        ASSERT_EQ(S_OK, binding->Start(L"jvfile:WebPkg:\\GENERATED.htm", &sink, nullptr, 0, 0));
        EXPECT_EQ("from the file", ReadAll(binding)) << "another letter case goes to the file system";
    }
    {
        // Open still works, so Start succeeds and the trouble shows only in Read, where the
        // source's E_FAIL reaches the sink as INET_E_DOWNLOAD_FAILURE.
        first.failRead = true;
        RecordingSink sink;
        atl::CComPtr<IInternetProtocol> binding = NewBinding();
        ASSERT_EQ(S_OK, binding->Start(url, &sink, nullptr, 0, 0));
        EXPECT_EQ("", ReadAll(binding));
        EXPECT_EQ(std::vector<HRESULT>{INET_E_DOWNLOAD_FAILURE}, sink.results) << "a source failing midway fails the binding";
        first.failRead = false;
    }
    {
        // The source's E_FAIL becomes INET_E_RESOURCE_NOT_FOUND. The protocol does not fall back
        // to GENERATED.htm, which is still in the folder.
        first.failOpen = true;
        RecordingSink sink;
        atl::CComPtr<IInternetProtocol> binding = NewBinding();
        EXPECT_EQ(INET_E_RESOURCE_NOT_FOUND, binding->Start(url, &sink, nullptr, 0, 0));
        EXPECT_EQ(std::vector<HRESULT>{INET_E_RESOURCE_NOT_FOUND}, sink.results);
    }
    EXPECT_EQ(S_OK, protocol->UnregisterUrlSource(url, nullptr));
    EXPECT_EQ(1u, first.refs) << "the source is let go";
    EXPECT_EQ(1u, second.refs);
}

TEST_F(UrlProtocol, EveryBindingIsItsOwnAndTheFactoryServesOnlyProtocols)
{
    WriteFile(folder.path + L"one.htm", "1111111111");
    WriteFile(folder.path + L"two.htm", "2222222222");
    // Both exist before either starts, and the reads below alternate, so a file or position shared
    // between them would mix the digits.
    atl::CComPtr<IInternetProtocol> a = NewBinding(), b = NewBinding();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.p, b.p);
    RecordingSink sa, sb;
    ASSERT_EQ(S_OK, a->Start(L"jvfile:WebPkg:\\one.htm", &sa, nullptr, 0, 0));
    ASSERT_EQ(S_OK, b->Start(L"jvfile:WebPkg:\\two.htm", &sb, nullptr, 0, 0));
    std::string fromA, fromB;
    char buffer[3];
    ULONG got = 0;
    // Ten bytes in threes arrive as 3, 3, 3 and 1; the fifth round finds each binding at its end
    // and must add nothing.
    for (int i = 0; i < 5; ++i) {
        a->Read(buffer, 3, &got);
        fromA.append(buffer, got);
        b->Read(buffer, 3, &got);
        fromB.append(buffer, got);
    }
    EXPECT_EQ("1111111111", fromA);
    EXPECT_EQ("2222222222", fromB);

    atl::CComPtr<IUnknown> none;
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              factory->CreateInstance(protocol, IID_IUnknown, reinterpret_cast<void **>(&none.p)));
    // Even IUnknown is turned down: the factory wants to be asked for the protocol interface, as
    // NewBinding does.
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void **>(&none.p)));
    EXPECT_FALSE(none);
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
}

namespace {

// One asynchronous binding of the system's URL library, as a browser makes it: the data pulled from
// the stream as it is announced, the MIME type heard, the end result kept.
class AsyncDownload : public IBindStatusCallback {
public:
    std::wstring mimeType;
    std::string data;
    // E_PENDING stands for "not ended yet"; OnStopBinding replaces it, which ends the loop in Run.
    // If five seconds pass first, Run returns E_PENDING, itself a failure code.
    HRESULT stop = E_PENDING;

    // S_OK with the data when the binding ended well; the failure otherwise.
    HRESULT Run(const std::wstring &url)
    {
        atl::CComPtr<IMoniker> moniker;
        HRESULT hr = moniker.KeepIfSucceeded(CreateURLMonikerEx(nullptr, url.c_str(), &moniker.p, URL_MK_UNIFORM));
        if (FAILED(hr))
            return hr;
        atl::CComPtr<IBindCtx> context;
        hr = context.KeepIfSucceeded(CreateAsyncBindCtx(0, this, nullptr, &context.p));
        if (FAILED(hr))
            return hr;
        atl::CComPtr<IStream> stream;
        // An asynchronous bind may succeed with a code other than S_OK and no stream yet, hence
        // the test with FAILED. The data comes through OnDataAvailable.
        hr = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void **>(&stream.p));
        if (FAILED(hr))
            return hr;
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        for (DWORD start = GetTickCount(); stop == E_PENDING && GetTickCount() - start < 5000;) {
            MSG msg;
            // The URL library delivers its callbacks to this thread through window messages;
            // without this pump OnStopBinding would not arrive.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(1);
        }
        RevokeBindStatusCallback(context, this);
        return stop;
    }

    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IBindStatusCallback) {
            *out = static_cast<IBindStatusCallback *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(OnStartBinding)(DWORD, IBinding *) override { return S_OK; }
    STDMETHOD(GetPriority)(LONG *) override { return E_NOTIMPL; }
    STDMETHOD(OnLowResource)(DWORD) override { return S_OK; }
    STDMETHOD(OnProgress)(ULONG, ULONG, ULONG code, LPCWSTR text) override
    {
        if ((code == BINDSTATUS_MIMETYPEAVAILABLE || code == BINDSTATUS_VERIFIEDMIMETYPEAVAILABLE) && text)
            mimeType = text;
        return S_OK;
    }
    STDMETHOD(OnStopBinding)(HRESULT hr, LPCWSTR) override
    {
        stop = hr;
        return S_OK;
    }
    STDMETHOD(GetBindInfo)(DWORD *flags, BINDINFO *info) override
    {
        *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_NOWRITECACHE;
        // The size is the caller's: it bounds the clearing, and it is put back because the
        // clearing wipes it too.
        const ULONG size = info->cbSize;
        memset(info, 0, size);
        info->cbSize = size;
        return S_OK;
    }
    STDMETHOD(OnDataAvailable)(DWORD, DWORD, FORMATETC *, STGMEDIUM *medium) override
    {
        if (!medium || medium->tymed != TYMED_ISTREAM || !medium->pstm)
            return S_OK;
        char buffer[7];
        ULONG got = 0;
        HRESULT hr;
        // Drains the stream until it has nothing more for now or has ended, since in pull mode
        // further notifications depend on that. Bytes that come with the last code are kept; the
        // 25 bytes of the package page need at least four rounds of seven.
        do {
            got = 0;
            hr = medium->pstm->Read(buffer, sizeof(buffer), &got);
            data.append(buffer, got);
        } while (hr == S_OK && got > 0);
        return S_OK;
    }
    STDMETHOD(OnObjectAvailable)(REFIID, IUnknown *) override { return S_OK; }
};

} // namespace

TEST_F(UrlProtocol, RealBindingsWhileTheSchemeIsRegistered)
{
    // The extension names no picture type, so image/png has to come from the first bytes.
    WriteFile(folder.path + L"logo.bin", kPng);
    WriteFile(folder.path + L"page.htm", "<html>package page</html>");
    const std::wstring page = L"jvfile:WebPkg:\\page.htm";

    // Three elements register, two go: the scheme stays until the last.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(S_OK, protocol->RegisterNameSpace());
    // S_FALSE says that registrations remain: three go down to two, then one. The withdrawal after
    // the downloads takes the last and returns S_OK.
    EXPECT_EQ(S_FALSE, protocol->UnregisterNameSpace());
    EXPECT_EQ(S_FALSE, protocol->UnregisterNameSpace());
    {
        AsyncDownload download;
        ASSERT_EQ(S_OK, download.Run(page));
        EXPECT_EQ("<html>package page</html>", download.data);
        EXPECT_EQ(L"text/html", download.mimeType);
    }
    {
        AsyncDownload download;
        ASSERT_EQ(S_OK, download.Run(L"jvfile:WebPkg:\\logo.bin"));
        EXPECT_EQ(kPng, download.data);
        EXPECT_EQ(L"image/png", download.mimeType);
    }
    {
        AsyncDownload download;
        EXPECT_TRUE(FAILED(download.Run(L"jvfile:WebPkg:\\..\\page.htm"))) << "refused, and the binding ends";
        EXPECT_EQ("", download.data);
    }
    EXPECT_EQ(S_OK, protocol->UnregisterNameSpace());
    EXPECT_EQ(S_FALSE, protocol->UnregisterNameSpace()) << "nothing left to withdraw";
    // The same URL that loaded above; what has changed is that the scheme is withdrawn.
    AsyncDownload after;
    EXPECT_TRUE(FAILED(after.Run(page)));
    EXPECT_EQ("", after.data);
}

TEST_F(UrlProtocol, ItsDispatchSideIsDescribedByTheTypeLibrary)
{
    atl::CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, protocol.QueryInterface(&dispatch.p));
    UINT count = 0;
    EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    atl::CComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info.p));
    ASSERT_TRUE(info);
    TYPEATTR *attributes = nullptr;
    // The structure belongs to the type info and goes back through ReleaseTypeAttr, so its guid is
    // read before that.
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
    EXPECT_TRUE(IsEqualIID(IID_IIEUrlProtocol, attributes->guid));
    info->ReleaseTypeAttr(attributes);
    // Every method is found by its name.
    for (const wchar_t *name : {L"RegisterNameSpace", L"UnregisterNameSpace", L"RegisterUrlSource",
                                L"UnregisterUrlSource"}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // Preset, so that a call which succeeds without writing an id is caught.
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << name;
        EXPECT_NE(DISPID_UNKNOWN, id) << name;
    }
}
