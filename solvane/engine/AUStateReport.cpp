/*
 * Keeps an update run's reporting data in two stores. The parameter words are packed bit by bit
 * after the table that SelectReportType picks; it must run first, since loading, writing and
 * setting fields are refused while no type is active, and it zeroes the words. Counters and flags
 * live in a keyed state object that LoadState and SaveState carry between runs. BuildReportPacket
 * turns the counters into fixed records, which WriteReportPacket appends to the packet file.
 */
#include "AUStateReport.h"

#include "DBOperation.h"
#include "EngineLog.h"
#include "FileUtil.h"
#include "UpdateDataCenter.h"

#include "lorrel/JvCommPack.h"
#include "mirrane/JvFileSystem.h"

namespace {

const wchar_t kReportSection[] = L"AUREPORT";
const wchar_t kStatePath[] = L"RootUpdate:\\drtmp.dat";
const wchar_t kPacketPath[] = L"RootUpdateDr:\\AU.dr";
const wchar_t kFileFailed[] = L"读写数据上报文件失败";
const wchar_t kFinishFlag[] = L"bFinishFlag";
const wchar_t kNextUpdateAndNowRp[] = L"bNextUpdateAndNowRp";

// A row's position is the index SetReportField takes, so reordering rows changes what existing
// calls set.
const tagREPORTFIELD kType3[] = {{16, 16, 0}, {14, 15, 0}, {13, 13, 0}, {12, 12, 0}, {11, 11, 0},
                                 {10, 10, 0}, {9, 9, 0},   {8, 8, 0},   {7, 7, 0},   {16, 16, 1},
                                 {14, 15, 1}, {13, 13, 1}, {12, 12, 1}, {11, 11, 1}, {8, 10, 1}};
const tagREPORTFIELD kType4[] = {{16, 16, 0}, {15, 15, 0}, {14, 14, 0}, {13, 13, 0}, {12, 12, 0},
                                 {11, 11, 0}, {10, 10, 0}, {16, 16, 1}, {15, 15, 1}, {14, 14, 1},
                                 {13, 13, 1}, {12, 12, 1}, {11, 11, 1}, {10, 10, 1}, {7, 9, 1}};
const tagREPORTFIELD kType5[] = {{15, 16, 0}, {14, 14, 0}, {12, 13, 0}, {11, 11, 0}, {15, 16, 1},
                                 {14, 14, 1}, {13, 13, 1}, {12, 12, 1}, {9, 11, 1}};

struct tagRECORD
{
    DWORD id;
    LPCWSTR counter;
};

// Records after the first one (0xA4004000, the four manual counters), in the order they are written.
const tagRECORD kRecords[] = {
    {0x8C004000, L"wAUDPPromptNdpKb"},        {0x8C004001, L"wAUDPPromptNdpVersion"},
    {0x8C004002, L"wAUDPPromptDpKb"},         {0x8C004003, L"wAUDPPromptDpVersion"},
    {0x8C004004, L"wAUDPForceNdpGeneral"},    {0x8C004005, L"wAUDPVersionGeneral"},
    {0x08000712, L"wTestBtnCount"},           {0x08000713, L"wTestBtnSucCount"},
    {0x08000714, L"wTestBtnFailCount"},       {0x08000715, L"wClickURLCount"},
    {0x08000747, L"wClickMinimiseWhenDownload"}, {0x08000748, L"wClickMinimiseWhenInstall"},
    {0x8C004013, L"dwDownloadSpeed"},
};
// AppendRecord numbers items from 1 in this order, so wAUDPManuGeneral is item 1 and
// wAUDPManuVersionUpdate item 4.
const LPCWSTR kManualCounters[] = {L"wAUDPManuGeneral", L"wAUDPManuQuickInstall", L"wAUDPManuKbAndFunctionUpdate",
                                   L"wAUDPManuVersionUpdate"};

void LogFileFailure()
{
    LogWrite(JV_LOG_HERE, 2, L"Assert", L"%s", kFileFailed);
}

void WriteIni(LPCWSTR name, const CString& value)
{
    const CString path = CUpdateDataCenter::GetStatFilePath();
    // WritePrivateProfileStringW creates a missing file but not a missing folder.
    EnsureFolders(path);
    WritePrivateProfileStringW(kReportSection, name, value, path);
}

UINT ReadIni(LPCWSTR name)
{
    return GetPrivateProfileIntW(kReportSection, name, 0, CUpdateDataCenter::GetStatFilePath());
}

// One record: id, then a 16-bit length and the items (index, size 2, value), all big-endian.
bool AppendRecord(CJvCommPack& pack, DWORD id, const WORD* values, int count, CByteArray& out)
{
    // The caller reuses one pack for its records, so the previous record must be cleared out
    // first.
    pack.Reset();
    // An item takes 4 bytes and the record 4 + 2 + 4 * count: 22 bytes for four values, 10 for
    // one.
    for (int i = 0; i < count; ++i)
        if (!pack.AddByte(BYTE(i + 1)) || !pack.AddByte(2) || !pack.AddWord(values[i]))
            return false;
    DWORD itemsSize = 0;
    const BYTE* items = pack.GetBufferOut(&itemsSize);
    pack.Reset();
    if (!pack.AddDWord(id) || !pack.AddBufLenWord(items, itemsSize))
        return false;
    DWORD size = 0;
    const BYTE* record = pack.GetBufferOut(&size);
    for (DWORD i = 0; i < size; ++i)
        out.Add(record[i]);
    return true;
}

}  // namespace

