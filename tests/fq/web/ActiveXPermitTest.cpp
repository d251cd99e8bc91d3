// The ActiveX permission lists over fake server files of known versions, registered for the test's
// own CLSIDs: the version bound, the file list, and the refusals where the check cannot be sure.
#include "WebTestSupport.h"

#include <memory>

#include "fq/FqWebApi.h"

namespace {

// {6D1F0B22-3C55-4A72-8E4B-8B2C3D4E5F01} and neighbours: CLSIDs of these tests only.
const CLSID kListed = {0x6D1F0B22, 0x3C55, 0x4A72, {0x8E, 0x4B, 0x8B, 0x2C, 0x3D, 0x4E, 0x5F, 0x01}};
const CLSID kUnlisted = {0x6D1F0B22, 0x3C55, 0x4A72, {0x8E, 0x4B, 0x8B, 0x2C, 0x3D, 0x4E, 0x5F, 0x02}};
const CLSID kOther = {0x6D1F0B22, 0x3C55, 0x4A72, {0x8E, 0x4B, 0x8B, 0x2C, 0x3D, 0x4E, 0x5F, 0x03}};

// The bound used for kListed below. A server must be strictly above it: the row with exactly this
// version is refused, and the one a step higher is permitted.
const DWORD kNineZero = MAKELONG(0, 9); // 9 in the high word, 0 in the low word

enum Where { Program, Temporary, Share, Nowhere };

// One row of the matrix. The CLSID column decides which rule applies, because the CLSID list set
// for each row holds kListed alone: kListed is judged by its version bound, kUnlisted by file name
// and folder.
struct PermitCase {
    const char *what;
    CLSID clsid;      // the control asked about
    const wchar_t *server; // registered server file name; null registers nothing
    Where where;      // the folder the registration names
    const wchar_t *fileList; // one file-list entry, or null
    bool permitted;
};

const PermitCase kCases[] = {
    {"listed, server of exactly the bound version", kListed, L"FakeCtl900.dll", Program, nullptr, false},
    {"listed, server one step above the bound", kListed, L"FakeCtl901.dll", Program, nullptr, true},
    {"listed, server below the bound", kListed, L"FakeCtl800.dll", Program, nullptr, false},
    {"listed, server without a version resource", kListed, L"FakeCtlNoVer.dll", Program, nullptr, false},
    {"listed, no server registered", kListed, nullptr, Program, nullptr, false},
    {"listed, registered server file missing", kListed, L"Missing.dll", Program, nullptr, false},
    {"listed, judged by version alone: file list not asked", kListed, L"FakeCtl800.dll", Program,
     L"FakeCtl800.dll", false},
    {"unlisted, no server registered", kUnlisted, nullptr, Program, L"FakeCtl900.dll", false},
    {"unlisted, server not in the file list", kUnlisted, L"FakeCtl900.dll", Program, L"FakeCtl901.dll", false},
    {"unlisted, file list in mixed case, program folder", kUnlisted, L"FakeCtl900.dll", Program,
     L"fAKEctl900.DLL", true},
    {"unlisted, listed name in an untrusted folder", kUnlisted, L"FakeCtl900.dll", Temporary, L"FakeCtl900.dll",
     false},
    {"unlisted, listed name on a share", kUnlisted, L"FakeCtl900.dll", Share, L"FakeCtl900.dll", false},
    {"unlisted, list empty", kUnlisted, L"FakeCtl900.dll", Program, nullptr, false},
};

class ActiveXPermit : public PermitTest {};

// Each folder returned ends in a backslash, because the caller appends the server's file name
// directly. The share is a UNC path, so appending FakeCtl900.dll gives a network file name that
// carries a listed name but must still be refused.
std::wstring Folder(Where where, const TempFolder &temp)
{
    switch (where) {
    case Program:
        return ProgramFolder();
    case Temporary:
        return temp.path;
    case Share:
        return L"\\\\fileserver\\share\\";
    default:
        return std::wstring();
    }
}

} // namespace

TEST_F(ActiveXPermit, MatrixOfVersionsFoldersAndFileNames)
{
    TempFolder temp;
    // A real copy has to stand in the temporary folder. The row for that folder then fails because
    // of where the file lies, and not because the file is missing.
    CopyFileW((ProgramFolder() + L"FakeCtl900.dll").c_str(), (temp.path + L"FakeCtl900.dll").c_str(), FALSE);
    for (const PermitCase &c : kCases) {
        SCOPED_TRACE(c.what);
        // The setters take no object, so what they set is shared by all rows. Each row therefore
        // sets the switch and both lists again before it asks, and no row depends on the one
        // before it.
        Util::IEActiveX::SetPermitEnable(TRUE);
        Util::IEActiveX::SetPermitActiveXClsidList(ClsidList({{kListed, kNineZero, 0}}));
        // A null array empties the file list, so an entry from the previous row cannot permit the
        // control in this one.
        Util::IEActiveX::SetPermitActiveFileList(c.fileList ? FileList({c.fileList}) : nullptr);
        // The registration belongs to one pass of the loop: it is made after the lists are set and
        // destroyed after the check. A row with a null server leaves the pointer empty.
        std::unique_ptr<RegisteredServer> server;
        if (c.server)
            server.reset(new RegisteredServer(c.clsid, Folder(c.where, temp) + c.server));
        // The check answers with a BOOL, in which any non-zero value means yes. Comparing with
        // FALSE first gives a bool that can be matched against the table.
        EXPECT_EQ(c.permitted, Util::IEActiveX::CheckPermitActiveX(c.clsid) != FALSE);
    }
}

