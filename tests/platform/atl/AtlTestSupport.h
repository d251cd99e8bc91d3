// Registry, path and COM helpers shared by the COM-layer tests.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <string>

namespace atltest {

inline bool KeyExists(HKEY root, const std::wstring& path)
{
    HKEY key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// The text of a REG_SZ value (empty name: the default value); false when key or value is missing.
inline bool ReadText(HKEY root, const std::wstring& path, const wchar_t* name, std::wstring* text)
{
    HKEY key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, bytes = 0;
    LONG error = ::RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    if (error == ERROR_SUCCESS && type == REG_SZ) {
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        error = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &bytes);
        buffer.resize(::lstrlenW(buffer.c_str()));
        *text = buffer;
    }
    ::RegCloseKey(key);
    return error == ERROR_SUCCESS && type == REG_SZ;
}

inline std::wstring TextOr(HKEY root, const std::wstring& path, const wchar_t* name, const wchar_t* missing = L"<missing>")
{
    std::wstring text;
    return ReadText(root, path, name, &text) ? text : std::wstring(missing);
}

// Numbers of subkeys and values of a key; false when it is missing.
inline bool CountEntries(HKEY root, const std::wstring& path, DWORD* subkeys, DWORD* values)
{
    HKEY key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    LONG error = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, subkeys, nullptr, nullptr, values, nullptr, nullptr,
                                    nullptr, nullptr);
    ::RegCloseKey(key);
    return error == ERROR_SUCCESS;
}

inline std::wstring GuidText(REFGUID guid)
{
    wchar_t text[40];
    ::StringFromGUID2(guid, text, 40);
    return text;
}

inline std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

inline std::wstring Lower(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(::towlower(c));
    return text;
}

// Runs a command line in a child process; its exit code, or -1 when it could not run or timed out.
inline DWORD RunChild(std::wstring commandLine, DWORD timeoutMs = 60000)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process))
        return static_cast<DWORD>(-1);
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

class ComApartment {
public:
    ComApartment() { m_hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment()
    {
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};

// A hand-written controlling unknown for aggregation tests: answers IUnknown itself and hands
// every other interface to the inner object.
class OuterUnknown : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (::IsEqualIID(iid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (!inner) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return inner->QueryInterface(iid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }

    LONG refs = 1;
    IUnknown* inner = nullptr;
};

}  // namespace atltest
