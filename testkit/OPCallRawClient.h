// A raw client of the call channel for tests that play a hostile peer: it opens a server's pipe, greets
// it as its own process and then writes and reads frames laid out by hand, as any process of the
// session could.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <stdio.h>
#include <string.h>

#include <vector>

// Frame kinds as they travel.
const DWORD kRawHello = 0x4F4C4548;
const DWORD kRawCall = 1;
const DWORD kRawReply = 2;
const DWORD kRawCreate = 3;
const DWORD kRawCreated = 4;
const DWORD kRawVersion = 1;
const DWORD kRawClientIdBase = 0x10000;

// One frame: its length, filled in by Done, then the kind and the fields.
struct RawFrame {
    std::vector<BYTE> b;
    explicit RawFrame(DWORD kind)
    {
        U32(0);
        U32(kind);
    }
    RawFrame &U16(WORD v)
    {
        b.push_back(BYTE(v));
        b.push_back(BYTE(v >> 8));
        return *this;
    }
    RawFrame &U32(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(BYTE(v >> (8 * i)));
        return *this;
    }
    RawFrame &Text(const wchar_t *s)
    {
        U32(DWORD(wcslen(s)));
        for (; *s; ++s)
            U16(WORD(*s));
        return *this;
    }
    // A text of n copies of c, as the channel writes a string.
    RawFrame &Repeat(DWORD n, wchar_t c)
    {
        U32(n);
        for (DWORD i = 0; i < n; ++i)
            U16(WORD(c));
        return *this;
    }
    RawFrame &Pad(size_t bytes)
    {
        b.resize(b.size() + bytes, 0x5A);
        return *this;
    }
    const std::vector<BYTE> &Done()
    {
        DWORD n = DWORD(b.size() - 4);
        memcpy(b.data(), &n, 4);
        return b;
    }
};

// The 32-bit field at index (counted in 4-byte steps) of a frame's body; 0 past its end.
inline DWORD RawField(const std::vector<BYTE> &body, size_t index)
{
    DWORD v = 0;
    if (body.size() >= 4 * (index + 1))
        memcpy(&v, body.data() + 4 * index, 4);
    return v;
}

class CRawOPClient {
public:
    ~CRawOPClient() { Close(); }

    // Opens the pipe of that server id in this session, trying every pauseMs for 2 s; false when it
    // is not there.
    bool Open(DWORD serverId, DWORD pauseMs = 20)
    {
        Close();
        DWORD session = 0;
        ProcessIdToSessionId(GetCurrentProcessId(), &session);
        wchar_t name[96];
        swprintf(name, 96, L"\\\\.\\pipe\\JvOPCall.%lu.%lu", (unsigned long)session, (unsigned long)serverId);
        for (DWORD start = GetTickCount(); GetTickCount() - start < 2000;) {
            m_pipe = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (m_pipe != INVALID_HANDLE_VALUE)
                return true;
            Sleep(pauseMs);  // between two instances of the server's pipe
        }
        return false;
    }
    // Opens and greets as this process; true when the server greeted back.
    bool Connect(DWORD serverId, DWORD pauseMs = 20)
    {
        if (!Open(serverId, pauseMs) || !Write(RawFrame(kRawHello).U32(kRawVersion).U32(OwnId()).Done()))
            return false;
        std::vector<BYTE> ack;
        return Read(&ack);
    }
    bool Write(const std::vector<BYTE> &bytes)
    {
        DWORD put = 0;
        return WriteFile(m_pipe, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
    }
    // The next frame's body; false when the server closed the connection or the frame is longer than max.
    bool Read(std::vector<BYTE> *body, DWORD max = 65536)
    {
        DWORD length = 0, got = 0;
        if (!ReadFile(m_pipe, &length, 4, &got, nullptr) || got != 4 || length > max)
            return false;
        body->resize(length);
        DWORD at = 0;
        while (at < length) {
            if (!ReadFile(m_pipe, body->data() + at, length - at, &got, nullptr) || got == 0)
                return false;
            at += got;
        }
        return true;
    }
    // Whether the server still holds its end (nothing is read).
    bool StillOpen()
    {
        DWORD avail = 0;
        return PeekNamedPipe(m_pipe, nullptr, 0, nullptr, &avail, nullptr) != FALSE;
    }
    void Close()
    {
        if (m_pipe != INVALID_HANDLE_VALUE)
            CloseHandle(m_pipe);
        m_pipe = INVALID_HANDLE_VALUE;
    }
    HANDLE Pipe() const { return m_pipe; }
    static DWORD OwnId() { return kRawClientIdBase + GetCurrentProcessId(); }

private:
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
};

// An answer to a call of that number that nobody made, padded to about bytes.
inline std::vector<BYTE> RawUnaskedAnswer(DWORD seq, size_t bytes)
{
    RawFrame f(kRawReply);
    f.U32(seq).U32(S_OK).U32(0);
    if (bytes > f.b.size())
        f.Pad(bytes - f.b.size());
    return f.Done();
}

// A forged answer to call seq: S_OK and the by-reference argument at index written as a 32-bit or
// 16-bit value of type vt.
inline std::vector<BYTE> RawForgedAnswer(DWORD seq, DWORD index, VARTYPE vt, DWORD value)
{
    RawFrame f(kRawReply);
    f.U32(seq).U32(S_OK).U32(1).U32(index).U16(WORD(VT_BYREF | vt));
    if (vt == VT_BOOL || vt == VT_I2 || vt == VT_UI2)
        f.U16(WORD(value));
    else
        f.U32(value);
    return f.Done();
}

// A creation of an object of that class.
inline std::vector<BYTE> RawCreate(DWORD seq, const GUID &clsid)
{
    RawFrame f(kRawCreate);
    f.U32(seq);
    const BYTE *p = reinterpret_cast<const BYTE *>(&clsid);
    f.b.insert(f.b.end(), p, p + sizeof(GUID));
    return f.Done();
}

// A small call to target with one by-reference VT_I4 argument, as a handler's output.
inline std::vector<BYTE> RawCallWithOneOut(DWORD seq, DWORD target, const wchar_t *name)
{
    RawFrame f(kRawCall);
    f.U32(seq).U32(target).Text(name).U32(1).U16(WORD(VT_BYREF | VT_I4)).U32(0);
    return f.Done();
}

// A call to target with one by-reference VARIANT argument holding a text of chars characters: its
// answer carries the text back.
inline std::vector<BYTE> RawBigCall(DWORD seq, DWORD target, const wchar_t *name, DWORD chars)
{
    RawFrame f(kRawCall);
    f.U32(seq).U32(target).Text(name).U32(1).U16(WORD(VT_BYREF | VT_VARIANT)).U16(VT_BSTR).Repeat(chars, L'x');
    return f.Done();
}
