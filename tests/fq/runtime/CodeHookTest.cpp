// The code-patching engine on functions of our own: instruction lengths and relocation, the trampoline's
// bytes, the refusals, removal, page protection and the other threads.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "runtime/CodeHook.h"

// Targets with known entry code. Each is hooked by one test only: a trampoline serves once per process.
__asm__(".section .text$fqtest,\"x\"\n"
        ".balign 16\n"
        ".globl _CodeHookTest_AddOne\n"
        "_CodeHookTest_AddOne:\n" // 55 / 89 E5 / 8B 45 08: six bytes move
        "pushl %ebp\n"
        "movl %esp, %ebp\n"
        "movl 8(%ebp), %eax\n"
        "addl $1, %eax\n"
        "popl %ebp\n"
        "ret\n"
        ".balign 16\n"
        ".globl _CodeHookTest_Double\n"
        "_CodeHookTest_Double:\n"
        "movl 4(%esp), %eax\n"
        "addl %eax, %eax\n"
        "ret\n"
        ".balign 16\n"
        ".globl _CodeHookTest_JumpFirst\n"
        "_CodeHookTest_JumpFirst:\n" // a 32-bit relative jump, then padding
        ".byte 0xE9\n"
        ".long _CodeHookTest_Double - . - 4\n"
        ".fill 11,1,0xCC\n"
        ".balign 16\n"
        ".globl _CodeHookTest_ShortThenRet\n"
        "_CodeHookTest_ShortThenRet:\n" // 83 C0 01 / C3: flow ends after four bytes
        "addl $1, %eax\n"
        "ret\n"
        ".fill 12,1,0xCC\n"
        ".balign 16\n"
        ".globl _CodeHookTest_ShortBranch\n"
        "_CodeHookTest_ShortBranch:\n" // 85 C0 / 74 02 / 90: an 8-bit branch inside the moved bytes
        "testl %eax, %eax\n"
        ".byte 0x74, 0x02\n"
        "nop\n"
        "nop\n"
        "nop\n"
        "ret\n"
        ".balign 16\n"
        ".globl _CodeHookTest_LongPrefixes\n"
        "_CodeHookTest_LongPrefixes:\n" // one instruction of 28 bytes
        ".fill 27,1,0x66\n"
        "nop\n"
        "ret\n"
        ".balign 16\n"
        ".globl _CodeHookTest_Triple\n"
        "_CodeHookTest_Triple:\n"
        "pushl %ebp\n"
        "movl %esp, %ebp\n"
        "movl 8(%ebp), %eax\n"
        "leal (%eax,%eax,2), %eax\n"
        "popl %ebp\n"
        "ret\n"
        ".balign 16\n"
        ".globl _CodeHookTest_Negate\n"
        "_CodeHookTest_Negate:\n"
        "pushl %ebp\n"
        "movl %esp, %ebp\n"
        "movl 8(%ebp), %eax\n"
        "negl %eax\n"
        "popl %ebp\n"
        "ret\n"
        ".balign 16\n"
        ".globl _CodeHookTest_Square\n"
        "_CodeHookTest_Square:\n"
        "pushl %ebp\n"
        "movl %esp, %ebp\n"
        "movl 8(%ebp), %eax\n"
        "imull %eax, %eax\n"
        "popl %ebp\n"
        "ret\n"
        ".text\n");

