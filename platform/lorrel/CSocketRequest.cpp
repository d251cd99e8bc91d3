/*
 * Carries one GET over a non-blocking Winsock socket and parses the answer by hand. Open composes
 * the request text and picks the peer; Send connects, writes that text and reads heads until a
 * final status; Read then hands out the body, so the calls must come in that order. Receive fills
 * the one buffer that ReadLine, NextChunk and Read consume, so body bytes that arrive along with
 * the head are kept for Read. Socket calls are tried first, and WaitFor is entered when they would
 * block. Nothing resets the closed mark, so an object serves a single request.
 */
#include "CSocketRequest.h"

#include <ws2tcpip.h>

#include "jv/JvUtil.h"
#include "lorrel/JvNetwork.h"

#include <stdlib.h>
#include <string.h>

namespace
{

const size_t kMaxHeadBytes = 64 * 1024;
// Applies to a line whose end has not arrived yet: ReadLine tests it after finding no line feed in
// the buffer.
const size_t kMaxLineBytes = 8 * 1024;
// What one receive may take: enough that a fast sender's bytes are read in few calls (each is a
// round trip to the Wine server), and the head's limits leave room in it.
const size_t kReceiveBuffer = 1024 * 1024;
const unsigned short kHttpPort = 80;
const WORD kWinsockVersion = MAKEWORD(2, 2);
// Failures the download maps to its end codes, in WinINet's numbering.
const DWORD kErrorCannotConnect = 12029; // ERROR_INTERNET_CANNOT_CONNECT
const DWORD kErrorNameNotResolved = 12007; // ERROR_INTERNET_NAME_NOT_RESOLVED
const DWORD kErrorInvalidAnswer = 12152;   // ERROR_HTTP_INVALID_SERVER_RESPONSE
const DWORD kErrorConnectionReset = 12031; // ERROR_INTERNET_CONNECTION_RESET

std::string Utf8(const std::wstring& w)
{
    if (w.empty())
        return std::string();
    const CJvStringA a = Util::Convert::WSToUtf8(w.c_str(), int(w.size()));
    return std::string(a.GetString(), size_t(a.GetLength()));
}

// Takes three bytes as one 24-bit number and cuts it into four 6-bit indexes: "Man" is 0x4D616E,
// which gives 19, 22, 5 and 46, so "TWFu". The casts to unsigned char keep bytes from 0x80 up from
// being sign-extended over their neighbours.
std::string Base64(const std::string& in)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3)
    {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left. The absent ones count as zero and '=' fills the group to four
    // characters: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    if (i < in.size())
    {
        unsigned v = (unsigned char)in[i] << 16 | (i + 1 < in.size() ? (unsigned char)in[i + 1] << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    return _strnicmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    // A string of blanks alone has no first character to keep; substr would throw on a start of
    // npos.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The machine itself: never reached through a proxy (the proxy's loopback is not ours), as WinINet
// does too.
bool IsLoopbackHost(const std::wstring& host)
{
    return _wcsicmp(host.c_str(), L"localhost") == 0 || host.compare(0, 4, L"127.") == 0 || host == L"::1" ||
           host == L"[::1]";
}

} // namespace

CSocketRequest::CSocketRequest(HANDLE hCancel, DWORD idleTimeout)
    : m_hCancel(hCancel), m_idleTimeout(idleTimeout), m_wsaStarted(false), m_socket(INVALID_SOCKET),
      m_event(WSA_INVALID_EVENT), m_connectPort(0), m_in(new BYTE[kReceiveBuffer]), m_inPos(0), m_inEnd(0),
      m_closed(false), m_status(0),
      m_contentLength(-1), m_mode(BodyToClose), m_left(0), m_bodyDone(false), m_lastError(0)
{
    WSADATA wsa;
    // A failed start is only remembered here; Open then returns false.
    m_wsaStarted = WSAStartup(kWinsockVersion, &wsa) == 0;
}

CSocketRequest::~CSocketRequest()
{
    // The socket has to be closed before WSACleanup, which ends Winsock for the process when this
    // was its last user. The cleanup must pair with a successful startup, hence the flag.
    Close();
    if (m_wsaStarted)
        WSACleanup();
}

bool CSocketRequest::Serves(const Target& target, const CProxyConfig& proxy)
{
    return !target.secure && (proxy.type == JVPROXY_NONE || proxy.type == JVPROXY_HTTP);
}

// May be called repeatedly, since each handle goes back to its invalid value. Connect uses this to
// drop the previous address's socket and event before it tries the next.
void CSocketRequest::Close()
{
    if (m_socket != INVALID_SOCKET)
    {
        // Unread data makes the close a reset: the server stops sending at once.
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    if (m_event != WSA_INVALID_EVENT)
    {
        WSACloseEvent(m_event);
        m_event = WSA_INVALID_EVENT;
    }
}

// Touches no network: it fills m_connectHost, m_connectPort and m_request for Send.
bool CSocketRequest::Open(const Target& target, const CProxyConfig& proxy, const std::wstring& headers)
{
    if (!m_wsaStarted || !Serves(target, proxy))
        return false;
    const std::string host = Utf8(target.host);
    const unsigned short port = target.port ? target.port : kHttpPort;
    const std::string hostPort = host + ":" + std::to_string(port);
    const bool viaProxy = proxy.type == JVPROXY_HTTP && !IsLoopbackHost(target.host);
    m_connectHost = viaProxy ? Utf8(proxy.address) : host;
    m_connectPort = viaProxy ? proxy.port : port;
    const std::string path = Utf8(target.pathAndQuery.empty() ? std::wstring(L"/") : target.pathAndQuery);
    // A proxy needs the absolute URL to know where to go, while a server reached directly gets the
    // path alone. The Host line names the target in both cases, not the proxy.
    m_request = "GET " + (viaProxy ? "http://" + hostPort + path : path) + " HTTP/1.1\r\n";
    m_request += "Host: " + hostPort + "\r\n";
    m_request += "User-Agent: Lorrel/1.0\r\nAccept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n";
    // Asks the server to close after the answer, which also marks the end of a body sent with
    // neither a length nor chunks.
    m_request += "Connection: close\r\n";
    if (!target.user.empty())
        m_request += "Authorization: Basic " + Base64(Utf8(target.user + L":" + target.password)) + "\r\n";
    if (viaProxy && !proxy.user.empty())
        m_request += "Proxy-Authorization: Basic " + Base64(Utf8(proxy.user + L":" + proxy.password)) + "\r\n";
    // Each line in headers must bring its own CRLF. The CRLF added next is the empty line that
    // ends the request; after an unterminated header it would merely end that header, and the
    // server would go on waiting.
    m_request += Utf8(headers);
    m_request += "\r\n";
    return !m_connectHost.empty() && m_connectPort != 0;
}

// Returns Ok once one of the wanted events or a close is recorded. Other events are consumed and
// waited past, which loses nothing because the callers try send or recv before they wait.
CSocketRequest::Result CSocketRequest::WaitFor(long events)
{
    for (;;)
    {
        HANDLE handles[2] = {m_hCancel, m_event};
        // With both handles signalled the lower index is reported, so a cancel wins over socket
        // activity.
        DWORD w = WaitForMultipleObjects(2, handles, FALSE, WaitBudget(m_idleTimeout));
        if (w == WAIT_OBJECT_0)
            return Cancelled;
        // The budget can run out for either of two limits; the deadline is checked to tell the
        // caller which one it was.
        if (w == WAIT_TIMEOUT)
            return IsPastDeadline() ? PastDeadline : TimedOut;
        if (w != WAIT_OBJECT_0 + 1)
        {
            m_lastError = GetLastError();
            return Failed;
        }
        WSANETWORKEVENTS ne = {};
        // Fetches the recorded events and resets m_event in one step. The event is manual-reset,
        // so without this the next wait would return at once.
        if (WSAEnumNetworkEvents(m_socket, m_event, &ne) != 0)
        {
            m_lastError = DWORD(WSAGetLastError());
            return Failed;
        }
        if ((ne.lNetworkEvents & FD_CONNECT) && ne.iErrorCode[FD_CONNECT_BIT] != 0)
        {
            m_lastError = kErrorCannotConnect;
            return Failed;
        }
        // A close counts as readable: the receive that follows sees the end.
        if (ne.lNetworkEvents & (events | FD_CLOSE))
            return Ok;
    }
}

// Tries the addresses of the host in the order the resolver gives them, with a fresh socket and
// event for each, until one connects. On Ok, m_socket and m_event stay open for the rest of the
// request.
CSocketRequest::Result CSocketRequest::Connect(const std::string& host, unsigned short port)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
    {
        m_lastError = kErrorNameNotResolved;
        return Failed;
    }
    Result r = Failed;
    // Preset for the paths below that move on without recording an error; WaitFor may replace it.
    m_lastError = kErrorCannotConnect;
    for (addrinfo* a = found; a && r == Failed; a = a->ai_next)
    {
        Close();
        m_socket = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        m_event = WSACreateEvent();
        if (m_socket == INVALID_SOCKET || m_event == WSA_INVALID_EVENT ||
            WSAEventSelect(m_socket, m_event, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0)
            continue;
        // WSAEventSelect has made the socket non-blocking, so WSAEWOULDBLOCK is the usual outcome
        // here and the real result arrives as FD_CONNECT.
        if (connect(m_socket, a->ai_addr, int(a->ai_addrlen)) == 0)
        {
            r = Ok;
            break;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            continue;
        r = WaitFor(FD_CONNECT);
        // Just a failure leads to the next address. A cancel or timeout leaves here, and the loop
        // condition ends the search for Ok and PastDeadline.
        if (r == Cancelled || r == TimedOut)
            break;
    }
    freeaddrinfo(found);
    return r;
}

CSocketRequest::Result CSocketRequest::SendAll(const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        // send may take only part of the data; done advances by what it took and the loop offers
        // the remainder.
        int n = send(m_socket, data.data() + done, int(data.size() - done), 0);
        if (n > 0)
        {
            done += size_t(n);
            continue;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
        {
            Result r = WaitFor(FD_WRITE);
            if (r != Ok)
                return r;
            continue;
        }
        m_lastError = kErrorConnectionReset;
        return Failed;
    }
    return Ok;
}

CSocketRequest::Result CSocketRequest::Receive()
{
    // Makes room at the end of the buffer by moving unread bytes to its front. This overwrites
    // blocks that Read handed out earlier, so such a pointer holds only until the next Read.
    if (m_inPos == m_inEnd)
    {
        m_inPos = m_inEnd = 0;
    }
    else if (m_inPos > 0)
    {
        memmove(m_in.get(), m_in.get() + m_inPos, Buffered());
        m_inEnd -= m_inPos;
        m_inPos = 0;
    }
    for (;;)
    {
        if (m_closed)
            return Ok;
        // The length must not be 0, as recv would then return 0 and look like a close. It cannot
        // be: Read calls with an empty buffer, and ReadLine with at most 8192 unread bytes.
        int n = recv(m_socket, reinterpret_cast<char*>(m_in.get() + m_inEnd), int(kReceiveBuffer - m_inEnd), 0);
        if (n > 0)
        {
            m_inEnd += size_t(n);
            return Ok;
        }
        if (n == 0)
        {
            m_closed = true;
            return Ok;
        }
        const int e = WSAGetLastError();
        if (e != WSAEWOULDBLOCK)
        {
            m_lastError = kErrorConnectionReset;
            return Failed;
        }
        Result r = WaitFor(FD_READ);
        if (r != Ok)
            return r;
    }
}

// Takes one line out of the buffer without its line end, accepting a bare LF as well as CRLF.
// While the line is incomplete nothing is consumed, and the search starts over at its first byte
// after each Receive.
CSocketRequest::Result CSocketRequest::ReadLine(std::string* line)
{
    for (;;)
    {
        const BYTE* begin = m_in.get() + m_inPos;
        const BYTE* end = m_in.get() + m_inEnd;
        for (const BYTE* p = begin; p < end; ++p)
        {
            if (*p == '\n')
            {
                line->assign(reinterpret_cast<const char*>(begin), size_t(p - begin));
                if (!line->empty() && line->back() == '\r')
                    line->pop_back();
                m_inPos += size_t(p - begin) + 1;
                return Ok;
            }
        }
        // If the peer has closed, the missing line end can no longer come; failing here also keeps
        // the loop from spinning, since Receive returns Ok at once after a close.
        if (size_t(end - begin) > kMaxLineBytes || m_closed)
        {
            m_lastError = kErrorInvalidAnswer;
            return Failed;
        }
        Result r = Receive();
        if (r != Ok)
            return r;
    }
}

// Sets the status, the body mode with its counters, and the raw headers from a head whose lines
// are joined by CRLF without one at the end. False means the answer is unusable.
bool CSocketRequest::ParseHead(const std::string& head)
{
    // "HTTP/1.x NNN reason"
    if (!StartsWithNoCase(head, "HTTP/"))
        return false;
    size_t sp = head.find(' ');
    if (sp == std::string::npos)
        return false;
    m_status = DWORD(strtoul(head.c_str() + sp + 1, nullptr, 10));
    if (m_status < 100 || m_status > 999)
        return false;
    m_mode = BodyToClose;
    m_contentLength = -1;
    size_t pos = head.find("\r\n");
    // pos stands on the CRLF before the line to read. For "HTTP/1.1 200 OK" it starts at 15 and
    // the first header begins at 17; at the last line end is npos, which stops the loop.
    while (pos != std::string::npos && pos + 2 < head.size())
    {
        size_t end = head.find("\r\n", pos + 2);
        std::string line = head.substr(pos + 2, end == std::string::npos ? std::string::npos : end - pos - 2);
        pos = end;
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = Trim(line.substr(0, colon));
        std::string value = Trim(line.substr(colon + 1));
        if (_stricmp(name.c_str(), "Content-Length") == 0 && m_mode != BodyChunked)
        {
            char* stop = nullptr;
            long long v = _strtoi64(value.c_str(), &stop, 10);
            // Rejects a value with no digits, with anything after the digits, or below zero: "12x"
            // and "-5" both fail the whole head.
            if (stop == value.c_str() || *stop || v < 0)
                return false;
            m_contentLength = v;
            m_mode = BodyByLength;
        }
        else if (_stricmp(name.c_str(), "Transfer-Encoding") == 0 && _stricmp(value.c_str(), "identity") != 0)
        {
            m_mode = BodyChunked; // takes precedence over a length
            m_contentLength = -1;
        }
    }
    m_left = m_mode == BodyByLength ? (unsigned long long)m_contentLength : 0;
    // A body of length 0 is finished already; Read must not wait for bytes that will not come.
    m_bodyDone = m_mode == BodyByLength && m_left == 0;
    const CJvStringW wide = Util::Convert::Utf8ToWS(head.data(), int(head.size()));
    m_rawHeaders.assign(wide.GetString(), size_t(wide.GetLength()));
    return true;
}

CSocketRequest::Result CSocketRequest::Send(const std::function<void()>& onConnected)
{
    Result r = Connect(m_connectHost, m_connectPort);
    if (r != Ok)
        return r;
    onConnected();
    // The callback may have led to a cancel, so the event is checked again before the request goes
    // out.
    if (WaitForSingleObject(m_hCancel, 0) == WAIT_OBJECT_0)
        return Cancelled;
    r = SendAll(m_request);
    if (r != Ok)
        return r;
    for (;;)
    {
        // The head ends with an empty line; interim answers (1xx) are skipped.
        std::string head, line;
        for (;;)
        {
            r = ReadLine(&line);
            if (r != Ok)
                return r;
            if (line.empty())
            {
                // Empty lines ahead of a status line are skipped, so ParseHead gets at least one
                // line.
                if (head.empty())
                    continue;
                break;
            }
            head += head.empty() ? line : "\r\n" + line;
            if (head.size() > kMaxHeadBytes)
            {
                m_lastError = kErrorInvalidAnswer;
                return Failed;
            }
        }
        if (!ParseHead(head))
        {
            m_lastError = kErrorInvalidAnswer;
            return Failed;
        }
        if (m_status >= 200)
            return Ok;
    }
}

// Reads the size line of the next chunk into m_left. Read calls it when m_left is 0, which holds
// before the first chunk and after each chunk's data is used up.
CSocketRequest::Result CSocketRequest::NextChunk()
{
    std::string line;
    Result r = ReadLine(&line);
    if (r != Ok)
        return r;
    if (line.empty()) // the line end after the previous chunk's data
    {
        r = ReadLine(&line);
        if (r != Ok)
            return r;
    }
    char* stop = nullptr;
    // The size is hexadecimal and parsing stops at the first other character, so "1a;x=y" gives 26
    // and the extension is ignored.
    m_left = _strtoui64(line.c_str(), &stop, 16);
    if (stop == line.c_str())
    {
        m_lastError = kErrorInvalidAnswer;
        return Failed;
    }
    if (m_left == 0)
    {
        // Trailers up to the empty line.
        do
        {
            r = ReadLine(&line);
            if (r != Ok)
                return r;
        } while (!line.empty());
        m_bodyDone = true;
    }
    return Ok;
}

// Ok with *pRead at 0 marks the end of the body, so a caller relying on that must pass a cap above
// 0. The data pointer leads into m_in and stays the property of this object.
CSocketRequest::Result CSocketRequest::Read(DWORD cap, const BYTE** ppData, DWORD* pRead)
{
    *ppData = nullptr;
    *pRead = 0;
    for (;;)
    {
        if (m_bodyDone || cap == 0)
            return Ok;
        if (m_mode == BodyChunked && m_left == 0)
        {
            Result r = NextChunk();
            if (r != Ok)
                return r;
            continue;
        }
        if (Buffered() == 0)
        {
            Result r = Receive();
            if (r != Ok)
                return r;
            if (Buffered() == 0 && m_closed)
            {
                // A chunked body ends with its zero-size chunk, so a close before that means the
                // body was cut off.
                if (m_mode == BodyChunked)
                {
                    m_lastError = kErrorConnectionReset;
                    return Failed;
                }
                return Ok; // the end; a body shorter than its length is the caller's to judge
            }
            continue;
        }
        unsigned long long n = Buffered();
        if (n > cap)
            n = cap;
        // Stops at the end of the body or chunk, since what follows in the buffer may be a chunk's
        // size line. With 300 bytes buffered, cap 200 and m_left 120, n is 120 and 180 bytes stay
        // for NextChunk.
        if (m_mode != BodyToClose && n > m_left)
            n = m_left;
        const BYTE* data = m_in.get() + m_inPos;
        m_inPos += size_t(n);
        if (m_mode != BodyToClose)
        {
            m_left -= n;
            if (m_mode == BodyByLength && m_left == 0)
                m_bodyDone = true;
        }
        *ppData = data;
        *pRead = DWORD(n);
        return Ok;
    }
}
