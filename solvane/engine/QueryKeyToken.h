// The "KEY" field of the update queries: a 32-bit value and the current time, enciphered with TEA
// under the query key and written as upper-case hex.
#pragma once

#include "EngineMfc.h"

BOOL MakeQueryKeyToken(CString& out, DWORD value);
// The same with a given time and key (tests, and servers that check tokens).
BOOL MakeQueryKeyTokenWith(CString& out, DWORD value, DWORD timeLow, const BYTE key[16]);
