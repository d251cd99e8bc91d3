#include "CFqCoButton.h"

FQ_COM_CLASS(CFqCoButton, IFqButton);

namespace {

const int kBackgroundKeys[] = {FQSTATE_DEFAULT, FQSTATE_DEFAULT | FQSTATE_HIGHLIGHT, FQSTATE_DEFAULT | FQSTATE_PUSHED,
                               FQSTATE_FACE2, FQSTATE_FACE2 | FQSTATE_HIGHLIGHT, FQSTATE_FACE2 | FQSTATE_PUSHED};
const int kDefaultKeyMask = 0x2F, kFace2KeyMask = 0x1F;
const int kFirstFace2Background = 3;

} // namespace

HRESULT CFqCoButton::Background(int index, IFqDraw *draw)
{
    return m_impl.PutStateBackground(kBackgroundKeys[index], index < kFirstFace2Background ? kDefaultKeyMask : kFace2KeyMask,
                                     draw);
}
