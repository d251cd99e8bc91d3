/*
 * Redirects a 32-bit x86 function to a replacement by writing a jump over its first instructions,
 * and undoes it again. Install moves the instructions that the jump will cover into a trampoline
 * and ends them with a jump to the rest of the function, so calling the trampoline still runs the
 * original. Remove finds the target from the trampoline's byte count and that jump, and copies the
 * instructions home. Both measure and copy code through opcode tables, suspend the process's other
 * threads during the change and make the code writable through WriteGuard.
 */
#include "CodeHook.h"

#include <tlhelp32.h>

#include <cstring>
#include <initializer_list>

namespace CodeHook {
namespace {

const BYTE kOpNop = 0x90;
const BYTE kOpCall = 0xE8;
const BYTE kOpJmp = 0xE9;
const BYTE kOpGroupFF = 0xFF;
const BYTE kModRmJmpIndirect = 0x25; // FF /4 through a 32-bit address
const BYTE kModRmJmpEax = 0xE0;      // FF /4 eax
const BYTE kOpRetImm = 0xC2;
const BYTE kOpRet = 0xC3;
const BYTE kOpLoopNe = 0xE0;
const BYTE kOpOperandSize = 0x66;
const BYTE kOpAddressSize = 0x67;
const BYTE kOpEscape = 0x0F;
const BYTE kOpInt3 = 0xCC;

// The four prefix kinds and Escape make Copy read on to another opcode byte; Generic and TestGroup
// finish the instruction. TestGroup marks opcodes whose immediate is present only for some values
// of the ModR/M reg field.
enum EntryKind : BYTE { Generic, Prefix, OperandPrefix, AddressPrefix, Escape, Invalid, TestGroup };

// One opcode: its length from the opcode byte without what follows a ModR/M byte, the length under the
// operand-size prefix (or the address-size prefix when byAddressSize), the offset of its ModR/M byte and
// of its relative displacement (0: none).
struct OpEntry {
    EntryKind kind;
    BYTE length;
    BYTE alternateLength;
    BYTE modRmOffset;
    BYTE displacementOffset;
    bool byAddressSize;
};

// ModR/M byte: the low four bits count the bytes after it in 32-bit addressing; kSibBase5 marks mod 00,
// rm 100, whose SIB byte with base 5 adds a 32-bit displacement.
const BYTE kSibBase5 = 0x10;

// The table two is indexed by the byte after 0F, and its lengths count from that byte. The table
// modRm is indexed by the ModR/M byte.
struct Tables {
    OpEntry one[256];
    OpEntry two[256];
    BYTE modRm[256];
};

OpEntry Plain(BYTE length) { return OpEntry{Generic, length, length, 0, 0, false}; }
OpEntry WithModRm(BYTE length) { return OpEntry{Generic, length, length, 1, 0, false}; }

void BuildOneByte(OpEntry *t)
{
    // Each opcode starts as a single byte, and the lines below override the ones that are longer
    // or special, so an opcode not named below counts as one byte long.
    for (int op = 0; op < 256; ++op)
        t[op] = Plain(1);
    // The eight arithmetic rows: r/m forms, accumulator with imm8, accumulator with imm32.
    for (int row = 0; row < 8; ++row) {
        int base = row * 8;
        for (int k = 0; k < 4; ++k)
            t[base + k] = WithModRm(2);
        t[base + 4] = Plain(2);
        // Opcode 05 adds an imm32 to eax: 5 bytes, or 3 under the 66 prefix, where the immediate
        // shrinks to 16 bits.
        t[base + 5] = OpEntry{Generic, 5, 3, 0, 0, false};
    }
    for (BYTE op : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0xF0, 0xF2, 0xF3})
        t[op].kind = Prefix;
    t[kOpOperandSize].kind = OperandPrefix;
    t[kOpAddressSize].kind = AddressPrefix;
    t[kOpEscape].kind = Escape;
    t[0x62] = WithModRm(2);
    t[0x63] = WithModRm(2);
    t[0x68] = OpEntry{Generic, 5, 3, 0, 0, false};
    t[0x69] = OpEntry{Generic, 6, 4, 1, 0, false};
    t[0x6A] = Plain(2);
    t[0x6B] = WithModRm(3);
    for (int op = 0x70; op <= 0x7F; ++op)
        t[op] = OpEntry{Generic, 2, 2, 0, 1, false};
    t[0x80] = WithModRm(3);
    t[0x81] = OpEntry{Generic, 6, 4, 1, 0, false};
    t[0x82] = WithModRm(3);
    t[0x83] = WithModRm(3);
    for (int op = 0x84; op <= 0x8F; ++op)
        t[op] = WithModRm(2);
    t[0x9A] = OpEntry{Generic, 7, 5, 0, 0, false};
    // These moves between the accumulator and a fixed address carry the address itself, so the 67
    // prefix shortens them, not the 66 prefix.
    for (int op = 0xA0; op <= 0xA3; ++op)
        t[op] = OpEntry{Generic, 5, 3, 0, 0, true};
    t[0xA8] = Plain(2);
    t[0xA9] = OpEntry{Generic, 5, 3, 0, 0, false};
    for (int op = 0xB0; op <= 0xB7; ++op)
        t[op] = Plain(2);
    for (int op = 0xB8; op <= 0xBF; ++op)
        t[op] = OpEntry{Generic, 5, 3, 0, 0, false};
    t[0xC0] = WithModRm(3);
    t[0xC1] = WithModRm(3);
    t[0xC2] = Plain(3);
    t[0xC4] = WithModRm(2);
    t[0xC5] = WithModRm(2);
    t[0xC6] = WithModRm(3);
    t[0xC7] = OpEntry{Generic, 6, 4, 1, 0, false};
    t[0xC8] = Plain(4);
    t[0xCA] = Plain(3);
    t[0xCD] = Plain(2);
    for (int op = 0xD0; op <= 0xD3; ++op)
        t[op] = WithModRm(2);
    t[0xD4] = Plain(2);
    t[0xD5] = Plain(2);
    t[0xD6].kind = Invalid;
    for (int op = 0xD8; op <= 0xDF; ++op)
        t[op] = WithModRm(2);
    for (int op = 0xE0; op <= 0xE3; ++op)
        t[op] = OpEntry{Generic, 2, 2, 0, 1, false};
    for (int op = 0xE4; op <= 0xE7; ++op)
        t[op] = Plain(2);
    t[kOpCall] = OpEntry{Generic, 5, 3, 0, 1, false};
    t[kOpJmp] = OpEntry{Generic, 5, 3, 0, 1, false};
    t[0xEA] = OpEntry{Generic, 7, 5, 0, 0, false};
    t[0xEB] = OpEntry{Generic, 2, 2, 0, 1, false};
    t[0xF1].kind = Invalid;
    // The lengths of F6 and F7 include the immediate of TEST; Copy cuts them to 2 for the other
    // operations in the group, such as NOT and NEG.
    t[0xF6] = OpEntry{TestGroup, 3, 3, 1, 0, false};
    t[0xF7] = OpEntry{TestGroup, 6, 4, 1, 0, false};
    t[0xFE] = WithModRm(2);
    t[kOpGroupFF] = WithModRm(2);
}

void BuildTwoByte(OpEntry *t)
{
    for (int op = 0; op < 256; ++op)
        t[op] = WithModRm(2);
    static const BYTE plain[] = {0x06, 0x08, 0x09, 0x0B, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x77,
                                 0xA0, 0xA1, 0xA2, 0xA8, 0xA9, 0xAA, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC,
                                 0xCD, 0xCE, 0xCF};
    for (BYTE op : plain)
        t[op] = Plain(1);
    for (BYTE op : {0x71, 0x72, 0x73, 0xA4, 0xAC, 0xBA})
        t[op] = WithModRm(3);
    // The near conditional jumps hold a 32-bit displacement right after the second opcode byte, so
    // they must be adjusted when moved, as E8 and E9 are.
    for (int op = 0x80; op <= 0x8F; ++op)
        t[op] = OpEntry{Generic, 5, 3, 0, 1, false};
    static const BYTE invalid[] = {0x04, 0x05, 0x07, 0x0A, 0x61, 0x6C, 0x6D, 0x70, 0xA6, 0xA7, 0xB8,
                                   0xB9, 0xD0, 0xD4, 0xD6, 0xD7, 0xDA, 0xDE, 0xE0, 0xE3, 0xE4, 0xE6,
                                   0xE7, 0xEA, 0xEE, 0xF0, 0xF4, 0xF6, 0xF7, 0xFB, 0xFF};
    for (BYTE op : invalid)
        t[op].kind = Invalid;
    for (int op = 0x0C; op <= 0x1F; ++op)
        t[op].kind = Invalid;
    for (int op = 0x24; op <= 0x2F; ++op)
        t[op].kind = Invalid;
    for (int op = 0x36; op <= 0x3F; ++op)
        t[op].kind = Invalid;
    for (int op = 0x50; op <= 0x5F; ++op)
        t[op].kind = Invalid;
    for (int op = 0x78; op <= 0x7D; ++op)
        t[op].kind = Invalid;
    for (int op = 0xC2; op <= 0xC6; ++op)
        t[op].kind = Invalid;
}

void BuildModRm(BYTE *t)
{
    // Mod 3 names a register and adds nothing. In 8B 44 24 08 the ModR/M byte 44 has mod 1 and rm
    // 4, which gives 2 more bytes (SIB and disp8) and 4 in all.
    for (int b = 0; b < 256; ++b) {
        int mod = b >> 6, rm = b & 7;
        BYTE count = 0;
        if (mod == 0)
            count = rm == 4 ? (1 | kSibBase5) : rm == 5 ? 4 : 0;
        else if (mod == 1)
            count = rm == 4 ? 2 : 1;
        else if (mod == 2)
            count = rm == 4 ? 5 : 4;
        t[b] = count;
    }
}

// Built on first use; the registry-open hooks install from static initialisers, before any ordering
// between sources could be relied on.
const Tables &GetTables()
{
    static Tables tables;
    static bool built = false;
    if (!built) {
        BuildOneByte(tables.one);
        BuildTwoByte(tables.two);
        BuildModRm(tables.modRm);
        built = true;
    }
    return tables;
}

int ReadSigned(const BYTE *p, int width)
{
    switch (width) {
    case 1: return static_cast<signed char>(p[0]);
    case 2: { short v; memcpy(&v, p, 2); return v; }
    case 4: { int v; memcpy(&v, p, 4); return v; }
    default: return 0;
    }
}

// Writes the value even when it does not fit and returns whether it fitted. A 32-bit displacement
// reaches any address, because the sum wraps around the 32-bit address space.
bool WriteSigned(BYTE *p, int width, long long value)
{
    switch (width) {
    case 1: p[0] = static_cast<BYTE>(value); return value >= -128 && value <= 127;
    case 2: { short v = static_cast<short>(value); memcpy(p, &v, 2); return value >= -32768 && value <= 32767; }
    case 4: { int v = static_cast<int>(value); memcpy(p, &v, 4); return true; }
    default: return true;
    }
}

// Copies one instruction, prefixes included, and returns the address after it in the source; a
// null destination only measures. A relative displacement is changed so that the copy still leads
// to the same place. When a short one can no longer reach, reachable is set to false but never to
// true, so the caller sets it first and can collect the result over several calls.
const BYTE *Copy(BYTE *destination, const BYTE *source, bool *reachable)
{
    if (!source) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const Tables &tables = GetTables();
    // Measuring writes nothing.
    bool measureOnly = destination == nullptr;
    BYTE *out = destination;
    const OpEntry *table = tables.one;
    bool operandSize = false, addressSize = false;
    for (;;) {
        const OpEntry &entry = table[*source];
        if (entry.kind == Invalid)
            return source + 1;
        if (entry.kind != Generic && entry.kind != TestGroup) {
            if (entry.kind == OperandPrefix)
                operandSize = true;
            else if (entry.kind == AddressPrefix)
                addressSize = true;
            else if (entry.kind == Escape)
                table = tables.two;
            if (!measureOnly)
                *out++ = *source;
            // Prefix bytes are copied one at a time, so source and out advance together and both
            // point at the opcode once the loop gets to it.
            ++source;
            continue;
        }
        bool alternate = entry.byAddressSize ? addressSize : operandSize;
        int length = alternate ? entry.alternateLength : entry.length;
        // Bits 3 to 5 of the ModR/M byte choose the operation; a value other than 0 has no
        // immediate here, which leaves the opcode and the ModR/M byte.
        if (entry.kind == TestGroup && ((source[entry.modRmOffset] >> 3) & 7) != 0)
            length = 2;
        if (entry.modRmOffset) {
            BYTE count = tables.modRm[source[entry.modRmOffset]];
            length += count & 0x0F;
            // In 8B 04 25 followed by an address, ModR/M 04 counts one SIB byte; SIB 25 has base
            // 5, so 4 bytes are added: 2 + 1 + 4 = 7.
            if ((count & kSibBase5) && (source[entry.modRmOffset + 1] & 7) == 5)
                length += 4;
        }
        if (measureOnly)
            return source + length;
        memcpy(out, source, length);
        if (entry.displacementOffset) {
            int offset = entry.displacementOffset;
            int width = length - offset;
            // A call at 1000h to 1500h holds 4FBh, counted from its end at 1005h. Copied to 1200h
            // it becomes 4FBh - 200h = 2FBh, and 1205h + 2FBh is 1500h again.
            long long value = static_cast<long long>(ReadSigned(source + offset, width)) +
                              (reinterpret_cast<INT_PTR>(source) - reinterpret_cast<INT_PTR>(out));
            if (!WriteSigned(out + offset, width, value) && reachable)
                *reachable = false;
        }
        return source + length;
    }
}

BYTE *JumpDestination(BYTE *jump) { return jump + kJumpSize + ReadSigned(jump + 1, 4); }

// Follows a jump through a pointer (FF 25) or, where allowed, a relative jump (E9).
BYTE *FollowStub(void *address, bool relativeToo)
{
    BYTE *p = static_cast<BYTE *>(address);
    if (!p)
        return nullptr;
    // The four bytes after FF 25 are the address of a pointer, as in an import stub, and that
    // pointer is the result. One jump is followed, not a chain.
    if (p[0] == kOpGroupFF && p[1] == kModRmJmpIndirect) {
        BYTE **slot;
        memcpy(&slot, p + 2, sizeof(slot));
        return *slot;
    }
    if (relativeToo && p[0] == kOpJmp)
        return JumpDestination(p);
    return p;
}

// An unused trampoline is two NOPs, a call to a routine that returns the target's address in eax,
// and a jump to eax. The call's displacement in bytes 3 to 6 differs between trampolines and is
// not compared.
bool IsEmptyTrampoline(const BYTE *t)
{
    return t[0] == kOpNop && t[1] == kOpNop && t[2] == kOpCall && t[7] == kOpGroupFF && t[8] == kModRmJmpEax;
}

// Once installed, the count byte tells how many bytes were moved, and the jump back must start
// right after them.
bool IsInstalledTrampoline(const BYTE *t)
{
    int n = t[kCountByte];
    return n >= kJumpSize && n <= kMaxMovedBytes && t[n] == kOpJmp;
}

// A trampoline reached through a jump stub. A trampoline that moved a target's own entry jump begins
// with that jump itself and is taken as it is, or its removal would follow the moved jump away.
BYTE *FollowTrampolineStub(void *address)
{
    BYTE *p = static_cast<BYTE *>(address);
    if (p && (IsEmptyTrampoline(p) || IsInstalledTrampoline(p)))
        return p;
    return FollowStub(address, true);
}

// True for an instruction after which Install must not measure further, because the bytes behind
// it may not belong to the function.
bool EndsFlow(const BYTE *instruction)
{
    BYTE b = instruction[0];
    if (b == kOpJmp || b == kOpLoopNe || b == kOpRetImm || b == kOpRet)
        return true;
    if (b == kOpGroupFF && instruction[1] == kModRmJmpIndirect)
        return true;
    switch (b) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
        return instruction[1] == kOpGroupFF && instruction[2] == kModRmJmpIndirect;
    default:
        return false;
    }
}

