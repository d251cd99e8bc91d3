/*
 * Puts the window of a separately loaded input module in the place of the native password edit.
 * Attaching looks for the module's file: without one the control behaves as the plain CFqPwdEdit,
 * with one that cannot be started the attach fails. From then on m_module decides the path, and
 * while it is null the calls shared with the base class go there. With a module, frame messages
 * place, show and disable its window, characters are posted to it, and the password is read from
 * it as a block. The module has to end before its library is freed.
 */
#include "CFqPwdSafeEdit.h"

#include "elements/kit/FqControlAttributes.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "controls/native/FqNativeChild.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvSysUtil.h"
#include "runtime/FqLog.h"

namespace {

const wchar_t kModuleFile[] = L"QvSafeEdit.dat";
const wchar_t kSafeBase[] = L"GlobalSysRoot:\\SafeBase";
const char kGetModule[] = "QvEGetModule";
const WCHAR kBackspace = 8;
const UINT kCapsLockChar = VK_CAPITAL;
// The record's fixed values, as the module expects them.
const DWORD kRecordValue5 = 5, kRecordValue160 = 160, kRecordValue16 = 16;
const DWORD kRecordBackColor = 0x00D8E9EC, kRecordFrameColor = 0x00FFFFFF;
const LONG kFontHeight = 8;
const BYTE kFontOutPrecision = 6;

// Counts the modules that were started and not yet released; a failed start never gets in.
int g_liveModules = 0;

bool FileExists(const std::wstring &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\App\run.exe" gives "C:\App", without the closing backslash. A path that fills the whole
// buffer was cut off and counts as none.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length < MAX_PATH ? length : 0);
    const size_t slash = folder.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

void LogModule(LPCWSTR what, const std::wstring &path)
{
    LogPrintf(JV_LOG_HERE, 2, L"PwdSafeEdit", L"CFqPwdSafeEdit::AttachTo| %s: %s", what, path.c_str());
}

} // namespace

// The deleter of the module pointer: both calls run code of the module's library, which therefore
// must still be loaded.
void CFqPwdSafeEdit::ModuleEnd::operator()(IQvSafeEditModule *module) const
{
    module->Uninit(0);
    module->Release();
}

CFqPwdSafeEdit::CFqPwdSafeEdit() : m_library(nullptr), m_limitLength(0), m_moduleParent(nullptr) {}

CFqPwdSafeEdit::~CFqPwdSafeEdit() { ReleaseModule(); }

int CFqPwdSafeEdit::LiveModules() { return g_liveModules; }

// Zeroed first, so the fields not set here reach the module as 0. Handles and function addresses
// travel as 32-bit values.
tagQvSafeEditInit CFqPwdSafeEdit::InitRecord(HWND host)
{
    tagQvSafeEditInit record;
    ZeroMemory(&record, sizeof(record));
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll"), user = ::GetModuleHandleW(L"user32.dll");
    record.hostWindow = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(host));
    record.loadLibraryA = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(::GetProcAddress(kernel, "LoadLibraryA")));
    record.sendMessageA = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(::GetProcAddress(user, "SendMessageA")));
    record.value5a = kRecordValue5;
    record.value5b = kRecordValue5;
    record.value160 = kRecordValue160;
    record.value16 = kRecordValue16;
    record.maskChar = CFqMaskedEditWnd::kMaskChar;
    record.backColor = kRecordBackColor;
    record.frameColor = kRecordFrameColor;
    record.font.lfHeight = kFontHeight;
    record.font.lfWeight = FW_NORMAL;
    record.font.lfCharSet = GB2312_CHARSET;
    record.font.lfOutPrecision = kFontOutPrecision;
    lstrcpynW(record.font.lfFaceName, L"Tahoma", LF_FACESIZE);
    return record;
}

