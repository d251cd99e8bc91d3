/*
 * Splits arguments into switches and plain text and offers each one to the registered sections
 * before the base class sees it. WalkCommandLine passes every argument to ParseParam and marks the
 * last one; that mark starts the completeness check whose result Parse returns.
 */
#include "CmdLineSection.h"

void WalkCommandLine(int argc, const wchar_t* const* argv, CCommandLineInfo& info)
{
    for (int i = 1; i < argc; ++i)
    {
        const wchar_t* p = argv[i] ? argv[i] : L"";
        BOOL flag = FALSE;
        // One leading character is removed and no more: "--x" arrives as the flag "-x", and a lone
        // "/" as a flag with an empty name.
        if (*p == L'-' || *p == L'/')
        {
            flag = TRUE;
            ++p;
        }
        info.ParseParam(p, flag, i == argc - 1);
    }
}

CSectionalCmdLineParser::CSectionalCmdLineParser()
    : m_sections(10), m_parsed(FALSE), m_complete(TRUE), m_paramCount(0)
{
}

CSectionalCmdLineParser::~CSectionalCmdLineParser() { m_sections.RemoveAll(); }

void CSectionalCmdLineParser::AddSection(CCmdLineSectionParserInterface* section)
{
    // The list holds bare pointers and never deletes them, so a section must live as long as the
    // parser is in use.
    m_sections.AddTail(section);
}

BOOL CSectionalCmdLineParser::Parse(CCmdLineParserVodidodov& app)
{
    m_paramCount = 0;
    app.ParseCommandLine(*this);
    m_parsed = TRUE;
    return m_complete;
}

void CSectionalCmdLineParser::ParseParam(const wchar_t* text, BOOL isFlag, BOOL isLast)
{
    ++m_paramCount;
    BOOL claimed = FALSE;
    for (POSITION pos = m_sections.GetHeadPosition(); pos && !claimed;)
    {
        CCmdLineSectionParserInterface* section = static_cast<CCmdLineSectionParserInterface*>(m_sections.GetNext(pos));
        if (!section)
            continue;
        claimed = isFlag ? section->ParseParamFlag(text) : section->ParseParamNotFlag(text);
    }
    if (!claimed)
    {
        if (isFlag)
            CCommandLineInfo::ParseParamFlag(text);
        else
            CCommandLineInfo::ParseParamNotFlag(text);
    }
    // Runs after the delivery above, so a section that the last argument completes counts as
    // complete.
    if (isLast)
    {
        m_complete = TRUE;
        for (POSITION pos = m_sections.GetHeadPosition(); pos;)
        {
            CCmdLineSectionParserInterface* section = static_cast<CCmdLineSectionParserInterface*>(m_sections.GetNext(pos));
            if (section && !section->IsComplete())
            {
                m_complete = FALSE;
                break;
            }
        }
    }
    CCommandLineInfo::ParseLast(isLast);
}
