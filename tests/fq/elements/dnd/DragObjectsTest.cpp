// The drop source and the data object: their answers, the data object's ownership of its block, and
// the creation routine.
#include <gtest/gtest.h>

#include <string.h>

#include "DndTestSupport.h"
#include "elements/dnd/CFqCoOleDataObject.h"
#include "elements/dnd/CFqCoOleDropSource.h"
#include "elements/dnd/FqOleDragData.h"
#include "runtime/FqClassTable.h"
#include "runtime/FqComClass.h"

namespace {

// Drives the drop source and the data object through their COM interfaces, with objects made by
// CreateDragObjects or, in one test, by FqCreateComInstance. The larger tests are tables: a row
// holds the arguments and the result expected, and a loop makes the calls. Bytes travel in a
// circle: HoldingObject stores them, GetData hands them out as a new HGLOBAL, and ReadBlock turns
// that back into Bytes for comparing. Ownership is checked along the way, so who frees a block
// matters: the test frees what GetData gave it and what SetData refused, but not what SetData
// accepted.
struct DropSourceCase {
    BOOL escape;
    DWORD keyState;
    HRESULT expected;
};

TEST(OleDropSource, QueryContinueDragTable)
{
    // With escape TRUE the button does not matter; otherwise only the MK_LBUTTON bit decides.
    // MK_RBUTTON alone therefore ends in a drop, while MK_LBUTTON | MK_SHIFT | MK_RBUTTON carries
    // on because the left bit is among them.
    const DropSourceCase cases[] = {
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}, // Escape is looked at before the button
        {TRUE, 0, DRAGDROP_S_CANCEL},
        {FALSE, 0, DRAGDROP_S_DROP},
        {FALSE, MK_RBUTTON, DRAGDROP_S_DROP},
        {FALSE, MK_SHIFT | MK_CONTROL, DRAGDROP_S_DROP},
        {FALSE, MK_LBUTTON, S_OK},
        {FALSE, MK_LBUTTON | MK_SHIFT | MK_RBUTTON, S_OK},
    };
    IDropSource *source = nullptr;
    // Null for the second pointer asks for the source alone, and length 0 with null bytes leaves
    // nothing to store.
    ASSERT_TRUE(CreateDragObjects(&source, nullptr, 0, nullptr));
    ASSERT_NE(source, nullptr);
    for (const auto &c : cases)
        EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keyState), c.expected)
            << "escape " << c.escape << " keys 0x" << std::hex << c.keyState;
    // The casts give the braced list one element type, which a range-for over it needs. The last
    // value combines two bits, to show that the answer does not depend on the effect.
    for (DWORD effect : {DWORD(DROPEFFECT_NONE), DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_MOVE),
                         DWORD(DROPEFFECT_LINK | DROPEFFECT_SCROLL)})
        EXPECT_EQ(source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS);
    // Release returns the count that is left, so 0 shows that creation gave one reference and that
    // the calls above kept none.
    EXPECT_EQ(source->Release(), 0u);
}

// The names are a contract with the registry: the prog ids say CFqOle without "Co", while the
// friendly names keep the class spelling CFqCoOle. The version-independent id is the prog id less
// its ".1".
TEST(OleDragClasses, RegisteredNamesAndComCreation)
{
    struct Row {
        FqClassId cls;
        const wchar_t *progId;
        const wchar_t *versionIndependent;
        const wchar_t *friendly;
        const IID *iid;
    } rows[] = {
        {FqClass_CFqCoOleDropSource, L"JvFq.CFqOleDropSource.1", L"JvFq.CFqOleDropSource",
         L"CFqCoOleDropSource Object", &IID_IDropSource},
        {FqClass_CFqCoOleDataObject, L"JvFq.CFqOleDataObject.1", L"JvFq.CFqOleDataObject",
         L"CFqCoOleDataObject Object", &IID_IDataObject},
    };
    for (const auto &row : rows) {
        // Zeroed first, so that a name the call leaves unset fails the comparison instead of being
        // read as garbage.
        FqClassNames names = {};
        FqGetClassNames(row.cls, names);
        EXPECT_STREQ(names.progId, row.progId);
        EXPECT_STREQ(names.versionIndependentProgId, row.versionIndependent);
        EXPECT_STREQ(names.friendlyName, row.friendly);

        ASSERT_TRUE(FqHasComCreator(row.cls));
        IUnknown *object = nullptr;
        // The null outer object means no aggregation. Receiving either interface in an IUnknown
        // pointer works because every COM interface starts with the methods of IUnknown, and
        // Release is all that is used here.
        ASSERT_EQ(FqCreateComInstance(row.cls, nullptr, *row.iid, reinterpret_cast<void **>(&object)), S_OK);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Release(), 0u);
    }
}

