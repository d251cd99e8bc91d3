// NqZip.dll, loaded by name as the update client loads it: round trips, the single-file target,
// refused entry names (zip-slip), and damaged archives that must leave nothing behind.
#include "zip/NqZip.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <stdint.h>
#include <algorithm>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace
{

// Exercises the archive DLL through its exported functions, resolved by name at run time, so the
// tests depend on the export names as well as on behaviour. The library is loaded once and shared
// by the tests through Lib(), while the fixture gives a test its own scratch folder below a root
// named after the process. ZipBuilder assembles archives in memory with chosen defects,
// WriteFileBytes puts them on disk, and the DLL unpacks them. ListTree then reports what is really
// on disk, so a test checks leftovers and old content along with the return value and error code.
struct NqZipLib
{
    HMODULE h = nullptr;
    PFN_NQZIP_ZIP zip = nullptr;
    PFN_NQZIP_UNZIP unzip = nullptr;
    PFN_NQZIP_ZIPW zipW = nullptr;
    PFN_NQZIP_UNZIPW unzipW = nullptr;
    PFN_NQZIP_UNZIPBOUNDEDW unzipBoundedW = nullptr;
    PFN_NQZIP_GETLASTERROR lastError = nullptr;
    NqZipLib()
    {
        h = LoadLibraryW(L"NqZip.dll");
        // With no module there is nothing to look up, so the pointers stay null. SetUp turns that
        // into a test failure before a test body can call through one of them.
        if (!h)
            return;
        zip = reinterpret_cast<PFN_NQZIP_ZIP>(GetProcAddress(h, "Zip"));
        unzip = reinterpret_cast<PFN_NQZIP_UNZIP>(GetProcAddress(h, "Unzip"));
        zipW = reinterpret_cast<PFN_NQZIP_ZIPW>(GetProcAddress(h, "ZipW"));
        unzipW = reinterpret_cast<PFN_NQZIP_UNZIPW>(GetProcAddress(h, "UnzipW"));
        unzipBoundedW = reinterpret_cast<PFN_NQZIP_UNZIPBOUNDEDW>(GetProcAddress(h, "UnzipBoundedW"));
        lastError = reinterpret_cast<PFN_NQZIP_GETLASTERROR>(GetProcAddress(h, "NqZipGetLastError"));
    }
};

// The function-local static makes the DLL load at first use and stay loaded until the process
// ends, so the pointers remain valid from one test to the next.
NqZipLib& Lib()
{
    static NqZipLib lib;
    return lib;
}

// The process id keeps two runs at the same time out of each other's files. GetTempPathW returns a
// path that ends in a backslash, which is why none is added before the folder name.
std::wstring TempRoot()
{
    static std::wstring root;
    if (root.empty())
    {
        wchar_t buf[MAX_PATH];
        GetTempPathW(MAX_PATH, buf);
        root = std::wstring(buf) + L"nqzip_tests_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root.c_str(), nullptr);
    }
    return root;
}

// Every file below a folder, as relative path -> bytes ("dir/" for empty folders).
void ListTree(const std::wstring& root, const std::wstring& rel,
              std::vector<std::pair<std::wstring, std::string>>* out)
{
    // The search pattern is root, then rel if there is one, then a star: root "T" with rel "sub"
    // searches "T\sub\*". A folder that cannot be searched, such as a missing one, adds nothing to
    // the list.
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((root + (rel.empty() ? L"" : L"\\" + rel) + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return;
    // Stays true if the search yields nothing but "." and "..". Only then is the folder itself
    // reported, with a trailing backslash; a folder with content shows through the paths of its
    // children, and an empty root is not reported at all.
    bool empty = true;
    do
    {
        std::wstring n = fd.cFileName;
        if (n == L"." || n == L"..")
            continue;
        empty = false;
        std::wstring r = rel.empty() ? n : rel + L"\\" + n;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            ListTree(root, r, out);
        }
        else
        {
            HANDLE h = CreateFileW((root + L"\\" + r).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            std::string data;
            DWORD size = GetFileSize(h, nullptr);
            data.resize(size);
            DWORD got = 0;
            if (size)
                ReadFile(h, &data[0], size, &got, nullptr);
            CloseHandle(h);
            // Entries arrive in the order the file system returns them, which is not guaranteed to
            // be sorted. Callers that compare whole lists or index past the first element sort
            // them first.
            out->emplace_back(r, data);
        }
    } while (FindNextFileW(f, &fd));
    FindClose(f);
    if (empty && !rel.empty())
        out->emplace_back(rel + L"\\", std::string());
}

bool Exists(const std::wstring& p)
{
    return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// CREATE_ALWAYS truncates an existing file, which lets tests reuse one archive path for several
// archives. The function returns void because the ASSERT macros need that.
void WriteFileBytes(const std::wstring& path, const std::string& data)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    if (!data.empty())
        WriteFile(h, data.data(), DWORD(data.size()), &done, nullptr);
    CloseHandle(h);
}

std::string ReadFileBytes(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The marker text makes a comparison with the expected content fail with a readable message,
    // and keeps a missing file distinct from an empty one.
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(GetFileSize(h, nullptr), '\0');
    DWORD got = 0;
    if (!data.empty())
        ReadFile(h, &data[0], DWORD(data.size()), &got, nullptr);
    CloseHandle(h);
    return data;
}

// Gives the same bytes for the same seed, so a test can regenerate the expected content instead of
// keeping it. The generator wraps modulo 2^32, and output comes from the high bits because the low
// bits of such a generator repeat quickly.
std::string Pattern(size_t n, uint32_t seed, bool compressible)
{
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i)
    {
        x = x * 1664525u + 1013904223u;
        // Compressible output uses four letters, about two bits of information per byte. With seed
        // 1 the first x is 1015568748, its top four bits are 3, and the first character is 'd'.
        // Otherwise the whole top byte is used, which deflate cannot shrink.
        s[i] = compressible ? char('a' + (x >> 28) % 4) : char(x >> 24);
    }
    return s;
}

// Builds archives byte by byte, so tests can state exactly what a hostile or damaged archive holds.
struct ZipBuilder
{
    struct Entry
    {
        std::string name;
        std::string data;
        bool deflate = false;
        // In the ZIP format this bit marks the name as UTF-8, which the entry names with
        // superscript digits need. Build writes the same flags to the local and the central
        // header.
        uint16_t flags = 0x0800;
        // Added to the true CRC in both headers, so the headers still agree with each other and
        // the mismatch shows only against the unpacked data. Zero leaves the entry intact.
        int32_t crcDelta = 0;
        // Goes into the local header alone; the central directory keeps name. That makes the two
        // records of one entry disagree.
        std::string localName; // empty: same as name
    };
    std::vector<Entry> entries;

    void Add(const std::string& name, const std::string& data, bool deflate = false)
    {
        Entry e;
        e.name = name;
        e.data = data;
        e.deflate = deflate;
        entries.push_back(e);
    }

    // ZIP fields are little-endian, so the low byte goes first whatever the host's byte order:
    // 0x0800 is written as 00 08.
    static void P16(std::string& b, uint16_t v)
    {
        b += char(v & 0xFF);
        b += char(v >> 8);
    }
    static void P32(std::string& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    }

    // Writes local headers and payloads to out while collecting the central directory in cd, then
    // appends cd and the end record. One pass is enough because an entry's offset is known before
    // its local header is written. Names and sizes are written as given, without any check, so
    // that bad archives can be built.
    std::string Build() const
    {
        std::string out, cd;
        for (const Entry& e : entries)
        {
            std::string payload = e.data;
            if (e.deflate)
            {
                z_stream zs = {};
                // Negative window bits produce a raw deflate stream without zlib header and
                // trailer, which is the form ZIP method 8 stores.
                deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
                // Deflate can slightly enlarge data it cannot compress. The extra 1024 bytes leave
                // room for that and for short inputs, so a single Z_FINISH call completes the
                // stream at the sizes used here.
                std::string buf(e.data.size() + 1024, '\0');
                zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
                zs.avail_in = uInt(e.data.size());
                zs.next_out = reinterpret_cast<Bytef*>(&buf[0]);
                zs.avail_out = uInt(buf.size());
                deflate(&zs, Z_FINISH);
                buf.resize(zs.total_out);
                deflateEnd(&zs);
                payload = buf;
            }
            // ZIP keeps the CRC of the uncompressed data, so it is taken from e.data and not from
            // payload. A nonzero crcDelta shifts it with unsigned wraparound.
            uint32_t crc =
                uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()))) +
                uint32_t(e.crcDelta);
            // Must be taken before the local header is appended, since the central directory entry
            // has to point at the header's first byte.
            uint32_t offset = uint32_t(out.size());
            std::string ln = e.localName.empty() ? e.name : e.localName;
            P32(out, 0x04034b50);
            P16(out, 20);
            P16(out, e.flags);
            P16(out, e.deflate ? 8 : 0);
            P16(out, 0);
            P16(out, 0x21);
            P32(out, crc);
            P32(out, uint32_t(payload.size()));
            P32(out, uint32_t(e.data.size()));
            P16(out, uint16_t(ln.size()));
            P16(out, 0);
            out += ln;
            out += payload;
            P32(cd, 0x02014b50);
            P16(cd, 20);
            P16(cd, 20);
            P16(cd, e.flags);
            P16(cd, e.deflate ? 8 : 0);
            P16(cd, 0);
            P16(cd, 0x21);
            P32(cd, crc);
            P32(cd, uint32_t(payload.size()));
            P32(cd, uint32_t(e.data.size()));
            P16(cd, uint16_t(e.name.size()));
            P16(cd, 0);
            P16(cd, 0);
            P16(cd, 0);
            P16(cd, 0);
            P32(cd, 0);
            P32(cd, offset);
            cd += e.name;
        }
        // The directory starts where the last payload ends, so this has to be read before cd is
        // appended.
        uint32_t cdOffset = uint32_t(out.size());
        out += cd;
        P32(out, 0x06054b50);
        P16(out, 0);
        P16(out, 0);
        P16(out, uint16_t(entries.size()));
        P16(out, uint16_t(entries.size()));
        P32(out, uint32_t(cd.size()));
        P32(out, cdOffset);
        P16(out, 0);
        return out;
    }
};

