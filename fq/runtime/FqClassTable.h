// The module's class table: every COM class in object-map order with its CLSID and ProgID rule, and the
// start-up registration table (which class is entered into which registry under which key).
#pragma once

#include <windows.h>

#include "FqGuid.h"

// Object-map order. A class's source refers to itself by this id when it supplies its creators.
enum FqClassId : unsigned short {
    FqClass_CCoFqEnvironment,
    FqClass_CCoFqEnvironmentMgr,
    FqClass_CFqCoFqbaseMgr,
    FqClass_CFqCoElement,
    FqClass_CFqCoBlendDraw,
    FqClass_CFqCoCanvas,
    FqClass_CFqCoCursorMgr,
    FqClass_CFqCoFlashDraw,
    FqClass_CActiveXContainer,
    FqClass_CFqCoFontString,
    FqClass_CFqCoFont,
    FqClass_CFqCoGifDraw,
    FqClass_CFqCoBrush,
    FqClass_CFqCoShape,
    FqClass_CFqCoTexture,
    FqClass_CCoFqDrawCache,
    FqClass_CCoFqDrawCacheMgr,
    FqClass_CFqCoMessageDispatcher,
    FqClass_CFqFocusSupporter,
    FqClass_CFqCoStateMachine,
    FqClass_CFqCoOleDropSource,
    FqClass_CFqCoOleDataObject,
    FqClass_CIEActiveXContainer,
    FqClass_CFqCoFocusDraw,
    FqClass_CFqCoControl,
    FqClass_CFqCoFrame,
    FqClass_CFqCoPopupWin,
    FqClass_CFqCoWin,
    FqClass_CFqCoMetadataMgr,
    FqClass_CCoMetadataExplain,
    FqClass_CFqCoFiniteStateMachine,
    FqClass_CFqCoButton,
    FqClass_CFqCoComboButton,
    FqClass_CFqCoEdit,
    FqClass_CFqCoRSLinkItem,
    FqClass_CFqCoRichStatic,
    FqClass_CFqCoRichStaticEx,
    FqClass_CRichEditHost,
    FqClass_CFqCoRichEdit,
    FqClass_CFqCoComboBox,
    FqClass_CFqCoComboBoxItem,
    FqClass_CFqCoComboBoxList,
    FqClass_CFqCoComboBoxTip,
    FqClass_CFqCoMenuItem,
    FqClass_CFqCoMenu,
    FqClass_CFqCoProgress,
    FqClass_CFqCoScrollBar,
    FqClass_CFqCoCheckButton,
    FqClass_CFqCoSlider,
    FqClass_CFqCoSliderDrag,
    FqClass_CFqCoTreeCtrl,
    FqClass_CFqCoTreeItem,
    FqClass_CFqCoSysButton,
    FqClass_CFqCoStandardWin,
    FqClass_CFqCoClientArea,
    FqClass_CFqCoListColumn,
    FqClass_CFqCoListItem,
    FqClass_CFqCoListCtrl,
    FqClass_CFqCoGifAnimation,
    FqClass_CFqCoFlash,
    FqClass_CFlashContainer,
    FqClass_CFqCoMessageBoxBtElement,
    FqClass_CFqCoMessageBox,
    FqClass_CFqCoSysMessageBox,
    FqClass_CFqCoImageStatic,
    FqClass_CFqCoStatic,
    FqClass_CFqCoFloatingWnd,
    FqClass_CFqCoStandardToolbar,
    FqClass_CFqCoToolbar,
    FqClass_CFqCoFqBubbleTip,
    FqClass_CFqCoPwdEdit,
    FqClass_CFqCoPwdSafeEdit,
    FqClass_CFqCoSizeGrip,
    FqClass_CFqCoTabButton,
    FqClass_CFqCoTabCtrl,
    FqClass_CFqCoRadioButtonGroup,
    FqClass_CFqCoComboEdit,
    FqClass_CIEUrlProtocol,
    FqClass_CFqCoIE,
    FqClass_CHTMLDocument2,
    FqClass_CWebBrowser2,
    FqClass_COPActiveXContainer,
    FqClass_COPJvWebBrowserEvents,
    FqClass_COPIEWndMsg,
    FqClass_COPIEHost,
    FqClass_CFqCoOPIE,
    FqClass_CFqCoHotKey,
    FqClass_CFqCoSequenceButton,
    FqClass_CFqCoMenuWindow,
    FqClass_CFqCoMenuEx,
    FqClass_CFqCoMenuItemEx,
    FqClass_CFqCoRichToolTip,
    FqClass_CFqCoComboBoxPearl,
    FqClass_CFqCoComboBoxPearlItem,
    FqClass_CFqCoComboBoxPearlList,
    FqClass_CFqCoDropView,
    FqClass_CFqCoMonthCalCtrl,
    FqClass_CFqCoNumberSpinQuery,
    FqClass_CFqCoSpinControl,
    FqClass_CFqCoScrollView,
    FqClass_CFqCoHorzSplitter,
    FqClass_CFqCoVertSplitter,
    FqClass_CFqCoDockPanel,
    FqClass_CFqCoGridPanel,
    FqClass_CFqCoStackPanel,
    FqClass_CFqCoWinSBElement,
    FqClass_CJvWinSBService,
    FqClass_CFqCoMessageRoute,
    FqClass_CFqCoPostMessage,
    FqClass_CFqCoShortcutMgr,
    FqClass_CFqCoThemeMgr,
    FqClass_CFqCoModeMgr,
    FqClass_CFqCoModeEdit,
    FqClass_CFqCoModeNormal,
    FqClass_CFqCoSelectLogic,
    FqClass_CFqCoMutexLogic,
    FqClass_CFqCoTrigger,
    FqClass_CFqCoZoomEffect,
    FqClass_CFqCoPaddingEffect,
    FqClass_CFqCoAnimationElement,
    FqClass_CFqCoAction,
    FqClass_CFqCoAnimation,
    FqClass_CFqCoAnimationTrigger,
    FqClass_CFqCoFormula,
    FqClass_CFqCoFormulaAnimation,
    FqClass_CFqCoMutiFrameAnimation,
    FqClass_CFqCoSeriateAnimation,
    FqClass_CFqCoStoryboard,
    FqClass_CFqCoUIAction,
    FqClass_CFqCoDataSetter,
    FqClass_CFqCoDataSourceMgr,
    FqClass_CFqCoDataSource,
    FqClass_CFqCoElementExtLogic,
    FqClass_CFqCoContainerExtLogic,
    FqClass_CFqCoControlExtLogic,
    FqClass_CFqElementExtSort,
    FqClass_CFqCoElementSelectLogic,
    FqClass_CFqCoMenuExtLogic,
    FqClass_CFqCoTabCtrlExtLogic,
    FqClass_CFqCoToolbarExtLogic,
    FqClass_CFqColorizeSupporter,
    FqClass_CFqCoConfigAgent,
    FqClass_CFqElementCacheMgr,
    FqClass_CFqCoConfigAgentMgr,
    FqClass_CFqCoSkinMgr,
    FqClass_CFqCoXtmlMgr,
    FqClass_CFqCoScript,
    FqClass_CFqCoComboBoxList2,
    FqClass_CFqCoComboBox2,
    FqClass_CFqCoMessageBox2,
    FqClassCount
};

