// Reads the package list text of an update query's answer, one numbered section at a time, into
// package records. The text comes from the network: every section is checked before a record is
// reported, and a refused section is logged.
#pragma once

#include "UpdatePkgInfo.h"

#include <stdio.h>

class CPKGFileParser
{
public:
    CPKGFileParser();
    virtual ~CPKGFileParser();

    // Closes any open file first. FALSE when the file cannot be opened.
    BOOL Open(LPCWSTR path);
    void Close();
    // Fills the record from the next section: TRUE on success; FALSE when there is no file, no such
    // section, or the section is refused (the record may then be partly filled and is to be dropped).
    BOOL ReadNext(tagUPDATEPKGINFO* record);
    void Rewind();

    // Parses one section's text (without its tags) into the record; the checks of ReadNext.
    static BOOL ParseSection(const CString& section, tagUPDATEPKGINFO* record);

    // Bounds of what one list may hold; larger input is refused rather than kept in memory.
    static constexpr unsigned kBlockBytes = 512;
    static constexpr int kMaxTextChars = 16 * 1024 * 1024;
    static constexpr int kMaxSectionChars = 256 * 1024;
    static constexpr int kMaxValueChars = 8192;
    static constexpr int kMaxDescriptionChars = 65536;

private:
    CPKGFileParser(const CPKGFileParser&) = delete;
    CPKGFileParser& operator=(const CPKGFileParser&) = delete;

    // Decodes the next block into the text buffer; FALSE at the end of the file or at the size bound.
    BOOL ReadBlock();
    // Position of tag in the text buffer at or after from, reading further blocks as needed; -1 when
    // the file ends first.
    int FindTag(const CString& tag, int from);

    unsigned m_section;
    unsigned m_bytesRead;
    unsigned m_fileSize;
    CString m_path;
    CString m_text;
    CString m_current;
    FILE* m_file;
    // Bytes of a UTF-8 sequence that the last block cut short.
    char m_carry[4];
    int m_carryLength;
};
