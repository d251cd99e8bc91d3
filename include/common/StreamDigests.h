// MD5 and SHA-256 of one byte stream, computed beside the code that produces it: Add copies the bytes
// into a ring of blocks that two threads of this object hash, one digest each, so the producer (a
// download writing its body, a check reading a file) pays one copy per byte and the two digests cost
// the wall time of the slower one. Streams shorter than one block are hashed on the caller's thread
// without starting any thread. Without threads (they could not be started) every block is hashed on
// the caller's thread. One object per stream; not for use from two producer threads at once.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/Md5.h"
#include "common/Sha256.h"

class CStreamDigests
{
public:
    static const size_t kBlockBytes = 1024 * 1024;
    static const size_t kBlocks = 8;

    CStreamDigests();
    ~CStreamDigests();

    void Add(const void* data, size_t length);
    // Both digests of every byte added; the object then starts a new stream.
    void Finish(BYTE md5[16], BYTE sha256[32]);
    unsigned long long Length() const { return m_length; }

    // Both digests of a whole file, read once; FALSE when it cannot be read to its end.
    static BOOL OfFile(LPCWSTR path, BYTE md5[16], BYTE sha256[32]);

private:
    CStreamDigests(const CStreamDigests&) = delete;
    CStreamDigests& operator=(const CStreamDigests&) = delete;
    struct Block
    {
        std::unique_ptr<BYTE[]> bytes;
        size_t used = 0;
    };
    void Publish();
    void StartThreads();
    void StopThreads();
    void HashBlock(int which, const Block& block);
    void Worker(int which);

    Block m_blocks[kBlocks];
    size_t m_fill;                     // bytes in the block being filled: m_blocks[m_published % kBlocks]
    unsigned long long m_published;    // blocks handed to the hashers
    unsigned long long m_hashed[2];    // blocks each hasher is done with
    unsigned long long m_length;
    bool m_threads;                    // the two hashers run
    bool m_inline;                     // no hashers: hash on the caller's thread
    bool m_stopping;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::thread m_workers[2];
    tagMD5Context m_md5;
    tagSha256Context m_sha;
};