void WriteJump(BYTE *at, const BYTE *to)
{
    at[0] = kOpJmp;
    int displacement = static_cast<int>(to - (at + kJumpSize));
    memcpy(at + 1, &displacement, 4);
}

// Copies whole instructions until exactly n bytes moved; false when the count does not come out exact
// or a short branch no longer reaches.
bool MoveInstructions(BYTE *to, const BYTE *from, int n)
{
    int copied = 0;
    bool reachable = true;
    while (copied < n) {
        const BYTE *next = Copy(to + copied, from + copied, &reachable);
        if (!next)
            return false;
        int length = static_cast<int>(next - (from + copied));
        if (length <= 0)
            return false;
        copied += length;
    }
    // An instruction that runs past n makes copied larger than n and fails the move, but by then
    // its bytes have been written to the destination.
    return copied == n && reachable;
}

} // namespace

bool IsNtFamily()
{
    const DWORD kWin9xBit = 0x80000000u;
    return (GetVersion() & kWin9xBit) == 0;
}

const BYTE *CopyInstruction(BYTE *destination, const BYTE *source) { return Copy(destination, source, nullptr); }

const BYTE *CopyInstruction(BYTE *destination, const BYTE *source, bool *reachable)
{
    return Copy(destination, source, reachable);
}

WriteGuard::WriteGuard(void *address, SIZE_T size)
    : m_process(GetCurrentProcess()), m_address(address), m_size(size), m_saved(0)
{
    // Zero is no valid page protection, so m_saved stays 0 to mark a guard that has nothing to put
    // back.
    if (address && size && FlushInstructionCache(m_process, address, size)) {
        if (!VirtualProtect(address, size, PAGE_EXECUTE_READWRITE, &m_saved))
            m_saved = 0;
    }
}

