/*
 * Pins the binary layout of the frame message records: the size that belongs to each message id,
 * the size of each typed record, the offsets of its fields and what the initialisers write. Tables
 * hold the expected numbers and the tests walk them against FqFrameMsgSize, sizeof and offsetof.
 * The id table and the record table meet through FqFrameMsgSize, so a new id needs an entry in
 * both. The last tests fill records with junk first, so that a word left unwritten is noticed.
 */
#include <gtest/gtest.h>

#include <stddef.h>

#include <string>

#include "fq/FqFrameMsg.h"

namespace {

// A run of ids, both ends included, that share one record size in bytes.
struct FamilyRow {
    DWORD first;
    DWORD last;
    DWORD size;
};

// Every assigned id by family; the gaps inside a run are not assigned.
const FamilyRow kFamilies[] = {
    {101, 111, 32}, {113, 115, 32}, {201, 206, 32}, {601, 603, 32}, {801, 808, 32}, {811, 811, 32},
    {901, 901, 40}, {903, 903, 40}, {905, 934, 40},
    {1001, 1003, 24}, {1201, 1212, 24}, {1301, 1305, 24},
    {501, 503, 48}, {701, 704, 48}, {1101, 1104, 48}, {1106, 1112, 48},
    {401, 403, 56},
};

// The neighbours on both sides of each run, the holes such as 112, 902 and 1105, and zero.
// FqFrameMsgSize must answer 0 for them, so a run that grows by one id has to give up its
// neighbour here.
const DWORD kUnassigned[] = {0, 100, 112, 116, 200, 207, 400, 404, 500, 504, 600, 604, 700, 705,
                             800, 809, 810, 812, 900, 902, 904, 935, 1000, 1004, 1100, 1105, 1113,
                             1200, 1213, 1300, 1306};

// The offset is computed by the compiler and the expected one is written by hand; the field text
// only labels a failure.
struct LayoutRow {
    const char *field;
    size_t offset;
    size_t expected;
};

// Builds the label from the type and field names, so "tagMouseArg.x" comes from the same tokens
// that offsetof uses. A nested field such as rcLimits.right works too.
#define FIELD(T, f, at) {#T "." #f, offsetof(T, f), at}

// The payload starts at byte 16, after the words that hold the id at 0 and the size at 8.
// Rectangles are checked at an inner edge as well, which also fixes the width of their members: in
// tagDragBeginArg rcLimits starts at 36, so right is at 36 + 8 = 44 and bottom at 48.
// tagOleDropArg leaves four bytes between pdwEffect at 32 and dwLength at 36, so a wider field
// there would shift what follows.
const LayoutRow kLayouts[] = {
    FIELD(tagBaseArg, dwMsgId, 0), FIELD(tagBaseArg, dwSize, 8), FIELD(tagBaseArg, dwParam, 16),
    FIELD(tagMouseArg, x, 16), FIELD(tagMouseArg, y, 20), FIELD(tagMouseArg, dwKeyState, 24),
    FIELD(tagMouseWheelArg, nDelta, 24), FIELD(tagMouseWheelArg, dwKeyState, 28),
    FIELD(tagMouseButtonDownArg, dwDoubleClick, 24), FIELD(tagMouseButtonDownArg, dwKeyState, 28),
    FIELD(tagSetCursorArg, dwHitTest, 16), FIELD(tagSetCursorArg, x, 20), FIELD(tagSetCursorArg, y, 24),
    FIELD(tagMouseActivateArg, hwndTop, 16), FIELD(tagMouseActivateArg, dwMouseMsg, 24),
    FIELD(tagCharArg, dwChar, 16), FIELD(tagCharArg, nRepeat, 20),
    FIELD(tagHotKeyArg, dwModifiers, 20), FIELD(tagHotKeyArg, dwVirtualKey, 24),
    FIELD(tagKeyArg, dwVirtualKey, 16), FIELD(tagKeyArg, dwDown, 20), FIELD(tagKeyArg, nRepeat, 24),
    FIELD(tagKeyArg, dwFlags, 28),
    FIELD(tagDragBeginArg, dwKeyState, 24), FIELD(tagDragBeginArg, dwLimitsValid, 32),
    FIELD(tagDragBeginArg, rcLimits, 36), FIELD(tagDragBeginArg, rcLimits.right, 44),
    FIELD(tagDragBeginArg, rcLimits.bottom, 48),
    FIELD(tagDragMoveArg, dwActive, 32),
    FIELD(tagTrackBeginArg, dwLimitsValid, 28), FIELD(tagTrackBeginArg, rcLimits.right, 40),
    FIELD(tagTrackBeginArg, rcLimits.bottom, 44),
    FIELD(tagTrackMoveArg, dwActive, 28),
    FIELD(tagOleDragQueryFrameArg, pFrame, 16),
    FIELD(tagOleDragBeginArg, dwAllow, 16), FIELD(tagOleDragBeginArg, dwLength, 20), FIELD(tagOleDragBeginArg, pData, 24),
    FIELD(tagOleDragEndArg, dwLength, 16), FIELD(tagOleDragEndArg, pData, 20),
    FIELD(tagOleDragEnterArg, pDataObject, 16), FIELD(tagOleDragEnterArg, x, 24), FIELD(tagOleDragEnterArg, pdwEffect, 32),
    FIELD(tagOleDragOverArg, dwKeyState, 16), FIELD(tagOleDragOverArg, pdwEffect, 28),
    FIELD(tagOleDropArg, pdwEffect, 32), FIELD(tagOleDropArg, dwLength, 36), FIELD(tagOleDropArg, pData, 40),
    FIELD(tagNcCalcSizeArg, lParam, 20), FIELD(tagNcHitTestArg, y, 20),
    FIELD(tagNcButtonDownArg, dwZero, 16), FIELD(tagNcButtonDownArg, x, 20), FIELD(tagNcButtonDownArg, dwHitTest, 28),
    FIELD(tagNcButtonArg, dwHitTest, 24), FIELD(tagNcPaintArg, hrgnUpdate, 16),
    FIELD(tagPaintArg, hCanvas, 16), FIELD(tagPaintArg, rcPaint, 20), FIELD(tagPaintArg, rcPaint.bottom, 32),
    FIELD(tagSizeArg, dwType, 16), FIELD(tagSizeArg, nHeight, 24),
    FIELD(tagMinMaxInfoArg, pInfo, 20),
    FIELD(tagCloseArg, dwCancel, 16), FIELD(tagCloseArg, wParam, 20),
    FIELD(tagFocusWindowArg, hwndOther, 16),
    FIELD(tagNotifyArg, pHeader, 20),
    FIELD(tagCommandArg, hwndControl, 20), FIELD(tagCommandArg, dwCode, 24),
    FIELD(tagWindowPosChangingArg, pPos, 20),
    FIELD(tagActivateArg, dwMinimized, 24), FIELD(tagActivateAppArg, dwThreadId, 20),
    FIELD(tagDisplayChangeArg, dwBitsPerPixel, 24),
    FIELD(tagCtlColorArg, dwKind, 24), FIELD(tagItemArg, pItem, 20),
    FIELD(tagParentChangeArg, pParent, 16), FIELD(tagSetTextArg, pszText, 20), FIELD(tagLockArg, dwLock, 16),
    FIELD(tagAlphaChangeArg, dwAlpha, 16), FIELD(tagShowWindowArg, dwStatus, 20),
    FIELD(tagSysCommandArg, y, 24), FIELD(tagPrePaintArg, rcVisible, 16), FIELD(tagPrePaintArg, rcVisible.bottom, 28),
    FIELD(tagMovingArg, prcWindow, 16),
    FIELD(tagControlArg, dwValue, 16),
    FIELD(tagSizeChangeArg, nOldWidth, 16), FIELD(tagSizeChangeArg, nNewHeight, 28),
    FIELD(tagLocationChangeArg, nNewX, 24), FIELD(tagZOrderChangeArg, pFrame, 16),
    FIELD(tagRectChangeArg, rcOld, 16), FIELD(tagRectChangeArg, rcNew, 32), FIELD(tagRectChangeArg, rcNew.bottom, 44),
    FIELD(tagStateChangeArg, dwValue, 16), FIELD(tagQueryWindowRegionArg, hrgn, 16),
    FIELD(tagImeArg, wParam, 16), FIELD(tagImeArg, lParam, 20),
};

#undef FIELD

// One record type with the ids that carry it; types of equal size stay separate rows so that a
// failure names the type.
struct RecordRow {
    const char *type;
    size_t size;
    std::vector<DWORD> ids;
};

// The arguments after the type become the id list, so one row can serve several messages.
#define RECORD(T, ...) {#T, sizeof(T), {__VA_ARGS__}}

// Ids that use a bare record, without a typed payload of their own, are listed under tagBaseArg40
// and tagBaseArg24.
const RecordRow kRecords[] = {
    RECORD(tagMouseArg, 101, 102, 103, 106, 108, 109, 110, 113, 114),
    RECORD(tagMouseWheelArg, 104), RECORD(tagMouseButtonDownArg, 105, 107), RECORD(tagSetCursorArg, 111),
    RECORD(tagMouseActivateArg, 115), RECORD(tagCharArg, 201), RECORD(tagHotKeyArg, 202),
    RECORD(tagKeyArg, 203, 204, 205, 206),
    RECORD(tagDragBeginArg, 401), RECORD(tagDragMoveArg, 402, 403),
    RECORD(tagTrackBeginArg, 501), RECORD(tagTrackMoveArg, 502, 503),
    RECORD(tagOleDragBeginArg, 601), RECORD(tagOleDragEndArg, 602), RECORD(tagOleDragQueryFrameArg, 603),
    RECORD(tagOleDragEnterArg, 701), RECORD(tagOleDragOverArg, 702, 703), RECORD(tagOleDropArg, 704),
    RECORD(tagNcActivateArg, 801), RECORD(tagNcCalcSizeArg, 802), RECORD(tagNcHitTestArg, 803),
    RECORD(tagNcButtonDownArg, 804, 807), RECORD(tagNcButtonArg, 805, 806, 808), RECORD(tagNcPaintArg, 811),
    RECORD(tagPaintArg, 901, 922, 923), RECORD(tagSizeArg, 903), RECORD(tagMinMaxInfoArg, 905),
    RECORD(tagCloseArg, 906), RECORD(tagFocusWindowArg, 907, 908), RECORD(tagNotifyArg, 909),
    RECORD(tagCommandArg, 910), RECORD(tagWindowPosChangingArg, 912), RECORD(tagActivateArg, 913),
    RECORD(tagEnableWindowArg, 914), RECORD(tagActivateAppArg, 915), RECORD(tagDisplayChangeArg, 916),
    RECORD(tagCtlColorArg, 917), RECORD(tagItemArg, 918, 919, 920, 921), RECORD(tagParentChangeArg, 924),
    RECORD(tagSetTextArg, 925), RECORD(tagLockArg, 926), RECORD(tagAlphaChangeArg, 928),
    RECORD(tagShowWindowArg, 929), RECORD(tagSysCommandArg, 930), RECORD(tagPrePaintArg, 933),
    RECORD(tagMovingArg, 934), RECORD(tagBaseArg40, 911, 927, 931, 932),
    RECORD(tagControlArg, 1001, 1002, 1003),
    RECORD(tagSizeChangeArg, 1101), RECORD(tagLocationChangeArg, 1102), RECORD(tagZOrderChangeArg, 1103),
    RECORD(tagRectChangeArg, 1104, 1109), RECORD(tagStateChangeArg, 1106, 1108, 1110, 1111, 1112),
    RECORD(tagQueryWindowRegionArg, 1107),
    RECORD(tagImeArg, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212),
    RECORD(tagBaseArg24, 1301, 1302, 1303, 1304, 1305),
};

#undef RECORD

// Checks an initialiser that takes only the record: it must return its argument, zero the whole
// record and store the size in word 2, which is byte 8. The id in word 0 stays zero, since no id
// is passed. T is named at each call, and a size that does not match sizeof(T) fails.
template <class T>
void ExpectClearedWithSize(T *(*init)(T *), DWORD size)
{
    T record;
    // Junk in each byte makes a word that the initialiser skips differ from the expected zero.
    memset(&record, 0xCD, sizeof(record));
    EXPECT_EQ(&record, init(&record));
    const DWORD *words = reinterpret_cast<const DWORD *>(&record);
    EXPECT_EQ(size, sizeof(record));
    // Goes word by word over the full record, for example 6 words for 24 bytes and 14 for 56, so
    // the tail is covered too.
    for (size_t i = 0; i < sizeof(record) / 4; ++i)
        EXPECT_EQ(i == 2 ? size : 0u, words[i]) << "word " << i << " of the " << size << "-byte record";
}

} // namespace

