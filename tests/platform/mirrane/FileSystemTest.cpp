// The virtual file system: roots, resolution, the refused escapes, open modes and the file object.
#include <gtest/gtest.h>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

// Uses the stored length instead of looking for a terminator, so the comparison covers the whole
// string.
std::wstring Str(const CJvStringW& s) { return std::wstring(s.GetString(), s.GetLength()); }

// Mounts a fresh folder as TestRoot: for each test. Roots are reached through free functions and
// not through an object of the fixture, so every test must remove the additional ones it mounts.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root's folder sits inside the test folder, so a file beside it is "outside the root".
        m_dir.Write(L"root\\keep.txt", "inside");
        m_dir.Write(L"secret.txt", "outside");
        // The last argument allows replacing, so a TestRoot: that is still mounted does not make
        // SetUp fail. The name is accepted without its colon too.
        ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, m_dir.File(L"root").c_str(), L"TestRoot", 0, 0, 1));
    }
    void TearDown() override { FS::RemoveFileSystem(L"TestRoot:"); }

    // Reads a whole file through the virtual file system. A failed open gives "<fail>", which
    // cannot be mistaken for an empty file, and pHr receives the result of the open, not of the
    // read.
    std::string ReadVia(const std::wstring& path, HRESULT* pHr = nullptr)
    {
        IJvFile* file = nullptr;
        HRESULT hr = FS::CreateFileW(path.c_str(), JVFILE_READ, &file);
        if (pHr) *pHr = hr;
        if (FAILED(hr)) return "<fail>";
        IJvBuffer* buf = nullptr;
        Util::Data::CreateJvBuffer(&buf);
        file->ReadAll(buf);
        // The bytes are copied with their size before the buffer is released, since the string
        // must outlive it and the data need not end in a zero.
        std::string bytes(reinterpret_cast<const char*>(buf->GetData()), buf->GetSize());
        buf->Release();
        file->Release();
        return bytes;
    }

    TestFolder m_dir;
};

TEST_F(FileSystemTest, RootsMountResolveAndRemove)
{
    EXPECT_TRUE(FS::IsFileSystemFile(L"TestRoot:\\keep.txt"));
    EXPECT_TRUE(FS::IsFileSystemFile(L"testroot:keep.txt"));   // root names ignore case
    EXPECT_FALSE(FS::IsFileSystemFile(L"C:\\keep.txt"));         // a drive is never a root
    EXPECT_FALSE(FS::IsFileSystemFile(L"NoSuchRoot:\\keep.txt"));
    EXPECT_FALSE(FS::IsFileSystemFile(nullptr));

    // The folder comes back with a closing backslash although it was mounted without one, and the
    // root may be named with or without its colon.
    EXPECT_EQ(m_dir.File(L"root\\"), Str(FS::GetFileSystemDirectory(L"TestRoot:")));
    EXPECT_EQ(m_dir.File(L"root\\"), Str(FS::GetFileSystemDirectory(L"TestRoot")));
    // Converting is a matter of names only: neither a nor b.txt exists. Slashes turn into
    // backslashes, and the separator after the colon is optional.
    EXPECT_EQ(m_dir.File(L"root\\a\\b.txt"), Str(FS::ConvertToPureFile(L"TestRoot:\\a\\b.txt")));
    EXPECT_EQ(m_dir.File(L"root\\a\\b.txt"), Str(FS::ConvertToPureFile(L"TestRoot:a/b.txt")));
    // A path that names no root passes through unchanged.
    EXPECT_EQ(L"C:\\plain\\path.txt", Str(FS::ConvertToPureFile(L"C:\\plain\\path.txt")));
    // A path that would climb out of the folder gives an empty string, the only sign of refusal
    // this function has. ResolvePath gives the error code.
    EXPECT_EQ(L"", Str(FS::ConvertToPureFile(L"TestRoot:..\\secret.txt")));

    EXPECT_EQ("inside", ReadVia(L"TestRoot:\\keep.txt"));
    EXPECT_TRUE(FS::IsFileExist(L"TestRoot:\\keep.txt"));
    EXPECT_FALSE(FS::IsFileExist(L"TestRoot:\\missing.txt"));
    EXPECT_FALSE(FS::IsFileExist(L"TestRoot:"));   // the folder itself is not a file

    // Mounting again needs the replace flag; replacing points the root elsewhere.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS),
              FS::AddFileSystem(FILESYSTEM_NATIVE, m_dir.Path().c_str(), L"TestRoot:", 0, 0, 0));
    EXPECT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, m_dir.Path().c_str(), L"TestRoot:", 0, 0, 1));
    // The root now stands for the whole test folder, so the file that used to lie outside is
    // within reach.
    EXPECT_EQ("outside", ReadVia(L"TestRoot:secret.txt"));

    // A folder may be given under another root.
    EXPECT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, L"TestRoot:root", L"TestRoot2:", 0, 0, 1));
    // TestRoot: was moved up one level just before, so "TestRoot:root" is the original folder with
    // keep.txt in it.
    EXPECT_EQ("inside", ReadVia(L"TestRoot2:keep.txt"));
    EXPECT_EQ(S_OK, FS::RemoveFileSystem(L"TestRoot2:"));
    EXPECT_EQ(S_FALSE, FS::RemoveFileSystem(L"TestRoot2:"));
    EXPECT_FALSE(FS::IsFileSystemFile(L"TestRoot2:keep.txt"));
    HRESULT hr = S_OK;
    // Only the result code matters here. A path with an unknown root must fail and not be taken
    // for a plain path.
    ReadVia(L"TestRoot2:keep.txt", &hr);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), hr);

    // Bad root names and a packed skin file (not supported yet).
    EXPECT_EQ(E_INVALIDARG, FS::AddFileSystem(FILESYSTEM_NATIVE, m_dir.Path().c_str(), L"X:", 0, 0, 1));
    // The blank makes this name invalid, just as a single letter is refused because it would look
    // like a drive.
    EXPECT_EQ(E_INVALIDARG, FS::AddFileSystem(FILESYSTEM_NATIVE, m_dir.Path().c_str(), L"Bad Root:", 0, 0, 1));
    EXPECT_EQ(E_INVALIDARG, FS::AddFileSystem(FILESYSTEM_NATIVE, m_dir.Path().c_str(), L"", 0, 0, 1));
    // The automatic kind is given a file here. With a folder it mounts normally, as the read-only
    // test shows.
    EXPECT_EQ(E_NOTIMPL, FS::AddFileSystem(FILESYSTEM_AUTO, m_dir.File(L"secret.txt").c_str(), L"PackRoot:", 1, 0, 1));
}

