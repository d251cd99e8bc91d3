// The element that carries the native scroll-bar skin's markup: it takes the config name
// "winsbservice" when attached, so that configuration's attributes reach it, and hands every attribute
// node it reads on to the skin.
#pragma once

#include "elements/base/CFqElement.h"
#include "FqWinSB.h"

class CFqWinSBElement : public CFqElement {
public:
    CFqWinSBElement() : m_skin(nullptr) {}

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT SetSkin(IJvWinSBSkin *skin);

private:
    IJvWinSBSkin *m_skin; // borrowed: the service owns this element
};
