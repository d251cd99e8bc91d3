/*
 * Packs the value and the time into one 8-byte block, enciphers it and writes the result as hex;
 * MakeQueryKeyToken only adds the clock and the configured key.
 */
#include "QueryKeyToken.h"

#include "EngineSettings.h"
#include "FileUtil.h"
#include "Tea.h"

#include <string.h>
#include <time.h>

BOOL MakeQueryKeyTokenWith(CString& out, DWORD value, DWORD timeLow, const BYTE key[16])
{
    BYTE block[8];
    memcpy(block, &value, 4);
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        block[4 + i] = BYTE(timeLow >> (8 * i));
    BYTE cipher[100];
    int length = 0;
    TeaStreamEncrypt(block, 8, key, cipher, &length);
    return BytesToHexString(cipher, length, out);
}

BOOL MakeQueryKeyToken(CString& out, DWORD value)
{
    BYTE key[16];
    CEngineSettings::GetQueryKey(key);
    BOOL ok = MakeQueryKeyTokenWith(out, value, DWORD(_time64(nullptr)), key);
    SecureZeroMemory(key, sizeof(key));
    return ok;
}