// A data object holding a block of the given bytes, stored the way the drag start stores it.
IDataObject *HoldingObject(const Bytes &bytes)
{
    IDataObject *data = nullptr;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
    // cannot stand in a function that returns one. Callers check the pointer themselves and
    // release the object.
    EXPECT_TRUE(CreateDragObjects(nullptr, &data, static_cast<DWORD>(bytes.size()), bytes.data()));
    return data;
}

// No target device, the content aspect and index -1 (all of the data) stay fixed, so the cases
// differ only in format and medium.
FORMATETC Format(CLIPFORMAT cf, DWORD tymed) { return FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, tymed}; }

// Keeps at most n bytes, so that a tail beyond the stored length does not count in a comparison.
// With n = 40, a 48-byte block is cut to 40 and can match; a 30-byte block stays at 30 and fails,
// with no read past its end.
Bytes Prefix(const Bytes &bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + std::min(n, bytes.size())); }

// Forty bytes with no value repeated, so a shifted, shortened or mixed-up copy cannot compare
// equal.
const Bytes kFirst = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                      25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};

// The two null flags replace an argument at the call; the remaining columns are filled in even
// then.
struct GetDataCase {
    const char *name;
    bool nullFormat, nullMedium;
    CLIPFORMAT cf; // 0: the private format
    DWORD formatTymed;
    DWORD mediumTymed;
    HRESULT expected;
};

TEST(OleDataObject, GetDataRules)
{
    // Each refused row differs from the first one in a single point, so a failure names the rule
    // that broke. The caller has to preset the medium's type to TYMED_HGLOBAL: leaving it
    // TYMED_NULL is refused, and every refusal is a plain E_FAIL.
    const GetDataCase cases[] = {
        {"private, both HGLOBAL", false, false, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, S_OK},
        {"medium type not preset", false, false, 0, TYMED_HGLOBAL, TYMED_NULL, E_FAIL},
        {"medium preset to a stream", false, false, 0, TYMED_HGLOBAL, TYMED_ISTREAM, E_FAIL},
        {"format asks a stream", false, false, 0, TYMED_ISTREAM, TYMED_HGLOBAL, E_FAIL},
        {"file list format", false, false, CF_HDROP, TYMED_HGLOBAL, TYMED_HGLOBAL, E_FAIL},
        {"text format", false, false, CF_UNICODETEXT, TYMED_HGLOBAL, TYMED_HGLOBAL, E_FAIL},
        {"no format", true, false, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, E_FAIL},
        {"no medium", false, true, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, E_FAIL},
    };
    IDataObject *data = HoldingObject(kFirst);
    ASSERT_NE(data, nullptr);
    for (const auto &c : cases) {
        FORMATETC format = Format(c.cf ? c.cf : DragFormat(), c.formatTymed);
        // Zeroed so that the null check after a refusal means something: GetData must not leave a
        // handle in a medium it turned down.
        STGMEDIUM medium = {};
        medium.tymed = c.mediumTymed;
        EXPECT_EQ(data->GetData(c.nullFormat ? nullptr : &format, c.nullMedium ? nullptr : &medium), c.expected)
            << c.name;
        if (c.expected == S_OK) {
            ASSERT_NE(medium.hGlobal, nullptr);
            // Without a releaser, ReleaseStgMedium frees the HGLOBAL itself, which is how
            // ownership passes to the caller.
            EXPECT_EQ(medium.pUnkForRelease, nullptr);
            EXPECT_EQ(Prefix(ReadBlock(medium.hGlobal), kFirst.size()), kFirst) << c.name;
            // The caller's own copy: freeing it leaves the object's block alone.
            ReleaseStgMedium(&medium);
            STGMEDIUM again = {};
            again.tymed = TYMED_HGLOBAL;
            ASSERT_EQ(data->GetData(&format, &again), S_OK);
            EXPECT_EQ(Prefix(ReadBlock(again.hGlobal), kFirst.size()), kFirst);
            ReleaseStgMedium(&again);
        } else {
            EXPECT_EQ(medium.hGlobal, nullptr) << c.name;
        }
    }
    data->Release();

    // Nothing stored yet: nothing to hand out.
    IDataObject *empty = nullptr;
    // Length 0 still creates the object, only without a block. The request that follows is the
    // accepted one from the table, so the missing block is the sole reason for E_FAIL.
    ASSERT_TRUE(CreateDragObjects(nullptr, &empty, 0, nullptr));
    FORMATETC format = Format(DragFormat(), TYMED_HGLOBAL);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(empty->GetData(&format, &medium), E_FAIL);
    EXPECT_EQ(medium.hGlobal, nullptr);
    empty->Release();
}