TEST_F(FileSystemTest, DefaultRootsOfTheLibrary)
{
    // GlobalSysRoot: is the folder of Mirrane.dll, which sits beside the test program.
    EXPECT_EQ(ProgramFolder(), Str(FS::GetFileSystemDirectory(L"GlobalSysRoot:")));
    EXPECT_TRUE(FS::IsFileExist(L"GlobalSysRoot:\\Mirrane.dll"));
    // OSRoot: takes an operating-system path.
    std::wstring keep = m_dir.File(L"root\\keep.txt");
    // This root has no folder of its own. What follows the colon is the complete path, so there is
    // no directory to report.
    EXPECT_EQ(L"", Str(FS::GetFileSystemDirectory(L"OSRoot:")));
    EXPECT_EQ(keep, Str(FS::ConvertToPureFile((L"OSRoot:" + keep).c_str())));
    EXPECT_EQ("inside", ReadVia(L"OSRoot:" + keep));
    EXPECT_EQ("inside", ReadVia(keep));   // a plain path is an operating-system path too

    // Removed and mounted again over an empty folder, as the update client does.
    EXPECT_EQ(S_OK, FS::RemoveFileSystem(L"OSRoot:"));
    EXPECT_FALSE(FS::IsFileSystemFile((L"OSRoot:" + keep).c_str()));
    // An empty folder is valid for this root. It has to be mounted again in any case, because
    // other tests in the same process use it.
    EXPECT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, L"", L"OSRoot:", 0, 0, 1));
    EXPECT_EQ("inside", ReadVia(L"OSRoot:" + keep));
}

// One path below TestRoot: and its expected fate. resolved stays null for refused paths and is
// read only when allowed is true.
struct EscapeCase {
    const wchar_t* rest;
    bool allowed;
    const wchar_t* resolved;   // below the root's folder, when allowed
};