CAUStateReport::CAUStateReport()
    : m_active(0), m_reportType(0), m_fields(nullptr), m_fieldCount(0)
{
    m_params[0] = m_params[1] = m_params[2] = 0;
    ResetState();
}

CAUStateReport::~CAUStateReport() {}

void CAUStateReport::ResetState()
{
    // The old object is released before the pointer's address is handed out to be overwritten. If
    // creation fails the pointer stays null, and the calls that change, load or save the state do
    // nothing.
    m_state.Release();
    if (FAILED(Util::Data::CreateJvData(&m_state)))
        m_state.Release();
}

// Report record

void CAUStateReport::SelectReportType(int type)
{
    const tagREPORTFIELD* table = nullptr;
    int count = 0;
    switch (type)
    {
    case 3:
        table = kType3;
        count = int(sizeof(kType3) / sizeof(kType3[0]));
        break;
    case 4:
        table = kType4;
        count = int(sizeof(kType4) / sizeof(kType4[0]));
        break;
    case 5:
        table = kType5;
        count = int(sizeof(kType5) / sizeof(kType5[0]));
        break;
    default:
        // Only the active flag is cleared; the old words stay readable through GetParam.
        m_active = 0;
        return;
    }
    m_reportType = BYTE(type);
    m_fields = table;
    m_fieldCount = count;
    m_params[0] = m_params[1] = m_params[2] = 0;
    m_active = 1;
}

void CAUStateReport::LoadReportParams()
{
    if (!m_active)
        return;
    // Stored words fit only the type they were written for, since another table divides the bits
    // differently. A missing ReportType reads as 0, which matches no selectable type, so the words
    // become zero.
    if (int(ReadIni(L"ReportType")) == m_reportType)
    {
        m_params[0] = WORD(ReadIni(L"Param1"));
        m_params[1] = WORD(ReadIni(L"Param2"));
        m_params[2] = WORD(ReadIni(L"Param3"));
    }
    else
        m_params[0] = m_params[1] = m_params[2] = 0;
}

BOOL CAUStateReport::WriteReportParams()
{
    if (!m_active)
        return FALSE;
    CString text;
    text.Format(L"%d", int(m_reportType));
    WriteIni(L"ReportType", text);
    static const LPCWSTR names[3] = {L"Param1", L"Param2", L"Param3"};
    for (int i = 0; i < 3; ++i)
    {
        text.Format(L"%u", UINT(m_params[i]));
        WriteIni(names[i], text);
    }
    return TRUE;
}

void CAUStateReport::SetReportFlag(BOOL flag)
{
    WriteIni(L"Report", CString(flag ? L"1" : L"0"));
}

BOOL CAUStateReport::SetReportField(int index, UINT value)
{
    if (!m_active)
        return FALSE;
    if (index >= -3 && index <= -1)
    {
        // Replaces the whole word with the low 16 bits of value. Param3 is set only this way, as
        // the tables use just words 0 and 1.
        m_params[3 + index] = WORD(value);  // -1 Param3, -2 Param2, -3 Param1
        return TRUE;
    }
    if (index < 0 || index >= m_fieldCount)
        return FALSE;
    const tagREPORTFIELD& field = m_fields[index];
    const int width = field.highBit - field.lowBit + 1;
    if (value >= (1u << width))
        return FALSE;
    // Bits count from 1, hence the minus one. Type 3, index 1 is {14, 15, 0}: width 2, shift 13,
    // mask 0x6000. Value 2 puts 0x4000 into word 0, while 4 was refused above.
    const int shift = field.lowBit - 1;
    const WORD mask = WORD(((1u << width) - 1) << shift);
    WORD& word = m_params[field.word];
    // The field's old bits go first, because a plain OR would turn an old 1 and a new 2 into 3.
    word = WORD((word & ~mask) | ((value << shift) & mask));
    return TRUE;
}

// Counters

WORD CAUStateReport::GetCounter(LPCWSTR key) const
{
    WORD value = 0;
    return GetDataWord(m_state, key, value) ? value : 0;
}