extern "C" {
// C linkage keeps the names unmangled, and 32-bit Windows puts an underscore before them, which
// gives the labels of the assembly block.
int CodeHookTest_Square(int);
// A trampoline is declared with a function that returns its target's address, not with the address
// itself. The attribute makes the compiler emit that function even where it sees no use of it.
__attribute__((used)) void *CodeHookTest_SquareTarget() { return (void *)&CodeHookTest_Square; }
int CodeHookTest_Negate(int);
__attribute__((used)) void *CodeHookTest_NegateTarget() { return (void *)&CodeHookTest_Negate; }
int CodeHookTest_AddOne(int);
// Has no trampoline of its own: it is where the jump at the start of JumpFirst leads.
int CodeHookTest_Double(int);
int CodeHookTest_JumpFirst(int);
// These three are declared without a signature because they are never called. The tests only read
// their bytes and expect Install to refuse them.
void CodeHookTest_ShortThenRet();
void CodeHookTest_ShortBranch();
void CodeHookTest_LongPrefixes();
int CodeHookTest_Triple(int);

__attribute__((used)) void *CodeHookTest_AddOneTarget() { return (void *)&CodeHookTest_AddOne; }
__attribute__((used)) void *CodeHookTest_JumpFirstTarget() { return (void *)&CodeHookTest_JumpFirst; }
__attribute__((used)) void *CodeHookTest_ShortThenRetTarget() { return (void *)&CodeHookTest_ShortThenRet; }
__attribute__((used)) void *CodeHookTest_ShortBranchTarget() { return (void *)&CodeHookTest_ShortBranch; }
__attribute__((used)) void *CodeHookTest_LongPrefixesTarget() { return (void *)&CodeHookTest_LongPrefixes; }
__attribute__((used)) void *CodeHookTest_TripleTarget() { return (void *)&CodeHookTest_Triple; }
// Stands for a function that could not be found, so that Install has nothing to patch.
__attribute__((used)) void *CodeHookTest_NullTarget() { return nullptr; }
}

FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_AddOneTrampoline, CodeHookTest_AddOneTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_JumpFirstTrampoline, CodeHookTest_JumpFirstTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_ShortThenRetTrampoline, CodeHookTest_ShortThenRetTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_ShortBranchTrampoline, CodeHookTest_ShortBranchTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_LongPrefixesTrampoline, CodeHookTest_LongPrefixesTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_TripleTrampoline, CodeHookTest_TripleTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_NegateFirstTrampoline, CodeHookTest_NegateTarget);
// A second trampoline for the same target: each hook needs its own copy of the entry bytes it
// found there.
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_NegateSecondTrampoline, CodeHookTest_NegateTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_SquareTrampoline, CodeHookTest_SquareTarget);
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_NullTrampoline, CodeHookTest_NullTarget);
// Shares its target with the first trampoline but is never installed, which the refusal test needs
// for its last check.
FQ_CODEHOOK_TRAMPOLINE(CodeHookTest_UnusedTrampoline, CodeHookTest_AddOneTarget);

namespace {

typedef int (*IntFn)(int);

// The overloads let the tests pass int functions and trampolines alike, since the trampolines are
// declared as taking and returning nothing.
BYTE *Bytes(void (*fn)()) { return reinterpret_cast<BYTE *>(fn); }
BYTE *Bytes(IntFn fn) { return reinterpret_cast<BYTE *>(fn); }
void *Address(void (*fn)()) { return reinterpret_cast<void *>(fn); }
void *Address(IntFn fn) { return reinterpret_cast<void *>(fn); }
// A trampoline has to be called with the signature of its target, because it runs the target's own
// first instructions on the same stack.
IntFn AsIntFn(void (*fn)()) { return reinterpret_cast<IntFn>(fn); }

// Works for E9 and E8 alike: one opcode byte, then a 32-bit displacement counted from the end of
// the five bytes. A displacement of 0x1000 leads to jump + 0x1005. The value is copied out because
// it need not be aligned.
BYTE *JumpDestination(const BYTE *jump)
{
    int displacement;
    memcpy(&displacement, jump + 1, 4);
    return const_cast<BYTE *>(jump) + 5 + displacement;
}

// The structure starts zeroed, so a failed query gives 0, which equals no page protection the
// tests expect.
DWORD Protection(const void *address)
{
    MEMORY_BASIC_INFORMATION info = {};
    VirtualQuery(address, &info, sizeof(info));
    return info.Protect;
}

// The replacements call their trampoline, not the target: the target's entry now jumps back to the
// replacement and would recurse without end. Each one changes the result in its own way, so a
// returned number shows which code ran.
int HookedAddOne(int value) { return AsIntFn(&CodeHookTest_AddOneTrampoline)(value) * 100; }
int HookedJumpFirst(int value) { return AsIntFn(&CodeHookTest_JumpFirstTrampoline)(value) + 1000; }
int HookedTriple(int value) { return AsIntFn(&CodeHookTest_TripleTrampoline)(value) + 1; }
// The order of the two hooks on Negate can be read from the result. For 3, first inside second
// gives -3 * 10 + 1 = -29, and the other way round it would be (-3 + 1) * 10 = -20.
int NegateFirst(int value) { return AsIntFn(&CodeHookTest_NegateFirstTrampoline)(value) * 10; }
int NegateSecond(int value) { return AsIntFn(&CodeHookTest_NegateSecondTrampoline)(value) + 1; }
int HookedSquare(int value) { return AsIntFn(&CodeHookTest_SquareTrampoline)(value) + 1; }
// Only its address is used, for calls that must be refused.
void Replacement() {}

} // namespace

