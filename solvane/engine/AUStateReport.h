// What an update run reports about itself: the report record of AUStat.ini (section "AUREPORT") and
// the statistics state, kept across interrupted runs in "RootUpdate:\drtmp.dat" and turned into
// records of "RootUpdateDr:\AU.dr" when a run is finished.
#pragma once

#include "EngineMfc.h"

#include "jv/JvData.h"
#include "atl/ComPtr.h"

// One field of a report type: bits low..high (1 = least significant) of parameter word 0 or 1.
struct tagREPORTFIELD
{
    BYTE lowBit;
    BYTE highBit;
    BYTE word;
};

class CAUStateReport
{
public:
    CAUStateReport();
    virtual ~CAUStateReport();

    void ResetState();

    // 3, 4 or 5 select a type and zero the words; anything else clears the selection.
    void SelectReportType(int type);
    BOOL IsActive() const { return m_active != 0; }
    BYTE GetReportType() const { return m_reportType; }
    WORD GetParam(int index) const { return index >= 0 && index < 3 ? m_params[index] : 0; }

    void LoadReportParams();
    BOOL WriteReportParams();
    void SetReportFlag(BOOL flag);
    // -1, -2, -3 set Param3, Param2, Param1; 0 .. field count - 1 set a field of the selected type.
    // FALSE when inactive, for an unknown index or a value wider than the field.
    BOOL SetReportField(int index, UINT value);

    // 16-bit counters of the statistics state (a missing counter counts as 0).
    void OrCounter(LPCWSTR key, WORD bits);
    void IncreaseCounter(LPCWSTR key);
    void SetCounter(LPCWSTR key, UINT value);
    WORD GetCounter(LPCWSTR key) const;
    void SetFinishFlag(BOOL flag);
    BOOL GetFinishFlag() const;
    void SetNextUpdateAndNowRp(BOOL flag);
    BOOL GetNextUpdateAndNowRp() const;
    IJvData* GetState() const { return m_state; } // borrowed

    void LoadState();
    void SaveState();
    void DeleteState();
    // Appends one report (14 records, 152 bytes) to AU.dr.
    void WriteReportPacket();
    // The bytes of one report of the current counters.
    BOOL BuildReportPacket(CByteArray& packet) const;

private:
    CAUStateReport(const CAUStateReport&) = delete;
    CAUStateReport& operator=(const CAUStateReport&) = delete;

    DWORD m_active;
    WORD m_params[3];
    BYTE m_reportType;
    const tagREPORTFIELD* m_fields;
    int m_fieldCount;
    atl::CComPtr<IJvData> m_state;
};
