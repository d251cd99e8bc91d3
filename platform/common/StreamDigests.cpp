/*
 * Computes the MD5 and SHA-256 of one stream in a single pass. Add copies data into a ring of
 * blocks, and from the first full block on two worker threads hash each block in parallel, one per
 * digest. m_published counts blocks handed over and m_hashed the blocks each worker has finished;
 * both change under m_lock while workers run, and m_changed signals every change. When threads
 * cannot be started, the caller's thread hashes instead. Finish drains the workers, writes both
 * digests and resets the object for another stream.
 */
#include "common/StreamDigests.h"

#include <string.h>

namespace {

const int kMd5 = 0;
const int kSha256 = 1;
const DWORD kFileReadBytes = 1024 * 1024;

}  // namespace

CStreamDigests::CStreamDigests()
    : m_fill(0), m_published(0), m_hashed(), m_length(0), m_threads(false), m_inline(false), m_stopping(false)
{
    MD5Init(&m_md5);
    Sha256Init(&m_sha);
}

CStreamDigests::~CStreamDigests()
{
    StopThreads();
}

// Runs without the lock: each digest has its own context, touched by one thread at a time, and a
// published block is only read.
void CStreamDigests::HashBlock(int which, const Block& block)
{
    if (which == kMd5)
        MD5Update(&m_md5, block.bytes.get(), unsigned(block.used));
    else
        Sha256Update(&m_sha, block.bytes.get(), block.used);
}

void CStreamDigests::Worker(int which)
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;)
    {
        // A stop request does not cut work short: the wait also ends for unhashed blocks, and the
        // worker returns only once it has caught up with m_published.
        m_changed.wait(lock, [&] { return m_hashed[which] < m_published || m_stopping; });
        if (m_hashed[which] == m_published)
            return; // stopping, and nothing left
        const Block& block = m_blocks[m_hashed[which] % kBlocks];
        lock.unlock();
        HashBlock(which, block);
        lock.lock();
        // Counted only after hashing, because this is what lets Add reuse the block.
        ++m_hashed[which];
        m_changed.notify_all();
    }
}

void CStreamDigests::StartThreads()
{
    try
    {
        m_workers[kMd5] = std::thread(&CStreamDigests::Worker, this, kMd5);
        try
        {
            m_workers[kSha256] = std::thread(&CStreamDigests::Worker, this, kSha256);
        }
        catch (...)
        {
            {
                // The first worker is already waiting and has to be stopped and joined before
                // falling back. Nothing is published yet, so it leaves without hashing.
                std::lock_guard<std::mutex> guard(m_lock);
                m_stopping = true;
            }
            m_changed.notify_all();
            m_workers[kMd5].join();
            m_stopping = false;
            throw;
        }
        m_threads = true;
    }
    catch (...)
    {
        // Remembered so that Publish does not try to start threads again for each block; Finish
        // clears it.
        m_inline = true;
    }
}

void CStreamDigests::StopThreads()
{
    if (!m_threads)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    m_threads = false;
    m_stopping = false;
}

void CStreamDigests::Publish()
{
    Block& block = m_blocks[m_published % kBlocks];
    // Set before m_published grows under the lock, so a worker that sees the new count also sees
    // the size.
    block.used = m_fill;
    m_fill = 0;
    if (!m_threads && !m_inline)
        StartThreads();
    if (!m_threads)
    {
        HashBlock(kMd5, block);
        HashBlock(kSha256, block);
        ++m_published;
        m_hashed[kMd5] = m_hashed[kSha256] = m_published;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_published;
    }
    m_changed.notify_all();
}

void CStreamDigests::Add(const void* data, size_t length)
{
    const BYTE* in = static_cast<const BYTE*>(data);
    m_length += length;
    while (length)
    {
        Block& block = m_blocks[m_published % kBlocks];
        if (m_fill == 0)
        {
            if (m_threads)
            {
                // The block is free once both hashers are past it.
                std::unique_lock<std::mutex> lock(m_lock);
                // The slower hasher decides. With it at block 2, the producer may fill blocks up
                // to number 2 + kBlocks - 1; the next one would overwrite data still being read.
                m_changed.wait(lock, [&] {
                    return m_published - (m_hashed[kMd5] < m_hashed[kSha256] ? m_hashed[kMd5] : m_hashed[kSha256]) <
                           kBlocks;
                });
            }
            // Buffers are allocated on first use and then kept, so a short stream pays for one
            // block only.
            if (!block.bytes)
                block.bytes.reset(new BYTE[kBlockBytes]);
        }
        size_t take = kBlockBytes - m_fill;
        if (take > length)
            take = length;
        memcpy(block.bytes.get() + m_fill, in, take);
        m_fill += take;
        in += take;
        length -= take;
        if (m_fill == kBlockBytes)
            Publish();
    }
}

void CStreamDigests::Finish(BYTE md5[16], BYTE sha256[32])
{
    if (m_fill)
    {
        if (m_threads)
        {
            Publish();
        }
        else
        {
            // A short stream (or its tail without hashers): hashed here.
            Block& block = m_blocks[m_published % kBlocks];
            block.used = m_fill;
            m_fill = 0;
            HashBlock(kMd5, block);
            HashBlock(kSha256, block);
        }
    }
    // Must come before the digests are finalised, since until the join the workers still write to
    // both contexts.
    StopThreads(); // hashes what was published, then ends the hashers
    MD5Final(md5, &m_md5);
    Sha256Final(sha256, &m_sha);
    MD5Init(&m_md5);
    Sha256Init(&m_sha);
    m_published = m_hashed[kMd5] = m_hashed[kSha256] = 0;
    m_length = 0;
    m_inline = false;
}

// When the file cannot be opened the outputs stay untouched. After a read error they receive the
// digests of the bytes read so far, so only a TRUE result means they cover the whole file.
BOOL CStreamDigests::OfFile(LPCWSTR path, BYTE md5[16], BYTE sha256[32])
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    std::unique_ptr<BYTE[]> buffer(new BYTE[kFileReadBytes]);
    CStreamDigests digests;
    BOOL ok = TRUE;
    for (;;)
    {
        DWORD read = 0;
        if (!ReadFile(file, buffer.get(), kFileReadBytes, &read, nullptr))
        {
            ok = FALSE;
            break;
        }
        if (read == 0)
            break;
        digests.Add(buffer.get(), read);
    }
    CloseHandle(file);
    digests.Finish(md5, sha256);
    return ok;
}