void CAUStateReport::OrCounter(LPCWSTR key, WORD bits)
{
    if (m_state)
        m_state->PutWORD(key, WORD(GetCounter(key) | bits));
}

void CAUStateReport::IncreaseCounter(LPCWSTR key)
{
    if (m_state)
        m_state->PutWORD(key, WORD(GetCounter(key) + 1));
}

void CAUStateReport::SetCounter(LPCWSTR key, UINT value)
{
    if (m_state)
        m_state->PutWORD(key, WORD(value));
}

// Both flags share the state object with the counters and are saved with it, but BuildReportPacket
// puts neither into a report.
void CAUStateReport::SetFinishFlag(BOOL flag)
{
    if (m_state)
        m_state->PutBOOL(kFinishFlag, flag);
}

BOOL CAUStateReport::GetFinishFlag() const
{
    BOOL value = 0;
    return GetDataBool(m_state, kFinishFlag, value) ? value : 0;
}

void CAUStateReport::SetNextUpdateAndNowRp(BOOL flag)
{
    if (m_state)
        m_state->PutBOOL(kNextUpdateAndNowRp, flag);
}

BOOL CAUStateReport::GetNextUpdateAndNowRp() const
{
    BOOL value = 0;
    return GetDataBool(m_state, kNextUpdateAndNowRp, value) ? value : 0;
}

// Files

void CAUStateReport::LoadState()
{
    if (!m_state || !FS::IsFileExist(kStatePath))
        return;
    atl::CComPtr<IJvFile> file;
    if (FAILED(FS::CreateFileW(kStatePath, JVFILE_READ, &file)) || !file)
    {
        LogFileFailure();
        return;
    }
    atl::CComPtr<IJvBuffer> buffer;
    HRESULT hr = Util::Data::CreateJvBuffer(&buffer);
    if (SUCCEEDED(hr))
        hr = file->ReadAll(buffer);
    file->Close();
    file.Release();
    if (SUCCEEDED(hr))
        hr = m_state->LoadBuffer(buffer);
    if (FAILED(hr))
        m_state->RemoveAll();  // a state that does not read back is no state
}

void CAUStateReport::SaveState()
{
    if (!m_state)
        return;
    atl::CComPtr<IJvBuffer> buffer;
    if (FAILED(Util::Data::CreateJvBuffer(&buffer)) || !buffer)
        return;
    if (SUCCEEDED(m_state->SaveBinary(buffer)))
    {
        // The folder is made through GetUpdateRoot but the file is opened through the
        // "RootUpdate:" prefix, so both must lead to the same place.
        EnsureFolders(CUpdateDataCenter::GetUpdateRoot() + L"drtmp.dat");
        atl::CComPtr<IJvFile> file;
        if (SUCCEEDED(FS::CreateFileW(kStatePath, JVFILE_WRITE | JVFILE_CREATE, &file)) && file)
        {
            file->WriteBuffer(buffer);
            file->Close();
        }
        else
            LogFileFailure();
    }
}

void CAUStateReport::DeleteState()
{
    if (FS::IsFileExist(kStatePath))
        FS::DeleteFileW(kStatePath);
}

BOOL CAUStateReport::BuildReportPacket(CByteArray& packet) const
{
    // AppendRecord only adds at the end, so the array must start empty. After FALSE it may hold
    // some finished records and must not be used.
    packet.RemoveAll();
    if (!m_state)
        return FALSE;
    CJvCommPack pack(JVCOMMPACK_BIGENDIAN);
    WORD manual[4];
    for (int i = 0; i < 4; ++i)
        manual[i] = GetCounter(kManualCounters[i]);
    if (!AppendRecord(pack, 0xA4004000, manual, 4, packet))
        return FALSE;
    // Absent counters are written as 0, not left out, which keeps the report at 22 + 13 * 10 = 152
    // bytes.
    for (const tagRECORD& record : kRecords)
    {
        WORD value = GetCounter(record.counter);
        if (!AppendRecord(pack, record.id, &value, 1, packet))
            return FALSE;
    }
    return TRUE;
}

void CAUStateReport::WriteReportPacket()
{
    if (!m_state)
        return;
    CByteArray packet;
    // The packet is complete in memory before the file is opened, so a failed build leaves the
    // file untouched. Append mode keeps earlier reports.
    if (!BuildReportPacket(packet))
        return;
    atl::CComPtr<IJvFile> file;
    if (FAILED(FS::CreateFileW(kPacketPath, JVFILE_WRITE | JVFILE_APPEND, &file)) || !file)
    {
        LogFileFailure();
        return;
    }
    // One report goes out in one write, so a consumer never sees half of it.
    DWORD written = 0;
    file->Write(packet.GetData(), DWORD(packet.GetSize()), &written);
    file->Close();
}
