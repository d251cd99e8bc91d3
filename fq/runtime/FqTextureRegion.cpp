/*
 * Asks the texture for its region over a rectangle at the origin; a failed call gives null.
 */
#include "FqTextureRegion.h"

namespace Util {
namespace Fq {

HRGN CreateTextureRegion(IFqTexture *texture, int width, int height)
{
    if (!texture)
        return nullptr;
    RECT rect = {0, 0, width, height};
    HRGN region = nullptr;
    if (FAILED(texture->CreateRegion(&region, &rect)))
        return nullptr;
    return region;
}

} // namespace Fq
} // namespace Util