TEST_F(ActiveXPermit, SwitchOffPermitsEverythingAndTheNullClsidIsAlwaysPermitted)
{
    // The first two checks run before the test touches the switch, so they rely on the fixture
    // starting with it off. Only after SetPermitEnable(TRUE) do the empty lists count, and then
    // the same registered control is refused.
    RegisteredServer server(kUnlisted, ProgramFolder() + L"FakeCtl700.dll");
    EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kUnlisted));
    EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kOther)) << "not even registered";
    Util::IEActiveX::SetPermitEnable(TRUE);
    EXPECT_FALSE(Util::IEActiveX::CheckPermitActiveX(kUnlisted)) << "both lists empty";
    EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(GUID_NULL));
    Util::IEActiveX::SetPermitEnable(FALSE);
    EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kUnlisted));
}

TEST_F(ActiveXPermit, ExpandableRegistrationsAndRoundaboutPathsAreResolved)
{
    // The folder ends in a backslash, so the variable can stand directly before the file name in
    // the registration below.
    SetEnvironmentVariableW(L"FQ_WEB_TEST_BIN", ProgramFolder().c_str());
    Util::IEActiveX::SetPermitEnable(TRUE);
    Util::IEActiveX::SetPermitActiveXClsidList(ClsidList({{kListed, kNineZero, 0}}));
    Util::IEActiveX::SetPermitActiveFileList(FileList({L"FakeCtl900.dll"}));
    {
        // FakeCtl901.dll is above the bound, so the answer depends only on finding the file. Left
        // unexpanded, the percent text would name no existing file, and a listed control whose
        // server is missing is refused.
        RegisteredServer server(kListed, L"%FQ_WEB_TEST_BIN%FakeCtl901.dll", true);
        EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kListed));
    }
    {
        // This control is not in the CLSID list, so both its file name and its folder count. The
        // step into sub and back out cancels itself and leaves FakeCtl900.dll directly in the
        // program folder.
        RegisteredServer server(kUnlisted, ProgramFolder() + L"sub\\..\\FakeCtl900.dll");
        EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kUnlisted)) << "the canonical path lies in the program folder";
    }
    {
        TempFolder temp;
        CopyFileW((ProgramFolder() + L"FakeCtl900.dll").c_str(), (temp.path + L"FakeCtl900.dll").c_str(), FALSE);
        RegisteredServer server(kUnlisted, ProgramFolder() + L"..\\..\\..\\..\\..\\..\\..\\..\\" +
                                               temp.path.substr(3) + L"FakeCtl900.dll");
        EXPECT_FALSE(Util::IEActiveX::CheckPermitActiveX(kUnlisted)) << "climbing out of the program folder";
    }
}

TEST_F(ActiveXPermit, ListSettersReplaceWholeListsAndRefuseWhatTheyCannotRead)
{
    RegisteredServer listed(kListed, ProgramFolder() + L"FakeCtl901.dll");
    RegisteredServer other(kOther, ProgramFolder() + L"FakeCtl901.dll");
    Util::IEActiveX::SetPermitEnable(TRUE);

    // An element without a CLSID (or with the null one) is skipped; the others are taken.
    atl::CComPtr<IJvArray> list = ClsidList({{kListed, kNineZero, 0}});
    // Two elements that must be skipped: the first gets a property but no activeClsID, the second
    // an activeClsID equal to GUID_NULL.
    atl::CComPtr<IJvData> noClsid, nullClsid;
    Util::Data::CreateJvData(&noClsid.p);
    noClsid->PutDWORD(L"activeMS", 1);
    Util::Data::CreateJvData(&nullClsid.p);
    nullClsid->PutGUID(L"activeClsID", GUID_NULL);
    list->AddData(noClsid);
    list->AddData(nullClsid);
    // The element for kOther is taken out of a list of its own and added behind the two bad ones,
    // so permitting kOther shows that reading goes on after a skipped element. Its bound of 1 is 0
    // in the high word and 1 in the low, which FakeCtl901.dll exceeds.
    atl::CComPtr<IJvArray> tail = ClsidList({{kOther, 1, 0}});
    atl::CComPtr<IJvData> otherNode;
    tail->GetData(0, &otherNode.p);
    list->AddData(otherNode);
    EXPECT_TRUE(Util::IEActiveX::SetPermitActiveXClsidList(list));
    EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kListed));
    EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kOther));

    // A list holding an element that is not a node is refused whole: nothing of it stays.
    atl::CComPtr<IJvArray> broken = ClsidList({{kListed, kNineZero, 0}});
    // The valid element for kListed comes before the string, so a setter that kept what it had
    // read so far would still permit kListed. The refusal below also shows that the list accepted
    // earlier is gone.
    broken->AddString(L"not a node");
    EXPECT_FALSE(Util::IEActiveX::SetPermitActiveXClsidList(broken));
    EXPECT_FALSE(Util::IEActiveX::CheckPermitActiveX(kListed));

    // No array and an empty one empty the list and report FALSE.
    EXPECT_TRUE(Util::IEActiveX::SetPermitActiveXClsidList(ClsidList({{kListed, kNineZero, 0}})));
    EXPECT_FALSE(Util::IEActiveX::SetPermitActiveXClsidList(ClsidList({})));
    EXPECT_FALSE(Util::IEActiveX::CheckPermitActiveX(kListed));
    // The empty name in front neither makes the setter fail nor keeps the next name from being
    // taken.
    EXPECT_TRUE(Util::IEActiveX::SetPermitActiveFileList(FileList({L"", L"FakeCtl901.dll"})));
    EXPECT_TRUE(Util::IEActiveX::CheckPermitActiveX(kListed)) << "now judged by the file list";
    EXPECT_FALSE(Util::IEActiveX::SetPermitActiveFileList(nullptr));
    EXPECT_FALSE(Util::IEActiveX::CheckPermitActiveX(kListed));
}
