// GIF encoder: GIF89a with a global colour table, graphic control blocks per frame, a loop block for
// animations and variable-length-code LZW image data.
#include "mirrane/image/CxImageGIF.h"

#include <string.h>

#include <vector>

#include "mirrane/image/CxFile.h"

namespace {

// LZW with codes of up to 12 bits, packed least significant bit first into sub-blocks of 255 bytes.
class LzwWriter {
public:
    // The vector is borrowed: the writer only appends to it, and it must outlive the writer.
    explicit LzwWriter(std::vector<BYTE>* out) : out_(out) {}

    // Greedy matching: prefix is the code of the longest string matched so far, written only when
    // that string plus the next pixel is not in the table. Pixels must be below 1 << minCodeSize,
    // because the two codes from there up mean clear and end. For pixels 1 1 1 with minCodeSize 2
    // the codes are 4 (clear), 1, then 6, which was just added for the pair 1 1, and 5 (end).
    void Encode(const BYTE* pixels, size_t count, int minCodeSize) {
        out_->push_back((BYTE)minCodeSize);
        clear_ = 1 << minCodeSize;
        eoi_ = clear_ + 1;
        minCodeSize_ = minCodeSize;
        // Reset has to run before the first Put, since Put packs with the codeSize_ that Reset
        // sets.
        Reset();
        Put(clear_);
        if (count > 0) {
            int prefix = pixels[0];
            for (size_t i = 1; i < count; i++) {
                int c = pixels[i];
                int code = Find(prefix, c);
                if (code >= 0) {
                    prefix = code;
                    continue;
                }
                Put(prefix);
                if (next_ < 4096) {
                    Add(prefix, c, next_++);
                    // The decoder learns each code one step later, so the width grows once the
                    // next code no longer fits.
                    if (next_ > (1 << codeSize_) && codeSize_ < 12) codeSize_++;
                } else {
                    // The table is full. The clear code still goes out at the current 12-bit
                    // width, and only then does Reset narrow it. prefix is already written, so no
                    // pixel is lost.
                    Put(clear_);
                    Reset();
                }
                prefix = c;
            }
            Put(prefix);
        }
        Put(eoi_);
        FlushBits();
        FlushBlock();
        out_->push_back(0);  // block terminator
    }

private:
    static const int kHashSize = 5003;

    void Reset() {
        next_ = eoi_ + 1;
        codeSize_ = minCodeSize_ + 1;
        // Bytes of 0xFF make each key -1, the mark for an empty slot. Real keys are a code below
        // 4096 shifted left by 8 plus a byte, so they are never negative.
        memset(keys_, 0xFF, sizeof keys_);
    }

    int Find(int prefix, int c) const {
        int key = (prefix << 8) | c;
        int h = Hash(key);
        // Linear probing ends because fewer than 4096 entries go into 5003 slots before a reset,
        // so an empty slot is left.
        while (keys_[h] != -1) {
            if (keys_[h] == key) return codes_[h];
            h = (h + 1) % kHashSize;
        }
        return -1;
    }

    void Add(int prefix, int c, int code) {
        int key = (prefix << 8) | c;
        int h = Hash(key);
        while (keys_[h] != -1) h = (h + 1) % kHashSize;
        keys_[h] = key;
        codes_[h] = (short)code;
    }

    static int Hash(int key) { return (int)(((unsigned)key * 2654435761u) % kHashSize); }