// nullBlock empties only the medium's handle; a real block is made for that row too and freed like
// the others. release is passed on as the last argument of SetData.
struct SetDataCase {
    const char *name;
    bool nullFormat, nullMedium, nullBlock;
    CLIPFORMAT cf;
    DWORD formatTymed, mediumTymed;
    BOOL release;
};

TEST(OleDataObject, SetDataRefusalsKeepTheOldBlockAndLeaveTheNewOneToTheCaller)
{
    // The first row is right in everything but release: the object accepts a block only when
    // ownership comes with it. The others pass TRUE, and still the block must stay with the caller
    // because the call fails.
    const SetDataCase refused[] = {
        {"release FALSE", false, false, false, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, FALSE},
        {"no format", true, false, false, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, TRUE},
        {"no medium", false, true, false, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, TRUE},
        {"null block", false, false, true, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, TRUE},
        {"file list format", false, false, false, CF_HDROP, TYMED_HGLOBAL, TYMED_HGLOBAL, TRUE},
        {"format asks a stream", false, false, false, 0, TYMED_ISTREAM, TYMED_HGLOBAL, TRUE},
        {"medium is a stream", false, false, false, 0, TYMED_HGLOBAL, TYMED_ISTREAM, TRUE},
    };
    IDataObject *data = HoldingObject(kFirst);
    ASSERT_NE(data, nullptr);
    const Bytes replacement = {0xAA, 0xBB, 0xCC};
    for (const auto &c : refused) {
        // A new block for each row, since the row frees it at its end.
        HGLOBAL block = GlobalFromBuffer(static_cast<DWORD>(replacement.size()), replacement.data());
        ASSERT_NE(block, nullptr);
        FORMATETC format = Format(c.cf ? c.cf : DragFormat(), c.formatTymed);
        STGMEDIUM medium = {};
        medium.tymed = c.mediumTymed;
        // hGlobal shares a union with the stream pointer, so in the row whose medium claims to be
        // a stream this handle must not be used or released as one.
        medium.hGlobal = c.nullBlock ? nullptr : block;
        EXPECT_EQ(data->SetData(c.nullFormat ? nullptr : &format, c.nullMedium ? nullptr : &medium, c.release), E_FAIL)
            << c.name;

        // The block is still the caller's and intact; the object still hands out its old one.
        EXPECT_EQ(ReadBlock(block), replacement) << c.name;
        // GlobalFree returns null on success, so the handle was still valid and SetData had not
        // freed it.
        EXPECT_EQ(GlobalFree(block), nullptr) << c.name;
        // A separate format, because the one above may be the very thing that was refused, such as
        // CF_HDROP.
        FORMATETC get = Format(DragFormat(), TYMED_HGLOBAL);
        STGMEDIUM out = {};
        out.tymed = TYMED_HGLOBAL;
        ASSERT_EQ(data->GetData(&get, &out), S_OK) << c.name;
        EXPECT_EQ(Prefix(ReadBlock(out.hGlobal), kFirst.size()), kFirst) << c.name;
        ReleaseStgMedium(&out);
    }

    // Accepted: the new block replaces the old one.
    HGLOBAL block = GlobalFromBuffer(static_cast<DWORD>(replacement.size()), replacement.data());
    FORMATETC format = Format(DragFormat(), TYMED_HGLOBAL);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    // From here on the object owns the block, so the test does not free it.
    ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
    STGMEDIUM out = {};
    out.tymed = TYMED_HGLOBAL;
    ASSERT_EQ(data->GetData(&format, &out), S_OK);
    // A different handle shows that GetData copies rather than lends the stored block, which the
    // caller's ReleaseStgMedium would otherwise free under the object.
    EXPECT_NE(out.hGlobal, block);
    EXPECT_EQ(ReadBlock(out.hGlobal), replacement);
    ReleaseStgMedium(&out);
    data->Release();
}