struct LengthCase {
    std::vector<BYTE> code;
    int length;
};

TEST(CodeHook, InstructionLengthsFollowTheOpcodeMaps)
{
    const LengthCase cases[] = {
        {{0x55}, 1},                                     // push ebp
        {{0x8B, 0xEC}, 2},                               // mov ebp, esp
        {{0x05, 1, 2, 3, 4}, 5},                         // add eax, imm32
        {{0x66, 0x05, 1, 2}, 4},                         // add ax, imm16
        {{0x8B, 0x44, 0x24, 0x08}, 4},                   // mov eax, [esp+8]: SIB and disp8
        {{0x8B, 0x05, 1, 2, 3, 4}, 6},                   // mov eax, [disp32]
        {{0x8B, 0x04, 0x25, 1, 2, 3, 4}, 7},             // mov eax, [disp32 + index*0]: SIB base 5
        {{0x8B, 0x84, 0x24, 1, 2, 3, 4}, 7},             // mov eax, [esp+disp32]
        {{0x81, 0xEC, 1, 2, 3, 4}, 6},                   // sub esp, imm32
        {{0x66, 0x81, 0xEC, 1, 2}, 5},                   // sub sp, imm16
        {{0x83, 0xEC, 0x10}, 3},                         // sub esp, imm8
        {{0xF7, 0x05, 1, 2, 3, 4, 5, 6, 7, 8}, 10},      // test [disp32], imm32
        {{0x66, 0xF7, 0xC0, 1, 2}, 5},                   // test ax, imm16
        {{0xF6, 0xC1, 0x01}, 3},                         // test cl, imm8
        {{0xF7, 0xD8}, 2},                               // neg eax
        {{0x0F, 0x84, 1, 2, 3, 4}, 6},                   // je rel32
        {{0x0F, 0xB6, 0xC0}, 3},                         // movzx eax, al
        {{0x0F, 0xBA, 0xE0, 0x03}, 4},                   // bt eax, 3
        {{0xA1, 1, 2, 3, 4}, 5},                         // mov eax, [moffs32]
        {{0x67, 0xA1, 1, 2}, 4},                         // mov eax, [moffs16]
        {{0x9A, 1, 2, 3, 4, 5, 6}, 7},                   // call far
        {{0xC2, 0x08, 0x00}, 3},                         // ret 8
        {{0xCD, 0x2E}, 2},                               // int 2E
        {{0x64, 0xA1, 0x18, 0, 0, 0}, 6},                // mov eax, fs:[18h]
        {{0xFF, 0x25, 1, 2, 3, 4}, 6},                   // jmp [disp32]
        {{0xFF, 0x74, 0x24, 0x04}, 4},                   // push [esp+4]
        {{0xC8, 0x10, 0x00, 0x00}, 4},                   // enter 16, 0
        {{0x69, 0xC0, 1, 2, 3, 4}, 6},                   // imul eax, eax, imm32
        {{0x8B, 0xFF}, 2},                               // mov edi, edi
        {{0xD6}, 1},                                     // invalid: nothing copied, next byte
        {{0x0F, 0x05}, 2},                               // invalid after the escape
    };
    for (const LengthCase &c : cases) {
        std::vector<BYTE> code = c.code;
        // Filled up with one-byte NOPs, so the decoder reads inside the buffer even where it looks
        // past the instruction, and a length that is too great still ends in known bytes.
        code.resize(32, 0x90);
        // Without a destination nothing is written and the call only measures: the result is the
        // address after the instruction, so its distance from the start is the length.
        EXPECT_EQ(code.data() + c.length, CodeHook::CopyInstruction(nullptr, code.data()))
            << "first byte " << std::hex << int(c.code[0]) << " second " << int(c.code.size() > 1 ? c.code[1] : 0);
    }
    // Cleared first here and in the tests below, so that the code read afterwards comes from the
    // call under test and not from an earlier one.
    SetLastError(0);
    EXPECT_EQ(nullptr, CodeHook::CopyInstruction(nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
}

TEST(CodeHook, MovedRelativeBranchesStillReachTheirDestination)
{
    // A call of five bytes followed by a jne of six, so the second instruction starts at 5 and
    // ends at 11. The call's displacement is filled in below.
    BYTE source[16] = {0xE8, 0, 0, 0, 0, 0x0F, 0x85, 0x10, 0, 0, 0};
    int call = 0x1000;
    memcpy(source + 1, &call, 4);
    BYTE destination[64] = {};
    UINT_PTR callDestination = reinterpret_cast<UINT_PTR>(source) + 5 + call;
    // The return value still points into the source, after the instruction read, while the copy
    // goes elsewhere. That lets a caller walk the source one instruction at a time.
    EXPECT_EQ(source + 5, CodeHook::CopyInstruction(destination + 20, source));
    EXPECT_EQ(0xE8, destination[20]);
    // The displacement had to change by the distance moved for the absolute destination to stay
    // the same.
    EXPECT_EQ(callDestination, reinterpret_cast<UINT_PTR>(JumpDestination(destination + 20)));

    // The 0x0F branch: its displacement follows the second opcode byte.
    UINT_PTR branchDestination = reinterpret_cast<UINT_PTR>(source) + 11 + 0x10;
    EXPECT_EQ(source + 11, CodeHook::CopyInstruction(destination + 40, source + 5));
    int moved;
    // The copy begins at 40, its two opcode bytes end at 42 and the instruction ends at 46, from
    // where the displacement counts.
    memcpy(&moved, destination + 42, 4);
    EXPECT_EQ(branchDestination, reinterpret_cast<UINT_PTR>(destination) + 46 + moved);

    // An 8-bit branch moved too far is reported as no longer reaching.
    BYTE shortJump[2] = {0x74, 0x02};
    // Starts as true so that only the call can make it false.
    bool reachable = true;
    // Static storage lies far from the stack, where shortJump is, and so beyond the -128 to 127
    // bytes that an 8-bit displacement covers.
    static BYTE distant[512];
    CodeHook::CopyInstruction(distant + 400, shortJump, &reachable);
    EXPECT_FALSE(reachable);
}

TEST(CodeHook, TrampolineHoldsTheMovedEntryAndRunsTheUnhookedFunction)
{
    // Taken before Install, which overwrites the entry. The same copy later proves that Remove
    // restores it byte for byte.
    BYTE original[16];
    memcpy(original, Bytes(&CodeHookTest_AddOne), sizeof(original));
    BYTE *trampoline = Bytes(&CodeHookTest_AddOneTrampoline);
    EXPECT_EQ(5, AsIntFn(&CodeHookTest_AddOneTrampoline)(4)) << "the empty form runs the unhooked function";

    // The target is not passed: Install gets it from the trampoline, and a result of 1 means that
    // the hook is in place.
    ASSERT_EQ(1, CodeHook::Install(Address(&CodeHookTest_AddOneTrampoline), Address(&HookedAddOne)));

    BYTE *target = Bytes(&CodeHookTest_AddOne);
    // The jump to the replacement needs five bytes, but whole instructions have to move: 1 + 2 is
    // too few, so the three-byte load goes too and makes six.
    EXPECT_EQ(6, trampoline[CodeHook::kCountByte]);
    EXPECT_EQ(0, memcmp(trampoline, original, 6)) << "push ebp / mov ebp, esp / mov eax, [ebp+8] moved as they were";
    EXPECT_EQ(0xE9, trampoline[6]);
    // After the six moved bytes the trampoline goes on at the first instruction left in place, the
    // addl.
    EXPECT_EQ(target + 6, JumpDestination(trampoline + 6));
    EXPECT_EQ(0xE9, target[0]);
    EXPECT_EQ(Bytes(&HookedAddOne), JumpDestination(target));
    // The jump covers bytes 0 to 4. The sixth moved byte is left over and becomes a breakpoint
    // instruction, so running into it is noticed at once.
    EXPECT_EQ(0xCC, target[5]);

    // 6 + 1 through the trampoline, times 100 in the replacement.
    EXPECT_EQ(700, CodeHookTest_AddOne(6)) << "callers reach the replacement, which calls through";
    EXPECT_EQ(7, AsIntFn(&CodeHookTest_AddOneTrampoline)(6));

    // Patched code is back to execute-read, the trampoline as well.
    EXPECT_EQ(static_cast<DWORD>(PAGE_EXECUTE_READ), Protection(target));
    EXPECT_EQ(static_cast<DWORD>(PAGE_EXECUTE_READ), Protection(trampoline));

    // Refusals of Remove before the real one, then removal, then what is left.
    SetLastError(0);
    // Remove compares where the entry's jump leads with the replacement given, so a caller cannot
    // take out a hook that is not its own. The target stays hooked after this refusal, or the next
    // removal would fail.
    EXPECT_EQ(0, CodeHook::Remove(Address(&CodeHookTest_AddOneTrampoline), Address(&Replacement)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_ACCESS), GetLastError());
    ASSERT_EQ(1, CodeHook::Remove(Address(&CodeHookTest_AddOneTrampoline), Address(&HookedAddOne)));
    EXPECT_EQ(0, memcmp(target, original, sizeof(original)));
    EXPECT_EQ(7, CodeHookTest_AddOne(6));
    EXPECT_EQ(7, AsIntFn(&CodeHookTest_AddOneTrampoline)(6)) << "the trampoline still runs the unhooked function";
    EXPECT_EQ(static_cast<DWORD>(PAGE_EXECUTE_READ), Protection(target));

    SetLastError(0);
    EXPECT_EQ(0, CodeHook::Remove(Address(&CodeHookTest_AddOneTrampoline), Address(&HookedAddOne)));
    // The restored entry begins with push ebp, so there is no jump to undo. That is a different
    // error from a jump that leads elsewhere.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_BLOCK), GetLastError()) << "removed twice";
    // The trampoline keeps the moved bytes after removal, as the call above shows, and therefore
    // does not count as empty again.
    EXPECT_EQ(0, CodeHook::Install(Address(&CodeHookTest_AddOneTrampoline), Address(&HookedAddOne)))
        << "a trampoline serves once";
    EXPECT_EQ(7, CodeHookTest_AddOne(6));
}

TEST(CodeHook, EntryJumpMovesWithItsDestinationKept)
{
    ASSERT_EQ(1, CodeHook::Install(Address(&CodeHookTest_JumpFirstTrampoline), Address(&HookedJumpFirst)));
    BYTE *trampoline = Bytes(&CodeHookTest_JumpFirstTrampoline);
    // The entry is one jump of exactly five bytes, so it moves alone and leaves no byte over.
    EXPECT_EQ(5, trampoline[CodeHook::kCountByte]);
    EXPECT_EQ(0xE9, trampoline[0]);
    // A plain copy would lead to a wrong place, since the displacement is relative: it has to be
    // recalculated for the trampoline, and once more on the way back.
    EXPECT_EQ(Bytes(&CodeHookTest_Double), JumpDestination(trampoline));
    // 21 * 2 through the moved jump to Double, plus 1000 in the replacement.
    EXPECT_EQ(1042, CodeHookTest_JumpFirst(21));
    ASSERT_EQ(1, CodeHook::Remove(Address(&CodeHookTest_JumpFirstTrampoline), Address(&HookedJumpFirst)));
    EXPECT_EQ(Bytes(&CodeHookTest_Double), JumpDestination(Bytes(&CodeHookTest_JumpFirst)));
    EXPECT_EQ(42, CodeHookTest_JumpFirst(21));
    // The target itself begins with a jump, so a second removal finds one, but not to the replacement.
    SetLastError(0);
    EXPECT_EQ(0, CodeHook::Remove(Address(&CodeHookTest_JumpFirstTrampoline), Address(&HookedJumpFirst)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_ACCESS), GetLastError());
}

// Two modules hooking one function (Fq.dll loaded into a program that hooked already): the second hook
// moves the first one's jump, and removal in reverse order gives back the function.
TEST(CodeHook, SecondHookOnAHookedFunctionChainsAndUnwinds)
{
    ASSERT_EQ(1, CodeHook::Install(Address(&CodeHookTest_NegateFirstTrampoline), Address(&NegateFirst)));
    // The entry found here is the jump to NegateFirst. It moves into the second trampoline, so
    // calling through that one runs the first hook.
    ASSERT_EQ(1, CodeHook::Install(Address(&CodeHookTest_NegateSecondTrampoline), Address(&NegateSecond)));
    EXPECT_EQ(-29, CodeHookTest_Negate(3)) << "second, then first, then the function";
    // The second hook has to go first: while it is in place the entry jumps to NegateSecond, and
    // removing NegateFirst would be refused as not matching.
    ASSERT_EQ(1, CodeHook::Remove(Address(&CodeHookTest_NegateSecondTrampoline), Address(&NegateSecond)));
    EXPECT_EQ(-30, CodeHookTest_Negate(3));
    ASSERT_EQ(1, CodeHook::Remove(Address(&CodeHookTest_NegateFirstTrampoline), Address(&NegateFirst)));
    EXPECT_EQ(-3, CodeHookTest_Negate(3));
}

TEST(CodeHook, RefusesEntriesThatCannotMoveAndLeavesThemUnchanged)
{
    struct Refused {
        void (*trampoline)();
        void (*target)();
        const char *why;
    } cases[] = {
        {&CodeHookTest_ShortThenRetTrampoline, &CodeHookTest_ShortThenRet, "flow ends after four bytes"},
        {&CodeHookTest_ShortBranchTrampoline, &CodeHookTest_ShortBranch, "an 8-bit branch cannot reach from the trampoline"},
        {&CodeHookTest_LongPrefixesTrampoline, &CodeHookTest_LongPrefixes, "more than 26 bytes"},
    };
    for (const Refused &c : cases) {
        BYTE before[32], trampolineBefore[32];
        // Both sides are kept, since a refused Install must not leave a half-written trampoline
        // any more than a changed target.
        memcpy(before, Bytes(c.target), 32);
        memcpy(trampolineBefore, Bytes(c.trampoline), 32);
        EXPECT_EQ(0, CodeHook::Install(Address(c.trampoline), Address(&Replacement))) << c.why;
        EXPECT_EQ(0, memcmp(before, Bytes(c.target), 32)) << c.why;
        EXPECT_EQ(0, memcmp(trampolineBefore, Bytes(c.trampoline), 32)) << c.why;
    }
    EXPECT_EQ(0, CodeHook::Install(Address(&CodeHookTest_NullTrampoline), Address(&Replacement))) << "no target";
    // The target is a usable one, so it is the missing replacement that causes the refusal.
    EXPECT_EQ(0, CodeHook::Install(Address(&CodeHookTest_UnusedTrampoline), nullptr));
    // The address of an ordinary function in place of a trampoline has to be recognised before
    // anything is written to it.
    EXPECT_EQ(0, CodeHook::Install(Address(&CodeHookTest_AddOne), Address(&Replacement))) << "not a trampoline";

    SetLastError(0);
    // The trampoline's target is a real function, but its only Install above was refused, so it
    // holds no moved bytes to put back.
    EXPECT_EQ(0, CodeHook::Remove(Address(&CodeHookTest_UnusedTrampoline), Address(&Replacement)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError()) << "never installed";
}

namespace {
// A thread that calls Triple without pause while the test patches it. The counters are atomic
// because the test reads them while the thread runs. The object lives on the test's stack and the
// thread uses it, so Finish has to come before it goes out of scope.
struct Spinner {
    std::atomic<bool> stop{false};
    std::atomic<long> rounds{0};
    std::atomic<long> wrong{0};
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(void *self)
    {
        Spinner *s = static_cast<Spinner *>(self);
        // Volatile, so the pointer is read again for each call and the call really goes through
        // the function's entry, where the patch is.
        IntFn volatile fn = &CodeHookTest_Triple;
        while (!s->stop) {
            int r = fn(5);
            // 15 is the function alone, 5 * 3, and 16 the replacement's answer, 15 + 1. Anything
            // else means that the thread ran half-written code.
            if (r != 15 && r != 16)
                ++s->wrong;
            ++s->rounds;
        }
        return 0;
    }
    void Start()
    {
        thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        // Waits for a completed round, so the thread is known to be inside its loop before anyone
        // stops it or patches the function.
        while (rounds == 0)
            SwitchToThread();
    }
    void Finish()
    {
        stop = true;
        // The handle is closed and the counters are final only after the thread has left Run.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
};
} // namespace

TEST(CodeHook, OtherThreadsAreStoppedWhileCodeIsWritten)
{
    Spinner spinner;
    spinner.Start();
    {
        // Threads are held for the life of this object, so the braces around it decide when they
        // run again.
        CodeHook::ThreadFreeze freeze;
        EXPECT_TRUE(freeze.Complete());
        EXPECT_GE(freeze.Count(), 1);
        // SuspendThread returns the count before the call: 1 or more shows that the freeze held
        // the thread already. The ResumeThread below undoes just this extra suspension.
        DWORD previous = SuspendThread(spinner.thread);
        EXPECT_GE(previous, 1u) << "the spinning thread was already suspended";
        ResumeThread(spinner.thread);
    }
    EXPECT_EQ(0u, SuspendThread(spinner.thread)) << "and runs again afterwards";
    ResumeThread(spinner.thread);

    // Hooking a function another thread keeps calling: every call answers the old or the new way.
    ASSERT_EQ(1, CodeHook::Install(Address(&CodeHookTest_TripleTrampoline), Address(&HookedTriple)));
    // A thousand more rounds with the hook in place make sure the thread has gone through the
    // patched entry many times before it is removed.
    long seen = spinner.rounds;
    while (spinner.rounds < seen + 1000)
        SwitchToThread();
    // Not an ASSERT: leaving the test here would skip Finish while the thread still uses the
    // spinner.
    EXPECT_EQ(1, CodeHook::Remove(Address(&CodeHookTest_TripleTrampoline), Address(&HookedTriple)));
    spinner.Finish();
    EXPECT_EQ(0, spinner.wrong.load());
    EXPECT_EQ(15, CodeHookTest_Triple(5));
}

namespace {
// Never gets to run: its thread is created suspended and serves only for the registers it holds.
DWORD WINAPI Idle(void *) { return 0; }

DWORD InstructionPointer(HANDLE thread)
{
    CONTEXT context = {};
    // Selects the registers to read and has to be set before the call. The control group contains
    // Eip, which exists on 32-bit x86 only.
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(thread, &context);
    return context.Eip;
}

void SetInstructionPointer(HANDLE thread, const BYTE *ip)
{
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    // The whole control group is written back, so it is read first to keep the stack pointer and
    // the flags as they were.
    GetThreadContext(thread, &context);
    context.Eip = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(ip));
    SetThreadContext(thread, &context);
}
} // namespace

// A thread stopped inside the bytes being moved goes on in their moved copy, and back on removal.
TEST(CodeHook, StoppedThreadInsideTheMovedBytesMovesWithThem)
{
    HANDLE thread = CreateThread(nullptr, 0, &Idle, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(thread);
    BYTE *target = Bytes(&CodeHookTest_Square);
    BYTE *trampoline = Bytes(&CodeHookTest_SquareTrampoline);
    // push ebp takes one byte and mov ebp, esp two, so offset 3 is the start of an instruction
    // that is going to move.
    SetInstructionPointer(thread, target + 3); // at mov eax, [ebp+8]
    // Makes sure the position was really set, or the checks below would prove nothing.
    ASSERT_EQ(reinterpret_cast<UINT_PTR>(target + 3), InstructionPointer(thread));

    ASSERT_EQ(1, CodeHook::Install(Address(&CodeHookTest_SquareTrampoline), Address(&HookedSquare)));
    // The offset stays 3 because the moved instructions are copied with unchanged lengths. Left
    // where it was, the thread would wake up inside the new jump's displacement.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(trampoline + 3), InstructionPointer(thread));
    // 7 * 7 through the trampoline, plus 1 in the replacement.
    EXPECT_EQ(50, CodeHookTest_Square(7));
    ASSERT_EQ(1, CodeHook::Remove(Address(&CodeHookTest_SquareTrampoline), Address(&HookedSquare)));
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(target + 3), InstructionPointer(thread));
    EXPECT_EQ(49, CodeHookTest_Square(7));
    // The thread cannot simply be resumed: it would go on in the middle of Square without the
    // frame that its first instructions set up.
    TerminateThread(thread, 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
