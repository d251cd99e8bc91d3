/*
 * Digests one buffer in a single pass, with the context on the stack.
 */
#include "FqMd5.h"

#include "common/Md5.h"

void MD5Digest(unsigned char out[16], const void *data, size_t length)
{
    tagMD5Context context;
    MD5Init(&context);
    if (length)
        MD5Update(&context, data, static_cast<unsigned int>(length));
    MD5Final(out, &context);
}
