// What the rich static and the markup rich static share: their text is never a caption or border part
// of its window, and each reads the control's markup attributes before its own.
#pragma once

#include "elements/controls/CFqControl.h"

class CFqRichStaticBase : public CFqControl {
public:
    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    // The control's attributes, then (for a node) the rich static's own.
    HRESULT ParseAttributes(IJvData *node) override;

protected:
    virtual void ParseOwnAttributes(IJvData *node) = 0;
};
