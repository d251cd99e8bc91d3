/*
 * Scales GIF, BMP and JPEG images, lays one animation over another and joins several side by side,
 * all through the CxImage classes. The overloads that take paths open the streams and hand over to
 * the stream overloads, which decode the frames, build new ones and, for animations, pass them to
 * EncodeFrames. Frames and Stream free what they hold on each return, so the early exits need no
 * cleanup. GIFScale answers 0 or 1, while Overlap and Merge answer an HRESULT.
 */
#include "fq/FqGifApi.h"

#include <memory>

#include "fq/FqFileApi.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/image/CxImageGIF.h"
#include "mirrane/image/CxImageHelper.h"
#include "mirrane/image/CxMemFile.h"

namespace {

const DWORD kRefused = 1;
const DWORD kWritten = 0;
const int kMaxScaleFrames = 40;
// Outputs are made anew: appending to an existing file would leave its old bytes in front of the GIF.
const DWORD kFreshOutput = JVFILE_WRITE | JVFILE_TRUNCATE | JVFILE_APPEND;

// Frames of the image library's allocator, freed as LoadGif's are.
struct FramesDeleter {
    void operator()(CxImage *frames) const { CxImageHelper::FreeGif(frames); }
};
typedef std::unique_ptr<CxImage[], FramesDeleter> Frames;

struct StreamDeleter {
    void operator()(CxFile *stream) const
    {
        stream->Close();
        delete stream;
    }
};
typedef std::unique_ptr<CxFile, StreamDeleter> Stream;

Stream OpenStream(const wchar_t *path, DWORD mode)
{
    CxFile *stream = nullptr;
    if (path && *path)
        Util::Fq::CreatexFile(&stream, path, mode);
    return Stream(stream);
}

// count is above zero exactly when frames come back, which lets callers divide by it and use frame
// 0 without a check.
Frames LoadFrames(CxFile *stream, int &count)
{
    count = 0;
    if (!stream)
        return Frames();
    Frames frames(CxImageHelper::LoadGif(stream, count));
    if (!frames || count <= 0) {
        count = 0;
        return Frames();
    }
    return frames;
}

long Gcd(long a, long b)
{
    while (b) {
        long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Both counts must be above zero, as LoadFrames ensures. Dividing first keeps the intermediate
// value small: for 4 and 6, 4 / 2 * 6 = 12.
long Lcm(long a, long b) { return a / Gcd(a, b) * b; }

// The % operator keeps the sign of the dividend, so n is added before a second %: for -1 and 4 the
// result is 3. n must be above zero.
int PositiveModulo(long long value, int n) { return static_cast<int>(((value % n) + n) % n); }

bool EncodeFrames(CxFile *output, std::vector<std::unique_ptr<CxImage>> &frames, BYTE disposal, int loops)
{
    std::vector<CxImage *> list;
    for (auto &frame : frames)
        list.push_back(frame.get());
    CxImageGIF gif;
    gif.SetLoops(loops);
    gif.SetDisposalMethod(disposal);
    gif.SetTransIndex(-1);
    return gif.Encode(output, list.data(), static_cast<int>(list.size()), false);
}

// The whole stream in memory, so that it can be decoded more than once whatever the stream can do.
bool ReadAll(CxFile *stream, std::vector<BYTE> &bytes)
{
    long size = stream->Size();
    if (size <= 0 || !stream->Seek(0, SEEK_SET))
        return false;
    bytes.resize(static_cast<size_t>(size));
    return stream->Read(bytes.data(), 1, bytes.size()) == bytes.size();
}

DWORD ScaleGif(CxMemFile &input, CxFile *output, int width, int height, bool keepAspect, long w, long h)
{
    int count = 0;
    input.Seek(0, SEEK_SET);
    Frames frames = LoadFrames(&input, count);
    if (!frames || count > kMaxScaleFrames)
        return kRefused;
    // Side of the centred square that is cut when the aspect is not kept: a 100 x 60 frame gives m
    // = 60, left = 20 and top = 0.
    const long m = w < h ? w : h;
    std::vector<std::unique_ptr<CxImage>> out;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CxImage> frame(new CxImage());
        if (keepAspect) {
            if (!frames[i].Resample(width, height, CXIMAGE_RESAMPLE_BILINEAR, frame.get()))
                return kRefused;
        } else {
            CxImage square;
            const long left = (frames[i].GetWidth() - m) / 2, top = (frames[i].GetHeight() - m) / 2;
            if (!frames[i].Crop(left, top, left + m, top + m, &square) ||
                !square.Resample(width, height, CXIMAGE_RESAMPLE_BILINEAR, frame.get()))
                return kRefused;
            // Frame 0's palette goes with frame 0's transparent index, so the index refers to the
            // same colour in every frame.
            frame->SetTransIndex(frames[0].GetTransIndex());
            frame->SetTransColor(frames[0].GetTransColor());
            frame->DecreaseBpp(8, false, frames[0].GetPalette(), 0);
        }
        frame->SetFrameDelay(frames[i].GetFrameDelay());
        out.push_back(std::move(frame));
    }
    const BYTE kRestoreBackground = 2;
    if (!EncodeFrames(output, out, kRestoreBackground, -1))
        return kRefused;
    // Closed here on success only; after a refusal the output is left for the caller to close.
    output->Close();
    return kWritten;
}

DWORD ScaleStill(CxMemFile &input, DWORD type, CxFile *output, int width, int height, bool keepAspect)
{
    input.Seek(0, SEEK_SET);
    CxImage image;
    if (!image.Load(&input, type) || !image.IsValid())
        return kRefused;
    const long trans = image.GetTransIndex();
    // The transparent entry is painted white and its mark removed, so the hidden palette colour
    // does not blend into its neighbours in the bilinear resampling.
    if (trans >= 0 && image.GetPalette()) {
        image.SetPaletteColor(static_cast<BYTE>(trans), 0xFF, 0xFF, 0xFF);
        image.SetTransIndex(-1);
    }
    CxImage part;
    const long w = image.GetWidth(), h = image.GetHeight();
    if (keepAspect) {
        part.Copy(image);
    } else {
        const long m = w < h ? w : h;
        if (!image.Crop((w - m) / 2, (h - m) / 2, (w - m) / 2 + m, (h - m) / 2 + m, &part))
            return kRefused;
    }
    CxImage scaled;
    if (!part.Resample(width, height, CXIMAGE_RESAMPLE_BILINEAR, &scaled) || !scaled.Save(output, type))
        return kRefused;
    output->Close();
    return kWritten;
}

} // namespace

namespace Util {
namespace GIF {

DWORD CreateCompatibleImage(CxImage &source, DWORD width, DWORD height, CxImage *target)
{
    if (!target || width == 0 || height == 0)
        return 1;
    target->Copy(source, true, true, true);
    // Nearest sampling picks existing pixels and blends none, so the source palette set below
    // still fits.
    target->Resample(static_cast<long>(width), static_cast<long>(height), CXIMAGE_RESAMPLE_NEAREST);
    if (source.GetPalette())
        target->SetPalette(source.GetPalette(), 256);
    target->SetTransIndex(source.GetTransIndex());
    target->SetTransColor(source.GetTransColor());
    return 0;
}

// index gets the nearest entry even when the result is FALSE; TRUE means the palette holds the
// colour exactly. Images without a palette, or deeper than 8 bits, give index 0 and FALSE.
int GetPaletteIndex(CxImage &image, BYTE red, BYTE green, BYTE blue, BYTE &index)
{
    if (!image.GetPalette() || image.GetBpp() > 8) {
        index = 0;
        return FALSE;
    }
    RGBQUAD wanted = {blue, green, red, 0};
    index = image.GetNearestIndex(wanted);
    RGBQUAD found = image.GetPaletteColor(index);
    return found.rgbRed == red && found.rgbGreen == green && found.rgbBlue == blue ? TRUE : FALSE;
}

DWORD GIFScale(CxFile *input, CxFile *output, int width, int height, int keepAspect)
{
    if (!input || !output || width <= 0 || height <= 0 || width > CXIMAGE_MAX_SIDE || height > CXIMAGE_MAX_SIDE)
        return kRefused;
    std::vector<BYTE> bytes;
    const bool read = ReadAll(input, bytes);
    input->Close();
    if (!read)
        return kRefused;
    CxMemFile memory(bytes.data(), static_cast<DWORD>(bytes.size()));
    CxImage probe;
    if (!probe.Load(&memory, CXIMAGE_FORMAT_UNKNOWN) || !probe.IsValid())
        return kRefused;
    const long w = probe.GetWidth(), h = probe.GetHeight();
    // Cross-multiplied in 64 bits, which avoids rounding and overflow: 100 x 50 to 50 x 25
    // compares 2500 with 2500 and passes, 50 x 30 compares 2500 with 3000 and is refused. Without
    // the aspect only a square target is taken, to match the square crop.
    if (keepAspect ? static_cast<long long>(width) * h != static_cast<long long>(height) * w : width != height)
        return kRefused;
    switch (probe.GetType()) {
    case CXIMAGE_FORMAT_GIF:
        return ScaleGif(memory, output, width, height, keepAspect != 0, w, h);
    case CXIMAGE_FORMAT_BMP:
    case CXIMAGE_FORMAT_JPG:
        return ScaleStill(memory, probe.GetType(), output, width, height, keepAspect != 0);
    default:
        return kRefused;
    }
}

DWORD GIFScale(const wchar_t *input, const wchar_t *output, int width, int height, int keepAspect)
{
    // The input is opened first, so that a missing one does not cost an existing output file its
    // contents.
    Stream in = OpenStream(input, JVFILE_READ);
    if (!in)
        return kRefused;
    Stream out = OpenStream(output, kFreshOutput);
    if (!out)
        return kRefused;
    return GIFScale(in.get(), out.get(), width, height, keepAspect);
}

HRESULT Overlap(CxFile *front, CxFile *back, CxFile *output, DWORD delay)
{
    if (!front || !back || !output)
        return E_FAIL;
    int na = 0, nb = 0;
    Frames fronts = LoadFrames(front, na);
    Frames backs = LoadFrames(back, nb);
    if (!fronts || !backs)
        return E_FAIL;
    // Each output frame starts as a copy of a back frame, so the front must be at least that large
    // on both sides.
    if (fronts[0].GetWidth() < backs[0].GetWidth() || fronts[0].GetHeight() < backs[0].GetHeight())
        return E_FAIL;
    // Both animations end a cycle together after this many frames: 4 and 6 frames give 12.
    const long n = Lcm(na, nb);
    // Half of the front's surplus centres the back within it: widths 100 and 60 give dx = 20. The
    // size check above keeps both offsets from being negative.
    const long dx = static_cast<long>(fronts[0].GetWidth() - backs[0].GetWidth()) >> 1;
    const long dy = static_cast<long>(fronts[0].GetHeight() - backs[0].GetHeight()) >> 1;
    std::vector<std::unique_ptr<CxImage>> out;
    for (long i = 0; i < n; ++i) {
        std::unique_ptr<CxImage> frame(new CxImage(backs[i % nb]));
        frame->MixFrom(fronts[i % na], dx, dy);
        frame->SetFrameDelay(delay);
        frame->SetTransIndex(-1);
        frame->DecreaseBpp(8, true, nullptr, 0);
        out.push_back(std::move(frame));
    }
    const BYTE kNoDisposal = 0;
    return EncodeFrames(output, out, kNoDisposal, 0) ? S_OK : E_FAIL;
}

HRESULT Overlap(const wchar_t *front, const wchar_t *back, const wchar_t *output, DWORD delay)
{
    if (!front || !back || !output)
        return E_FAIL;
    Stream f = OpenStream(front, JVFILE_SHARE_ALL);
    Stream b = OpenStream(back, JVFILE_SHARE_ALL);
    if (!f || !b)
        return E_FAIL;
    Stream out = OpenStream(output, kFreshOutput);
    return Overlap(f.get(), b.get(), out.get(), delay);
}

HRESULT Merge(const std::vector<CxFile *> &inputs, const std::vector<int> &offsets, CxFile *output, DWORD delay)
{
    if (inputs.size() != offsets.size() || !output || inputs.empty())
        return E_FAIL;
    std::vector<Frames> all;
    std::vector<int> counts;
    long largest = 0, count = 1, height = 0, totalWidth = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        int n = 0;
        Frames frames = LoadFrames(inputs[i], n);
        if (!frames)
            return E_FAIL;
        largest = n > largest ? n : largest;
        count = Lcm(count, n);
        // The joined loop may be no longer than the longest input read so far, so the shorter
        // counts must divide it: 2 then 4 gives 4 and passes, 4 then 6 gives 12 and is refused.
        if (count > largest)
            return E_INVALIDARG;
        const long h = static_cast<long>(frames[0].GetHeight());
        if (i == 0)
            height = h;
        else if (h != height)
            return E_FAIL;
        totalWidth += static_cast<long>(frames[0].GetWidth());
        if (totalWidth > CXIMAGE_MAX_SIDE)
            return E_FAIL;
        counts.push_back(n);
        all.push_back(std::move(frames));
    }
    std::vector<std::unique_ptr<CxImage>> out;
    for (long f = 0; f < count; ++f) {
        std::unique_ptr<CxImage> frame(new CxImage());
        // 24 bits, because the inputs can have different palettes; DecreaseBpp brings the finished
        // frame to the 8 bits a GIF needs.
        if (!frame->Create(totalWidth, height, 24, 0))
            return E_FAIL;
        long x0 = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const int n = counts[i];
            // The offset shifts where an input starts in its own cycle and may be negative: f = 0
            // with offset -1 and n = 4 picks frame 3.
            CxImage &src = all[i][PositiveModulo(static_cast<long long>(f % n) + offsets[i], n)];
            const long w = static_cast<long>(src.GetWidth()), h = static_cast<long>(src.GetHeight());
            for (long y = 0; y < h && y < height; ++y)
                for (long x = 0; x < w; ++x)
                    frame->SetPixelColor(x0 + x, y, src.GetPixelColor(x, y, true), false);
            // Steps by the width of frame 0, the one counted in totalWidth, so a later frame of
            // another width does not move the inputs to its right.
            x0 += static_cast<long>(all[i][0].GetWidth());
        }
        frame->SetFrameDelay(delay);
        frame->SetTransIndex(-1);
        frame->DecreaseBpp(8, true, nullptr, 0);
        out.push_back(std::move(frame));
    }
    return EncodeFrames(output, out, 0, 0) ? S_OK : E_FAIL;
}

HRESULT Merge(const std::vector<const wchar_t *> &inputs, const std::vector<int> &offsets, const wchar_t *output,
              DWORD delay)
{
    if (!output || !*output || inputs.size() != offsets.size())
        return E_FAIL;
    std::vector<Stream> opened;
    std::vector<CxFile *> streams;
    for (const wchar_t *path : inputs) {
        Stream stream = OpenStream(path, JVFILE_SHARE_ALL);
        if (!stream)
            return E_FAIL;
        // The raw pointer stays valid when the Stream is moved, since the move leaves the CxFile
        // where it is.
        streams.push_back(stream.get());
        opened.push_back(std::move(stream));
    }
    Stream out = OpenStream(output, kFreshOutput);
    if (!out)
        return E_FAIL;
    return Merge(streams, offsets, out.get(), delay);
}

} // namespace GIF
} // namespace Util
