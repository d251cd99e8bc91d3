// The state of one CJvHttpDownload, shared by the public object and its worker thread.
//
// One worker thread per object, made by the first Download, runs the object's downloads one after
// another and delivers every notification. The state is reference counted: the public object holds one
// reference and the worker one, so a download object deleted from inside its own notification leaves
// the worker a valid state to finish with (it then delivers nothing more and ends).
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "CProxyConfig.h"
#include "CHttpTransfer.h"
#include "lorrel/JvHttpDownload.h"

class CJvHttpDownloadImpl
{
public:
    explicit CJvHttpDownloadImpl(CJvHttpDownload* owner);

    void AddRef();
    void Release();

    // Public operations (any thread).
    void SetSink(CJvHttpDownloadSink* sink);
    CJvHttpDownloadSink* GetSink();
    void SetEventMask(DWORD mask);
    DWORD GetEventMask();
    void SetIdleTimeout(DWORD ms);
    void SetBodyLimit(ULONGLONG maxBytes);
    void SetMinimumRate(DWORD bytesPerSecond, DWORD graceMs);
    void SetDigests(bool on);
    void ClearFields();
    BOOL AddField(LPCWSTR name, const std::string& wire);
    int GetFieldCount();
    BOOL Start(LPCWSTR url, LPCWSTR ifModifiedSince, LPCWSTR targetFile, DWORD flags);
    BOOL Cancel();
    BOOL IsBusy();
    bool FindAnswer(LPCWSTR name, std::string* wire);
    DWORD GetStatus();
    DWORD GetReceived();
    bool GetDigests(BYTE md5[16], BYTE sha256[32]);
    BOOL MoveBody(LPCWSTR path, BOOL bReplace);
    // The end of the public object: no more notifications; cancel, join (unless called on the worker).
    void Shutdown();

    static BOOL SetTempFolder(LPCWSTR folder);
    static std::wstring ResolveTempFolder();

private:
    struct Field
    {
        std::wstring name;
        std::string wire;
    };
    struct Job
    {
        CHttpTransfer::Target target;
        std::wstring url; // without credentials, for the log
        std::wstring headers;               // for the host asked: If-Modified-Since and the fields
        std::wstring headersForOtherHosts;  // after a redirect elsewhere: without the fields
        std::wstring targetFile;
        DWORD flags = 0;
        CProxyConfig proxy;
        DWORD idleTimeout = 0;
        ULONGLONG bodyLimit = 0;
        DWORD minRate = 0;
        DWORD graceMs = 0;
        bool digests = false;
        bool cancelled = false;
    };
    enum State
    {
        Idle,
        Queued,
        Running,
        Ending
    };

    ~CJvHttpDownloadImpl();
    static unsigned __stdcall ThreadMain(void* p);
    void WorkerLoop();
    int RunJob(Job& job);
    bool Notify(DWORD bit, int kind, DWORD a = 0, DWORD b = 0);
    bool IsCancelled();
    void SetCancelled(bool cancelled);
    // The end of the overall time limit of a job started at started for a body of size bytes; 0: none.
    static ULONGLONG DeadlineFor(const Job& job, ULONGLONG started, unsigned long long size);
    void DiscardBody();
    void StoreAnswer(DWORD status, const std::wstring& raw);

    volatile LONG m_refs;
    CRITICAL_SECTION m_cs;
    CJvHttpDownload* m_owner;
    CJvHttpDownloadSink* m_sink;
    DWORD m_mask;
    DWORD m_idleTimeout;
    ULONGLONG m_bodyLimit;
    DWORD m_minRate;
    DWORD m_graceMs;
    bool m_digests;
    std::vector<Field> m_fields;
    std::vector<std::pair<std::wstring, std::string>> m_answer;
    DWORD m_status;
    DWORD m_received;
    bool m_digestsKnown;
    BYTE m_md5[16];
    BYTE m_sha256[32];
    std::wstring m_bodyPath;
    bool m_bodyIsTemp;
    State m_state;
    Job* m_pending;
    Job* m_current;
    HANDLE m_hThread;
    DWORD m_threadId;
    HANDLE m_hWake;
    HANDLE m_hCancel;
    // Set with m_hCancel: the worker looks at it after every block without a call into the system.
    volatile LONG m_cancelFlag;
    bool m_quit;
    bool m_orphaned;
};