class NqZipTest : public ::testing::Test
{
protected:
    // A fatal assertion here keeps the test body from running, so tests may call the checked
    // exports directly. UnzipBoundedW is not among them; the test that uses it checks it itself.
    void SetUp() override
    {
        ASSERT_NE(Lib().h, nullptr) << "NqZip.dll did not load";
        ASSERT_TRUE(Lib().zip && Lib().unzip && Lib().zipW && Lib().unzipW && Lib().lastError);
        dir = TempRoot() + L"\\" + std::to_wstring(++counter);
        // The root outlives a run and process ids are reused, so a folder with the same number may
        // remain from an earlier process. Clearing it first lets CreateDirectoryW succeed and
        // gives the test an empty start.
        fqtest::RemoveTree(dir);
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    }
    void TearDown() override { fqtest::RemoveTree(dir); }

    // Unzips into a folder that does not exist yet; on failure nothing may be left anywhere in dir.
    void ExpectRefused(const std::string& archiveBytes, int expectedError, const char* what)
    {
        std::wstring archive = dir + L"\\bad.zip";
        WriteFileBytes(archive, archiveBytes);
        // The trailing backslash says that the target is a folder, which the DLL could not tell
        // from the disk as it does not exist yet.
        std::wstring target = dir + L"\\out\\";
        EXPECT_EQ(Lib().unzipW(archive.c_str(), target.c_str()), 0) << what;
        if (expectedError >= 0)
        {
            EXPECT_EQ(Lib().lastError(), expectedError) << what;
        }
        std::vector<std::pair<std::wstring, std::string>> left;
        ListTree(dir, L"", &left);
        ASSERT_EQ(left.size(), 1u) << what; // only the archive itself
        EXPECT_EQ(left[0].first, L"bad.zip") << what;
        DeleteFileW(archive.c_str());
    }

