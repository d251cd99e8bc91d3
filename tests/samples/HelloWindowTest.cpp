// FqHelloWindow.exe run as a child process: it must build, paint, save and close its window through
// Fq.dll alone, and refuse a bad command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SampleRun.h"

namespace {

// Runs the sample as a child process and judges it from outside, by its exit code, its printed
// text and the picture it saves. The first test loads that picture through ReadBmp into a Bmp and
// compares single pixels, with Channel splitting each colour. At drops the top byte and checks no
// bounds, so a picture's size must be asserted before its pixels are looked up.
struct Bmp {
    int width = 0, height = 0;
    std::vector<DWORD> pixels; // top row first
    DWORD At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};

// Reads a 32-bit uncompressed BMP (either row order); false for anything else.
bool ReadBmp(const std::wstring &path, Bmp *bmp)
{
    FILE *in = _wfopen(path.c_str(), L"rb");
    if (!in)
        return false;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    // 0x4D42 is "BM" read as a little-endian word.
    bool ok = fread(&file, sizeof(file), 1, in) == 1 && fread(&info, sizeof(info), 1, in) == 1 &&
              file.bfType == 0x4D42 && info.biBitCount == 32 && info.biCompression == BI_RGB && info.biWidth > 0;
    if (ok) {
        bmp->width = info.biWidth;
        // A negative height marks a file stored top row first: -200 means 200 rows already in
        // order.
        bmp->height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
        std::vector<DWORD> rows(static_cast<size_t>(bmp->width) * bmp->height);
        // The seek skips whatever lies between the headers and the pixels. Rows of 32-bit pixels
        // need no padding, so one read takes them all.
        ok = fseek(in, file.bfOffBits, SEEK_SET) == 0 && fread(rows.data(), 4, rows.size(), in) == rows.size();
        bmp->pixels = rows;
        // Bottom-up files are turned over: with 200 rows, row 0 is taken from stored row 199.
        // After a failed read the contents of bmp must not be used.
        if (ok && info.biHeight > 0)
            for (int y = 0; y < bmp->height; ++y)
                std::copy(rows.begin() + (bmp->height - 1 - y) * bmp->width,
                          rows.begin() + (bmp->height - y) * bmp->width, bmp->pixels.begin() + y * bmp->width);
    }
    fclose(in);
    return ok;
}

int Channel(DWORD p, int shift) { return (p >> shift) & 0xFF; }

class HelloWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at the same time out of each other's folder.
        m_dir = std::wstring(temp) + L"fq_samples_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override
    {
        // The file goes first because RemoveDirectoryW removes only an empty folder. Without a
        // picture the delete just fails.
        DeleteFileW(Shot().c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    std::wstring Shot() const { return m_dir + L"\\hello.bmp"; }
    std::wstring m_dir;
};

TEST_F(HelloWindowTest, PaintsItsFramesIntoThePictureAndClosesCleanly)
{
    // A picture left over from an earlier run must not pass for this one's.
    DeleteFileW(Shot().c_str());
    ChildRun run = RunSample(L"FqHelloWindow.exe", L"--shot \"" + Shot() + L"\"");
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("320x200")) << run.output;
    // The counts before building, while built and after closing: back where they started.
    EXPECT_NE(std::string::npos, run.output.find("->0 shot")) << run.output;

    Bmp bmp;
    ASSERT_TRUE(ReadBmp(Shot(), &bmp));
    ASSERT_EQ(320, bmp.width);
    ASSERT_EQ(200, bmp.height);

    // The glass frame is half-transparent white over the panel: 0x80 + channel / 2, give or take one.
    struct Case {
        const char *what;
        int x, y;
        DWORD rgb;
    } cases[] = {
        {"panel, top edge", 160, 2, 0x2B5797},
        {"panel between frames", 160, 110, 0x2B5797},
        {"panel, bottom right corner", 319, 199, 0x2B5797},
        {"red frame", 80, 60, 0xD03030},
        {"red frame's top left pixel", 20, 20, 0xD03030},
        {"panel just left of the red frame", 19, 20, 0x2B5797},
        {"outline, left edge", 180, 60, 0x101010},
        {"outline, bottom edge", 240, 99, 0x101010},
        {"green fill inside the outline", 240, 60, 0x30A050},
        {"glass over the panel", 160, 150, 0x95ABCB},
        {"panel just below the glass", 160, 180, 0x2B5797},
    };
    // Comparing by channel keeps the tolerance of one from spilling into a neighbour. For the
    // glass, 0x2B, 0x57 and 0x97 halve to 0x15, 0x2B and 0x4B, and adding 0x80 gives 0x95ABCB.
    for (const Case &c : cases) {
        DWORD got = bmp.At(c.x, c.y);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(Channel(c.rgb, shift), Channel(got, shift), 1)
                << c.what << " at (" << c.x << "," << c.y << "): got #" << std::hex << got;
    }
}

TEST_F(HelloWindowTest, RefusesABadCommandLineWithAMessage)
{
    struct Case {
        const wchar_t *args;
        const char *message;
    } cases[] = {
        {L"--bogus", "unknown or incomplete option '--bogus'"},
        {L"--shot", "unknown or incomplete option '--shot'"},
        {L"--stay soon", "--stay wants seconds"},
        {L"--stay -1", "--stay wants seconds"},
    };
    for (const Case &c : cases) {
        // Checking the message as well as the code stops an unrelated failure that also exits with
        // 1 from passing.
        ChildRun run = RunSample(L"FqHelloWindow.exe", c.args);
        EXPECT_EQ(1u, run.code) << c.message;
        EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
    }
}

TEST_F(HelloWindowTest, AShotThatCannotBeWrittenFailsAfterClosing)
{
    // The test creates neither subfolder, so the path cannot be opened for writing.
    ChildRun run = RunSample(L"FqHelloWindow.exe", L"--shot \"" + m_dir + L"\\missing\\folder\\x.bmp\"");
    EXPECT_EQ(5u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("could not be saved")) << run.output;
}

} // namespace