TEST(OleDataObject, SetDataWithAReleaserKeepsACopyAndReleasesTheMedium)
{
    IDataObject *data = HoldingObject(kFirst);
    ASSERT_NE(data, nullptr);
    CountingUnknown owner;
    const Bytes lent = {9, 8, 7, 6};
    HGLOBAL block = GlobalFromBuffer(static_cast<DWORD>(lent.size()), lent.data());
    // SetData has to give this reference back exactly once, which brings the count to the 1
    // checked below; a second release would take it lower.
    owner.AddRef(); // the medium's reference
    FORMATETC format = Format(DragFormat(), TYMED_HGLOBAL);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    medium.pUnkForRelease = &owner;
    ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
    EXPECT_EQ(owner.refs, 1u);
    EXPECT_EQ(ReadBlock(block), lent); // still the owner's, untouched
    // Freed before the next GetData on purpose: the bytes can then only come from the object's own
    // copy.
    GlobalFree(block);

    STGMEDIUM out = {};
    out.tymed = TYMED_HGLOBAL;
    ASSERT_EQ(data->GetData(&format, &out), S_OK);
    EXPECT_EQ(ReadBlock(out.hGlobal), lent);
    ReleaseStgMedium(&out);
    data->Release();
}

// Two results for each question, one from an object with nothing stored and one from an object
// holding a block.
struct QueryCase {
    const char *name;
    bool nullFormat;
    CLIPFORMAT cf;
    DWORD tymed;
    HRESULT whenEmpty, whenHeld;
};

TEST(OleDataObject, QueryGetDataAnswersOnlyWhatIsHeld)
{
    // The rows also fix the order of the checks. A null format gives E_INVALIDARG even when empty;
    // next come the format and whether a block is held, both DV_E_FORMATETC; the medium is last.
    // So the private format as a stream gives DV_E_FORMATETC when empty and DV_E_TYMED when held.
    // The medium is tested as a bit mask: TYMED_HGLOBAL | TYMED_ISTREAM is 1 | 4 = 5, which
    // contains the 1 it needs.
    const QueryCase cases[] = {
        {"private block", false, 0, TYMED_HGLOBAL, DV_E_FORMATETC, S_OK},
        {"private, any of several media", false, 0, TYMED_HGLOBAL | TYMED_ISTREAM, DV_E_FORMATETC, S_OK},
        {"private as a stream", false, 0, TYMED_ISTREAM, DV_E_FORMATETC, DV_E_TYMED},
        {"file list", false, CF_HDROP, TYMED_HGLOBAL, DV_E_FORMATETC, DV_E_FORMATETC},
        {"text", false, CF_UNICODETEXT, TYMED_HGLOBAL, DV_E_FORMATETC, DV_E_FORMATETC},
        {"no format", true, 0, TYMED_HGLOBAL, E_INVALIDARG, E_INVALIDARG},
    };
    IDataObject *empty = nullptr;
    ASSERT_TRUE(CreateDragObjects(nullptr, &empty, 0, nullptr));
    IDataObject *held = HoldingObject(kFirst);
    ASSERT_NE(held, nullptr);
    for (const auto &c : cases) {
        FORMATETC format = Format(c.cf ? c.cf : DragFormat(), c.tymed);
        EXPECT_EQ(empty->QueryGetData(c.nullFormat ? nullptr : &format), c.whenEmpty) << c.name;
        EXPECT_EQ(held->QueryGetData(c.nullFormat ? nullptr : &format), c.whenHeld) << c.name;
    }
    empty->Release();
    held->Release();
}