    std::wstring dir;
    static int counter;
};

int NqZipTest::counter = 0;

} // namespace

TEST_F(NqZipTest, FolderRoundTripKeepsTreeNamesAndBytes)
{
    std::wstring src = dir + L"\\src";
    CreateDirectoryW(src.c_str(), nullptr);
    CreateDirectoryW((src + L"\\sub").c_str(), nullptr);
    CreateDirectoryW((src + L"\\sub\\deeper").c_str(), nullptr);
    CreateDirectoryW((src + L"\\empty").c_str(), nullptr);
    WriteFileBytes(src + L"\\text.txt", Pattern(300000, 1, true));
    WriteFileBytes(src + L"\\sub\\noise.bin", Pattern(200000, 2, false)); // stored: deflate would grow it
    WriteFileBytes(src + L"\\sub\\deeper\\\u5347\u7ea7.dat", "chinese name");
    WriteFileBytes(src + L"\\zero.txt", "");

    std::wstring archive = dir + L"\\pack.zip";
    ASSERT_EQ(Lib().zipW(src.c_str(), archive.c_str()), 1) << Lib().lastError();
    std::wstring out = dir + L"\\out";
    ASSERT_EQ(Lib().unzipW(archive.c_str(), (out + L"\\").c_str()), 1) << Lib().lastError();

    std::vector<std::pair<std::wstring, std::string>> a, b;
    ListTree(src, L"", &a);
    ListTree(out, L"", &b);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Four files plus the folder "empty". The folders sub and deeper are not counted separately
    // because they have content.
    EXPECT_EQ(a.size(), 5u);
    EXPECT_TRUE(a == b);
    EXPECT_LT(ReadFileBytes(archive).size(), 300000u + 200000u); // the text was deflated

    // Unzipping again over the same folder replaces the files.
    WriteFileBytes(out + L"\\text.txt", "changed");
    ASSERT_EQ(Lib().unzipW(archive.c_str(), out.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(out + L"\\text.txt"), Pattern(300000, 1, true));
}

TEST_F(NqZipTest, FileTargetTakesTheSingleProgramOfTheArchive)
{
    ZipBuilder z;
    z.Add("trovel.exe", Pattern(50000, 3, true), true);
    // A folder entry beside the program must not make the archive count as holding more than one
    // file.
    z.Add("folder/", "");
    std::wstring archive = dir + L"\\trovel.zip";
    WriteFileBytes(archive, z.Build());
    std::wstring target = dir + L"\\trovel.exe";
    WriteFileBytes(target, "old program");
    // The narrow export, as the update client calls it, with ANSI paths.
    std::string narrowArchive(archive.begin(), archive.end()), narrowTarget(target.begin(), target.end());
    ASSERT_EQ(Lib().unzip(narrowArchive.c_str(), narrowTarget.c_str()), 1) << Lib().lastError();
    EXPECT_EQ(ReadFileBytes(target), Pattern(50000, 3, true));

    // Two files: a file target is ambiguous, so the old file stays.
    ZipBuilder two;
    two.Add("a.exe", "a");
    two.Add("b.exe", "b");
    WriteFileBytes(archive, two.Build());
    WriteFileBytes(target, "old program");
    EXPECT_EQ(Lib().unzipW(archive.c_str(), target.c_str()), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_NOT_SINGLE_FILE);
    EXPECT_EQ(ReadFileBytes(target), "old program");

    // A damaged single file leaves the old file as it was.
    ZipBuilder bad;
    bad.Add("trovel.exe", Pattern(5000, 4, true), true);
    // The deflate stream itself stays valid, so the damage shows only once the whole file has been
    // unpacked and its CRC compared. By then a careless extractor would already have overwritten
    // the target.
    bad.entries[0].crcDelta = 1;
    WriteFileBytes(archive, bad.Build());
    EXPECT_EQ(Lib().unzipW(archive.c_str(), target.c_str()), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_DATA);
    EXPECT_EQ(ReadFileBytes(target), "old program");
    std::vector<std::pair<std::wstring, std::string>> left;
    ListTree(dir, L"", &left);
    EXPECT_EQ(left.size(), 2u); // the archive and the old program, no temporary file
}

TEST_F(NqZipTest, EntriesThatWouldLandOutsideTheTargetAreRefused)
{
    // Covers climbing out with "..", absolute, UNC and drive-relative paths, alternate streams,
    // and device names, which Windows recognises in any case and with an extension. Parts made of
    // dots and spaces are here because Win32 trims those at the end of a name. The literal with
    // \x01 is split since "\x01b" would be read as one hex escape.
    const char* const unsafe[] = {
        "../evil.txt",
        "a/../../evil.txt",
        "a/b/../../../evil.txt",
        "..\\evil.txt",
        "/abs.txt",
        "\\abs.txt",
        "//server/share/x.txt",
        "\\\\server\\share\\x.txt",
        "C:/Windows/x.txt",
        "C:x.txt",
        "a/file.txt:stream",
        "CON",
        "sub/NUL.txt",
        "com1.log",
        "COM\xC2\xB9",         // superscript digits name devices too
        "sub/lpt\xC2\xB2.txt",
        "Com\xC2\xB3.log",
        "LPT\xC2\xB9",
        "a/.../x",
        "a/ ../x",
        "a\x01"
        "b",
        "what?.txt",
        "..",
        "",
    };
    for (const char* name : unsafe)
    {
        ZipBuilder z;
        z.Add("good.txt", "fine"); // the good entry is not written either
        z.Add(name, "payload");
        ExpectRefused(z.Build(), NQZIP_E_UNSAFE_NAME, name);
    }
    // The target was dir\out, so one step up lands in dir and two steps land in the root.
    // ExpectRefused lists dir only, hence the separate look at the root.
    EXPECT_FALSE(Exists(TempRoot() + L"\\evil.txt"));
    EXPECT_FALSE(Exists(dir + L"\\evil.txt"));

    // A file target does not make a hostile archive acceptable.
    ZipBuilder z;
    // With a file target the entry's name would not be needed to place the data, yet the name is
    // still checked and the archive refused.
    z.Add("../../evil.exe", "x");
    std::wstring archive = dir + L"\\one.zip";
    WriteFileBytes(archive, z.Build());
    EXPECT_EQ(Lib().unzipW(archive.c_str(), (dir + L"\\prog.exe").c_str()), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_UNSAFE_NAME);
    EXPECT_FALSE(Exists(dir + L"\\prog.exe"));
}

TEST_F(NqZipTest, HarmlessOddNamesStayInside)
{
    ZipBuilder z;
    z.Add("./a.txt", "a");
    z.Add("b//c.txt", "c");
    z.Add("d\\e.txt", "e"); // backslashes are separators
    z.Add("f..g.txt", "g"); // dots inside a name are fine
    std::wstring archive = dir + L"\\ok.zip";
    WriteFileBytes(archive, z.Build());
    std::wstring out = dir + L"\\out";
    ASSERT_EQ(Lib().unzipW(archive.c_str(), (out + L"\\").c_str()), 1) << Lib().lastError();
    EXPECT_EQ(ReadFileBytes(out + L"\\a.txt"), "a");
    EXPECT_EQ(ReadFileBytes(out + L"\\b\\c.txt"), "c");
    EXPECT_EQ(ReadFileBytes(out + L"\\d\\e.txt"), "e");
    EXPECT_EQ(ReadFileBytes(out + L"\\f..g.txt"), "g");
}

TEST_F(NqZipTest, DamagedAndUnsupportedArchivesLeaveNothingBehind)
{
    ZipBuilder good;
    good.Add("dir/one.txt", Pattern(100000, 5, true), true);
    good.Add("dir/two.bin", Pattern(1000, 6, false));
    std::string bytes = good.Build();

    struct Case
    {
        const char* what;
        std::string data;
        int error;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", "", NQZIP_E_FORMAT});
    cases.push_back({"not a zip", std::string(4096, 'x'), NQZIP_E_FORMAT});
    cases.push_back({"truncated end record", bytes.substr(0, bytes.size() - 5), NQZIP_E_FORMAT});
    cases.push_back({"cut in the middle", bytes.substr(0, bytes.size() / 2), NQZIP_E_FORMAT});
    {
        std::string d = bytes;
        // The local header takes 30 bytes and the name "dir/one.txt" 11, so the stream starts at
        // offset 41 and this hits its byte 19. The headers stay intact.
        d[60] ^= 0x55; // inside the first entry's deflate stream
        cases.push_back({"flipped data byte", d, NQZIP_E_DATA});
    }
    {
        ZipBuilder z = good;
        // The first entry is sound and the second is not, so anything already unpacked for the
        // first has to be removed again.
        z.entries[1].crcDelta = 7;
        cases.push_back({"wrong CRC of the second entry", z.Build(), NQZIP_E_DATA});
    }
    {
        ZipBuilder z = good;
        // Same length as "dir/one.txt", so sizes and offsets stay right and the differing name is
        // the sole defect.
        z.entries[0].localName = "dir/onf.txt";
        cases.push_back({"local name differs", z.Build(), NQZIP_E_FORMAT});
    }
    {
        std::string d = bytes;
        // The end record is 22 bytes long because Build writes no archive comment, so it starts 22
        // bytes before the end of the data.
        size_t end = d.size() - 22;
        d[end + 16] = char(0xF0); // central directory offset beyond the file
        cases.push_back({"directory offset out of range", d, NQZIP_E_FORMAT});
    }
    {
        std::string d = bytes;
        size_t end = d.size() - 22;
        // The format holds the count twice, at offsets 8 and 10 of the end record. Both are
        // changed so that they agree with each other and conflict only with the directory.
        d[end + 8] = 3;
        d[end + 10] = 3; // claims three entries, holds two
        cases.push_back({"entry count too large", d, NQZIP_E_FORMAT});
    }
    {
        ZipBuilder z = good;
        z.entries[0].flags |= 1;
        cases.push_back({"encrypted", z.Build(), NQZIP_E_UNSUPPORTED});
    }
    {
        ZipBuilder z;
        // The names differ only in case, and Windows file names normally ignore case, so both
        // entries would land on one file.
        z.Add("x.txt", "1");
        z.Add("X.TXT", "2");
        cases.push_back({"duplicate names", z.Build(), NQZIP_E_DUPLICATE});
    }
    {
        ZipBuilder z;
        z.Add("a", "file");
        z.Add("a/b", "inside a file");
        cases.push_back({"file and folder of the same name", z.Build(), NQZIP_E_DUPLICATE});
    }
    for (const Case& c : cases)
        ExpectRefused(c.data, c.error, c.what);

    // Into an existing folder with an older file: that file keeps its content.
    std::wstring out = dir + L"\\keep";
    CreateDirectoryW(out.c_str(), nullptr);
    CreateDirectoryW((out + L"\\dir").c_str(), nullptr);
    WriteFileBytes(out + L"\\dir\\one.txt", "previous");
    std::wstring archive = dir + L"\\bad.zip";
    ZipBuilder z = good;
    z.entries[1].crcDelta = 1;
    WriteFileBytes(archive, z.Build());
    EXPECT_EQ(Lib().unzipW(archive.c_str(), out.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(out + L"\\dir\\one.txt"), "previous");
    std::vector<std::pair<std::wstring, std::string>> left;
    ListTree(out, L"", &left);
    // One file means that two.bin was not left behind and neither was a temporary file.
    EXPECT_EQ(left.size(), 1u);
}

TEST_F(NqZipTest, BadArgumentsAndMissingFiles)
{
    EXPECT_EQ(Lib().unzip(nullptr, "x"), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_ARGUMENT);
    EXPECT_EQ(Lib().unzipW(L"", L"x"), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_ARGUMENT);
    EXPECT_EQ(Lib().unzipW((dir + L"\\none.zip").c_str(), (dir + L"\\out\\").c_str()), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_OPEN);
    EXPECT_FALSE(Exists(dir + L"\\out"));
    EXPECT_EQ(Lib().zipW((dir + L"\\none").c_str(), (dir + L"\\a.zip").c_str()), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_OPEN);
    EXPECT_FALSE(Exists(dir + L"\\a.zip"));
}

TEST_F(NqZipTest, LongNestedNamesAreWrittenInFullOrRefusedWithNothingLeft)
{
    // Names near and past the classic path limit, nested so that the temporary file lands in a folder
    // of the archive's own making.
    struct Case
    {
        size_t folderLength;
        size_t nameLength;
        int depth;
    };
    // Full name lengths run from 129 characters (8 + 1 + 120) to 1686 (6 x 241 + 240). Either
    // outcome is accepted for each case, but a partial one is not.
    const Case cases[] = {{8, 120, 1}, {8, 230, 1}, {8, 250, 1}, {200, 200, 2}, {240, 240, 6}};
    for (const Case& c : cases)
    {
        std::string name;
        // Each level gets its own letter, so depth 2 gives a run of 'd', a slash, a run of 'e' and
        // a slash before the file name.
        for (int i = 0; i < c.depth; ++i)
            name += std::string(c.folderLength, char('d' + i)) + "/";
        name += std::string(c.nameLength, 'n');
        ZipBuilder z;
        z.Add("top.txt", "top");
        z.Add(name, "deep");
        std::wstring archive = dir + L"\\long.zip";
        WriteFileBytes(archive, z.Build());
        std::wstring out = dir + L"\\out";
        const int r = Lib().unzipW(archive.c_str(), (out + L"\\").c_str());
        std::vector<std::pair<std::wstring, std::string>> left;
        ListTree(dir, L"", &left);
        std::sort(left.begin(), left.end());
        const std::string what = std::to_string(c.depth) + " x " + std::to_string(c.folderLength) + " + " +
                                 std::to_string(c.nameLength);
        if (r == 1)
        {
            std::wstring wide(name.begin(), name.end());
            std::replace(wide.begin(), wide.end(), L'/', L'\\');
            // After sorting, "long.zip" comes first, then the path starting "out\d", then
            // "out\top.txt", which is what the fixed indexes below rely on.
            ASSERT_EQ(left.size(), 3u) << what;
            EXPECT_EQ(left[0].first, L"long.zip") << what;
            EXPECT_EQ(left[1], std::make_pair(L"out\\" + wide, std::string("deep"))) << what;
            EXPECT_EQ(left[2], std::make_pair(std::wstring(L"out\\top.txt"), std::string("top"))) << what;
            // Again over the same files: the old ones are replaced, nothing else stays.
            EXPECT_EQ(Lib().unzipW(archive.c_str(), out.c_str()), 1) << what;
            std::vector<std::pair<std::wstring, std::string>> again;
            ListTree(dir, L"", &again);
            EXPECT_EQ(again.size(), 3u) << what;
        }
        else
        {
            ASSERT_EQ(left.size(), 1u) << what; // only the archive: no folder, no temporary file
            EXPECT_EQ(left[0].first, L"long.zip") << what;
        }
        fqtest::RemoveTree(out);
        DeleteFileW(archive.c_str());
    }
}

TEST_F(NqZipTest, NamesLongerThanTheExtractorSupportsAreRefused)
{
    // A single part of 256 characters is one more than the 255 that Windows file systems commonly
    // allow, while the whole path stays short.
    std::string tooLongPart = "a/" + std::string(256, 'x') + "/b.txt";
    std::string tooLongPath;
    // Stops after 165 parts of 201 characters, 33165 in total, so the full name has 33170. That is
    // past the 32767 characters of a Win32 path but still fits the 16-bit length field of ZIP. No
    // single part is too long, so the total alone is tested.
    while (tooLongPath.size() < 33000)
        tooLongPath += std::string(200, 'p') + "/";
    tooLongPath += "f.txt";
    for (const std::string& name : {tooLongPart, tooLongPath})
    {
        ZipBuilder z;
        z.Add("good.txt", "fine");
        z.Add(name, "payload");
        ExpectRefused(z.Build(), NQZIP_E_NAME_TOO_LONG, name.substr(0, 40).c_str());
    }
}

TEST_F(NqZipTest, AnEntryThatCannotBePlacedLeavesEveryOldFileAsItWas)
{
    std::wstring out = dir + L"\\out";
    CreateDirectoryW(out.c_str(), nullptr);
    WriteFileBytes(out + L"\\a.txt", "old a");
    WriteFileBytes(out + L"\\b.txt", "old b");
    ZipBuilder z;
    z.Add("a.txt", "new a");
    z.Add("b.txt", "new b");
    z.Add("c.txt", "new c"); // no old file: it must go again
    std::wstring archive = dir + L"\\two.zip";
    WriteFileBytes(archive, z.Build());

    // Another program holds b.txt open and shares nothing.
    HANDLE held = CreateFileW((out + L"\\b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const int r = Lib().unzipW(archive.c_str(), out.c_str());
    // Result and error are saved before the handle is closed. Closing must come before ListTree,
    // which opens the files for reading and would be denied b.txt while it is held.
    const int error = Lib().lastError();
    CloseHandle(held);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(error, NQZIP_E_WRITE);
    std::vector<std::pair<std::wstring, std::string>> left;
    ListTree(out, L"", &left);
    std::sort(left.begin(), left.end());
    const std::vector<std::pair<std::wstring, std::string>> want = {{L"a.txt", "old a"}, {L"b.txt", "old b"}};
    EXPECT_EQ(left, want);

    // Released, the same archive goes in whole.
    ASSERT_EQ(Lib().unzipW(archive.c_str(), out.c_str()), 1) << Lib().lastError();
    left.clear();
    ListTree(out, L"", &left);
    std::sort(left.begin(), left.end());
    const std::vector<std::pair<std::wstring, std::string>> placed = {
        {L"a.txt", "new a"}, {L"b.txt", "new b"}, {L"c.txt", "new c"}};
    EXPECT_EQ(left, placed);
}

// A bound on what the files declare together: an archive within it unpacks, one past it is refused
// before anything is written, to a file or to a folder.
TEST_F(NqZipTest, BoundedUnzipRefusesArchivesThatDeclareMore)
{
    ASSERT_NE(Lib().unzipBoundedW, nullptr);
    ZipBuilder one;
    one.Add("setup.exe", Pattern(60000, 5, true), true);
    const std::wstring archive = dir + L"\\bounded.zip";
    WriteFileBytes(archive, one.Build());
    const std::wstring file = dir + L"\\setup.exe";
    // The bound is inclusive: the archive declares 60000 bytes, so 59999 refuses it and 60000 lets
    // it through.
    EXPECT_EQ(Lib().unzipBoundedW(archive.c_str(), file.c_str(), 59999), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_EXPANDS_TOO_FAR);
    EXPECT_FALSE(Exists(file));
    ASSERT_EQ(Lib().unzipBoundedW(archive.c_str(), file.c_str(), 60000), 1) << Lib().lastError();
    EXPECT_EQ(ReadFileBytes(file), Pattern(60000, 5, true));

    ZipBuilder two;
    two.Add("a/one.bin", Pattern(3000, 6, true), true);
    two.Add("a/two.bin", Pattern(3000, 7, false));
    WriteFileBytes(archive, two.Build());
    const std::wstring folder = dir + L"\\out\\";
    // The bound applies to the sum: both files have 3000 bytes and would fit alone, but together
    // they declare 6000, one more than 5999.
    EXPECT_EQ(Lib().unzipBoundedW(archive.c_str(), folder.c_str(), 5999), 0);
    EXPECT_EQ(Lib().lastError(), NQZIP_E_EXPANDS_TOO_FAR);
    EXPECT_FALSE(Exists(dir + L"\\out"));
    EXPECT_EQ(Lib().unzipBoundedW(archive.c_str(), folder.c_str(), 6000), 1) << Lib().lastError();
    EXPECT_EQ(Lib().unzipBoundedW(archive.c_str(), folder.c_str(), 0), 0); // no bound is not a bound
    EXPECT_EQ(Lib().lastError(), NQZIP_E_ARGUMENT);
}