CFqPwdSafeEdit::LoadResult CFqPwdSafeEdit::LoadModule(HWND host)
{
    const std::wstring paths[] = {std::wstring(FS::ConvertToPureFile(kSafeBase).GetString()) + L"\\" + kModuleFile,
                                  ProgramFolder() + L"\\" + kModuleFile};
    // Keeps "no file" apart from "file there but unusable": the first gives kAbsent and a plain
    // edit, the second kFailed and no control at all.
    bool present = false;
    for (const std::wstring &path : paths) {
        if (!FileExists(path))
            continue;
        present = true;
        // A file that does not load lets the loop try the next folder. Once one has loaded the
        // search is over, even if its export or its start fails later.
        m_library = Util::Sys::SafeLoadLibrary(path.c_str());
        if (m_library) {
            m_modulePath = path;
            break;
        }
    }
    if (!present) {
        LogModule(L"no protected-input module, a plain password edit stands in", paths[1]);
        return kAbsent;
    }
    auto getModule = m_library ? reinterpret_cast<QvEGetModuleFn>(::GetProcAddress(m_library, kGetModule)) : nullptr;
    IQvSafeEditModule *created = nullptr;
    if (getModule)
        getModule(&created);
    if (created) {
        // Owned from here on, so a failed Init or Start still ends the module at the close of this
        // block, before the FreeLibrary below takes its code away.
        std::unique_ptr<IQvSafeEditModule, ModuleEnd> module(created);
        const tagQvSafeEditInit record = InitRecord(host);
        if (module->Init(&record) >= 0 && module->Start() >= 0) {
            m_module = std::move(module);
            ++g_liveModules;
            return kLoaded;
        }
    }
    LogModule(L"the protected-input module cannot be started", m_modulePath.empty() ? paths[0] : m_modulePath);
    if (m_library)
        ::FreeLibrary(m_library);
    m_library = nullptr;
    m_modulePath.clear();
    return kFailed;
}

// Runs from Uninit and again from the destructor; the cleared members make the second run do
// nothing. The module goes first, since its ending needs the library's code.
void CFqPwdSafeEdit::ReleaseModule()
{
    if (m_module) {
        m_module.reset();
        --g_liveModules;
    }
    // Each control frees the handle its own load took: the library goes with the last of them.
    if (m_library)
        ::FreeLibrary(m_library);
    m_library = nullptr;
}

HRESULT CFqPwdSafeEdit::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    if (!hostFrame || !Util::Fq::IsValidFqElement(host))
        return E_FAIL;
    // Markup builds the tree before its window: the module's window then waits under the thread's
    // notification parent and moves into the host's window once that exists.
    HWND hostWindow = nullptr;
    hostFrame->GetHwnd(&hostWindow);
    if (!hostWindow)
        hostWindow = FqNotifyParentWindow();
    switch (LoadModule(hostWindow)) {
    case kAbsent:
        return CFqPwdEdit::AttachTo(host, metadata);
    case kFailed:
        return E_FAIL;
    case kLoaded:
        break;
    }
    // The parent the module's window has now; FqAdoptNativeChild gets its address, and PlaceModule
    // reckons the rectangle against it.
    m_moduleParent = hostWindow;
    // Skips the attach of both edit classes, as the module's window stands in for theirs. If this
    // fails, the module stays loaded until Uninit or the destructor.
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    atl::CComPtr<IJvData> props;
    if (metadata)
        metadata->GetData(L"properties", &props);
    if (props)
        ParseAttributes(props);
    SetNotifyWindowRect(TRUE); // moves of the element in its window move the module's window
    return hr;
}

HRESULT CFqPwdSafeEdit::Uninit()
{
    CapsLockTip().Cancel();
    // Clears m_module, so anything the base's Uninit calls back here takes the plain edit's path.
    ReleaseModule();
    return CFqPwdEdit::Uninit();
}

HRESULT CFqPwdSafeEdit::ParseAttributes(IJvData *node)
{
    if (!m_module)
        return CFqPwdEdit::ParseAttributes(node);
    if (!node)
        return S_FALSE;
    // With a module, limitLength is the only attribute read beyond CFqControl's own; text, font
    // and margins of the plain edit are not looked at.
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Int(L"limitLength", [&](int length) {
        m_limitLength = length;
        m_module->SetLimitLength(length);
    });
    return S_OK;
}

