/*
 * Checks the state report from its bit fields up to the bytes and files it produces. The plain
 * tests work in memory: they pick a report type, set fields and compare whole 16-bit words, or
 * count and read back by key. The fixture tests also go through the ini section, the state file
 * and the report file, under folders held by the base fixture. A report type has to be selected
 * before fields are set or parameters written, and loading replaces what the object held.
 */
#include "AUStateReport.h"

#include "EngineRootsFixture.h"

#include <string>
#include <vector>

namespace {

class StateReportTest : public EngineRootsTest
{
};

struct Field
{
    // Bit positions count from 1 and include both ends; word is the GetParam index, 0 or 1. {14,
    // 15, 0} is two bits wide, holds at most 3 and covers 0x6000 of word 0.
    int low, high, word;
};

// The field tables of the three report types.
const std::vector<Field> kTables[3] = {
    {{16, 16, 0}, {14, 15, 0}, {13, 13, 0}, {12, 12, 0}, {11, 11, 0}, {10, 10, 0}, {9, 9, 0}, {8, 8, 0},
     {7, 7, 0}, {16, 16, 1}, {14, 15, 1}, {13, 13, 1}, {12, 12, 1}, {11, 11, 1}, {8, 10, 1}},
    {{16, 16, 0}, {15, 15, 0}, {14, 14, 0}, {13, 13, 0}, {12, 12, 0}, {11, 11, 0}, {10, 10, 0}, {16, 16, 1},
     {15, 15, 1}, {14, 14, 1}, {13, 13, 1}, {12, 12, 1}, {11, 11, 1}, {10, 10, 1}, {7, 9, 1}},
    {{15, 16, 0}, {14, 14, 0}, {12, 13, 0}, {11, 11, 0}, {15, 16, 1}, {14, 14, 1}, {13, 13, 1}, {12, 12, 1},
     {9, 11, 1}},
};

// High byte first, whatever the machine's own byte order: 0xA4004000 gives A4 00 40 00.
std::string Be32(DWORD v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Be16(WORD v)
{
    return {char(v >> 8), char(v)};
}

std::string Bytes(const CByteArray& a)
{
    // The size is passed because packets contain zero bytes, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(a.GetData()), size_t(a.GetSize()));
}

}  // namespace

TEST(StateReportFields, EveryFieldOfEveryType)
{
    for (int type = 3; type <= 5; ++type)
    {
        const std::vector<Field>& table = kTables[type - 3];
        for (size_t i = 0; i < table.size(); ++i)
        {
            // A new report for each field, so the zero checks below can't be upset by bits of the
            // field before.
            CAUStateReport report;
            report.SelectReportType(type);
            ASSERT_TRUE(report.IsActive());
            const Field& f = table[i];
            const UINT width = f.high - f.low + 1;
            // The largest value that fits, so max + 1 is the smallest that must be refused: a
            // three-bit field takes 7 and refuses 8.
            const UINT max = (1u << width) - 1;
            // Too wide a value is refused and changes nothing.
            EXPECT_FALSE(report.SetReportField(int(i), max + 1));
            EXPECT_EQ(0, report.GetParam(0));
            EXPECT_EQ(0, report.GetParam(1));
            EXPECT_TRUE(report.SetReportField(int(i), max));
            // The shift is low - 1 because positions start at 1: {8, 10, 1} gives 7 << 7 = 0x0380.
            const WORD mask = WORD(max << (f.low - 1));
            EXPECT_EQ(f.word == 0 ? mask : 0, report.GetParam(0)) << type << " " << i;
            EXPECT_EQ(f.word == 1 ? mask : 0, report.GetParam(1)) << type << " " << i;
            // Setting the field again clears its old bits and leaves the others.
            report.SetReportField(-3, 0xFFFF);
            // Indexes -3 and -2 write words 0 and 1 whole. With all bits set, clearing one field
            // shows exactly which bits it touches.
            report.SetReportField(-2, 0xFFFF);
            EXPECT_TRUE(report.SetReportField(int(i), 0));
            // ~mask is computed as int and comes out negative; the cast brings it back to the 16
            // bits that the word holds.
            EXPECT_EQ(f.word == 0 ? WORD(~mask) : 0xFFFF, report.GetParam(0));
            EXPECT_EQ(f.word == 1 ? WORD(~mask) : 0xFFFF, report.GetParam(1));
        }
        CAUStateReport report;
        report.SelectReportType(type);
        // The first index past the table and the first below the whole-word indexes -3 to -1 are
        // both refused.
        EXPECT_FALSE(report.SetReportField(int(table.size()), 1));
        EXPECT_FALSE(report.SetReportField(-4, 1));
    }
}

TEST(StateReportFields, NamedCases)
{
    CAUStateReport report;
    report.SelectReportType(3);
    EXPECT_TRUE(report.SetReportField(1, 3));
    EXPECT_EQ(0x6000, report.GetParam(0));  // bits 14 and 15
    EXPECT_FALSE(report.SetReportField(1, 4));
    EXPECT_EQ(0x6000, report.GetParam(0));

    report.SelectReportType(5);
    EXPECT_EQ(0, report.GetParam(0));  // selecting zeroes the words
    // Index 8 is the last field of type 5, three bits from bit 9: 7 << 8 = 0x0700. Index 9 is
    // therefore refused below.
    EXPECT_TRUE(report.SetReportField(8, 7));
    EXPECT_EQ(0x0700, report.GetParam(1));  // bits 9 to 11
    EXPECT_FALSE(report.SetReportField(9, 1));
    EXPECT_TRUE(report.SetReportField(-2, 0xFFFF));
    EXPECT_EQ(65535, report.GetParam(1));
    // A whole-word write cuts the value to its low 16 bits, where a bit field would refuse it.
    EXPECT_TRUE(report.SetReportField(-1, 0x12345));
    EXPECT_EQ(0x2345, report.GetParam(2));

    // An unknown type turns the report inactive but, unlike a valid selection, leaves the words
    // alone: word 1 still reads 65535 below.
    report.SelectReportType(6);
    EXPECT_FALSE(report.IsActive());
    EXPECT_FALSE(report.SetReportField(-2, 1));
    EXPECT_EQ(65535, report.GetParam(1));
}

TEST(StateReportCounters, SixteenBitCountersAndFlags)
{
    CAUStateReport report;
    EXPECT_EQ(0, report.GetCounter(L"wTestBtnCount"));
    report.IncreaseCounter(L"wTestBtnCount");
    report.IncreaseCounter(L"wTestBtnCount");
    EXPECT_EQ(2, report.GetCounter(L"wTestBtnCount"));
    // One step below the wrap: the next increase gives 0 and does not stop at the maximum.
    report.SetCounter(L"wClickURLCount", 65535);
    report.IncreaseCounter(L"wClickURLCount");
    EXPECT_EQ(0, report.GetCounter(L"wClickURLCount"));
    report.SetCounter(L"dwDownloadSpeed", 0x12345);
    EXPECT_EQ(0x2345, report.GetCounter(L"dwDownloadSpeed"));
    report.OrCounter(L"wAUDPManuGeneral", 0x0101);
    report.OrCounter(L"wAUDPManuGeneral", 0x0010);
    EXPECT_EQ(0x0111, report.GetCounter(L"wAUDPManuGeneral"));

    // Every counter is a 16-bit value, "dwDownloadSpeed" included.
    for (const wchar_t* key : {L"wTestBtnCount", L"wClickURLCount", L"dwDownloadSpeed", L"wAUDPManuGeneral"})
    {
        DWORD type = 0;
        EXPECT_EQ(S_OK, report.GetState()->GetType(key, &type));
        EXPECT_EQ(4u, type) << key;
    }

    EXPECT_FALSE(report.GetFinishFlag());
    EXPECT_FALSE(report.GetNextUpdateAndNowRp());
    report.SetFinishFlag(TRUE);
    report.SetNextUpdateAndNowRp(TRUE);
    EXPECT_TRUE(report.GetFinishFlag());
    EXPECT_TRUE(report.GetNextUpdateAndNowRp());
    report.ResetState();
    EXPECT_FALSE(report.GetFinishFlag());
    EXPECT_EQ(0, report.GetCounter(L"wTestBtnCount"));
}

TEST_F(StateReportTest, ReportSectionOfAUStat)
{
    CAUStateReport report;
    // Without a selected type the write is refused and stores no ReportType.
    EXPECT_FALSE(report.WriteReportParams());
    EXPECT_EQ(L"<absent>", IniValue(L"AUREPORT", L"ReportType"));
    report.SetReportFlag(TRUE);
    EXPECT_EQ(L"1", IniValue(L"AUREPORT", L"Report"));
    report.SetReportFlag(FALSE);
    EXPECT_EQ(L"0", IniValue(L"AUREPORT", L"Report"));

    report.SelectReportType(4);
    // Indexes -3, -2 and -1 become Param1 to Param3 and are read back as GetParam 0 to 2. Three
    // different values expose a swap, and 40000 and 65535 would turn negative if read as signed
    // 16-bit numbers.
    report.SetReportField(-3, 40000);
    report.SetReportField(-2, 2);
    report.SetReportField(-1, 65535);
    EXPECT_TRUE(report.WriteReportParams());
    EXPECT_EQ(L"4", IniValue(L"AUREPORT", L"ReportType"));
    EXPECT_EQ(L"40000", IniValue(L"AUREPORT", L"Param1"));
    EXPECT_EQ(L"2", IniValue(L"AUREPORT", L"Param2"));
    EXPECT_EQ(L"65535", IniValue(L"AUREPORT", L"Param3"));

    CAUStateReport resumed;
    resumed.SelectReportType(4);
    resumed.LoadReportParams();
    EXPECT_EQ(40000, resumed.GetParam(0));
    EXPECT_EQ(2, resumed.GetParam(1));
    EXPECT_EQ(65535, resumed.GetParam(2));

    // Stored for another type: the words start from 0.
    CAUStateReport other;
    other.SelectReportType(5);
    // Set beforehand so that the 0 after loading proves the word was cleared, not merely left
    // untouched.
    other.SetReportField(-3, 9);
    other.LoadReportParams();
    EXPECT_EQ(0, other.GetParam(0));
    EXPECT_EQ(0, other.GetParam(1));
    EXPECT_EQ(0, other.GetParam(2));
}

TEST_F(StateReportTest, ReportPacketByteLayout)
{
    CAUStateReport report;
    report.SetCounter(L"wAUDPManuGeneral", 0x0102);
    report.SetCounter(L"wAUDPManuQuickInstall", 0x0304);
    report.SetCounter(L"wAUDPManuKbAndFunctionUpdate", 0x0506);
    report.SetCounter(L"wAUDPManuVersionUpdate", 0x0708);
    const struct
    {
        DWORD id;
        const wchar_t* key;
    } rows[] = {
        {0x8C004000, L"wAUDPPromptNdpKb"},        {0x8C004001, L"wAUDPPromptNdpVersion"},
        {0x8C004002, L"wAUDPPromptDpKb"},         {0x8C004003, L"wAUDPPromptDpVersion"},
        {0x8C004004, L"wAUDPForceNdpGeneral"},    {0x8C004005, L"wAUDPVersionGeneral"},
        {0x08000712, L"wTestBtnCount"},           {0x08000713, L"wTestBtnSucCount"},
        {0x08000714, L"wTestBtnFailCount"},       {0x08000715, L"wClickURLCount"},
        {0x08000747, L"wClickMinimiseWhenDownload"}, {0x08000748, L"wClickMinimiseWhenInstall"},
        {0x8C004013, L"dwDownloadSpeed"},
    };
    // The first block is a 4-byte id, a 2-byte payload length and four entries of 4 bytes, hence
    // 16.
    std::string expected = Be32(0xA4004000) + Be16(16);
    // Each entry is its number, a 2 and the counter's value; for i = 3 that is 0x0102 + 0x0606 =
    // 0x0708.
    for (int i = 0; i < 4; ++i)
        expected += std::string{char(i + 1), 2} + Be16(WORD(0x0102 + i * 0x0202));
    // Rising values, 0x1000 to 0x100C, give each row its own, so two swapped rows can't pass.
    WORD value = 0x1000;
    for (const auto& row : rows)
    {
        report.SetCounter(row.key, value);
        expected += Be32(row.id) + Be16(4) + std::string{1, 2} + Be16(value);
        ++value;
    }
    // 22 bytes for the first block and 13 rows of 10 bytes each.
    ASSERT_EQ(152u, expected.size());

    CByteArray packet;
    ASSERT_TRUE(report.BuildReportPacket(packet));
    EXPECT_EQ(expected, Bytes(packet));

    // Each finished run appends one report.
    const std::wstring file = m_report + L"AU.dr";
    report.WriteReportPacket();
    EXPECT_EQ(expected, TestFolder::ReadFile(file));
    report.WriteReportPacket();
    EXPECT_EQ(expected + expected, TestFolder::ReadFile(file));

    // A state without counters still gives the full report, every value 0.
    CAUStateReport empty;
    // The array still holds the previous packet; a size of 152 shows that building replaces its
    // contents.
    ASSERT_TRUE(empty.BuildReportPacket(packet));
    const std::string zeros = Bytes(packet);
    ASSERT_EQ(152u, zeros.size());
    // The explicit length 16 keeps the zero bytes of the literal, which would otherwise end after
    // its first two bytes.
    EXPECT_EQ(Be32(0xA4004000) + Be16(16) + std::string("\x01\x02\x00\x00\x02\x02\x00\x00\x03\x02\x00\x00\x04\x02\x00\x00", 16),
              zeros.substr(0, 22));
    // Offset 142 is the last 10-byte row: 152 - 10.
    EXPECT_EQ(Be32(0x8C004013) + Be16(4) + std::string("\x01\x02\x00\x00", 4), zeros.substr(142));
}

TEST_F(StateReportTest, StateSurvivesAnInterruptedRun)
{
    const std::wstring state = m_root + L"drtmp.dat";
    {
        // Each run has its own object, so the second can know the counts only from the file.
        CAUStateReport report;
        report.LoadState();  // no file: nothing happens
        report.IncreaseCounter(L"wTestBtnCount");
        report.SetCounter(L"wClickURLCount", 9);
        report.SaveState();
    }
    ASSERT_TRUE(TestFolder::Exists(state));
    {
        CAUStateReport report;
        report.LoadState();
        EXPECT_EQ(1, report.GetCounter(L"wTestBtnCount"));
        EXPECT_EQ(9, report.GetCounter(L"wClickURLCount"));
        report.IncreaseCounter(L"wTestBtnCount");
        report.SaveState();
        report.DeleteState();
        EXPECT_FALSE(TestFolder::Exists(state));
        // Deleting again, with the file already gone, has to be harmless.
        report.DeleteState();
    }
    // A state file that does not read back gives an empty state.
    ASSERT_TRUE(TestFolder::WriteFile(state, "garbage"));
    CAUStateReport report;
    // A count in memory must not survive the failed load, hence the 0 expected below.
    report.SetCounter(L"wTestBtnCount", 3);
    report.LoadState();
    EXPECT_EQ(0, report.GetCounter(L"wTestBtnCount"));
    EXPECT_FALSE(TestFolder::Exists(m_report + L"AU.dr"));
}

TEST_F(StateReportTest, MissingReportFolderIsSkipped)
{
    FS::RemoveFileSystem(L"RootUpdateDr:");
    CAUStateReport report;
    report.IncreaseCounter(L"wTestBtnCount");
    report.WriteReportPacket();  // logged and skipped
    // m_report still holds the folder's path, so this looks where the file would otherwise have
    // appeared.
    EXPECT_FALSE(TestFolder::Exists(m_report + L"AU.dr"));
}
