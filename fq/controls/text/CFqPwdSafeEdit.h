// The safe password edit: the input window and the password belong to the protected-input module
// "QvSafeEdit.dat", which the control loads at attach, initialises, places, shows, enables and focuses
// with the element and asks for a 16-byte value. When the module file is in neither place the control
// looks, it logs so, answers S_FALSE to HasModule and works as a plain password edit; a module that is
// there but cannot be loaded or started fails the attach with E_FAIL.
#pragma once

#include <memory>
#include <string>

#include "CFqPwdEdit.h"
#include "qvsafeedit/QvSafeEdit.h"

class CFqPwdSafeEdit : public CFqPwdEdit {
public:
    CFqPwdSafeEdit();
    ~CFqPwdSafeEdit();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);

    HRESULT Reserved1() { return E_NOTIMPL; }
    HRESULT ModuleAction();
    HRESULT Reserved2() { return E_NOTIMPL; }
    HRESULT Reserved3() { return S_OK; }
    // The module's input window; without a module the plain password edit's window.
    HRESULT get_hwnd(HWND *hwnd);
    // The focus window: the module's input window while there is a module.
    HRESULT GetHwnd2(HWND *hwnd) override;
    HRESULT GetPassword(IJvBuffer **value);
    HRESULT Reserved4() { return E_NOTIMPL; }
    HRESULT InputChar(UINT character);
    HRESULT Reserved5() { return E_NOTIMPL; }
    HRESULT ModuleOption(int value);
    HRESULT Reserved6() { return E_NOTIMPL; }
    HRESULT Reserved7() { return E_NOTIMPL; }
    HRESULT HasModule() { return m_module ? S_OK : S_FALSE; }

    // The file the module was loaded from ("" without one).
    const std::wstring &ModulePath() const { return m_modulePath; }
    // Module objects alive in the process.
    static int LiveModules();
    // The record Init gets for a host window.
    static tagQvSafeEditInit InitRecord(HWND host);

private:
    struct ModuleEnd {
        void operator()(IQvSafeEditModule *module) const;
    };
    enum LoadResult { kLoaded, kAbsent, kFailed };

    LoadResult LoadModule(HWND host);
    void ReleaseModule();
    // The module window shown while the control is enabled and visible, then the Caps Lock check.
    void SyncModule();
    void PlaceModule();
    void PostInput(WPARAM value, LPARAM kind);

    std::unique_ptr<IQvSafeEditModule, ModuleEnd> m_module;
    std::wstring m_modulePath;
    HMODULE m_library; // the handle this control's load took
    int m_limitLength;
    HWND m_moduleParent; // the window the module window was last placed into
};