TEST_F(FileSystemTest, PathsUnderARootNeverLeaveItsFolder)
{
    // The refused rows cover climbing out, drives, streams, device names, and characters or
    // endings that Windows does not keep in file names. Depth is what counts: in
    // "a\..\..\secret.txt" the first step back cancels a, and the second would leave the folder. A
    // device name stays refused with an extension or below another folder. COM10 and console.txt
    // only begin like one, and "..a" is an ordinary name, so these pass.
    const EscapeCase cases[] = {
        {L"..", false, nullptr},
        {L"..\\secret.txt", false, nullptr},
        {L"a\\..\\..\\secret.txt", false, nullptr},
        {L"a/../../secret.txt", false, nullptr},
        {L"\\..\\secret.txt", false, nullptr},
        {L"C:\\Windows\\win.ini", false, nullptr},
        {L"C:secret.txt", false, nullptr},
        {L"keep.txt:stream", false, nullptr},
        {L"keep.txt::$DATA", false, nullptr},
        {L"CON", false, nullptr},
        {L"con.txt", false, nullptr},
        {L"NUL", false, nullptr},
        {L"aux.log", false, nullptr},
        {L"COM1", false, nullptr},
        {L"lpt9.txt", false, nullptr},
        {L"prn .txt", false, nullptr},
        {L"a\\nul\\b.txt", false, nullptr},
        {L"CONIN$", false, nullptr},
        {L"x.", false, nullptr},
        {L"x ", false, nullptr},
        {L"...", false, nullptr},
        {L"a?b", false, nullptr},
        {L"a*", false, nullptr},
        {L"<x>", false, nullptr},
        {L"a|b", false, nullptr},
        {L"tab\tname", false, nullptr},
        {L"keep.txt", true, L"keep.txt"},
        {L"\\keep.txt", true, L"keep.txt"},
        {L".\\a\\.\\b.txt", true, L"a\\b.txt"},
        {L"a\\\\b.txt", true, L"a\\b.txt"},
        {L"\\\\server\\share\\f.txt", true, L"server\\share\\f.txt"},   // stays inside: separators dropped
        {L"..a\\b..c.txt", true, L"..a\\b..c.txt"},
        {L"COM10", true, L"COM10"},
        {L"console.txt", true, L"console.txt"},
        {L"中文\\文件.txt", true, L"中文\\文件.txt"},
    };
    for (const EscapeCase& c : cases) {
        std::wstring path = std::wstring(L"TestRoot:") + c.rest;
        // Adds the path to every failure message inside the loop. Without it a failure would not
        // tell which row it came from.
        SCOPED_TRACE(testing::Message() << "path " << ToUtf8(path));
        CJvStringW real;
        HRESULT hr = FS::ResolvePath(path.c_str(), real);
        if (c.allowed) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(m_dir.File(L"root\\") + c.resolved, Str(real));
        } else {
            EXPECT_EQ(E_ACCESSDENIED, hr);
            // A refusal must not leave a half-built path in the output string.
            EXPECT_EQ(L"", Str(real));
            EXPECT_FALSE(FS::IsFileExist(path.c_str()));
            IJvFile* file = nullptr;
            // Tries a mode that creates or empties files, as the table in OpenModes shows. A path
            // that slipped through would therefore leave a trace on disk, and the check after the
            // loop looks for one in secret.txt.
            EXPECT_EQ(E_ACCESSDENIED, FS::CreateFileW(path.c_str(), 0x1002, &file));
            EXPECT_EQ(nullptr, file);
            EXPECT_FALSE(FS::DeleteFileW(path.c_str()));
        }
    }
    // Nothing outside the root was touched.
    EXPECT_EQ("outside", ReadBytes(m_dir.File(L"secret.txt")));
}

TEST_F(FileSystemTest, OperatingSystemRootRefusesDevicesAndStreams)
{
    std::wstring keep = m_dir.File(L"root\\keep.txt");
    const wchar_t* refused[] = {
        L"\\\\.\\C:",         L"\\\\?\\C:\\Windows\\win.ini", L"\\\\.\\pipe\\x", L"//./C:",
        L"C:\\x\\NUL",        L"C:\\x\\con.txt",              L"C:x.txt",        L"\\??\\C:\\x",
        L"C:\\x\\f.txt:ads",  L"NUL",                         L"COM1",
    };
    for (const wchar_t* rest : refused) {
        SCOPED_TRACE(testing::Message() << "rest " << ToUtf8(rest));
        CJvStringW real;
        EXPECT_EQ(E_ACCESSDENIED, FS::ResolvePath((std::wstring(L"OSRoot:") + rest).c_str(), real));
        EXPECT_EQ(E_ACCESSDENIED, FS::ResolvePath(rest, real));   // the same rules for plain paths
    }
    CJvStringW real;
    // Steps back are allowed here as long as the path stays well formed. No folder named sub
    // exists, so the step is worked out on the text and not on the disk.
    EXPECT_EQ(S_OK, FS::ResolvePath((L"OSRoot:" + m_dir.File(L"root\\sub\\..\\keep.txt")).c_str(), real));
    EXPECT_EQ(keep, Str(real));
    // An empty or null path is a wrong argument, which callers can tell apart from a refused one.
    EXPECT_EQ(E_INVALIDARG, FS::ResolvePath(L"", real));
    EXPECT_EQ(E_INVALIDARG, FS::ResolvePath(nullptr, real));
}

