// The 150 COM classes of the module in object-map order, and the 132 start-up registrations.
// Data only: the creators come from the classes' own source files (FqRegistrar, FqComClass).
#include "FqClassTable.h"

#include <cwchar>

namespace {
// Rows marked A put "JvFq." in front of the class name: CFqCoElement becomes JvFq.CFqCoElement,
// and JvFq.CFqCoElement.1 with its version. FqGetClassNames composes both texts, so the two fixed
// columns of such a row stay null. These letters and the ones defined further down live in the
// same unnamed namespace, so a new letter must differ from all of them.
constexpr FqProgIdRule A = FqProgIdRule::LibraryPrefixed;
// Rows marked B use the class name alone, as in CFqCoCanvas and CFqCoCanvas.1. A ProgID is a key
// directly under HKEY_CLASSES_ROOT, so a name without the library prefix shares that space with
// the ProgIDs of other software. Changing the letter of a row changes the text by which clients
// look the class up, even though its CLSID stays the same.
constexpr FqProgIdRule B = FqProgIdRule::Bare;
// Rows marked C repeat the class name after a dot: CRichEditHost gives
// CRichEditHost.CRichEditHost.1. For longer names the repeated half is shortened, so the ProgID of
// such a class cannot be worked out by simply doubling its name; ask FqGetClassNames for it.
constexpr FqProgIdRule C = FqProgIdRule::Doubled;
// Rows marked X spell out both ProgIDs, and both columns must be filled. They serve names that no
// rule could compose: CFqCoMenuItem pairs JvFq.IFqMenuItem.1 with JvFq.CFqMenuItem, and
// CCoFqEnvironment has the same text without a version in both columns. The version column plays
// no part in the names of these rows.
constexpr FqProgIdRule X = FqProgIdRule::Fixed;
} // namespace

