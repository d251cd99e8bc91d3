// The largest side of a texture. The image classes accept no larger image, so that every image they
// decode can become a texture.
#pragma once

#define PENTRIX_MAX_SIDE 16384