// One row: the file's content before, the result of opening it with mode, an optional write with
// its result, and the content left behind. The write result counts only if the open succeeds and
// written is set.
struct ModeCase {
    DWORD mode;
    const char* before;   // null: no file
    HRESULT open;
    const char* written;  // null: nothing written
    HRESULT write;
    const char* after;    // null: no file afterwards
};

TEST_F(FileSystemTest, OpenModes)
{
    // "oldold" is longer than "new", so a leftover tail shows whether the file was emptied. 0x1002
    // and 0x9001 leave "new", while 0x1000 writes over the start and leaves "newold". 0x1001 adds
    // at the end and gives "oldnew". Mode 0x0000 opens for reading, so the write is refused and
    // the content stays. The last two rows are invalid modes, which must fail without touching the
    // file.
    const ModeCase cases[] = {
        {0x0000, nullptr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr, S_OK, nullptr},
        {0x0000, "old", S_OK, "new", E_ACCESSDENIED, "old"},
        {0x0002, "old", S_OK, nullptr, S_OK, "old"},
        {0x0020, "old", S_OK, nullptr, S_OK, "old"},
        {0x1002, "oldold", S_OK, "new", S_OK, "new"},
        {0x1002, nullptr, S_OK, "new", S_OK, "new"},
        {0x1001, "old", S_OK, "new", S_OK, "oldnew"},
        {0x1001, nullptr, S_OK, "new", S_OK, "new"},
        {0x9001, "oldold", S_OK, "new", S_OK, "new"},
        {0x1000, "oldold", S_OK, "new", S_OK, "newold"},
        {0x0004, "old", E_INVALIDARG, nullptr, S_OK, "old"},
        {0x10000, "old", E_INVALIDARG, nullptr, S_OK, "old"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode << " before "
                                        << (c.before ? c.before : "(none)"));
        std::wstring real = m_dir.File(L"root\\mode.bin");
        // The plain Windows call on the real path clears what the previous row left, so a row with
        // no file before truly starts without one.
        DeleteFileW(real.c_str());
        if (c.before) m_dir.Write(L"root\\mode.bin", c.before);
        IJvFile* file = nullptr;
        // The expected result may itself be an error, so the assert stops only on a mismatch.
        ASSERT_EQ(c.open, FS::CreateFileW(L"TestRoot:mode.bin", c.mode, &file));
        if (file) {
            EXPECT_EQ(c.mode, file->GetMode());
            if (c.written) {
                EXPECT_EQ(c.write, file->Write(c.written, (DWORD)strlen(c.written), nullptr));
            }
            // The object must be gone before the content is checked, because ReadBytes opens the
            // same file from outside.
            file->Release();
        } else {
            EXPECT_EQ(nullptr, file);
        }
        if (c.after) {
            EXPECT_EQ(c.after, ReadBytes(real));
        } else {
            // A null after means that the failed open did not create the file either.
            EXPECT_FALSE(FileExists(real));
        }
    }
}