// "ours": no earlier CLSID existed for the class; the one chosen here is fixed for good.
// CFqCoRSLinkItem and CCoFqDrawCache take the library-prefixed form, distinct from their neighbours' ProgIDs.
const FqClassInfo g_fqClasses[FqClassCount] = {
    {L"CCoFqEnvironment", FqGuid("7EB3F5C6-1B24-4FFF-B601-B62C764DB34E"), X, L"JvFq.IEnvironment", L"JvFq.IEnvironment", L"1"},
    {L"CCoFqEnvironmentMgr", FqGuid("58F43596-1B05-4716-8E98-B653244EABC1"), X, L"JvFq.IFqEnvironmentMgr", L"JvFq.IFqEnvironmentMgr", L"1"},
    {L"CFqCoFqbaseMgr", FqGuid("11C4ADE5-4C37-4C45-97C3-A4E6C5C59B0F"), X, L"JvFq.IFqbaseMgr", L"JvFq.IFqbaseMgr", L"1"},
    {L"CFqCoElement", FqGuid("E59CE0F8-E42A-47F8-9BE5-C3C2C03770A7"), A, nullptr, nullptr, L"1"},
    {L"CFqCoBlendDraw", FqGuid("000AE365-7A30-4B02-9B12-34404AD369D1"), B, nullptr, nullptr, L"1"},
    {L"CFqCoCanvas", FqGuid("971D340D-FCDB-430D-AFB8-E29A9F6B5A10"), B, nullptr, nullptr, L"1"},
    {L"CFqCoCursorMgr", FqGuid("20BB9542-E499-4618-9E2D-079A06FD99B0"), A, nullptr, nullptr, L"1"},
    {L"CFqCoFlashDraw", FqGuid("DA39A633-05B5-401B-8894-059C9A08050B"), A, nullptr, nullptr, L"1"},
    {L"CActiveXContainer", FqGuid("AB625B9D-88E9-44FB-9D12-8403C398ECE4"), C, nullptr, nullptr, L"1"},
    {L"CFqCoFontString", FqGuid("C6352C08-0E5F-4ADE-AB65-9410436ADCC5"), B, nullptr, nullptr, L"1"},
    {L"CFqCoFont", FqGuid("A3914F27-FA9D-4410-A265-24C9ED0558FD"), B, nullptr, nullptr, L"1"},
    {L"CFqCoGifDraw", FqGuid("C0237BCC-7515-44D0-A426-526DA5C688D2"), A, nullptr, nullptr, L"1"},
    {L"CFqCoBrush", FqGuid("CCB86BCE-EE11-4B77-8C56-76646F125005"), B, nullptr, nullptr, L"1"},
    {L"CFqCoShape", FqGuid("B08E3FA9-4176-417A-8012-98D2C2EBF35E"), B, nullptr, nullptr, L"1"},
    {L"CFqCoTexture", FqGuid("B7154989-3545-4DB7-A7F2-B45A5C1680B9"), B, nullptr, nullptr, L"1"},
    {L"CCoFqDrawCache", FqGuid("D5EA55C8-61D4-45E1-95F2-A2BDCAF0E121"), A, nullptr, nullptr, L"1"},
    {L"CCoFqDrawCacheMgr", FqGuid("09425732-844A-4CAF-A208-ADF96BCEC26C"), X, L"JvFq.IFqDrawCacheMgr", L"JvFq.IFqDrawCacheMgr", L"1"},
    {L"CFqCoMessageDispatcher", FqGuid("863307CD-C66F-47A8-9C48-50A479B24853"), X, L"JvFq.CFqMessageDispatcher.1", L"JvFq.CFqMessageDispatcher", L"1"},
    {L"CFqFocusSupporter", FqGuid("DCF94C84-40C3-4EA3-B616-6B675DF4ACCD"), A, nullptr, nullptr, L"1"},
    {L"CFqCoStateMachine", FqGuid("26F1A889-7BCD-490C-AAFA-7429DF1062DF"), A, nullptr, nullptr, L"1"},
    {L"CFqCoOleDropSource", FqGuid("B6B8E8B2-E12D-4A3D-A546-DBFDBADEE4B3"), X, L"JvFq.CFqOleDropSource.1", L"JvFq.CFqOleDropSource", L"1"},
    {L"CFqCoOleDataObject", FqGuid("012CFEF7-356B-45A2-957A-755E7E483858"), X, L"JvFq.CFqOleDataObject.1", L"JvFq.CFqOleDataObject", L"1"},
    {L"CIEActiveXContainer", FqGuid("B27D5CC4-C1DD-4D5F-AE06-DBE2A34D9567"), C, nullptr, nullptr, L"1"},
    {L"CFqCoFocusDraw", FqGuid("83B9B9EA-3DC9-4ABD-B13E-5B5121A5647B"), B, nullptr, nullptr, L"1"},
    {L"CFqCoControl", FqGuid("5863FC0C-3BD3-4E09-A87D-1D222C6E85C5"), A, nullptr, nullptr, L"1"},
    {L"CFqCoFrame", FqGuid("DDA0ED51-B482-4A5B-A2B4-31A31768CD1D"), A, nullptr, nullptr, L"1"},
    {L"CFqCoPopupWin", FqGuid("B35C3214-2BBD-4CC4-9DC5-B9E5036C586B"), A, nullptr, nullptr, L"1"},
    {L"CFqCoWin", FqGuid("BBF2A1D0-F849-4627-92FF-9A9A3FEF9BCF"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMetadataMgr", FqGuid("FE6962DE-F924-49F2-97C0-5E3AC8771285"), X, L"JvFq.IFqMetadataMgr.1", L"JvFq.IFqMetadataMgr", L"1"},
    {L"CCoMetadataExplain", FqGuid("7D4A70C3-834E-43DF-A250-F8B3F2C85C95"), B, nullptr, nullptr, L"1"},
    {L"CFqCoFiniteStateMachine", FqGuid("FCD8ABC3-637C-47F0-94F9-785A27CDEFC3"), A, nullptr, nullptr, L"1"},
    {L"CFqCoButton", FqGuid("915F0272-71D6-47C0-9816-E75F70439EFC"), A, nullptr, nullptr, L"1"},
    {L"CFqCoComboButton", FqGuid("9CF5C216-E97E-4184-B4B7-D14BB4710981"), A, nullptr, nullptr, L"1"},
    {L"CFqCoEdit", FqGuid("364DB6EB-4DBD-40E8-A429-48CC3911D9C8"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoRSLinkItem", FqGuid("A9D98E2C-E9CB-434E-8A22-4BBC5AA7893C"), A, nullptr, nullptr, L"1"},
    {L"CFqCoRichStatic", FqGuid("C2398405-030C-4F04-A817-50B8DCC673E9"), A, nullptr, nullptr, L"1"},
    {L"CFqCoRichStaticEx", FqGuid("6CC39FDF-4CA4-4A40-8DFA-EAA0153DA023"), A, nullptr, nullptr, L"1"},
    {L"CRichEditHost", FqGuid("DAFD1EB8-78F1-4DD8-B2A6-7A6A3F565265"), C, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoRichEdit", FqGuid("BF7240D6-9DDB-4C0B-9D74-0E3D7F629400"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoComboBox", FqGuid("0A30224C-AAAF-4EFA-8C9B-BB4A6A815248"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoComboBoxItem", FqGuid("64BC9F52-5415-4577-A5C6-64DB575FDCC8"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoComboBoxList", FqGuid("CB7244F6-E4A0-44C0-BAF7-986AE592A250"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoComboBoxTip", FqGuid("DCE60E68-FF4F-44FA-9794-193246C73957"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoMenuItem", FqGuid("6909639D-7135-4525-B2F6-D69C075719D2"), X, L"JvFq.IFqMenuItem.1", L"JvFq.CFqMenuItem", L"1"}, // ours
    {L"CFqCoMenu", FqGuid("E2075FB2-AC1B-4BDD-A06E-15836B2073F5"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoProgress", FqGuid("CCCEF5D6-13AC-4DA8-A3D2-58722B567460"), A, nullptr, nullptr, L"1"},
    {L"CFqCoScrollBar", FqGuid("4DE707F2-00E2-4CE9-8D23-757A545B8BE8"), A, nullptr, nullptr, L"1"},
    {L"CFqCoCheckButton", FqGuid("98FAEB60-60FD-4FB4-8585-0D4FD6C4D4BE"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoSlider", FqGuid("037416AA-6EF3-406C-A074-0C6BA567D486"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoSliderDrag", FqGuid("B1AC9690-EEE6-4856-ACCC-6375E5E37B7A"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoTreeCtrl", FqGuid("E86CCB92-4D72-4B03-9FD1-ECE91B94848A"), A, nullptr, nullptr, L"1"},
    {L"CFqCoTreeItem", FqGuid("DE122330-CE54-41FE-8CA1-33C591D077CC"), A, nullptr, nullptr, L"1"},
    {L"CFqCoSysButton", FqGuid("30754544-F70E-4640-9209-D19A8EDCF8A7"), A, nullptr, nullptr, L"1"},
    {L"CFqCoStandardWin", FqGuid("5C597BCB-9FDF-4F01-BD64-EB850C5FC9C2"), A, nullptr, nullptr, L"1"},
    {L"CFqCoClientArea", FqGuid("31071EF7-5EF7-4CA7-B6AC-8BD093A32807"), A, nullptr, nullptr, L"1"},
    {L"CFqCoListColumn", FqGuid("BF4251A6-80E5-40FD-9E4C-89F58C1A8259"), A, nullptr, nullptr, L"1"},
    {L"CFqCoListItem", FqGuid("8EBC97D0-EE60-49DC-955D-36057FCBBEED"), A, nullptr, nullptr, L"1"},
    {L"CFqCoListCtrl", FqGuid("A63C9D31-F696-448F-BEF8-233A5C5598CE"), A, nullptr, nullptr, L"1"},
    {L"CFqCoGifAnimation", FqGuid("87C8B1A2-D9E6-4E46-9CAF-DDE3E81EBDA4"), A, nullptr, nullptr, L"1"},
    {L"CFqCoFlash", FqGuid("210C2DD1-1227-4625-89D8-C3BA1F518A29"), X, L"JvFq.CFqFlash.1", L"JvFq.CFqFlash", L"1"},
    {L"CFlashContainer", FqGuid("9DD9213D-193B-43B6-8EE0-2171AF10C520"), C, nullptr, nullptr, L"1"},
    {L"CFqCoMessageBoxBtElement", FqGuid("CBFFB5B3-20B4-4E64-905E-071D48734204"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMessageBox", FqGuid("7004194D-E027-48D3-8516-84CBC1D7073C"), A, nullptr, nullptr, L"1"},
    {L"CFqCoSysMessageBox", FqGuid("D3F65A6C-1944-4B47-A333-FA0E3FE438F4"), A, nullptr, nullptr, L"1"},
    {L"CFqCoImageStatic", FqGuid("95F89415-5026-4E54-8774-74D49D7DA759"), A, nullptr, nullptr, L"1"},
    {L"CFqCoStatic", FqGuid("C9F0260C-102F-4D83-A1A5-9A2EE960713A"), A, nullptr, nullptr, L"1"},
    {L"CFqCoFloatingWnd", FqGuid("1D29BD05-FACE-465C-9FEB-A37E33A882A8"), A, nullptr, nullptr, L"1"},
    {L"CFqCoStandardToolbar", FqGuid("AE863AD4-FDBB-4D2B-8166-BA01755028B1"), A, nullptr, nullptr, L"1"},
    {L"CFqCoToolbar", FqGuid("24532374-BD02-4F94-9859-C3F48B11C80A"), A, nullptr, nullptr, L"1"},
    {L"CFqCoFqBubbleTip", FqGuid("5D81A87D-D4ED-4078-84D5-AA01B9E6D047"), A, nullptr, nullptr, L"1"},
    {L"CFqCoPwdEdit", FqGuid("9102917E-B528-4C36-A046-C23AB6825CB9"), A, nullptr, nullptr, L"1"},
    {L"CFqCoPwdSafeEdit", FqGuid("0632BEC2-04CF-4318-93EE-AE7A46B9CA47"), A, nullptr, nullptr, L"1"},
    {L"CFqCoSizeGrip", FqGuid("CA79429B-C066-4F19-9F48-1FF388081AFC"), A, nullptr, nullptr, L"1"},
    {L"CFqCoTabButton", FqGuid("66D2267F-DB87-44EA-A69A-3C66EFE8A3CB"), A, nullptr, nullptr, L"1"},
    {L"CFqCoTabCtrl", FqGuid("DFDDAD56-5375-4C61-8129-78E0391B1C7E"), A, nullptr, nullptr, L"1"},
    {L"CFqCoRadioButtonGroup", FqGuid("A997D8DF-E5E7-41E0-9E97-964BFCA1ACCD"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoComboEdit", FqGuid("91010A9A-831A-472C-A8A2-2033A063D35D"), A, nullptr, nullptr, L"1"}, // ours
    {L"CIEUrlProtocol", FqGuid("7923356E-CBC4-4E21-83AD-85A648240D31"), C, nullptr, nullptr, L"1"},
    {L"CFqCoIE", FqGuid("F7A92F9A-EBF1-43C6-A308-0815726D9651"), X, L"JvFq.CFqIE.1", L"JvFq.CFqIE", L"1"},
    {L"CHTMLDocument2", FqGuid("BFBA1A64-674A-46EE-9CAF-270ACA325FBD"), C, nullptr, nullptr, L"1"},
    {L"CWebBrowser2", FqGuid("012C2D5C-07DB-4A47-8A94-3AAF5148AB8A"), C, nullptr, nullptr, L"1"},
    {L"COPActiveXContainer", FqGuid("AF99C64C-5550-4157-A3B8-DCE8ED429E60"), C, nullptr, nullptr, L"1"},
    {L"COPJvWebBrowserEvents", FqGuid("28C3ABDC-4028-4D66-8BF6-678C0B5AFD20"), C, nullptr, nullptr, L"1"},
    {L"COPIEWndMsg", FqGuid("A735A0F5-855A-48BC-8E9C-6A43343985F8"), C, nullptr, nullptr, L"1"},
    {L"COPIEHost", FqGuid("9E293FCA-F0A4-44DC-8BBE-65C7EA5D3B81"), C, nullptr, nullptr, L"1"},
    {L"CFqCoOPIE", FqGuid("795540F0-ED3B-48D4-BD2D-97982975C6D5"), X, L"JvFq.CFqOPIE.1", L"JvFq.CFqOPIE", L"1"},
    {L"CFqCoHotKey", FqGuid("84CDA37E-2D2A-43ED-A4EC-CCFE288907D4"), A, nullptr, nullptr, L"1"},
    {L"CFqCoSequenceButton", FqGuid("A336A399-6FE4-4C5A-B475-BCEBB9C43EEB"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMenuWindow", FqGuid("AA7A74AD-57EA-4CB3-9B10-752FC073E652"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMenuEx", FqGuid("DAACA8D9-1973-4905-AF93-494E69F4AC52"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMenuItemEx", FqGuid("7870ECBF-B3E0-4869-AF87-115CD895E188"), A, nullptr, nullptr, L"1"},
    {L"CFqCoRichToolTip", FqGuid("E4307974-D2EB-41D4-9A4D-C6E783333F32"), A, nullptr, nullptr, L"1"},
    {L"CFqCoComboBoxPearl", FqGuid("44DA9680-5414-4E36-B6DC-05E6E54814E9"), A, nullptr, nullptr, L"1"},
    {L"CFqCoComboBoxPearlItem", FqGuid("DF7FDB49-A0F7-44A5-97DD-2703F5B29A24"), A, nullptr, nullptr, L"1"},
    {L"CFqCoComboBoxPearlList", FqGuid("8EC75DAE-B433-4A88-BBD9-109697822CC5"), A, nullptr, nullptr, L"1"},
    {L"CFqCoDropView", FqGuid("8C9F518D-B0F4-4405-8D47-F0A85576F2CA"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoMonthCalCtrl", FqGuid("641A1A21-7C96-4778-9217-521726A50E8E"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoNumberSpinQuery", FqGuid("C11C2586-0BAF-4724-ABCB-FA824C1954A8"), X, L"JvFq.CFqNumberSpinQuery.1", L"JvFq.CFqCoNumberSpinQuery", L"1"}, // ours
    {L"CFqCoSpinControl", FqGuid("DB89B276-3D61-4348-AB92-5145115C3C86"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoScrollView", FqGuid("9890BDED-F172-43DF-8DDA-C6D3AA112C3A"), A, nullptr, nullptr, L"1"},
    {L"CFqCoHorzSplitter", FqGuid("79958019-3A52-4C26-A295-A30886E1663C"), A, nullptr, nullptr, L"1"},
    {L"CFqCoVertSplitter", FqGuid("9FCC97CB-8125-4AB9-A2A6-4FFBDBF348BC"), A, nullptr, nullptr, L"1"},
    {L"CFqCoDockPanel", FqGuid("D8FCEDA3-1393-4035-B025-DFEE24C9F978"), A, nullptr, nullptr, L"1"},
    {L"CFqCoGridPanel", FqGuid("8F9A3BC7-AEFB-4B17-8D02-27D8965B8E24"), A, nullptr, nullptr, L"1"},
    {L"CFqCoStackPanel", FqGuid("9A048905-E551-4C1C-934E-8466ED29966F"), A, nullptr, nullptr, L"1"},
    {L"CFqCoWinSBElement", FqGuid("892E2650-0EA2-4B9D-9934-59DA6B07E3BB"), C, nullptr, nullptr, L"1"},
    {L"CJvWinSBService", FqGuid("A679BC8F-A6C7-4702-9901-D96C37618F4C"), C, nullptr, nullptr, L"1"},
    {L"CFqCoMessageRoute", FqGuid("5E4EE187-DC49-459D-8D3B-470B97DA4623"), X, L"JvFq.CFqMessageRoute.1", L"JvFq.CFqMessageRoute", L"1"},
    {L"CFqCoPostMessage", FqGuid("61E55331-CB9B-4B1A-98F7-24E839A4AD3B"), A, nullptr, nullptr, L"1"},
    {L"CFqCoShortcutMgr", FqGuid("86E1FEB3-72E5-4EA0-ABA6-9F0246194C95"), A, nullptr, nullptr, L"1"},
    {L"CFqCoThemeMgr", FqGuid("F830C011-494F-41AC-84CB-C7EECB281EE9"), A, nullptr, nullptr, L"1"},
    {L"CFqCoModeMgr", FqGuid("BB34FEA8-180A-4641-B6CB-F8AFD0E0B7BC"), A, nullptr, nullptr, L"1"},
    {L"CFqCoModeEdit", FqGuid("B346E8D9-03C2-419E-B154-7B26E6F8F21B"), A, nullptr, nullptr, L"1"},
    {L"CFqCoModeNormal", FqGuid("EDF6B17E-1CA6-43BA-9519-E0525A4AA546"), A, nullptr, nullptr, L"1"},
    {L"CFqCoSelectLogic", FqGuid("3FBC06C0-3422-46D2-9A0A-A5AEC39DD668"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMutexLogic", FqGuid("75E0649F-C576-499E-8193-3115B58DAF8E"), A, nullptr, nullptr, L"1"},
    {L"CFqCoTrigger", FqGuid("06A411C3-7D63-4C7A-BC28-D7502ECF90DB"), A, nullptr, nullptr, L"1"},
    {L"CFqCoZoomEffect", FqGuid("B9132D07-73F0-4D7D-82ED-2234B35C67F2"), A, nullptr, nullptr, L"1"},
    {L"CFqCoPaddingEffect", FqGuid("745561A8-E621-4C11-9355-880B276874FE"), X, L"JvFq.CFqFrameBorder.1", L"JvFq.CFqFrameBorder", L"1"},
    {L"CFqCoAnimationElement", FqGuid("7990CD91-98BA-4814-83DD-4AB628806921"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoAction", FqGuid("7FE7C4C5-AE8A-4F9E-98BB-55DCAB7E11EE"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoAnimation", FqGuid("7DFBA295-0117-4405-84C8-93BE679415EF"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoAnimationTrigger", FqGuid("C044D781-9094-43EE-91F4-7574B16B30D1"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoFormula", FqGuid("37B31334-7EA4-4EF0-94DA-AFA685861594"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoFormulaAnimation", FqGuid("3BD0F231-6560-4FA1-B75B-5C1986C89516"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoMutiFrameAnimation", FqGuid("EBCFBE05-34C9-4B3E-AE1D-4D472443BCF2"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoSeriateAnimation", FqGuid("830D8DEB-C6F6-48B0-A52A-ED995D572618"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoStoryboard", FqGuid("9155B6F9-D179-4FDA-BA96-C967AD101799"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoUIAction", FqGuid("74F80343-10BD-4973-BD8B-3C73C267D7EA"), A, nullptr, nullptr, L"1"}, // ours
    {L"CFqCoDataSetter", FqGuid("E68BC4FC-B81E-42C0-80C2-1C21203AD997"), A, nullptr, nullptr, L"1"},
    {L"CFqCoDataSourceMgr", FqGuid("51C4C9AF-6E7E-4C6B-AFA1-9632415E3758"), A, nullptr, nullptr, L"1"},
    {L"CFqCoDataSource", FqGuid("21E11F13-80E7-43C0-A88C-ADCC9A92A2D3"), A, nullptr, nullptr, L"1"},
    {L"CFqCoElementExtLogic", FqGuid("5E9B28D8-B8BA-4186-95DB-0D63F6797CD3"), C, nullptr, nullptr, L"1"},
    {L"CFqCoContainerExtLogic", FqGuid("993A43F7-C493-4551-AEC0-A445AE6C4F9D"), C, nullptr, nullptr, L"1"},
    {L"CFqCoControlExtLogic", FqGuid("9213F862-2A10-4A7C-8A10-A797775D63F7"), C, nullptr, nullptr, L"1"},
    {L"CFqElementExtSort", FqGuid("0F541EBB-0FB3-4EC0-B01C-E99A557B79FA"), C, nullptr, nullptr, L"1"},
    {L"CFqCoElementSelectLogic", FqGuid("A3771151-0E73-42DF-A252-4D9C3FC57CAC"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMenuExtLogic", FqGuid("F7C067DF-0D33-4304-9EC5-8F5A2270D837"), C, nullptr, nullptr, L"1"},
    {L"CFqCoTabCtrlExtLogic", FqGuid("6DD556AE-4497-4D92-A62C-E39C5EB2D58C"), C, nullptr, nullptr, L"1"},
    {L"CFqCoToolbarExtLogic", FqGuid("7D4A6E33-ACF5-4BA4-AC1A-2A2E21F1CA71"), C, nullptr, nullptr, L"1"},
    {L"CFqColorizeSupporter", FqGuid("B4A9FF99-5C71-41A6-8200-1BC21D3B9A30"), A, nullptr, nullptr, L"1"},
    {L"CFqCoConfigAgent", FqGuid("CEC2EBF5-B47C-48DF-9F3D-29DD8A1D0C6B"), A, nullptr, nullptr, L"1"},
    {L"CFqElementCacheMgr", FqGuid("5CF82E92-2CDF-44EA-9C43-9F5A367044C2"), C, nullptr, nullptr, L"1"},
    {L"CFqCoConfigAgentMgr", FqGuid("449FAEC7-C59F-40BD-BAC8-DCB34DED20AE"), A, nullptr, nullptr, L"1"},
    {L"CFqCoSkinMgr", FqGuid("C03678F9-52EB-4943-9D14-1D0351A2F458"), A, nullptr, nullptr, L"1"},
    {L"CFqCoXtmlMgr", FqGuid("E58023F1-1A12-42ED-B289-AE4B7F45F434"), X, L"JvFq.IFqXtmlMgr.1", L"JvFq.IFqXtmlMgr", L"1"},
    {L"CFqCoScript", FqGuid("97AA190B-03B6-4F9E-9B66-A8A6548699E5"), A, nullptr, nullptr, L"1"},
    {L"CFqCoComboBoxList2", FqGuid("D3E210DE-6E76-4C18-A9AA-0223F6F0D328"), C, nullptr, nullptr, L"1.0"},
    {L"CFqCoComboBox2", FqGuid("FB22E252-3B64-4438-9C1F-B482B0990C7C"), A, nullptr, nullptr, L"1"},
    {L"CFqCoMessageBox2", FqGuid("8A15D232-6078-4A62-AA68-D4F773B72688"), A, nullptr, nullptr, L"1"},
};

namespace {
// Rows marked O are found by the IID in their third column, which is not the class's CLSID:
// CFqCoStoryboard has a CLSID beginning 9155B6F9 and a key beginning 57385725. The key has to
// equal the IID the interface is declared with, because callers such as the animation exports ask
// for an object by __uuidof of its interface.
constexpr FqRegistryKind O = FqRegistryKind::Object;
// The letter of a row cannot be told from the class name: CFqCoShortcutMgr is registered as an
// object although its name ends like those of several services, while CCoMetadataExplain is a
// service. Decide the kind of a new row by how the class is to be obtained, not by what it is
// called.
constexpr FqRegistryKind S = FqRegistryKind::Service;
// Rows marked K are not grouped together: CFqCoFqbaseMgr stands third in the table and
// CFqCoXtmlMgr fifth from the end. Since the row order is the initialisation order, sorting the
// table by kind or by name would change the order in which the classes start up.
constexpr FqRegistryKind K = FqRegistryKind::CoreService;
} // namespace

// Initialisation order; objects are keyed by the IID of their primary interface, services by their own IID.
const FqRegistrationRow g_fqRegistrations[FqRegistrationCount] = {
    {FqClass_CCoFqEnvironment, O, FqGuid("CAC71AA5-A400-456D-AAB0-31140CB11C97")}, // IFqEnvironment
    {FqClass_CCoFqEnvironmentMgr, S, FqGuid("AD7C9A17-BD7E-466E-B662-2A794D8572EB")}, // IFqEnvironmentMgr
    {FqClass_CFqCoFqbaseMgr, K, FqGuid("6C1F3073-19C0-47F5-AAC8-8F30381D1B73")}, // IFqbaseMgr
    {FqClass_CFqCoBlendDraw, O, FqGuid("792E837B-6175-481D-B0FC-064CF5D2B2FF")}, // IFqBlendDraw
    {FqClass_CFqCoCanvas, O, FqGuid("CCC3CACE-E43D-45DC-A326-548C8FB058B6")}, // IFqCanvas
    {FqClass_CFqCoCursorMgr, S, FqGuid("9F414A8A-1D5E-4AFF-A60E-CFD65155ABB6")}, // IFqCursorMgr
    {FqClass_CFqCoFlashDraw, O, FqGuid("B249321D-05FB-412F-B06E-DC4B9450C978")}, // IFqFlashDraw
    {FqClass_CFqCoFontString, O, FqGuid("69AD07EA-62E0-4E59-BC30-2DA4A934A1E5")}, // IFqFontString
    {FqClass_CFqCoFont, O, FqGuid("208308FE-CD22-4420-BF71-80396E326181")}, // IFqFont
    {FqClass_CFqCoGifDraw, O, FqGuid("84102DD0-1A02-4B9B-A504-A7A7B39852A9")}, // IFqGifDraw
    {FqClass_CFqCoBrush, O, FqGuid("02E0D433-A732-417B-9109-4054079CDD74")}, // IFqBrush
    {FqClass_CFqCoShape, O, FqGuid("E80B5869-91D5-40E0-A777-E0DC242B8306")}, // IFqShape
    {FqClass_CFqCoTexture, O, FqGuid("40C0A0B4-33E3-4091-AE36-918F9C09E350")}, // IFqTexture
    {FqClass_CCoFqDrawCache, O, FqGuid("222187A5-6A63-4BBB-A760-94926217CAC5")}, // IFqDrawCache
    {FqClass_CCoFqDrawCacheMgr, S, FqGuid("D180299B-1506-4783-8D4C-B5D56A97AA96")}, // IFqDrawCacheMgr
    {FqClass_CFqCoControl, O, FqGuid("0BFBD0C8-507B-46DC-BC8C-D68AF3BAF298")}, // IFqControl
    {FqClass_CFqCoElement, O, FqGuid("A1767715-E4D9-464D-B62A-57142C58B9EE")}, // IFqElement
    {FqClass_CFqCoFrame, O, FqGuid("A5DFF81A-B003-4967-A286-87EB38041C7C")}, // IFqFrame
    {FqClass_CFqCoPopupWin, O, FqGuid("4FF1A1C0-C91E-4322-A068-77DA38B1C3D4")}, // IFqPopupWin
    {FqClass_CFqCoWin, O, FqGuid("070D8469-C7A1-489A-ADCD-B234CE528731")}, // IFqWin
    {FqClass_CFqCoMetadataMgr, K, FqGuid("1258C474-2C71-4799-8B31-DF04076C510B")}, // IFqMetadataMgr
    {FqClass_CCoMetadataExplain, S, FqGuid("9A9099F3-A125-4B01-9D6F-9F61EAFD3E68")}, // IFqMetadataExplain
    {FqClass_CFqCoFiniteStateMachine, O, FqGuid("46FF0742-67FF-440A-8461-822D5BBF1F0D")}, // IFqFiniteStateMachine
    {FqClass_CFqCoStateMachine, O, FqGuid("4D2F747F-A400-437D-A0BB-1797F7016A97")}, // IFqStateMachine
    {FqClass_CFqCoButton, O, FqGuid("70551436-19C4-4F25-BFC8-322D86AE1A9C")}, // IFqButton
    {FqClass_CFqCoComboButton, O, FqGuid("43A46F88-100E-47B9-A23E-9CD5D2D59069")}, // IFqComboButton
    {FqClass_CFqCoEdit, O, FqGuid("8453C5F2-8565-4D1F-A237-B66F8BAFEFAB")}, // IFqEdit
    {FqClass_CFqCoRSLinkItem, O, FqGuid("6C75C0AE-217A-41AE-8BB0-05E0C300C84E")}, // IFqRSLinkItem
    {FqClass_CFqCoRichStatic, O, FqGuid("8120B592-654D-4F3D-82EF-0BF35DAA0943")}, // IFqRichStatic
    {FqClass_CFqCoRichStaticEx, O, FqGuid("84C8769A-EEBB-4304-BC37-1420E5766AE9")}, // IFqRichStaticEx
    {FqClass_CFqCoRichEdit, O, FqGuid("74F415C7-E9E3-4DC8-9117-0B4E9174AD63")}, // IFqRichEdit
    {FqClass_CFqCoComboBox, O, FqGuid("E38394B6-6763-4CE6-ADA2-0D2AA1BF28F5")}, // IFqComboBox
    {FqClass_CFqCoComboBoxItem, O, FqGuid("5A1B3A40-1618-42D7-9609-EE66DA0F0943")}, // IFqComboBoxItem
    {FqClass_CFqCoComboBoxList, O, FqGuid("ED955FC3-9D20-4D32-BF2E-968E66FA90B5")}, // IFqComboBoxList
    {FqClass_CFqCoComboBoxTip, O, FqGuid("D640BA67-449E-4265-BA78-5DB9D35721D2")}, // IFqComboBoxTip
    {FqClass_CFqCoMenu, O, FqGuid("17F0B4B8-975B-41B4-9F0C-F9907A444773")}, // IFqMenu
    {FqClass_CFqCoMenuItem, O, FqGuid("7DD6500A-12CB-4AD2-8360-A9A8F15941C8")}, // IFqMenuItem
    {FqClass_CFqCoProgress, O, FqGuid("14953172-B8FB-4751-BF4B-85D8C6CA915D")}, // IFqProgress
    {FqClass_CFqCoScrollBar, O, FqGuid("782BB11C-072F-4575-AA42-7E4A5AA50866")}, // IFqScrollBar
    {FqClass_CFqCoCheckButton, O, FqGuid("A51E769A-A00A-4164-93C4-E4042A97B3ED")}, // IFqCheckButton
    {FqClass_CFqCoSlider, O, FqGuid("99C51143-F3BB-47EC-8D7D-6156FF1C4B6F")}, // IFqSlider
    {FqClass_CFqCoSliderDrag, O, FqGuid("22514287-2387-43BD-8D5D-3F486BDA6774")}, // IFqSliderDrag
    {FqClass_CFqCoTreeCtrl, O, FqGuid("CE3AEFD8-F327-4F02-8A93-56674DFE2941")}, // IFqTreeCtrl
    {FqClass_CFqCoTreeItem, O, FqGuid("BBC25A86-B397-4A79-82E0-AAA0E9D1DDDB")}, // IFqTreeItem
    {FqClass_CFqCoSysButton, O, FqGuid("EB0C3B5C-0E7C-44A7-8037-0F7122632782")}, // IFqSysButton
    {FqClass_CFqCoStandardWin, O, FqGuid("5EF9D731-6286-480C-9084-7EED19371A70")}, // IFqStandardWin
    {FqClass_CFqCoClientArea, O, FqGuid("57D7D443-1D74-4975-921A-092AD9893EF8")}, // IFqClientArea
    {FqClass_CFqCoListItem, O, FqGuid("8F8937C5-F3F4-4B7C-9C2C-2BBD1957D652")}, // IFqListItem
    {FqClass_CFqCoListCtrl, O, FqGuid("229E5D37-E902-40A4-995C-94C0E2F9E276")}, // IFqListCtrl
    {FqClass_CFqCoListColumn, O, FqGuid("627E42F8-6BB1-4D0D-BC05-9BE53F8221F3")}, // IFqListColumn
    {FqClass_CFqCoGifAnimation, O, FqGuid("E24F8CBD-ADFB-468B-BB54-F4301E5C6531")}, // IFqGifAnimation
    {FqClass_CFqCoFlash, O, FqGuid("0C23E065-7817-4DCF-A9E1-1651951D8F1A")}, // IFqFlash
    {FqClass_CFqCoMessageBoxBtElement, O, FqGuid("3B1F6CE5-37FE-43F0-A93C-294F2A57FC96")}, // IFqMessageBoxBtElement
    {FqClass_CFqCoMessageBox, O, FqGuid("2DFABA9D-CFC3-4B02-BF50-840B10CCDE51")}, // IFqMessageBox
    {FqClass_CFqCoSysMessageBox, O, FqGuid("321C8252-8B5D-4178-8944-F39182B725CA")}, // IFqSysMessageBox
    {FqClass_CFqCoImageStatic, O, FqGuid("A280366E-B916-4930-9027-24D7F60134F3")}, // IFqImageStatic
    {FqClass_CFqCoStatic, O, FqGuid("CEE5ADED-CDE8-4977-AB89-F83DD988F4B2")}, // IFqStatic
    {FqClass_CFqCoFloatingWnd, O, FqGuid("AC027D52-3C6B-4F51-8BEB-771B6A1C8166")}, // IFqFloatingWnd
    {FqClass_CFqCoStandardToolbar, O, FqGuid("0BE9108E-D36F-41B2-9FAF-6E0A7D53985F")}, // IFqStandardToolbar
    {FqClass_CFqCoToolbar, O, FqGuid("A11BA3A8-16C1-4686-903E-B981987DD369")}, // IFqToolbar
    {FqClass_CFqCoFqBubbleTip, O, FqGuid("22558A5E-1F6A-4FCF-916F-AF7F5CF6D745")}, // IFqBubbleTip
    {FqClass_CFqCoPwdEdit, O, FqGuid("7EB1BC24-B260-4332-B917-7C9730BCE4BB")}, // IFqPwdEdit
    {FqClass_CFqCoPwdSafeEdit, O, FqGuid("EA032D33-A375-4A02-A139-1EA5B5A9052F")}, // IFqPwdSafeEdit
    {FqClass_CFqCoSizeGrip, O, FqGuid("E5380983-785E-4758-8C77-DEC2A2762BD5")}, // IFqSizeGrip
    {FqClass_CFqCoTabButton, O, FqGuid("6D8A7D0F-DB2D-431E-B439-0802ECF1AABC")}, // IFqTabButton
    {FqClass_CFqCoTabCtrl, O, FqGuid("7E004DA4-85E2-4E73-A502-8C6B1C1FEC83")}, // IFqTabCtrl
    {FqClass_CFqCoRadioButtonGroup, O, FqGuid("64CC7C7B-4751-4EF6-B38F-4493647115B1")}, // IFqRadioButtonGroup
    {FqClass_CFqCoComboEdit, O, FqGuid("8A8C23F9-F1AA-4274-8A78-A043C568ABF0")}, // IFqComboEdit
    {FqClass_CFqCoIE, O, FqGuid("F7F186C7-9623-4435-B515-1751DDFB9E08")}, // IFqIE
    {FqClass_CFqCoOPIE, O, FqGuid("77467491-BB46-4BEE-9829-04C0A83FFABF")}, // IFqOPIE
    {FqClass_CFqCoHotKey, O, FqGuid("3B15F422-BCEB-48B7-B11A-BE5E036C01C2")}, // IFqHotKey
    {FqClass_CFqCoSequenceButton, O, FqGuid("E4733363-C711-4DD5-816A-3C277360BCD8")}, // IFqSequenceButton
    {FqClass_CFqCoMenuEx, O, FqGuid("99191728-BEDC-4D94-ADB2-B530E6CA691B")}, // IFqMenuEx
    {FqClass_CFqCoMenuItemEx, O, FqGuid("5928D9B1-18F4-417B-B688-64058662E768")}, // IFqMenuItemEx
    {FqClass_CFqCoRichToolTip, O, FqGuid("03FDC9C5-AB3A-4D72-AE32-7A25F6FAD708")}, // IFqRichToolTip
    {FqClass_CFqCoComboBoxPearl, O, FqGuid("8F4FD874-C21D-4CB4-8F58-1551B005C8FE")}, // IFqComboBoxPearl
    {FqClass_CFqCoComboBoxPearlItem, O, FqGuid("52597663-A284-47DD-A07F-FA8153B88930")}, // IFqComboBoxPearlItem
    {FqClass_CFqCoComboBoxPearlList, O, FqGuid("22460970-F3D1-49D3-A90A-C3095D26ACD9")}, // IFqComboBoxPearlList
    {FqClass_CFqCoDropView, O, FqGuid("9F63C661-DEC1-451C-BC35-15E1790808FC")}, // IFqDropView
    {FqClass_CFqCoMonthCalCtrl, O, FqGuid("1F6C05A1-D8A8-4C9B-A841-27CF176B97E7")}, // IFqMonthCalCtrl
    {FqClass_CFqCoNumberSpinQuery, O, FqGuid("BB289019-22FA-476B-B104-D88E58EDDD53")}, // IFqNumberSpinQuery
    {FqClass_CFqCoSpinControl, O, FqGuid("8B116334-5DBD-4A73-9840-A00E42A1BB9D")}, // IFqSpinControl
    {FqClass_CFqCoScrollView, O, FqGuid("CB4897C9-C0C8-415D-8ECC-901BA31B870F")}, // IFqScrollView
    {FqClass_CFqCoHorzSplitter, O, FqGuid("CDF73A5D-3387-42EC-8C5F-607B6FB61EEE")}, // IFqHorzSplitter
    {FqClass_CFqCoVertSplitter, O, FqGuid("222607B2-5923-474E-8365-4A6D7B4B438F")}, // IFqVertSplitter
    {FqClass_CFqCoDockPanel, O, FqGuid("93154F5C-A602-4F3A-9C62-A69C4EF2393C")}, // IFqDockPanel
    {FqClass_CFqCoGridPanel, O, FqGuid("CB72BBA9-E038-45BE-ABFE-9E56394054BB")}, // IFqGridPanel
    {FqClass_CFqCoStackPanel, O, FqGuid("FCAA4CE1-0CCE-4D72-BC81-E95F3CCB86D9")}, // IFqStackPanel
    {FqClass_CJvWinSBService, K, FqGuid("05D9BCDE-1F72-4BD2-B09F-D2D71F232C65")}, // IJvWinSBService
    {FqClass_CFqFocusSupporter, O, FqGuid("7B6D3F43-8D2C-468A-A9BC-90E3DA755CFF")}, // IFqFocusSupporter
    {FqClass_CFqCoMessageDispatcher, O, FqGuid("5BD8EBC3-33A0-4E05-BDBE-AC549D5D3366")}, // IFqMessageDispatcher
    {FqClass_CFqCoMessageRoute, O, FqGuid("7900EE1F-EB65-4CAE-97A9-B9065A97A375")}, // IFqMessageRoute
    {FqClass_CFqCoPostMessage, O, FqGuid("064A84F2-6E45-4AFF-9F23-72E13D8FEC91")}, // IFqPostMessage
    {FqClass_CFqCoShortcutMgr, O, FqGuid("5143D993-52B4-40F9-9C8A-1681977967C2")}, // IFqShortcutMgr
    {FqClass_CFqCoThemeMgr, S, FqGuid("A6DAC8F7-B3A9-48C2-997D-15F0549E3165")}, // IFqThemeMgr
    {FqClass_CFqCoModeMgr, S, FqGuid("70C0DD58-34C9-450F-99BF-AAE0253ABC27")}, // IFqModeMgr
    {FqClass_CFqCoSelectLogic, O, FqGuid("6950DFD3-D68D-42CE-B39B-41729EB5E28A")}, // IFqSelectLogic
    {FqClass_CFqCoMutexLogic, O, FqGuid("0FF9AFEA-5FEF-4184-9A4C-59CE451EFBB1")}, // IFqMutexLogic
    {FqClass_CFqCoTrigger, O, FqGuid("8E023E1B-BCC1-40A5-93D8-FF634646405E")}, // IFqTrigger
    {FqClass_CFqCoZoomEffect, O, FqGuid("A7220913-3225-4BC2-B905-B13850C084F1")}, // IFqZoomEffect
    {FqClass_CFqCoPaddingEffect, O, FqGuid("D74DEF29-7858-41D5-92F3-65E26EBB4E03")}, // IFqPaddingEffect
    {FqClass_CFqCoAction, O, FqGuid("B6404A8B-5E19-45D2-BACE-E70DCAE98332")}, // IFqAction
    {FqClass_CFqCoAnimation, O, FqGuid("A04374AE-E17D-40BB-BCD1-9F65A2F1AF87")}, // IFqAnimation
    {FqClass_CFqCoAnimationElement, O, FqGuid("D235DD5B-9C33-4492-A753-A8A5D8A368A0")}, // IFqAnimationElement
    {FqClass_CFqCoAnimationTrigger, O, FqGuid("B42387DE-7485-4998-96A7-02A58B4C94E7")}, // IFqAnimationTrigger
    {FqClass_CFqCoFormula, O, FqGuid("738B54AF-9F8F-4F79-B299-4F5AA69ABCA9")}, // IFqFormula
    {FqClass_CFqCoFormulaAnimation, O, FqGuid("22D1DEE4-3B50-47C9-9EB0-618D5F186A21")}, // IFqFormulaAnimation
    {FqClass_CFqCoMutiFrameAnimation, O, FqGuid("DC7E35E9-6925-4D76-A53E-770E335D338C")}, // IFqMutiFrameAnimation
    {FqClass_CFqCoSeriateAnimation, O, FqGuid("F69817C1-3FF6-4A00-946A-9578CA045236")}, // IFqSeriateAnimation
    {FqClass_CFqCoStoryboard, O, FqGuid("57385725-FCD3-4C55-A739-ABC57B006148")}, // IFqStoryboard
    {FqClass_CFqCoUIAction, O, FqGuid("2EE42A6A-989F-47B9-AF53-34AF8E2E7907")}, // IFqUIAction
    {FqClass_CFqCoDataSetter, O, FqGuid("1B678A55-9476-4CB7-999B-03192257604A")}, // IFqDataSetter
    {FqClass_CFqCoDataSourceMgr, S, FqGuid("D6E60C5F-8E5D-439D-B26F-DDB3C5E3530F")}, // IFqDataSourceMgr
    {FqClass_CFqCoDataSource, O, FqGuid("3959106D-AF9B-4746-92F3-805623D0C5ED")}, // IFqDataSource
    {FqClass_CFqCoContainerExtLogic, O, FqGuid("9B6C475B-96A1-4C9C-9294-F8B1F3E5609F")}, // IFqContainerExtLogic
    {FqClass_CFqCoControlExtLogic, O, FqGuid("79FEB223-87BD-416C-85C2-2386CE04E1F4")}, // IFqControlExtLogic
    {FqClass_CFqCoElementExtLogic, O, FqGuid("CAED0474-A9CA-4DB9-9448-868A015448B8")}, // IFqElementExtLogic
    {FqClass_CFqElementExtSort, O, FqGuid("1C32A23B-6DC4-41C5-958D-BA1F75E7ABE9")}, // IFqElementExtSort
    {FqClass_CFqCoElementSelectLogic, O, FqGuid("1113EF30-58F0-44AE-90D5-D233C67978C4")}, // IFqElementSelectLogic
    {FqClass_CFqCoMenuExtLogic, O, FqGuid("A9DB1DFD-1075-40EA-8368-1B3BA7C4C384")}, // IFqMenuExtLogic
    {FqClass_CFqCoTabCtrlExtLogic, O, FqGuid("87ADED84-B0AF-4CDB-828C-D6ABB4A1A31C")}, // IFqTabCtrlExtLogic
    {FqClass_CFqCoToolbarExtLogic, O, FqGuid("E37ED0B2-F298-4CA8-AD1C-FEB8931CFADA")}, // IFqToolbarExtLogic
    {FqClass_CFqColorizeSupporter, S, FqGuid("40AF42F2-025B-464F-9E31-B9352F10F7E8")}, // IFqColorizeSupporter
    {FqClass_CFqCoConfigAgent, O, FqGuid("2F2DF1A2-2037-4116-B7A1-D38F87741CA2")}, // IFqConfigAgent
    {FqClass_CFqCoConfigAgentMgr, S, FqGuid("1D873997-47E5-423C-956D-7ACBB4FC7F49")}, // IFqConfigAgentMgr
    {FqClass_CFqElementCacheMgr, K, FqGuid("BC980E35-8F56-43E1-8785-5EFECC5D8787")}, // IFqElementCacheMgr
    {FqClass_CFqCoSkinMgr, S, FqGuid("C8F782ED-C100-411F-B936-C02D6A432587")}, // IFqSkinMgr
    {FqClass_CFqCoXtmlMgr, K, FqGuid("57F32685-8EC1-460F-9531-1E5D1BD6310E")}, // IFqXtmlMgr
    {FqClass_CFqCoScript, O, FqGuid("6733C197-FBFA-4B15-A92D-8333F930F918")}, // IFqScript
    {FqClass_CFqCoComboBox2, O, FqGuid("0A2F76EC-4335-41A6-BD7E-4877B81A1D49")}, // IFqComboBox2
    {FqClass_CFqCoComboBoxList2, O, FqGuid("881F85B8-A0F2-4C10-BC89-B635DC96B28B")}, // IFqComboBoxList2
    {FqClass_CFqCoMessageBox2, O, FqGuid("965F1AFD-9A4B-4537-9682-8E0B099B6708")}, // IFqMessageBox2
};

// Fills the three texts of a class from its row in g_fqClasses. The rule of the row decides the
// version-independent ProgID first, the versioned ProgID is then derived from it, and the friendly
// name comes from the class name alone. For CFqCoButton the results are JvFq.CFqCoButton,
// JvFq.CFqCoButton.1 and "CFqCoButton Object". Nothing is allocated: the texts go into the arrays
// of the caller's structure.
void FqGetClassNames(FqClassId cls, FqClassNames &names)
{
    // The class id is used directly as the row index, so the order of g_fqClasses and the order of
    // the FqClassId values must agree. Inserting or moving a row without the same change to the
    // ids would give every class behind it another's name and CLSID. The id must be at least 0 and
    // below FqClassCount; a -1 from FqFindClass has to be handled before it is turned into an id.
    const FqClassInfo &info = g_fqClasses[cls];
    // Counts wide characters rather than bytes, as swprintf expects, and includes room for the
    // terminator. The size is measured on progId but also passed for the other two texts, so their
    // arrays must be at least as long as this one. It works only while progId is an array member;
    // the size of a pointer would say nothing about the buffer.
    const size_t size = sizeof(names.progId) / sizeof(wchar_t);
    // Each case has to write versionIndependentProgId, because the step after the switch reads it
    // for every rule but Fixed. There is no default case, so a new FqProgIdRule value needs its
    // own case here; without one the versioned ProgID would be built on whatever the caller's
    // structure held before.
    switch (info.rule) {
    case FqProgIdRule::LibraryPrefixed:
        // The prefix adds five characters. The longest name under this rule,
        // CFqCoMessageBoxBtElement, has 24, so its ProgID with ".1" comes to 31 and needs no
        // shortening. %ls names a wide string in standard C as well as in the Microsoft runtime,
        // whereas the two disagree about a plain %s in a wide format.
        swprintf(names.versionIndependentProgId, size, L"JvFq.%ls", info.name);
        break;
    case FqProgIdRule::Bare:
        // The name passes through a format instead of being the format itself, so a percent sign
        // in it would be copied as text, and the copy is bounded by size like the others.
        // CFqCoBrush therefore stays CFqCoBrush here and gains its version only after the switch.
        swprintf(names.versionIndependentProgId, size, L"%ls", info.name);
        break;
    // Only the second copy of the name is ever shortened. The first copy stays whole, and class
    // names contain no dot, so two classes with different names cannot end up with the same ProgID
    // through shortening, however little is left of the second half.
    case FqProgIdRule::Doubled: {
        // The whole ProgID, version included, stays within 39 characters.
        int nameLength = (int)wcslen(info.name);
        // What remains for the second copy after the first copy, the two dots and the version. For
        // CIEActiveXContainer, with 19 characters and version "1", that is 39 - 19 - 1 - 1 - 1 =
        // 17. For CFqCoComboBoxList2, with 18 characters and version "1.0", it is 39 - 18 - 1 - 1
        // - 3 = 16. The lengths are cast to int so that a long name gives a negative result
        // instead of wrapping round to a huge unsigned one.
        int cut = FqMaxProgIdLength - nameLength - 1 - 1 - (int)wcslen(info.version);
        // Short names leave more room than they need: CActiveXContainer has 17 characters and 39 -
        // 17 - 1 - 1 - 1 = 19 are free, so cut comes down to 17 and the name is repeated in full.
        // With a version of one character, names of up to 18 characters are doubled whole; an
        // 18-character name then fills the 39 exactly.
        if (cut > nameLength)
            cut = nameLength;
        // printf treats a negative precision as if none had been given, so without this step a
        // name too long for any repeat would be repeated in full. With version "1" this begins at
        // 37 characters: 39 - 37 - 1 - 1 - 1 = -1. The length limit itself holds only while name
        // and version together have at most 37 characters; the longest name under this rule,
        // CFqCoContainerExtLogic, has 22.
        if (cut < 0)
            cut = 0;
        // The star takes its precision from the argument before the second name and requires an
        // int, which is why cut is one; in the wide functions it counts wide characters. With cut
        // at 17 the result is CIEActiveXContainer.CIEActiveXContain, 37 characters long, and ".1"
        // later brings it to 39. CFqCoComboBoxList2 becomes CFqCoComboBoxList2.CFqCoComboBoxLis,
        // and with ".1.0" it also reaches 39.
        swprintf(names.versionIndependentProgId, size, L"%ls.%.*ls", info.name, cut, info.name);
        break;
    }
    // The only rule that reads the two fixed columns, and the only one that writes progId inside
    // the switch. A row given this rule needs text in both columns, since a null pointer is not a
    // valid argument for %ls.
    case FqProgIdRule::Fixed:
        // This text is complete as it stands. Where a version belongs in it, the row already
        // includes it, as in JvFq.CFqFlash.1; JvFq.IFqDrawCacheMgr has none and must not be given
        // one.
        swprintf(names.progId, size, L"%ls", info.fixedProgId);
        // Taken from its own column rather than by cutting the version off the other text, because
        // the two may differ in more than that: CFqCoNumberSpinQuery has JvFq.CFqNumberSpinQuery.1
        // as its ProgID but JvFq.CFqCoNumberSpinQuery as the version-independent one.
        swprintf(names.versionIndependentProgId, size, L"%ls", info.fixedVersionIndependentProgId);
        break;
    }
    // Has to follow the switch, whose result it extends: CFqCoFont becomes CFqCoFont.1. Source and
    // destination are different arrays, as swprintf requires. Fixed rows are left out because
    // their progId is already written; running them through here would replace JvFq.IEnvironment
    // with JvFq.IEnvironment.1 and lose the separately stored text of rows like CFqCoMenuItem.
    if (info.rule != FqProgIdRule::Fixed)
        swprintf(names.progId, size, L"%ls.%ls", names.versionIndependentProgId, info.version);
    // Built from the class name under every rule, so it need not resemble the ProgID:
    // CFqCoPaddingEffect is registered as JvFq.CFqFrameBorder.1 but described as
    // "CFqCoPaddingEffect Object".
    swprintf(names.friendlyName, size, L"%ls Object", info.name);
}

// Turns a CLSID into the position of its row, which is also the class id that FqGetClassNames and
// FqFindRegistration take. The rows are in object-map order and not sorted by CLSID, so the search
// walks them from the start and cannot stop early for an unknown one.
int FqFindClass(REFCLSID clsid)
{
    // Counts with an index because the index itself is the answer. The first match wins, so a
    // CLSID entered twice would leave the later class out of reach; a row made by copying another
    // needs a CLSID of its own.
    for (int i = 0; i < FqClassCount; ++i)
        if (IsEqualGUID(g_fqClasses[i].clsid, clsid))
            return i;
    // 0 cannot stand for "not found", because it is the valid position of CCoFqEnvironment.
    // Callers must test for a negative result before using it as a class id or an index.
    return -1;
}

// Finds the start-up registration of a class by its id, not by the IID in the row. The two tables
// are ordered differently and have different lengths, so a class id must not be used as an index
// into g_fqRegistrations: CFqCoElement is the fourth class, but the fourth registration belongs to
// CFqCoBlendDraw.
const FqRegistrationRow *FqFindRegistration(FqClassId cls)
{
    // The loop variable has to be a reference, because its address is returned; a copy would be
    // gone when the function ends. The pointer leads into the constant table itself, so it stays
    // valid for as long as the module is loaded and the caller must not free it. Should a class
    // have two rows, only the first would be found.
    for (const FqRegistrationRow &row : g_fqRegistrations)
        if (row.cls == cls)
            return &row;
    // Null is an ordinary answer and not an error: some classes have a CLSID and names but no
    // start-up registration, among them CActiveXContainer, CRichEditHost, CFqCoMenuWindow and
    // CFqCoModeEdit. Callers have to check for it before they read the kind or the IID.
    return nullptr;
}
