/*
 * Builds small pieces of 32-bit x86 code, each tied to one object, for use as window procedures.
 * Init writes the code, which replaces the window-handle argument with the object's address and
 * jumps to the given procedure. Orphan rewrites it to forward to a previous procedure and gives up
 * ownership, after which the block frees itself on WM_NCDESTROY.
 */
#include "atl/WndProcThunk.h"

#include <cstddef>

namespace atl {

namespace {

#pragma pack(push, 1)
// mov dword ptr [esp+4], object   (the window-handle argument)
// jmp proc
struct ThunkCode {
    DWORD mov;
    DWORD object;
    BYTE jmp;
    DWORD relative;
};
#pragma pack(pop)

// One block per thunk: the code, then the data an orphaned thunk forwards with.
struct ThunkBlock {
    ThunkCode code;
    BYTE padding[16 - sizeof(ThunkCode)];
    HWND hwnd;
    WNDPROC previous;
};
static_assert(sizeof(ThunkCode) == 13, "thunk code layout");
static_assert(offsetof(ThunkBlock, hwnd) == 16, "thunk block layout");

HANDLE CodeHeap()
{
    // Never destroyed: a window may outlive every object of this module's static lifetime.
    static HANDLE heap = ::HeapCreate(HEAP_CREATE_ENABLE_EXECUTE, 0, 0);
    return heap;
}

void Write(ThunkBlock* block, WNDPROC proc, void* object)
{
    block->code.mov = 0x042444C7;
    block->code.object = static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(object));
    block->code.jmp = 0xE9;
    // The jump distance counts from the end of the code: a block at 0x1000 and a procedure at
    // 0x2000 give 0x2000 - 0x100D = 0xFF3.
    block->code.relative = static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(proc) -
                                              (reinterpret_cast<DWORD_PTR>(&block->code) + sizeof(ThunkCode)));
    ::FlushInstructionCache(::GetCurrentProcess(), &block->code, sizeof(ThunkCode));
}

// Here data is the address of the block's hwnd field, so stepping back 16 bytes finds the block.
// It can be freed from here because the thunk jumped and did not call, so no return address points
// into it.
LRESULT CALLBACK OrphanProc(HWND data, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ThunkBlock* block = reinterpret_cast<ThunkBlock*>(reinterpret_cast<BYTE*>(data) - offsetof(ThunkBlock, hwnd));
    LRESULT result = ::CallWindowProcW(block->previous, block->hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
        ::HeapFree(CodeHeap(), 0, block);
    return result;
}

}  // namespace

CWndProcThunk::~CWndProcThunk()
{
    if (m_code)
        ::HeapFree(CodeHeap(), 0, m_code);
}

bool CWndProcThunk::Allocate()
{
    if (m_code)
        return true;
    HANDLE heap = CodeHeap();
    if (!heap)
        return false;
    m_code = ::HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(ThunkBlock));
    return m_code != nullptr;
}

bool CWndProcThunk::Init(WNDPROC proc, void* object)
{
    if (!Allocate())
        return false;
    Write(static_cast<ThunkBlock*>(m_code), proc, object);
    return true;
}

void CWndProcThunk::Orphan(HWND hwnd, WNDPROC previous)
{
    if (!m_code)
        return;
    ThunkBlock* block = static_cast<ThunkBlock*>(m_code);
    block->hwnd = hwnd;
    block->previous = previous ? previous : ::DefWindowProcW;
    Write(block, OrphanProc, &block->hwnd);
    // The destructor now has nothing to free, and a later Init allocates a new block.
    m_code = nullptr;
}

}  // namespace atl
