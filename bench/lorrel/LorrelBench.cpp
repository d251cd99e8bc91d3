// Download throughput of CJvHttpDownload: fetches a URL several times into a file and prints the best
// time. bench/lorrel/run_bench.sh starts the local server and compares with curl on the same file.
//   lorrel_bench.exe <url> <target file> [runs]
#include "lorrel/Lorrel.h"

#include <stdio.h>
#include <stdlib.h>

namespace
{

class Sink : public CJvHttpDownloadSink
{
public:
    Sink() : done(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    void OnDownloadComplete(CJvHttpDownload* p, int c) override
    {
        code = c;
        moved = p->MoveDownloadFile(target, TRUE);
        SetEvent(done);
    }
    HANDLE done;
    int code = -1;
    BOOL moved = FALSE;
    LPCWSTR target = nullptr;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: lorrel_bench <url> <target file> [runs]\n");
        return 2;
    }
    int runs = argc > 3 ? _wtoi(argv[3]) : 3;
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    double best = 1e30;
    DWORD bytes = 0;
    for (int i = 0; i < runs; ++i)
    {
        Sink sink;
        sink.target = argv[2];
        CJvHttpDownload dl(&sink);
        dl.SetEventMask(JVHTTP_EVENT_ALL);
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        if (!dl.Download(argv[1]))
        {
            fprintf(stderr, "download refused\n");
            return 1;
        }
        WaitForSingleObject(sink.done, INFINITE);
        QueryPerformanceCounter(&t1);
        if (sink.code != JVHTTP_END_OK || !sink.moved)
        {
            fprintf(stderr, "download failed: end code %d\n", sink.code);
            return 1;
        }
        bytes = dl.GetDownloadedSize();
        double ms = double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(freq.QuadPart);
        if (ms < best)
            best = ms;
    }
    printf("lorrel_ms=%.1f bytes=%lu mb_per_s=%.1f\n", best, (unsigned long)bytes,
           bytes / 1048576.0 / (best / 1000.0));
    return 0;
}
