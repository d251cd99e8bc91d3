// Unzip throughput of NqZip.dll, loaded by name: unpacks an archive into a folder several times and
// prints the best time. bench/zip/run_bench.sh builds a 100 MB archive and compares with unzip.
//   zip_bench.exe <archive> <target folder> [runs]
#include "zip/NqZip.h"

#include <stdio.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: zip_bench <archive> <target folder> [runs]\n");
        return 2;
    }
    int runs = argc > 3 ? _wtoi(argv[3]) : 3;
    HMODULE h = LoadLibraryW(L"NqZip.dll");
    PFN_NQZIP_UNZIPW unzip = h ? reinterpret_cast<PFN_NQZIP_UNZIPW>(GetProcAddress(h, "UnzipW")) : nullptr;
    PFN_NQZIP_GETLASTERROR lastError =
        h ? reinterpret_cast<PFN_NQZIP_GETLASTERROR>(GetProcAddress(h, "NqZipGetLastError")) : nullptr;
    if (!unzip || !lastError)
    {
        fprintf(stderr, "NqZip.dll not found\n");
        return 1;
    }
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
    {
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        int r = unzip(argv[1], argv[2]);
        QueryPerformanceCounter(&t1);
        if (r != 1)
        {
            fprintf(stderr, "Unzip failed: %d\n", lastError());
            return 1;
        }
        double ms = double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(freq.QuadPart);
        if (ms < best)
            best = ms;
    }
    printf("nqzip_ms=%.1f\n", best);
    return 0;
}
