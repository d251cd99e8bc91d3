// The sectional command line: every component that takes switches registers as a section; each
// argument goes to the sections in registration order and the first that claims it keeps it.
#pragma once

#include "EngineMfc.h"

#include "mfc/CCommandLineInfo.h"

class CCmdLineSectionParserInterface
{
public:
    virtual ~CCmdLineSectionParserInterface() {}
    virtual BOOL ParseParamNotFlag(const wchar_t* text) { (void)text; return FALSE; }
    // name: the switch without its '-' or '/'.
    virtual BOOL ParseParamFlag(const wchar_t* name) { (void)name; return FALSE; }
    virtual BOOL IsComplete() { return TRUE; }
};

// Walks a program's arguments into a CCommandLineInfo.
class CCmdLineParserVodidodov
{
public:
    virtual ~CCmdLineParserVodidodov() {}
    virtual void ParseCommandLine(CCommandLineInfo& info) = 0;
};

// The walk of arguments 1 .. argc-1: a leading '-' or '/' is removed and marks a flag.
void WalkCommandLine(int argc, const wchar_t* const* argv, CCommandLineInfo& info);

class CSectionalCmdLineParser : public CCommandLineInfo
{
public:
    CSectionalCmdLineParser();
    ~CSectionalCmdLineParser() override;

    void AddSection(CCmdLineSectionParserInterface* section);
    // TRUE when every section is complete after the last argument.
    BOOL Parse(CCmdLineParserVodidodov& app);
    int GetParamCount() const { return m_paramCount; }
    BOOL IsParsed() const { return m_parsed; }

    void ParseParam(const wchar_t* text, BOOL isFlag, BOOL isLast) override;

private:
    CPtrList m_sections;
    BOOL m_parsed;
    BOOL m_complete;
    int m_paramCount;
};
