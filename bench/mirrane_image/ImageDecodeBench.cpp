// Peak working set of decoding one large PNG (4096 x 4096, 24-bit) into a CxImage, against the reference
// the decoder used to be: the whole picture converted into one 32-bit buffer, then copied into the
// image. Each measurement runs in a fresh process of this program (the peak of a process cannot be
// reset); the table gives the median of several runs and the ratio reference / CxImage (above 1:
// the CxImage decode needs less).
#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "mirrane/image/CxImage.h"
#include "mirrane/image/CxMemFile.h"

#include <zlib.h>

namespace {

// Both the size of the generated picture and the width DecodeCxImage checks. At 4096 the reference
// needs 4096 * 4096 * 4 bytes (64 MB) for its 32-bit buffer and 48 MB for the 24-bit image.
const unsigned kSide = 4096;
const int kRuns = 5;

// Appends v with its highest byte first, the order PNG uses: 4096 (0x1000) becomes 00 00 10 00.
void PutBe32(std::vector<BYTE>* b, DWORD v) {
    for (int i = 3; i >= 0; i--) b->push_back((BYTE)(v >> (8 * i)));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. 0 - (c & 1) is all ones
// when the low bit is set and zero otherwise, so it masks the polynomial without a branch.
DWORD Crc32(const BYTE* p, size_t n) {
    DWORD c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}

// An RGB PNG of side x side with a gradient (it deflates well, as real pictures do).
std::vector<BYTE> MakePng(unsigned side) {
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, const std::vector<BYTE>& data) {
        // The type and the data go into one buffer because the CRC covers both; the length written
        // before them is left out of it.
        std::vector<BYTE> c(type, type + 4);
        c.insert(c.end(), data.begin(), data.end());
        PutBe32(&png, (DWORD)data.size());
        png.insert(png.end(), c.begin(), c.end());
        PutBe32(&png, Crc32(c.data(), c.size()));
    };
    std::vector<BYTE> ihdr;
    PutBe32(&ihdr, side);
    PutBe32(&ihdr, side);
    // Bit depth 8 and colour type 2 (RGB without a palette or alpha), then compression, filter and
    // interlace at 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    std::vector<BYTE> raw;
    // Each row is one filter byte plus side * 3 colour bytes, 12289 at side 4096. Reserving the
    // total keeps the vector from growing again and again.
    raw.reserve((size_t)side * (1 + side * 3));
    for (unsigned y = 0; y < side; y++) {
        // Filter type 0: the row's bytes are stored as they are.
        raw.push_back(0);
        for (unsigned x = 0; x < side; x++) {
            raw.push_back((BYTE)x);
            raw.push_back((BYTE)y);
            raw.push_back((BYTE)(x ^ y));
        }
    }
    // Goes in as the room in z and comes back as the bytes used, which is why z is cut to it
    // before it becomes the IDAT data.
    uLongf packed = compressBound((uLong)raw.size());
    std::vector<BYTE> z(packed);
    if (compress2(z.data(), &packed, raw.data(), (uLong)raw.size(), Z_BEST_SPEED) != Z_OK) return {};
    z.resize(packed);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// The working set at this moment. main takes it once the PNG is in memory, and Peak is measured
// against it.
SIZE_T Used() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc.WorkingSetSize;
}

SIZE_T Peak() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc.PeakWorkingSetSize;
}

// Parent and child both work the path out here, so the command line carries only the mode.
// GetTempPathW ends its result with a backslash.
std::wstring PngPath() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + L"mirrane_image_bench.png";
}

bool WriteAllBytes(const std::wstring& path, const std::vector<BYTE>& data) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const bool ok = WriteFile(h, data.data(), (DWORD)data.size(), &done, nullptr) && done == data.size();
    CloseHandle(h);
    return ok;
}

