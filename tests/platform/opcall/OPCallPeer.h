// The peer processes of the channel tests: this test program started again with "--peer".
//   --peer server <client id> <parent pid>     serves Echo objects until the parent ends
//   --peer hostile <client id> <case> [<object id>]   speaks raw frames to that server; exit 0 when the
//                                              server answered the case as it should
#pragma once

#include <windows.h>

#include <string>

// The class of the served test object.
extern const wchar_t kEchoClassText[];

int RunPeer(int argc, char** argv);

// Starts this program with the arguments; the handle and pid in pi (the caller closes them).
bool StartPeer(const std::wstring& args, PROCESS_INFORMATION* pi);
