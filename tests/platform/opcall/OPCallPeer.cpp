#include "OPCallPeer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "atl/ComPtr.h"
#include "mirrane/JvLog.h"
#include "mirrane/JvOPCall.h"
#include "mirrane/JvOPCallObject.h"
#include "OPCallRawClient.h"

const wchar_t kEchoClassText[] = L"5A0D7E21-94C3-4B8F-A61E-2C3D4E5F6071";

namespace {

LONG g_live = 0;

// The served test object. Its operations show what the channel must carry.
class CEcho : public CJvOPCallObjectBase {
public:
    CEcho() : CJvOPCallObjectBase(false) { InterlockedIncrement(&g_live); }
    ~CEcho() override { InterlockedDecrement(&g_live); }

    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override
    {
        static const JvOPCallRow<CEcho> rows[] = {
            {L"Add", 3, &CEcho::Add},
            {L"Reverse", 2, &CEcho::Reverse},
            {L"Retype", 1, &CEcho::Retype},
            {L"Live", 1, &CEcho::Live},
            {L"MyId", 1, &CEcho::MyId},
            {L"WhoCalls", 1, &CEcho::WhoCalls},
            {L"Bounce", 2, &CEcho::Bounce},
            {L"LogHas", 2, &CEcho::LogHas},
            {L"LogCount", 2, &CEcho::LogCount},
            {L"Busy", 2, &CEcho::Busy},
            {L"Release", 0, &CEcho::Dropped},
        };
        return JvOPDispatch(this, rows, name, count, args);
    }

private:
    // a + b into the by-reference third argument.
    HRESULT Add(VARIANT* a)
    {
        if (a[0].vt != VT_I4 || a[1].vt != VT_I4 || a[2].vt != (VT_BYREF | VT_I4)) return E_INVALIDARG;
        *a[2].plVal = a[0].lVal + a[1].lVal;
        return S_OK;
    }
    // The text reversed, as a string in the by-reference VARIANT.
    HRESULT Reverse(VARIANT* a)
    {
        if (a[0].vt != VT_BSTR || a[1].vt != (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
        std::wstring s(a[0].bstrVal, SysStringLen(a[0].bstrVal));
        std::reverse(s.begin(), s.end());
        VariantClear(a[1].pvarVal);
        a[1].pvarVal->vt = VT_BSTR;
        a[1].pvarVal->bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
        return S_FALSE;
    }
    // Writes 4242 as a by-reference VT_I4, whatever the argument was.
    HRESULT Retype(VARIANT* a)
    {
        a[0].vt = VT_BYREF | VT_I4;
        *a[0].plVal = 4242;
        return S_OK;
    }
    HRESULT Live(VARIANT* a)
    {
        *a[0].plVal = g_live;
        return S_OK;
    }
    HRESULT MyId(VARIANT* a)
    {
        *a[0].pulVal = Id();
        return S_OK;
    }
    HRESULT WhoCalls(VARIANT* a)
    {
        *a[0].pulVal = PeerClientId();
        return S_OK;
    }
    // Calls "Inc" on the caller's object (argument 1) and adds what it wrote to argument 2.
    HRESULT Bounce(VARIANT* a)
    {
        atl::CComPtr<CJvOPCallObjectBase> back(new CJvOPCallObjectBase(true));
        HRESULT hr = back->BindTo(PeerClientId(), a[0].ulVal);
        if (FAILED(hr)) return hr;
        VARIANT n;
        n.vt = VT_BYREF | VT_I4;
        LONG value = 1;
        n.plVal = &value;
        hr = back->Send(L"Inc", 1, &n);
        *a[1].plVal += value;
        return hr;
    }
    // This process's log, as ASCII (the texts asked for are).
    static std::string OwnLog()
    {
        std::wstring path(JvLog::GetLogFilePath());
        JvLog::Close();
        std::ifstream in(path.c_str(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::string Narrow(BSTR text)
    {
        std::wstring w(text);
        return std::string(w.begin(), w.end());
    }
    // Whether this process's log holds the text.
    HRESULT LogHas(VARIANT* a)
    {
        *a[1].pboolVal = OwnLog().find(Narrow(a[0].bstrVal)) != std::string::npos ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // How often this process's log holds the text.
    HRESULT LogCount(VARIANT* a)
    {
        std::string all = OwnLog(), want = Narrow(a[0].bstrVal);
        LONG n = 0;
        for (size_t at = all.find(want); at != std::string::npos; at = all.find(want, at + 1)) ++n;
        *a[1].plVal = n;
        return S_OK;
    }
    HRESULT Dropped(VARIANT*)
    {
        DropChannel();
        return S_OK;
    }
    // Takes argument 1 ms before it answers: its thread asleep (argument 2 is 0) or pumping its messages.
    HRESULT Busy(VARIANT* a)
    {
        const DWORD start = GetTickCount();
        if (a[1].lVal == 0) {
            Sleep(a[0].ulVal);
            return S_OK;
        }
        while (GetTickCount() - start < a[0].ulVal) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return S_OK;
    }
};

class CEchoFactory : public IJvOPObjectFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvOPObjectFactory)) {
            *ppv = static_cast<IJvOPObjectFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateObject(GUID clsid, IJvOPCallObject** ppObject) override
    {
        GUID echo;
        CLSIDFromString(const_cast<LPWSTR>((std::wstring(L"{") + kEchoClassText + L"}").c_str()), &echo);
        if (!ppObject || !IsEqualGUID(clsid, echo)) return E_FAIL;
        *ppObject = new CEcho();
        (*ppObject)->AddRef();
        return S_OK;
    }
};

int RunServer(DWORD clientId, DWORD parentPid)
{
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parentPid);
    if (!parent) return 3;
    static CEchoFactory factory;
    if (!UtilOPCall::Init(clientId) || !UtilOPCall::AddObjectFactory(&factory)) return 2;
    for (;;) {
        DWORD w = MsgWaitForMultipleObjects(1, &parent, FALSE, INFINITE, QS_ALLINPUT);
        if (w == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return 0;
}

int RunHostile(DWORD serverId, const char* what, DWORD objectId)
{
    CRawOPClient client;
    if (!client.Open(serverId)) return 10;
    std::string c(what);
    DWORD me = CRawOPClient::OwnId();
    std::vector<BYTE> body;
    if (c == "claim") {
        // Another process's id: no answer, the connection ends.
        client.Write(RawFrame(kRawHello).U32(1).U32(me + 4).Done());
        return client.Read(&body) ? 11 : 0;
    }
    client.Write(RawFrame(kRawHello).U32(1).U32(me).Done());
    if (!client.Read(&body)) return 12;
    if (c == "oversize") {
        DWORD huge = 16u * 1024u * 1024u;
        std::vector<BYTE> head(8);
        memcpy(head.data(), &huge, 4);
        client.Write(head);
        return client.Read(&body) ? 13 : 0;
    }
    if (c == "badid" || c == "otherobject") {
        DWORD target = c == "badid" ? 0x13572468u : objectId;
        client.Write(RawFrame(kRawCall).U32(7).U32(target).Text(L"Live").U32(0).Done());
        if (!client.Read(&body)) return 14;
        return RawField(body, 0) == 2 && RawField(body, 1) == 7 && HRESULT(RawField(body, 2)) == E_FAIL ? 0 : 15;
    }
    if (c == "shortstring") {
        // A name that claims more characters than the frame holds.
        RawFrame r(kRawCall);
        r.U32(8).U32(objectId).U32(1000000).U32(0x41414141);
        client.Write(r.Done());
        return client.Read(&body) ? 16 : 0;
    }
    if (c == "create") {
        // A creation of an unknown class answers a failure, and the connection stays usable.
        GUID g = {};
        RawFrame r(kRawCreate);
        r.U32(9);
        r.b.insert(r.b.end(), reinterpret_cast<BYTE*>(&g), reinterpret_cast<BYTE*>(&g) + 16);
        client.Write(r.Done());
        if (!client.Read(&body) || RawField(body, 0) != 4 || SUCCEEDED(HRESULT(RawField(body, 2)))) return 17;
        client.Write(RawFrame(kRawCall).U32(10).U32(0x2468ACE0u).Text(L"Live").U32(0).Done());
        return client.Read(&body) && HRESULT(RawField(body, 2)) == E_FAIL ? 0 : 18;
    }
    if (c == "forge") {
        // Answers, each writing 666 into the first by-reference argument, for every call number the
        // server may give its calls to anyone; then a round trip, so they were all read.
        for (DWORD seq = 1; seq <= 20000; ++seq)
            if (!client.Write(RawForgedAnswer(seq, 0, VT_I4, 666))) return 0;
        client.Write(RawFrame(kRawCall).U32(20001).U32(0x13572468u).Text(L"Live").U32(0).Done());
        client.Read(&body);
        return 0;
    }
    if (c == "reconnect") {
        // Closes its connection and opens a new one at once, again and again: each new one is greeted
        // and answered.
        GUID none = {};
        for (int i = 0; i < 5000; ++i) {
            client.Close();
            if (!client.Open(serverId)) return 20;
            if (!client.Write(RawFrame(kRawHello).U32(1).U32(me).Done()) || !client.Read(&body)) return 21;
            if (!client.Write(RawCreate(DWORD(i + 1), none)) || !client.Read(&body) || RawField(body, 0) != kRawCreated ||
                RawField(body, 1) != DWORD(i + 1))
                return 22;
        }
        return 0;
    }
    if (c == "slow") {
        // A call of 128 KiB that arrives in pieces of 64 KiB, each 3.5 s after the last: slow, but steady.
        RawFrame f(kRawCall);
        f.U32(23).U32(0x13572468u).Text(L"Live").U32(1).U16(VT_BSTR).Repeat(65536, L's');
        const std::vector<BYTE>& call = f.Done();
        const size_t kPiece = 64 * 1024;
        for (size_t at = 0; at < call.size(); at += kPiece) {
            if (at) Sleep(3500);
            size_t n = call.size() - at < kPiece ? call.size() - at : kPiece;
            if (!client.Write(std::vector<BYTE>(call.begin() + at, call.begin() + at + n))) return 24;
        }
        if (!client.Read(&body)) return 25;
        return RawField(body, 0) == kRawReply && RawField(body, 1) == 23 ? 0 : 26;
    }
    if (c == "noanswer") {
        // An echo of its own calls back to an object of this peer; then this peer never reads, so
        // neither the call back nor any keep-alive after it is answered.
        GUID echo;
        CLSIDFromString(const_cast<LPWSTR>((std::wstring(L"{") + kEchoClassText + L"}").c_str()), &echo);
        RawFrame create(kRawCreate);
        create.U32(1);
        create.b.insert(create.b.end(), reinterpret_cast<BYTE*>(&echo), reinterpret_cast<BYTE*>(&echo) + 16);
        client.Write(create.Done());
        if (!client.Read(&body) || RawField(body, 0) != kRawCreated || RawField(body, 3) == 0) return 20;
        client.Write(RawFrame(kRawCall).U32(2).U32(RawField(body, 3)).Text(L"Bounce").U32(2).U16(VT_UI4).U32(0x1234)
                         .U16(VT_BYREF | VT_I4).U32(0).Done());
        HANDLE sent = OpenEventW(EVENT_MODIFY_STATE, FALSE, (L"Local\\JvOPTest.sent." + std::to_wstring(objectId)).c_str());
        if (sent) SetEvent(sent);
        Sleep(INFINITE);
    }
    if (c == "noread" || c == "noread1") {
        // Calls whose answers are 2 MiB each (six, or one), then it never reads; the test's event says
        // they went.
        for (DWORD seq = 1; seq <= (c == "noread" ? 6u : 1u); ++seq)
            if (!client.Write(RawBigCall(seq, 0x13572468u, L"Live", 1024 * 1024))) break;  // cut off already
        HANDLE sent = OpenEventW(EVENT_MODIFY_STATE, FALSE, (L"Local\\JvOPTest.sent." + std::to_wstring(objectId)).c_str());
        if (sent) SetEvent(sent);
        Sleep(INFINITE);
    }
    return 19;
}

} // namespace

int RunPeer(int argc, char** argv)
{
    if (argc >= 5 && strcmp(argv[2], "server") == 0)
        return RunServer(DWORD(strtoul(argv[3], nullptr, 10)), DWORD(strtoul(argv[4], nullptr, 10)));
    if (argc >= 5 && strcmp(argv[2], "hostile") == 0)
        return RunHostile(DWORD(strtoul(argv[3], nullptr, 10)), argv[4],
                          argc >= 6 ? DWORD(strtoul(argv[5], nullptr, 10)) : 0);
    return 1;
}

bool StartPeer(const std::wstring& args, PROCESS_INFORMATION* pi)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(exe) + L"\" --peer " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    return CreateProcessW(exe, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != 0;
}