TEST(OleDataObject, ReservedMethodsAreNotImplemented)
{
    IDataObject *data = HoldingObject(kFirst);
    ASSERT_NE(data, nullptr);
    FORMATETC format = Format(DragFormat(), TYMED_HGLOBAL), out = {};
    STGMEDIUM medium = {};
    IEnumFORMATETC *formats = nullptr;
    IEnumSTATDATA *advises = nullptr;
    DWORD connection = 0;
    EXPECT_EQ(data->GetDataHere(&format, &medium), E_NOTIMPL);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&format, &out), E_NOTIMPL);
    // As the formats cannot be listed, a drop target has to ask for the private one by name
    // through QueryGetData or GetData.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), E_NOTIMPL);
    EXPECT_EQ(data->DAdvise(&format, 0, nullptr, &connection), E_NOTIMPL);
    EXPECT_EQ(data->DUnadvise(1), E_NOTIMPL);
    EXPECT_EQ(data->EnumDAdvise(&advises), E_NOTIMPL);
    data->Release();
}

TEST(CreateDragObjects, HandsOutWhatWasAskedWithOneReference)
{
    const BYTE bytes[] = {1, 2, 3};
    // stored is true only where a data object is wanted and both length and bytes are given.
    struct Case {
        bool wantSource, wantData;
        DWORD length;
        const BYTE *bytes;
        bool stored;
    } cases[] = {
        {true, true, 3, bytes, true},
        {false, true, 3, bytes, true},
        {true, false, 3, bytes, false},
        {true, true, 0, bytes, false},   // no length: nothing to store, still TRUE
        {true, true, 3, nullptr, false}, // no bytes
        {false, false, 3, bytes, false},
    };
    for (const auto &c : cases) {
        // The outputs start at the invalid address 1 rather than null, so the routine must
        // overwrite them without reading or releasing what was there.
        IDropSource *source = reinterpret_cast<IDropSource *>(1);
        IDataObject *data = reinterpret_cast<IDataObject *>(1);
        EXPECT_TRUE(CreateDragObjects(c.wantSource ? &source : nullptr, c.wantData ? &data : nullptr, c.length, c.bytes));
        if (c.wantSource) {
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->Release(), 0u);
        }
        if (c.wantData) {
            ASSERT_NE(data, nullptr);
            FORMATETC format = Format(DragFormat(), TYMED_HGLOBAL);
            // QueryGetData serves as the probe for a stored block, since it answers S_OK only when
            // one is held.
            EXPECT_EQ(data->QueryGetData(&format), c.stored ? S_OK : DV_E_FORMATETC);
            EXPECT_EQ(data->Release(), 0u);
        }
    }
}

TEST(GlobalFromBuffer, CopiesIntoAMoveableBlock)
{
    const BYTE bytes[] = {0x10, 0x20, 0x30, 0x40, 0x50};
    HGLOBAL block = GlobalFromBuffer(sizeof(bytes), bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ReadBlock(block), Bytes(bytes, bytes + sizeof(bytes)));
    // GlobalFlags reports a bad handle through this bit, so 0 means the handle is valid.
    EXPECT_EQ(GlobalFlags(block) & GMEM_INVALID_HANDLE, 0u);
    // A moveable block's handle is not its address.
    void *p = GlobalLock(block);
    // For a fixed block the handle and the pointer would be equal, so this comparison tells the
    // two kinds apart.
    EXPECT_NE(p, static_cast<void *>(block));
    GlobalUnlock(block);
    GlobalFree(block);

    // Either missing input yields a null handle, not an empty block, so callers can take null as
    // nothing to store.
    EXPECT_EQ(GlobalFromBuffer(0, bytes), nullptr);
    EXPECT_EQ(GlobalFromBuffer(5, nullptr), nullptr);
}

} // namespace
