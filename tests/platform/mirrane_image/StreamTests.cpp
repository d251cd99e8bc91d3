// The stream classes and format detection.
#include <stdio.h>

#include "ImageTestUtil.h"
#include "mirrane/image/CxIOFile.h"
#include "mirrane/image/CxImageHelper.h"

using namespace imgtest;

TEST(ImageStream, MemoryFileReadsWholeElementsAndGrows) {
    BYTE data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CxMemFile fixed(data, 10);
    EXPECT_TRUE(fixed.IsOpen());
    EXPECT_EQ(10, fixed.Size());
    DWORD words[3] = {};
    EXPECT_EQ(2u, fixed.Read(words, 4, 3));  // two whole elements of the ten bytes
    // The two bytes that do not fill a third element are not consumed, so GetC can still fetch
    // them.
    EXPECT_EQ(8, fixed.Tell());
    EXPECT_EQ(8, fixed.GetC());
    EXPECT_EQ(9, fixed.GetC());
    EXPECT_EQ(-1, fixed.GetC());
    EXPECT_TRUE(fixed.Eof());
    // Seeking works again after the end was reached: 10 - 3 = 7.
    EXPECT_TRUE(fixed.Seek(-3, SEEK_END));
    EXPECT_EQ(7, fixed.GetC());
    EXPECT_FALSE(fixed.Seek(-1, SEEK_SET));
    EXPECT_TRUE(fixed.Seek(0, SEEK_SET));
    BYTE whole[10] = {};
    EXPECT_EQ(10u, fixed.ReadWhole(whole));
    EXPECT_EQ(9, whole[9]);
    EXPECT_FALSE(fixed.SetFlag(1));
    fixed.Seek(8, SEEK_SET);
    BYTE more[4] = {1, 2, 3, 4};
    EXPECT_EQ(2u, fixed.Write(more, 1, 4));  // a caller's buffer does not grow
    // Writing goes through to the caller's array: from position 8 two bytes fit, and the second is
    // more[1].
    EXPECT_EQ(2, data[9]);

    CxMemFile grow;
    EXPECT_FALSE(grow.IsOpen());
    // A memory file made without a buffer is closed until Open, and its size is then -1 rather
    // than 0.
    EXPECT_EQ(-1, grow.Size());
    EXPECT_TRUE(grow.Open());
    EXPECT_FALSE(grow.Open());
    for (int i = 0; i < 10000; i++) EXPECT_TRUE(grow.PutC((BYTE)i));
    EXPECT_EQ(10000, grow.Size());
    // Taking the buffer out closes the file and hands the memory to the caller, who must release
    // it with FreeBuffer.
    BYTE* buf = grow.GetBuffer(true);
    ASSERT_NE(nullptr, buf);
    // Only the low byte was stored: 9999 - 39 * 256 = 15.
    EXPECT_EQ((BYTE)9999, buf[9999]);
    EXPECT_FALSE(grow.IsOpen());
    CxMemFile::FreeBuffer(buf);
    EXPECT_TRUE(fixed.Close());
    EXPECT_FALSE(fixed.Close());
    EXPECT_EQ(0u, fixed.Read(words, 4, 1));
}

TEST(ImageStream, IoFileOverTheRuntime) {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // With 0 as its number this call also creates the file, so the test has to delete it at the
    // end.
    GetTempFileNameW(dir, L"cxf", 0, path);
    {
        // The block ends the writer's life before the file is read, so that its buffered bytes are
        // on disk.
        CxIOFile out;
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(-1, out.Size());
        ASSERT_TRUE(out.Open(path, L"wb"));
        EXPECT_FALSE(out.Open(path, L"wb"));
        EXPECT_EQ(6u, out.Write("abcdef", 1, 6));
        EXPECT_TRUE(out.PutC('g'));
    }  // closed by the destructor
    FILE* fp = _wfopen(path, L"rb");
    ASSERT_NE(nullptr, fp);
    {
        CxIOFile in(fp);  // the caller's FILE stays open
        EXPECT_EQ(7, in.Size());
        EXPECT_EQ('a', in.GetC());
        char rest[8] = {};
        // Four pairs are asked for and six bytes are left. The zeroed array ends the text for the
        // comparison below.
        EXPECT_EQ(3u, in.Read(rest, 2, 4));  // "bcdefg": three whole pairs
        EXPECT_STREQ("bcdefg", rest);
    }
    // This works only because the wrapper did not close the FILE.
    EXPECT_EQ(0, fseek(fp, 0, SEEK_SET));
    fclose(fp);
    DeleteFileW(path);
}

TEST(ImageStream, FindFormatKeepsThePosition) {
    // The bare BM case shows that two letters are not enough: the accepted one has the 14 bytes of
    // a whole BMP file header.
    struct Case {
        Bytes head;
        DWORD format;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, CXIMAGE_FORMAT_PNG},
        {{'G', 'I', 'F', '8', '9', 'a'}, CXIMAGE_FORMAT_GIF},
        {{'G', 'I', 'F', '8', '7', 'a'}, CXIMAGE_FORMAT_GIF},
        {{0xFF, 0xD8, 0xFF, 0xE0}, CXIMAGE_FORMAT_JPG},
        {{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, CXIMAGE_FORMAT_BMP},
        {{0, 0, 1, 0, 1, 0}, CXIMAGE_FORMAT_ICO},
        {{0, 0, 2, 0, 1, 0}, CXIMAGE_FORMAT_UNKNOWN},  // a cursor file
        {{0, 0, 1, 0, 0, 0}, CXIMAGE_FORMAT_UNKNOWN},  // no images
        {{'B', 'M'}, CXIMAGE_FORMAT_UNKNOWN},
        {{}, CXIMAGE_FORMAT_UNKNOWN},
    };
    for (const Case& k : cases) {
        // The two bytes in front make sure that detection reads from the current position and
        // returns there, not to 0.
        Bytes b = {'x', 'y'};
        b.insert(b.end(), k.head.begin(), k.head.end());
        CxMemFile mem(b.data(), (DWORD)b.size());
        mem.Seek(2, SEEK_SET);
        EXPECT_EQ(k.format, CxImageHelper::FindFormat(&mem));
        EXPECT_EQ(2, mem.Tell());
    }
    EXPECT_EQ((DWORD)CXIMAGE_FORMAT_UNKNOWN, CxImageHelper::FindFormat((CxFile*)nullptr));
    // Load starts at the stream's position: a BMP after a prefix.
    Bytes bmp = MakeBmp24(2, 2, [](int, int) { return 0xABCDEFu; });
    Bytes prefixed = {1, 2, 3};
    prefixed.insert(prefixed.end(), bmp.begin(), bmp.end());
    CxMemFile mem(prefixed.data(), (DWORD)prefixed.size());
    // The pixel offset of 54 in the BMP header then counts from position 3, so the pixels start at
    // byte 57 of the stream.
    mem.Seek(3, SEEK_SET);
    CxImage img;
    ASSERT_TRUE(img.Load(&mem));
    EXPECT_EQ(0xABCDEFu, Rgb(img.GetPixelColor(0, 0)));
    CxFile* heap = new CxMemFile(bmp.data(), (DWORD)bmp.size());  // class allocator, virtual destructor
    EXPECT_TRUE(img.Load(heap, CXIMAGE_FORMAT_BMP));
    delete heap;
    EXPECT_FALSE(img.Load((CxFile*)nullptr));
}