void WriteGuard::Restore()
{
    if (!Usable())
        return;
    // Flushing after the writes keeps the processor from running stale instructions it fetched
    // before the change.
    if (FlushInstructionCache(m_process, m_address, m_size)) {
        DWORD previous = 0;
        VirtualProtect(m_address, m_size, m_saved, &previous);
    }
    m_saved = 0;
}

// Suspends the other threads of the process until the destructor runs. A suspended thread may hold
// a lock, the heap's for instance, so code that runs meanwhile must not allocate or wait for one.
// The handles go into a fixed array, which needs no heap.
ThreadFreeze::ThreadFreeze() : m_threads(), m_count(0), m_complete(true)
{
    DWORD self = GetCurrentThreadId();
    DWORD process = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        m_complete = false;
        return;
    }
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot lists the threads of the whole system, and suspending the calling thread
        // would stop this loop for good.
        if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self)
            continue;
        if (m_count == kMaxThreads) {
            m_complete = false;
            break;
        }
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT |
                                       THREAD_QUERY_INFORMATION,
                                   FALSE, entry.th32ThreadID);
        if (!thread)
            continue; // ended since the snapshot
        if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
            CloseHandle(thread);
            continue;
        }
        m_threads[m_count++] = thread;
    }
    CloseHandle(snapshot);
}