// Needs a module. The adoption comes first because it may change m_moduleParent, which the
// rectangle is worked out from. Move takes a size, not corners: left 10 and right 110 give a width
// of 100.
void CFqPwdSafeEdit::PlaceModule()
{
    HWND window = m_module->GetHwnd();
    FqAdoptNativeChild(window, HostWindow(), &m_moduleParent);
    const RECT r = FqNativeChildRect(m_moduleParent, GetWindowRectInternal(), GetPaddingRect());
    m_module->Move(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CFqPwdSafeEdit::SyncModule()
{
    BOOL enabled = FALSE, visible = FALSE;
    IsEnabled(&enabled);
    IsVisible(&visible);
    PlaceModule();
    // Placed before it is shown, so it does not appear at its old position. A disabled element
    // hides the module's window even when the element itself is visible.
    m_module->Show(enabled && visible);
    CapsLockTip().Schedule();
}

HRESULT CFqPwdSafeEdit::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    if (!m_module)
        return CFqPwdEdit::HandleFrameMsg(target, record, handled, result, continueRoute);
    // Messages for other targets skip the edit classes, whose attach did not run when a module is
    // in use.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    if (FqNativeChildSwallows(record->dwMsgId))
        return S_OK;
    switch (record->dwMsgId) {
    case FQMSG_PAINT:
        // The module's window paints itself; the first paint after the host's window exists moves it there.
        if (FqAdoptNativeChild(m_module->GetHwnd(), HostWindow(), &m_moduleParent))
            SyncModule();
        return S_OK;
    case FQMSG_DEFAULTACTION:
        m_module->SetFocus();
        break;
    case FQMSG_FOCUSCHANGE:
        // Set before SyncModule, which ends by scheduling the check that depends on the focus.
        CapsLockTip().SetFocused(record->dwParam[0] != 0);
        SyncModule();
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
    case FQMSG_WINDOWRECTCHANGE:
        PlaceModule();
        break;
    case FQMSG_HIDDENCHANGE:
    case FQMSG_INHERITEDSHOWCHANGE:
        SyncModule();
        break;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE: {
        BOOL enabled = FALSE;
        IsEnabled(&enabled);
        // The module learns its state before SyncModule shows or hides the window. The message
        // ends here and does not reach CFqControl.
        m_module->SetDisabled(!enabled);
        SyncModule();
        return S_OK;
    }
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqPwdSafeEdit::ModuleAction()
{
    if (!m_module)
        return E_FAIL;
    m_module->Action();
    return S_OK;
}

HRESULT CFqPwdSafeEdit::ModuleOption(int value)
{
    if (!m_module)
        return E_FAIL;
    m_module->Option(value);
    return S_OK;
}

HRESULT CFqPwdSafeEdit::get_hwnd(HWND *hwnd)
{
    if (!m_module)
        return CFqPwdEdit::get_hwnd(hwnd);
    if (!hwnd)
        return E_POINTER;
    *hwnd = m_module->GetHwnd();
    return S_OK;
}

HRESULT CFqPwdSafeEdit::GetHwnd2(HWND *hwnd)
{
    // A null pointer, a module without a window or a window already destroyed all leave the answer
    // to the base.
    HWND window = m_module && hwnd ? m_module->GetHwnd() : nullptr;
    if (!window || !::IsWindow(window))
        return CFqPwdEdit::GetHwnd2(hwnd);
    *hwnd = window;
    return S_OK;
}

// With a module the answer is its block of QVSAFEEDIT_VALUE_BYTES, not the store's digest; the
// stack copy is wiped once the buffer has been made.
HRESULT CFqPwdSafeEdit::GetPassword(IJvBuffer **value)
{
    if (!value)
        return E_INVALIDARG;
    if (!m_module)
        return CFqPwdEdit::GetPassword(value);
    BYTE block[QVSAFEEDIT_VALUE_BYTES] = {};
    m_module->GetValue(block, QVSAFEEDIT_VALUE_BYTES);
    const HRESULT hr = AnswerBytes(block, QVSAFEEDIT_VALUE_BYTES, value);
    SecureZeroMemory(block, sizeof(block));
    return hr;
}

// Needs a module. Posting returns before the window has handled the input; without a window the
// input is dropped.
void CFqPwdSafeEdit::PostInput(WPARAM value, LPARAM kind)
{
    HWND window = m_module->GetHwnd();
    if (window)
        ::PostMessageA(window, QVSAFEEDIT_INPUT, value, kind);
}

HRESULT CFqPwdSafeEdit::InputChar(UINT character)
{
    if (!m_module)
        return CFqPwdEdit::InputChar(character);
    const BYTE ch = static_cast<BYTE>(character & 0xFF);
    if (ch == kCapsLockChar) {
        CapsLockTip().Schedule();
    } else if (ch == kBackspace) {
        PostInput(kBackspace, QVSAFEEDIT_INPUT_BACKSPACE);
    } else {
        // Starts as the typed byte, so that byte is posted if the module leaves it unchanged. The
        // module gets the whole character, not just its low byte.
        BYTE translated = ch;
        m_module->TranslateChar(character, &translated);
        PostInput(translated, QVSAFEEDIT_INPUT_CHAR);
    }
    return S_OK;
}
