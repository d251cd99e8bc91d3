// Redirects a function of this process to a replacement by overwriting its first instructions with a
// jump; the overwritten instructions, followed by a jump back, move into a 32-byte trampoline through
// which the replacement still reaches the unhooked function. 32-bit x86 only.
//
// A trampoline is built by FQ_CODEHOOK_TRAMPOLINE in its empty form: nop, nop, a call of a routine that
// answers the address of the function to hook, jmp eax. Called in that form it runs the unhooked
// function; after Install it holds the moved instructions, the jump back at byte n and n at byte 31.
// Each trampoline serves one installation per process: it keeps its installed form after Remove.
//
// Patched code is made writable only while it is written and gets its previous protection back
// afterwards; the other threads of the process are suspended while code is written, and a thread
// stopped inside the bytes being moved is moved with them.
#pragma once

#include <windows.h>

namespace CodeHook {

const int kTrampolineSize = 32;
const int kJumpSize = 5;       // E9 and a 32-bit displacement
const int kMaxMovedBytes = 26; // what fits before the jump back and the count byte
const int kCountByte = 31;

// False on Windows 9x (the high bit of GetVersion set), where nothing is patched.
bool IsNtFamily();

// 1 installed, 0 not (target unchanged).
int Install(void *trampoline, void *replacement);
// 1 removed; 0 with ERROR_INVALID_HANDLE (not an installed trampoline), ERROR_INVALID_BLOCK (the target
// no longer starts with a jump), ERROR_INVALID_ACCESS (the jump leads elsewhere) or ERROR_INVALID_DATA.
int Remove(void *trampoline, void *replacement);
// Copies one instruction from source to destination (null: measure only), relocating a relative
// displacement so the moved branch reaches the same address; the address after the source instruction.
// Null for a null source (ERROR_INVALID_DATA). An invalid opcode copies nothing and answers source + 1.
const BYTE *CopyInstruction(BYTE *destination, const BYTE *source);
// The same; *reachable becomes false when a moved 8- or 16-bit displacement no longer fits its width.
const BYTE *CopyInstruction(BYTE *destination, const BYTE *source, bool *reachable);

// Makes a range of code writable for as long as it lives and puts the previous protection back.
class WriteGuard {
public:
    WriteGuard(void *address, SIZE_T size);
    ~WriteGuard() { Restore(); }
    bool Usable() const { return m_address && m_size && m_saved; }
    void Restore();

private:
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;

    HANDLE m_process;
    void *m_address;
    SIZE_T m_size;
    DWORD m_saved;
};

// Suspends every other thread of the process for as long as it lives. Allocates nothing from the heap
// while threads are stopped (a stopped thread may hold the heap's lock).
class ThreadFreeze {
public:
    static const int kMaxThreads = 512;

    ThreadFreeze();
    ~ThreadFreeze();
    // Moves any stopped thread whose instruction pointer lies in [from, from + size) by the same offset
    // into to.
    void MoveInstructionPointers(const BYTE *from, SIZE_T size, const BYTE *to);
    // False when more threads ran than could be held; nothing should be patched then.
    bool Complete() const { return m_complete; }
    int Count() const { return m_count; }

private:
    ThreadFreeze(const ThreadFreeze &) = delete;
    ThreadFreeze &operator=(const ThreadFreeze &) = delete;

    HANDLE m_threads[kMaxThreads];
    int m_count;
    bool m_complete;
};

} // namespace CodeHook

// Defines the trampoline `name` (extern "C" void name()) whose empty form runs the function that the
// extern "C" routine `routine` (void *routine(), cdecl) answers. Use at namespace scope of one source.
#define FQ_CODEHOOK_TRAMPOLINE(name, routine)                                                             \
    extern "C" void name();                                                                               \
    __asm__(".section .text$fqhook,\"x\"\n"                                                               \
            ".balign 32\n"                                                                                \
            ".globl _" #name "\n"                                                                         \
            "_" #name ":\n"                                                                               \
            "nop\n"                                                                                       \
            "nop\n"                                                                                       \
            "call _" #routine "\n"                                                                        \
            "jmp *%eax\n"                                                                                 \
            ".fill 23,1,0xcc\n"                                                                           \
            ".text\n")