TEST(FrameMessages, EveryIdHasTheSizeOfItsFamily)
{
    int assigned = 0;
    for (const FamilyRow &row : kFamilies)
        for (DWORD id = row.first; id <= row.last; ++id) {
            if (id == 902 || id == 904)
                continue;
            EXPECT_EQ(row.size, FqFrameMsgSize(id)) << "id " << id;
            ++assigned;
        }
    // Guards the table itself against a lost or widened row. By size the runs hold 32 ids of 32
    // bytes, 32 of 40, 20 of 24, 18 of 48 and 3 of 56, together 105.
    EXPECT_EQ(105, assigned);
    for (DWORD id : kUnassigned)
        EXPECT_EQ(0u, FqFrameMsgSize(id)) << "id " << id;
}

// Compares the compiled size of each type with the size looked up for its ids. A field added to a
// record that pushes it beyond its family's size fails here. Nothing counts the ids, so one
// missing from kRecords goes unchecked.
TEST(FrameMessages, TypedRecordsHaveTheSizeOfTheirIdsFamily)
{
    for (const RecordRow &row : kRecords)
        for (DWORD id : row.ids)
            EXPECT_EQ(FqFrameMsgSize(id), row.size) << row.type << " for id " << id;
}

// Sizes alone would not show two fields that changed places; the offsets do.
TEST(FrameMessages, PayloadWordsSitWhereTheLayoutSays)
{
    for (const LayoutRow &row : kLayouts)
        EXPECT_EQ(row.expected, row.offset) << row.field;
}

