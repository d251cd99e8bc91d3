// Counts the calls that the program's own modules make into chosen system DLLs (user32.dll, gdi32.dll):
// every import of those DLLs in the modules loaded from the program's folder is pointed at a small
// thunk that adds one to the function's counter and jumps on to the real entry. For the benchmarks,
// which report calls per element and per step. Only i686 (the thunks are 32-bit code).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CImportCallCounter {
public:
    CImportCallCounter() = default;
    CImportCallCounter(const CImportCallCounter &) = delete;
    CImportCallCounter &operator=(const CImportCallCounter &) = delete;

    // Patches the imports of dlls (lower-case names), and the single functions picked ("dll!name": a
    // DLL's data exports must not be patched), in every module loaded now from the program's folder;
    // false when nothing could be patched.
    bool Install(const std::vector<std::string> &dlls, const std::vector<std::string> &picked = {})
    {
        if (!m_block)
            m_block = static_cast<BYTE *>(
                VirtualAlloc(nullptr, kBlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        if (!m_counters)
            m_counters = static_cast<volatile LONG *>(
                VirtualAlloc(nullptr, kSlots * sizeof(LONG), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!m_block || !m_counters)
            return false;
        const std::wstring folder = ProgramFolder();
        HMODULE modules[512];
        DWORD needed = 0;
        if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &needed))
            return false;
        const DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), 512);
        for (DWORD i = 0; i < count; ++i) {
            wchar_t path[MAX_PATH] = {};
            GetModuleFileNameW(modules[i], path, MAX_PATH);
            std::wstring name = path;
            if (_wcsnicmp(name.c_str(), folder.c_str(), folder.size()) != 0 ||
                name.find_first_of(L"\\/", folder.size()) != std::wstring::npos)
                continue;
            PatchModule(reinterpret_cast<BYTE *>(modules[i]), dlls, picked);
        }
        return !m_names.empty();
    }

    void Reset()
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            Counter(i) = 0;
    }

    // Calls since the last Reset, all functions, or those whose DLL is dll.
    unsigned long Total(const char *dll = nullptr) const
    {
        unsigned long total = 0;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (!dll || m_names[i].first == dll)
                total += Counter(i);
        return total;
    }

    unsigned long Calls(const char *function) const
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i].second == function)
                return Counter(i);
        return 0;
    }

    // The most called functions since the last Reset (of dlls, all when empty), most first.
    std::vector<std::pair<std::string, unsigned long>> Top(size_t n, const std::vector<std::string> &dlls = {}) const
    {
        std::vector<std::pair<std::string, unsigned long>> all;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (Counter(i) && (dlls.empty() || std::find(dlls.begin(), dlls.end(), m_names[i].first) != dlls.end()))
                all.emplace_back(m_names[i].second, Counter(i));
        std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        if (all.size() > n)
            all.resize(n);
        return all;
    }

private:
    // Per function: the real entry and a thunk "lock inc dword [counter]; jmp [entry]". The counters
    // live on pages of their own: a write next to running code stalls the processor on every call.
    struct Slot {
        void *entry;
        BYTE code[16];
    };
    static const size_t kBlockSize = 256 * 1024;
    static const size_t kSlots = kBlockSize / sizeof(Slot);

    static std::wstring ProgramFolder()
    {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder = path;
        return folder.substr(0, folder.find_last_of(L"\\/") + 1);
    }

    Slot *SlotAt(size_t i) const { return reinterpret_cast<Slot *>(m_block) + i; }
    volatile LONG &Counter(size_t i) const { return m_counters[i]; }

    // The thunk of dll!function, made on first sight; null when the block is full.
    void *ThunkFor(const std::string &dll, const std::string &function, void *entry)
    {
        const std::string key = dll + "!" + function;
        auto found = m_index.find(key);
        if (found != m_index.end())
            return SlotAt(found->second)->code;
        const size_t i = m_names.size();
        if (i + 1 > kSlots)
            return nullptr;
        Slot *slot = SlotAt(i);
        m_counters[i] = 0;
        slot->entry = entry;
        BYTE *c = slot->code;
        const DWORD counter = reinterpret_cast<DWORD>(&m_counters[i]);
        const DWORD target = reinterpret_cast<DWORD>(&slot->entry);
        c[0] = 0xF0; // lock
        c[1] = 0xFF; // inc dword [counter]
        c[2] = 0x05;
        memcpy(c + 3, &counter, 4);
        c[7] = 0xFF; // jmp dword [entry]
        c[8] = 0x25;
        memcpy(c + 9, &target, 4);
        m_names.emplace_back(dll, function);
        m_index[key] = i;
        return slot->code;
    }

    void PatchModule(BYTE *base, const std::vector<std::string> &dlls, const std::vector<std::string> &picked)
    {
        auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
        auto *nt = reinterpret_cast<IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!dir.VirtualAddress)
            return;
        for (auto *desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); desc->Name;
             ++desc) {
            std::string dll = reinterpret_cast<const char *>(base + desc->Name);
            std::transform(dll.begin(), dll.end(), dll.begin(), [](char ch) { return (char)tolower(ch); });
            const bool whole = std::find(dlls.begin(), dlls.end(), dll) != dlls.end();
            const bool some = std::any_of(picked.begin(), picked.end(),
                                          [&](const std::string &p) { return p.compare(0, dll.size() + 1, dll + "!") == 0; });
            if ((!whole && !some) || !desc->OriginalFirstThunk)
                continue;
            auto *names = reinterpret_cast<IMAGE_THUNK_DATA32 *>(base + desc->OriginalFirstThunk);
            auto *entries = reinterpret_cast<IMAGE_THUNK_DATA32 *>(base + desc->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++entries) {
                if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal))
                    continue;
                const auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
                if (!whole && std::find(picked.begin(), picked.end(),
                                        dll + "!" + reinterpret_cast<const char *>(byName->Name)) == picked.end())
                    continue;
                void *thunk = ThunkFor(dll, reinterpret_cast<const char *>(byName->Name),
                                       reinterpret_cast<void *>(entries->u1.Function));
                if (!thunk)
                    return;
                DWORD old = 0;
                if (!VirtualProtect(&entries->u1.Function, sizeof(DWORD), PAGE_READWRITE, &old))
                    continue;
                entries->u1.Function = reinterpret_cast<DWORD>(thunk);
                VirtualProtect(&entries->u1.Function, sizeof(DWORD), old, &old);
            }
        }
    }

    BYTE *m_block = nullptr;
    volatile LONG *m_counters = nullptr;
    std::vector<std::pair<std::string, std::string>> m_names; // dll, function, by slot
    std::map<std::string, size_t> m_index;
};