// A missing file, a failed read and a short read all come back as an empty vector, the one case
// the caller has to test.
std::vector<BYTE> ReadAllBytes(const std::wstring& path) {
    std::vector<BYTE> data;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return data;
    data.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    if (!ReadFile(h, data.data(), (DWORD)data.size(), &got, nullptr) || got != data.size()) data.clear();
    CloseHandle(h);
    return data;
}

bool DecodeReference(const std::vector<BYTE>& png) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    {
        // The inner scope releases these interface pointers before CoUninitialize runs. The stream
        // reads straight from png's memory, so png has to outlive it.
        atl::CComPtr<IWICImagingFactory> factory;
        atl::CComPtr<IWICStream> stream;
        atl::CComPtr<IWICBitmapDecoder> decoder;
        atl::CComPtr<IWICBitmapFrameDecode> frame;
        atl::CComPtr<IWICBitmapSource> bgra;
        UINT w = 0, h = 0;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       (void**)&factory)) &&
            SUCCEEDED(factory->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromMemory((BYTE*)png.data(), (DWORD)png.size())) &&
            SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h)) &&
            SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, &bgra))) {
            std::vector<BYTE> px((size_t)w * h * 4);
            if (SUCCEEDED(bgra->CopyPixels(nullptr, w * 4, (UINT)px.size(), px.data()))) {
                // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15, rounded up to
                // 16, while 4096 gives 12288 and needs no padding.
                const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
                // px is still alive here, so both buffers count towards the peak.
                std::vector<BYTE> image(stride * h);
                // The first source row lands last, as in a bottom-up DIB. Of each BGRA pixel three
                // bytes are copied and the alpha is dropped.
                for (UINT y = 0; y < h; y++)
                    for (UINT x = 0; x < w; x++) memcpy(&image[(h - 1 - y) * stride + x * 3], &px[((size_t)y * w + x) * 4], 3);
                ok = true;
            }
        }
    }
    CoUninitialize();
    return ok;
}

bool DecodeCxImage(const std::vector<BYTE>& png) {
    CxMemFile mem((BYTE*)png.data(), (DWORD)png.size());
    CxImage img;
    return img.Load(&mem, CXIMAGE_FORMAT_PNG) && img.GetWidth() == kSide;
}

// Runs this program as a child that measures one decode; its exit code is the peak above the
// baseline in MB, or -1.
int Child(const char* mode) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = std::wstring(L"\"") + self + L"\" " + (strcmp(mode, "ref") == 0 ? L"ref" : L"cx");
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer rather
    // than a constant.
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    // Waiting here keeps the children from running side by side.
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
}

// v is a copy, so the caller's order stays. Five runs give index 2 after sorting.
double Median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::vector<BYTE> png = ReadAllBytes(PngPath());
        if (png.empty()) return -1;
        // Taken after the load, so the PNG's own bytes stay out of the result.
        const SIZE_T base = Used();
        const bool ok = strcmp(argv[1], "ref") == 0 ? DecodeReference(png) : DecodeCxImage(png);
        // The shift turns bytes into whole megabytes, rounding down.
        return ok ? (int)((Peak() - base) >> 20) : -1;
    }
    if (!WriteAllBytes(PngPath(), MakePng(kSide))) return 1;
    std::vector<int> ref, cx;
    for (int i = 0; i < kRuns; i++) {
        ref.push_back(Child("ref"));
        cx.push_back(Child("cx"));
    }
    const double r = Median(ref), c = Median(cx);
    printf("PNG %ux%u RGB, peak working set above the loaded file, median of %d runs\n", kSide, kSide, kRuns);
    printf("%-40s %6.0f MB\n", "reference (whole 32-bit buffer + image)", r);
    printf("%-40s %6.0f MB\n", "CxImage (strips into the image)", c);
    // A median of zero or less prints 0.00 instead of being divided by.
    printf("%-40s %6.2f\n", "reference / CxImage", c > 0 ? r / c : 0.0);
    DeleteFileW(PngPath().c_str());
    return 0;
}