ThreadFreeze::~ThreadFreeze()
{
    for (int i = 0; i < m_count; ++i) {
        ResumeThread(m_threads[i]);
        CloseHandle(m_threads[i]);
    }
}

// Moves a thread that stopped inside the given range to the same offset in the copy. This works
// because a moved instruction keeps its length: a thread at from + 3 goes on at to + 3.
void ThreadFreeze::MoveInstructionPointers(const BYTE *from, SIZE_T size, const BYTE *to)
{
    for (int i = 0; i < m_count; ++i) {
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        if (!GetThreadContext(m_threads[i], &context))
            continue;
        const BYTE *ip = reinterpret_cast<const BYTE *>(static_cast<UINT_PTR>(context.Eip));
        if (ip >= from && ip < from + size) {
            context.Eip = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(to + (ip - from)));
            SetThreadContext(m_threads[i], &context);
        }
    }
}

// Returns 1 on success and 0 on failure. The target is not written until its first instructions
// have been moved, so each failure leaves it as it was.
int Install(void *trampolineAddress, void *replacementAddress)
{
    BYTE *trampoline = FollowTrampolineStub(trampolineAddress);
    BYTE *replacement = FollowStub(replacementAddress, false);
    if (!trampoline || !replacement || !IsEmptyTrampoline(trampoline))
        return 0;
    typedef void *(*TargetRoutine)();
    // The routine called by the empty trampoline is run here to learn the target's address; this
    // has to happen before the moved instructions overwrite that call.
    TargetRoutine routine = reinterpret_cast<TargetRoutine>(JumpDestination(trampoline + 2));
    BYTE *target = FollowStub(routine(), false);
    if (!target)
        return 0;

    // Adds up whole instructions until the jump fits over them. For 55, 8B EC, 83 EC 10 the count
    // goes 1, 3, 6 and stops at 6, since cutting the last one at 5 would leave half an instruction
    // to run.
    int n = 0;
    for (;;) {
        const BYTE *next = CopyInstruction(nullptr, target + n);
        bool ends = EndsFlow(target + n);
        n = static_cast<int>(next - target);
        if (ends) {
            if (n < kJumpSize)
                return 0;
            break;
        }
        if (n >= kJumpSize)
            break;
    }
    if (n > kMaxMovedBytes)
        return 0;

    // Declared before the guards, so it is destroyed after them and the threads stay suspended
    // until both are gone.
    ThreadFreeze freeze;
    if (!freeze.Complete())
        return 0;
    WriteGuard trampolineGuard(trampoline, kTrampolineSize);
    WriteGuard targetGuard(target, n);
    if (!trampolineGuard.Usable() || !targetGuard.Usable())
        return 0;
    BYTE saved[kTrampolineSize];
    memcpy(saved, trampoline, kTrampolineSize);
    if (!MoveInstructions(trampoline, target, n)) {
        // Puts the empty pattern back, without which a later Install would refuse this trampoline.
        memcpy(trampoline, saved, kTrampolineSize);
        return 0;
    }
    WriteJump(trampoline + n, target + n);
    trampoline[kCountByte] = static_cast<BYTE>(n);
    WriteJump(target, replacement);
    // Fills what is left of the last moved instruction, 1 byte when n is 6, with breakpoints. The
    // trampoline jumps back to target + n, behind them.
    memset(target + kJumpSize, kOpInt3, n - kJumpSize);
    freeze.MoveInstructionPointers(target, n, trampoline);
    // Target first: when both share a page, the trampoline's saved protection is the one to end with.
    targetGuard.Restore();
    trampolineGuard.Restore();
    return 1;
}