enum class FqProgIdRule : unsigned char {
    LibraryPrefixed, // "JvFq.<class>.1" and "JvFq.<class>"
    Bare,            // "<class>.1" and "<class>"
    Doubled,         // "<class>.<class cut to fit 39 characters>.1" and the same without the version
    Fixed,           // spelled out in the table
};

struct FqClassInfo {
    const wchar_t *name;
    GUID clsid;
    FqProgIdRule rule;
    const wchar_t *fixedProgId;                   // Fixed only
    const wchar_t *fixedVersionIndependentProgId; // Fixed only
    const wchar_t *version;                       // "1", "1.0" for one class
};

// The three registry texts of one class.
struct FqClassNames {
    wchar_t progId[64];
    wchar_t versionIndependentProgId[64];
    wchar_t friendlyName[64];
};

enum class FqRegistryKind : unsigned char { Object, Service, CoreService };

struct FqRegistrationRow {
    FqClassId cls;
    FqRegistryKind kind;
    GUID key; // objects: IID of the primary interface; services: the service's IID
};

constexpr int FqRegistrationCount = 132;
constexpr int FqMaxProgIdLength = 39;

extern const FqClassInfo g_fqClasses[FqClassCount];
extern const FqRegistrationRow g_fqRegistrations[FqRegistrationCount];

// Fills the ProgID, version-independent ProgID and FriendlyName of a class by its rule.
void FqGetClassNames(FqClassId cls, FqClassNames &names);

// Object-map index of a CLSID, or -1.
int FqFindClass(REFCLSID clsid);

// The class's start-up registration, or null for the classes created only through COM or by their owners.
const FqRegistrationRow *FqFindRegistration(FqClassId cls);