TEST_F(FileSystemTest, FileObjectOperations)
{
    IJvFile* file = nullptr;
    ASSERT_EQ(S_OK, FS::CreateFileW(L"TestRoot:ops.bin", 0x1002, &file));
    DWORD written = 0;
    EXPECT_EQ(S_OK, file->Write("0123456789", 10, &written));
    EXPECT_EQ(10u, written);
    IJvBuffer* buf = nullptr;
    ASSERT_EQ(S_OK, Util::Data::CreateJvBuffer("ab", 2, &buf));
    EXPECT_EQ(S_OK, file->WriteBuffer(buf));
    DWORD size = 0, pos = 0;
    EXPECT_EQ(S_OK, file->GetSize(&size));
    // Ten bytes from Write and two from WriteBuffer, which goes on at the position the first write
    // left.
    EXPECT_EQ(12u, size);
    EXPECT_EQ(S_OK, file->Tell(&pos));
    EXPECT_EQ(12u, pos);

    EXPECT_EQ(S_OK, file->Seek(2, JVFILE_SEEK_BEGIN, &pos));
    EXPECT_EQ(2u, pos);
    char bytes[4] = {};
    DWORD read = 0;
    EXPECT_EQ(S_OK, file->Read(bytes, 3, &read));
    EXPECT_EQ(3u, read);
    EXPECT_EQ(std::string("234"), std::string(bytes, 3));
    // Offsets may be negative from the end and from the current position: 12 - 2 = 10, then 10 - 4
    // = 6.
    EXPECT_EQ(S_OK, file->Seek(-2, JVFILE_SEEK_END, &pos));
    EXPECT_EQ(10u, pos);
    EXPECT_EQ(S_OK, file->Seek(-4, JVFILE_SEEK_CURRENT, &pos));
    EXPECT_EQ(6u, pos);
    // 6 - 7 would lie before the start of the file, so the call is refused.
    EXPECT_EQ(E_INVALIDARG, file->Seek(-7, JVFILE_SEEK_CURRENT, &pos));
    EXPECT_EQ(S_OK, file->Tell(&pos));
    EXPECT_EQ(6u, pos);   // a refused seek does not move
    // 7 is not one of the known origins.
    EXPECT_EQ(E_INVALIDARG, file->Seek(0, 7, &pos));

    // A read asking for more than the file holds allocates only what is there.
    EXPECT_EQ(S_OK, file->ReadBuffer(buf, 0xFFFFFFF0u));
    // The position is 6 and the file has 12 bytes, so 6 are left, whatever amount was asked for.
    EXPECT_EQ(6u, buf->GetSize());
    EXPECT_EQ(0, memcmp(buf->GetData(), "6789ab", 6));
    EXPECT_EQ(S_OK, file->ReadBuffer(buf, 10));   // at the end
    // Reading at the end is a success with an empty buffer, not an error. The old six bytes are
    // gone from the buffer.
    EXPECT_EQ(0u, buf->GetSize());
    EXPECT_EQ(S_OK, file->ReadAll(buf));
    // ReadAll delivers the file from its start, although the position was at the end.
    EXPECT_EQ(12u, buf->GetSize());

    EXPECT_EQ(S_OK, file->SetFlags(JVFILE_FLAG_WRITETHROUGH));
    EXPECT_EQ(E_INVALIDARG, file->SetFlags(0x80));
    EXPECT_EQ(S_OK, file->Flush());
    BSTR path = nullptr;
    EXPECT_EQ(S_OK, file->GetPath(&path));
    // The path is the resolved one on disk, not the name with the root. The caller frees the
    // string.
    EXPECT_EQ(m_dir.File(L"root\\ops.bin"), std::wstring(path));
    SysFreeString(path);

    // Closing ends access to the file but not the life of the object. Later calls answer E_HANDLE,
    // a second Close is accepted, and Release is still needed.
    EXPECT_EQ(S_OK, file->Close());
    EXPECT_EQ(E_HANDLE, file->Read(bytes, 1, &read));
    EXPECT_EQ(E_HANDLE, file->Write("x", 1, nullptr));
    EXPECT_EQ(E_HANDLE, file->GetSize(&size));
    EXPECT_EQ(S_OK, file->Close());
    file->Release();
    buf->Release();
    EXPECT_EQ("0123456789ab", ReadBytes(m_dir.File(L"root\\ops.bin")));

    EXPECT_EQ(E_POINTER, FS::CreateFileW(L"TestRoot:ops.bin", 0, nullptr));
}

TEST_F(FileSystemTest, ReadOnlyRootRefusesWritesAndDeletes)
{
    // The same folder is mounted a second time, now with the read-only argument set. The limit
    // belongs to the root and not to the files, as the delete through TestRoot: below proves.
    ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_AUTO, m_dir.File(L"root").c_str(), L"SkinTest:", 1, 0, 1));
    EXPECT_EQ("inside", ReadVia(L"SkinTest:keep.txt"));
    IJvFile* file = nullptr;
    EXPECT_EQ(E_ACCESSDENIED, FS::CreateFileW(L"SkinTest:keep.txt", 0x1002, &file));
    // A name that does not exist yet is refused as well, so nothing new can appear in the folder.
    EXPECT_EQ(E_ACCESSDENIED, FS::CreateFileW(L"SkinTest:new.txt", 0x1001, &file));
    EXPECT_FALSE(FS::DeleteFileW(L"SkinTest:keep.txt"));
    EXPECT_EQ("inside", ReadBytes(m_dir.File(L"root\\keep.txt")));
    // TearDown removes only TestRoot:, so this mount has to be undone here.
    FS::RemoveFileSystem(L"SkinTest:");

    EXPECT_TRUE(FS::DeleteFileW(L"TestRoot:keep.txt"));
    EXPECT_FALSE(FS::IsFileExist(L"TestRoot:keep.txt"));
    // The file is already gone, so the second delete reports failure.
    EXPECT_FALSE(FS::DeleteFileW(L"TestRoot:keep.txt"));
}