int Remove(void *trampolineAddress, void *replacementAddress)
{
    BYTE *trampoline = FollowTrampolineStub(trampolineAddress);
    BYTE *replacement = FollowStub(replacementAddress, false);
    if (!trampoline) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int n = trampoline[kCountByte];
    if (n < 1 || n > kTrampolineSize - 2 || trampoline[n] != kOpJmp) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The jump back leads to target + n, so taking n off its destination gives the start of the
    // function.
    BYTE *target = JumpDestination(trampoline + n) - n;
    if (target[0] != kOpJmp) {
        SetLastError(ERROR_INVALID_BLOCK);
        return 0;
    }
    // Refuses when the target's jump leads anywhere but to the given replacement, for example
    // after another hook was put over this one.
    if (JumpDestination(target) != replacement) {
        SetLastError(ERROR_INVALID_ACCESS);
        return 0;
    }
    ThreadFreeze freeze;
    if (!freeze.Complete())
        return 0;
    WriteGuard targetGuard(target, n);
    if (!targetGuard.Usable())
        return 0;
    // The displacements are adjusted once more for the way back. The trampoline itself is left as
    // it is: calling it still runs the original function, but it no longer looks empty, so Install
    // will not take it again.
    if (!MoveInstructions(target, trampoline, n)) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    freeze.MoveInstructionPointers(trampoline, n, target);
    targetGuard.Restore();
    return 1;
}

} // namespace CodeHook