TEST(FrameMessages, InitialisersClearEverythingButTheSizeWord)
{
    ExpectClearedWithSize<tagBaseArg24>(&InitBaseArg24, 24);
    ExpectClearedWithSize<tagBaseArg>(&InitBaseArg, 32);
    ExpectClearedWithSize<tagBaseArg40>(&InitBaseArg40, 40);
    ExpectClearedWithSize<tagBaseArg48>(&InitBaseArg48, 48);
    ExpectClearedWithSize<tagBaseArg56>(&InitBaseArg56, 56);
}

// Follows one record from junk to its final words. Unlike the plain initialisers above, this one
// also takes an id, which lands in word 0.
TEST(FrameMessages, TypedInitialiserSetsIdAndSizeAndLeavesUnnamedWordsZero)
{
    tagDragBeginArg drag;
    memset(&drag, 0xCD, sizeof(drag));
    // Has to come before the assignments below, because it clears the record and would wipe them.
    FqInitFrameMsg(&drag, FQMSG_DRAGBEGIN);
    drag.x = 5;
    drag.y = 6;
    drag.dwLimitsValid = 1;
    drag.rcLimits = {0, 0, 300, 200};
    const DWORD *words = reinterpret_cast<const DWORD *>(FqBaseArg(&drag));
    // Fourteen words make the 56 bytes of this family. Word 0 is the id 401, word 2 the size,
    // words 4 and 5 are x and y, and word 8 at byte 32 is dwLimitsValid. The rectangle fills words
    // 9 to 12, which puts 300 in word 11 and 200 in word 12. Word 6 is dwKeyState, left unset
    // here, and must be zero like the words without a name.
    const DWORD expected[14] = {401, 0, 56, 0, 5, 6, 0, 0, 1, 0, 0, 300, 200, 0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(expected[i], words[i]) << "word " << i;
}
