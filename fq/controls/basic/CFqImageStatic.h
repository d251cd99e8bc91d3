// The image static: a clickable picture. Its texture holds every image attribute and paints into the
// client rectangle.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqDraw.h"
#include "FqStatic.h"

class CFqImageStatic : public CFqControl {
public:
    CFqImageStatic();
    ~CFqImageStatic();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // The texture, borrowed (null when it could not be made).
    IFqTexture *Image() const { return m_image; }

private:
    atl::CComPtr<IFqTexture> m_image;
};
