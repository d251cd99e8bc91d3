// A sampling profiler for the benchmarks: a thread of its own stops the watched thread about once a
// millisecond, reads its instruction pointer and the return-address-like words on the top of its stack,
// and lets it run on. Write() saves one line per sample ("eip word word ..." in hex) after a header of
// the loaded modules ("module base size path"), which bench/profile_report.py turns into self and
// inclusive counts per function. Only i686 (reads Eip/Esp).
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <utility>
#include <vector>

class CSamplingProfiler {
public:
    CSamplingProfiler() = default;
    CSamplingProfiler(const CSamplingProfiler &) = delete;
    CSamplingProfiler &operator=(const CSamplingProfiler &) = delete;
    ~CSamplingProfiler() { Stop(); }

    // Starts sampling the calling thread.
    bool Start()
    {
        if (m_sampler)
            return true;
        if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_target,
                             THREAD_ALL_ACCESS, FALSE, 0))
            return false;
        m_stop = 0;
        m_ranges.clear();
        HMODULE modules[512];
        DWORD needed = 0;
        if (K32EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &needed))
            for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
                MODULEINFO info = {};
                K32GetModuleInformation(GetCurrentProcess(), modules[i], &info, sizeof(info));
                const DWORD base = reinterpret_cast<DWORD>(info.lpBaseOfDll);
                m_ranges.push_back({base, base + info.SizeOfImage});
            }
        m_sampler = CreateThread(nullptr, 0, &CSamplingProfiler::Run, this, 0, nullptr);
        return m_sampler != nullptr;
    }

    void Stop()
    {
        if (!m_sampler)
            return;
        InterlockedExchange(&m_stop, 1);
        WaitForSingleObject(m_sampler, INFINITE);
        CloseHandle(m_sampler);
        CloseHandle(m_target);
        m_sampler = m_target = nullptr;
    }

    size_t Samples() const { return m_samples.size(); }

    bool Write(const char *path) const
    {
        FILE *file = fopen(path, "w");
        if (!file)
            return false;
        HMODULE modules[512];
        DWORD needed = 0;
        if (K32EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &needed)) {
            for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
                MODULEINFO info = {};
                char name[MAX_PATH] = {};
                K32GetModuleInformation(GetCurrentProcess(), modules[i], &info, sizeof(info));
                GetModuleFileNameA(modules[i], name, MAX_PATH);
                fprintf(file, "module %lx %lx %s\n", reinterpret_cast<unsigned long>(info.lpBaseOfDll),
                        static_cast<unsigned long>(info.SizeOfImage), name);
            }
        }
        for (const Sample &sample : m_samples) {
            fprintf(file, "%lx", static_cast<unsigned long>(sample.eip));
            for (DWORD word : sample.stack)
                fprintf(file, " %lx", static_cast<unsigned long>(word));
            fputc('\n', file);
        }
        return fclose(file) == 0;
    }

private:
    static const int kStackWords = 1024; // the top 4 KB of the stack
    struct Sample {
        DWORD eip;
        std::vector<DWORD> stack;
    };

    static DWORD WINAPI Run(void *self)
    {
        static_cast<CSamplingProfiler *>(self)->Loop();
        return 0;
    }

    void Loop()
    {
        DWORD words[kStackWords];
        while (!m_stop) {
            Sleep(1);
            if (SuspendThread(m_target) == static_cast<DWORD>(-1))
                continue;
            CONTEXT context = {};
            context.ContextFlags = CONTEXT_CONTROL;
            Sample sample = {};
            SIZE_T read = 0;
            if (GetThreadContext(m_target, &context)) {
                sample.eip = context.Eip;
                // Near the stack's base fewer words can be read.
                for (SIZE_T want = sizeof(words); want >= 64 && !read; want /= 2)
                    if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<void *>(context.Esp), words, want,
                                           &read))
                        read = 0;
            }
            ResumeThread(m_target);
            if (!sample.eip)
                continue;
            // Only words that point into a loaded image (return addresses among them).
            for (SIZE_T i = 0; i < read / sizeof(DWORD); ++i)
                for (const auto &range : m_ranges)
                    if (words[i] >= range.first && words[i] < range.second) {
                        sample.stack.push_back(words[i]);
                        break;
                    }
            m_samples.push_back(std::move(sample));
        }
    }

    HANDLE m_target = nullptr;
    HANDLE m_sampler = nullptr;
    volatile LONG m_stop = 0;
    std::vector<Sample> m_samples;
    std::vector<std::pair<DWORD, DWORD>> m_ranges; // the loaded images, [base, end)
};