    void Put(int code) {
        // At most 7 bits wait from the previous call, so with a 12-bit code no more than 19 bits
        // are held here.
        bits_ |= (unsigned long)code << bitCount_;
        bitCount_ += codeSize_;
        while (bitCount_ >= 8) {
            PutByte((BYTE)(bits_ & 0xFF));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    void FlushBits() {
        if (bitCount_ > 0) PutByte((BYTE)(bits_ & 0xFF));
        bits_ = 0;
        bitCount_ = 0;
    }

    void PutByte(BYTE b) {
        block_[blockLen_++] = b;
        // A sub-block starts with its length in one byte, so it has to go out at 255 bytes.
        if (blockLen_ == 255) FlushBlock();
    }

    void FlushBlock() {
        // A zero length byte would read as the block terminator and cut the image data short.
        if (blockLen_ == 0) return;
        out_->push_back((BYTE)blockLen_);
        out_->insert(out_->end(), block_, block_ + blockLen_);
        blockLen_ = 0;
    }

    std::vector<BYTE>* out_;
    int clear_ = 0, eoi_ = 0, next_ = 0, codeSize_ = 0, minCodeSize_ = 0;
    unsigned long bits_ = 0;
    int bitCount_ = 0;
    BYTE block_[255];
    int blockLen_ = 0;
    int keys_[kHashSize];
    short codes_[kHashSize];
};

void Put16(std::vector<BYTE>* out, unsigned v) {
    out->push_back((BYTE)(v & 0xFF));
    out->push_back((BYTE)(v >> 8));
}

// Smallest k with 2^k >= n, at least 1.
int TableBits(unsigned n) {
    // The cap of 8 fits the GIF header, which stores k - 1 in three bits. 5 colours give 3, 256
    // give 8.
    int k = 1;
    while ((1u << k) < n && k < 8) k++;
    return k;
}

// One frame as 8-bit indices (top row first) with its palette.
struct IndexedFrame {
    UINT width = 0, height = 0;
    std::vector<BYTE> pixels;
    RGBQUAD palette[256];
    unsigned colors = 0;
    long trans = -1;
    DWORD delay = 0;
    BYTE disposal = 0;
};

// Images deeper than 8 bits are reduced in a local copy, so the caller's frame keeps its own
// depth.
bool ToIndexed(CxImage* src, IndexedFrame* f) {
    CxImage reduced;
    CxImage* img = src;
    if (img->GetBpp() > 8) {
        reduced.Copy(*src);
        if (!reduced.DecreaseBpp(8, false)) return false;
        img = &reduced;
    }
    f->width = img->GetWidth();
    f->height = img->GetHeight();
    f->colors = img->GetNumColors();
    // An unusable colour count falls back to the full range of the depth, for example 16 at 4
    // bits.
    if (f->colors == 0 || f->colors > 256) f->colors = 1u << img->GetBpp();
    memset(f->palette, 0, sizeof f->palette);
    memcpy(f->palette, img->GetPalette(), f->colors * sizeof(RGBQUAD));
    f->trans = img->GetTransIndex();
    if (f->trans >= (long)f->colors) f->trans = -1;
    f->delay = src->GetFrameDelay();
    f->disposal = src->GetDisposalMethod();
    f->pixels.resize((size_t)f->width * f->height);
    for (UINT y = 0; y < f->height; y++) {
        long row = (long)(f->height - 1 - y);  // stored bottom-up
        for (UINT x = 0; x < f->width; x++) {
            BYTE v = img->GetPixelIndex((long)x, row);
            // An index past the palette becomes 0. The LZW code size is derived from colors, so a
            // larger value could be mistaken for a clear or end code.
            f->pixels[(size_t)y * f->width + x] = v < f->colors ? v : 0;
        }
    }
    return true;
}

// The transparent index is not compared, because it is written per frame in the graphic control
// block and does not need a table of its own.
bool SamePalette(const IndexedFrame& a, const IndexedFrame& b) {
    if (a.colors != b.colors) return false;
    for (unsigned i = 0; i < a.colors; i++)
        if (a.palette[i].rgbRed != b.palette[i].rgbRed || a.palette[i].rgbGreen != b.palette[i].rgbGreen ||
            a.palette[i].rgbBlue != b.palette[i].rgbBlue)
            return false;
    return true;
}

void PutTable(std::vector<BYTE>* out, const IndexedFrame& f, int bits) {
    // The table length must be a power of two, so the rest is filled with black: 5 colours with
    // bits 3 give 8 entries, 24 bytes.
    for (unsigned i = 0; i < (1u << bits); i++) {
        RGBQUAD c = i < f.colors ? f.palette[i] : RGBQUAD();
        out->push_back(c.rgbRed);
        out->push_back(c.rgbGreen);
        out->push_back(c.rgbBlue);
    }
}

}  // namespace

CxImageGIF::CxImageGIF() : CxImage(CXIMAGE_FORMAT_GIF), m_loops(0) {}

CxImageGIF::~CxImageGIF() {}

void CxImageGIF::SetLoops(int loops) { m_loops = loops; }

int CxImageGIF::GetLoops() const { return m_loops; }

bool CxImageGIF::Encode(CxFile* stream) {
    CxImage* self = this;
    return Encode(stream, &self, 1, false, false);
}

// Every frame is converted and checked, and the whole file built in memory, before the single
// write, so a bad frame leaves the stream untouched.
bool CxImageGIF::Encode(CxFile* stream, CxImage** frames, int count, bool localColorMap, bool localDispMeth) {
    if (!stream || !frames || count <= 0) {
        SetLastError("nothing to encode");
        return false;
    }
    std::vector<IndexedFrame> list((size_t)count);
    UINT screenW = 0, screenH = 0;
    for (int i = 0; i < count; i++) {
        if (!frames[i] || !frames[i]->IsValid() || !ToIndexed(frames[i], &list[i])) {
            SetLastError("a frame cannot be encoded");
            return false;
        }
        if (list[i].width > 0xFFFF || list[i].height > 0xFFFF) {
            SetLastError("frame too large for GIF");
            return false;
        }
        // The logical screen takes the largest width and the largest height, which may come from
        // different frames.
        if (list[i].width > screenW) screenW = list[i].width;
        if (list[i].height > screenH) screenH = list[i].height;
    }

    std::vector<BYTE> out;
    const IndexedFrame& first = list[0];
    int globalBits = TableBits(first.colors);
    out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
    Put16(&out, screenW);
    Put16(&out, screenH);
    out.push_back((BYTE)(0x80 | (7 << 4) | (globalBits - 1)));  // global table, 8-bit colour resolution
    out.push_back(0);                                           // background index
    out.push_back(0);                                           // aspect
    PutTable(&out, first, globalBits);
    if (count > 1) {
        out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01});
        // A count of 0 means repeat forever. Values outside 1..65535 end up there too.
        Put16(&out, m_loops > 0 && m_loops <= 0xFFFF ? (unsigned)m_loops : 0u);
        out.push_back(0);
    }
    for (int i = 0; i < count; i++) {
        const IndexedFrame& f = list[i];
        // Without localDispMeth, the disposal method of this object applies to all frames, not the
        // one each frame carries.
        BYTE disposal = (BYTE)((localDispMeth ? f.disposal : GetDisposalMethod()) & 7);
        out.insert(out.end(), {0x21, 0xF9, 0x04});
        // Disposal sits in bits 2 to 4 and the transparency flag in bit 0, so disposal 2 with a
        // transparent index gives 9.
        out.push_back((BYTE)((disposal << 2) | (f.trans >= 0 ? 1 : 0)));
        Put16(&out, f.delay > 0xFFFF ? 0xFFFF : f.delay);
        out.push_back((BYTE)(f.trans >= 0 ? f.trans : 0));
        out.push_back(0);
        // A frame whose palette is not the global table brings its own, or its colours would be wrong.
        bool local = localColorMap || !SamePalette(f, first);
        int bits = local ? TableBits(f.colors) : globalBits;
        out.push_back(0x2C);
        Put16(&out, 0);
        Put16(&out, 0);
        Put16(&out, f.width);
        Put16(&out, f.height);
        out.push_back(local ? (BYTE)(0x80 | (bits - 1)) : 0);
        if (local) PutTable(&out, f, bits);
        LzwWriter lzw(&out);
        // GIF requires a minimum code size of 2, even for a two-colour table.
        lzw.Encode(f.pixels.data(), f.pixels.size(), bits < 2 ? 2 : bits);
    }
    out.push_back(0x3B);
    if (stream->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("cannot write");
        return false;
    }
    return true;
}