TEST(FileNameTest, LastComponent)
{
    // The name starts after the last backslash, slash or colon, so "Root:file.xml" gives
    // "file.xml". A path that ends in a separator has no name and gives an empty string, as null
    // does.
    struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"skin:ReplaceTexture\\a.png", L"a.png"}, {L"C:\\x\\y.png", L"y.png"}, {L"a/b/c.gif", L"c.gif"},
        {L"Root:file.xml", L"file.xml"},           {L"plain.txt", L"plain.txt"}, {L"C:\\dir\\", L""},
    };
    for (auto& c : cases) EXPECT_EQ(std::wstring(c.name), Str(Util::FS::GetFileName(c.path)));
    EXPECT_EQ(L"", Str(Util::FS::GetFileName(nullptr)));
}

TEST_F(FileSystemTest, XmlThroughTheFileSystem)
{
    // The Chinese title and button texts check that the encoding survives the whole way from the
    // file to the parsed document.
    m_dir.WriteUtf8(L"root\\ui\\window.xml",
                    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    L"<window title=\"聊天窗口\"><button text=\"确定\"/><button text=\"取消\"/></window>");
    IXMLDOMDocument* doc = nullptr;
    ASSERT_EQ(S_OK, Util::FS::LoadXmlByName(L"TestRoot:ui\\window.xml", &doc));
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(S_OK, doc->get_documentElement(&root));
    VARIANT title;
    // A VARIANT must be initialised before it is passed on, and VariantClear later frees the
    // string it received.
    VariantInit(&title);
    BSTR name = SysAllocString(L"title");
    EXPECT_EQ(S_OK, root->getAttribute(name, &title));
    EXPECT_EQ(std::wstring(L"聊天窗口"), std::wstring(V_BSTR(&title)));
    SysFreeString(name);
    VariantClear(&title);
    root->Release();
    doc->Release();

    // The data-tree conversion reads through the same loader, so it takes roots as well.
    IJvData* tree = nullptr;
    Util::Data::CreateJvData(&tree);
    CJvStringW error;
    ASSERT_TRUE(Util::Convert::ConvertXMLToJvData(L"TestRoot:ui\\window.xml", error, tree, L"window"));
    BSTR value = nullptr;
    // The title is read straight from the tree: the attributes of the window element land on the
    // tree itself, without a level named "window" in between.
    EXPECT_EQ(S_OK, tree->GetString(L"title", &value));
    EXPECT_EQ(std::wstring(L"聊天窗口"), std::wstring(value));
    SysFreeString(value);
    IJvArray* buttons = nullptr;
    // Repeated child elements are collected in an array under their tag name, here the two
    // buttons.
    ASSERT_EQ(S_OK, tree->GetArray(L"button", &buttons));
    EXPECT_EQ(2, buttons->GetCount());
    buttons->Release();
    tree->Release();

    CJvStringW why;
    // The error of the file system comes through unchanged, and the optional last argument also
    // receives a text.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), Util::FS::LoadXmlByName(L"TestRoot:missing.xml", &doc, &why));
    EXPECT_FALSE(why.IsEmpty());
    // Loading XML follows the same path rules, so it cannot be used to read a file outside the
    // root.
    EXPECT_EQ(E_ACCESSDENIED, Util::FS::LoadXmlByName(L"TestRoot:..\\secret.txt", &doc));
    m_dir.Write(L"root\\bad.xml", "<a><b></a>");
    // The file exists and can be read, but its tags are wrongly nested. The parse failure gives
    // E_FAIL, which differs from the codes for a missing file and a refused path.
    EXPECT_EQ(E_FAIL, Util::FS::LoadXmlByName(L"TestRoot:bad.xml", &doc));
}

} // namespace
