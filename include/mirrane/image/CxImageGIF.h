// GIF encoding: one image or a sequence of frames into one (animated) GIF file.
#pragma once

#include "mirrane/image/CxImage.h"

class JV_API CxImageGIF : public CxImage {
public:
    CxImageGIF();
    ~CxImageGIF() override;

    // Times the animation plays: 0 or less loops for ever (the loop block is written for two or more
    // frames only).
    void SetLoops(int loops);
    int GetLoops() const;

    using CxImage::Encode;
    // This image as a one-frame GIF.
    bool Encode(CxFile* stream);
    // count frames. The logical screen is as large as the largest frame; each frame is written at
    // (0, 0) with its own delay and transparent index. Frames of more than 8 bits are reduced with
    // DecreaseBpp(8) (a copy; the frames are not changed). The first frame's palette is the global
    // colour table; a frame with another palette gets its own table even without localColorMap,
    // so its colours stay right. Disposal: this object's for every frame, or each frame's own with
    // localDispMeth.
    bool Encode(CxFile* stream, CxImage** frames, int count, bool localColorMap = false,
                bool localDispMeth = false);

protected:
    int m_loops;
};
