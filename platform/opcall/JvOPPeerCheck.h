// Who is on the other end of a pipe: the process, its session and its program file.
#pragma once

#include <windows.h>

#include <string>

namespace JvOPPeerCheck {

DWORD OwnSession();
bool SessionOf(DWORD pid, DWORD* session);
// The full path of the process's program file; empty when it cannot be read.
std::wstring ImagePathOf(DWORD pid);
// The text of a log line (one category for every refusal of the channel).
void Log(LPCWSTR format, ...);

} // namespace JvOPPeerCheck
