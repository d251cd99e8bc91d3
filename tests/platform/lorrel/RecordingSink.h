// A download sink that records every notification (kind, arguments, thread) and lets a test act inside
// them.
#pragma once

#include "lorrel/JvHttpDownload.h"

#include <windows.h>

#include <functional>
#include <vector>

enum EventKind
{
    EvConnecting = 1,
    EvConnected,
    EvBegin,
    EvProgress,
    EvComplete,
    EvReserved
};

// The meaning of a and b depends on kind: bytes done and total for EvProgress, the completion code
// in a for EvComplete, 6 or 7 in a for EvReserved, otherwise 0.
struct SinkEvent
{
    int kind;
    DWORD a;
    DWORD b;
    // The thread that delivered the notification, taken inside Add.
    DWORD thread;
};

class RecordingSink : public CJvHttpDownloadSink
{
public:
    RecordingSink();
    ~RecordingSink() override;

    // Optional actions, called on the notifying thread without the sink's lock held, so they may
    // use Events or Count. Assign them before the download starts, since nothing guards the
    // assignment.
    std::function<void(CJvHttpDownload*, DWORD, DWORD)> onProgress;
    std::function<void(CJvHttpDownload*, int)> onComplete;
    std::function<void(CJvHttpDownload*)> onBegin;

    void OnDownloadConnecting(CJvHttpDownload*) override { Add(EvConnecting, 0, 0); }
    void OnDownloadConnected(CJvHttpDownload*) override { Add(EvConnected, 0, 0); }
    void OnDownloadBegin(CJvHttpDownload* p) override;
    void OnDownloadProgress(CJvHttpDownload* p, DWORD done, DWORD total) override;
    void OnDownloadComplete(CJvHttpDownload* p, int code) override;
    void OnDownloadReserved6(CJvHttpDownload*) override { Add(EvReserved, 6, 0); }
    void OnDownloadReserved7(CJvHttpDownload*) override { Add(EvReserved, 7, 0); }

    // Waits until count complete notifications arrived.
    bool WaitComplete(int count = 1, DWORD ms = 30000);
    bool WaitProgress(DWORD ms = 30000);
    std::vector<SinkEvent> Events();
    int Count(int kind);
    int LastCode();
    void Clear();

private:
    void Add(int kind, DWORD a, DWORD b);
    // Guards m_events; m_hChanged is signalled outside it.
    CRITICAL_SECTION m_cs;
    std::vector<SinkEvent> m_events;
    HANDLE m_hChanged;
};
