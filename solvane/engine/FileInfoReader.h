// The version resource of a program file and its four version numbers.
#pragma once

#include "EngineMfc.h"

class CFileInfoReader
{
public:
    CFileInfoReader();
    virtual ~CFileInfoReader();

    // FALSE, and nothing kept, when the file has no version resource or no fixed file information.
    BOOL Open(const CString& path);
    BOOL GetVersion(WORD& major, WORD& minor, WORD& build, WORD& revision) const;

private:
    CFileInfoReader(const CFileInfoReader&) = delete;
    CFileInfoReader& operator=(const CFileInfoReader&) = delete;
    void Clear();

    CString m_path;
    BYTE* m_block;
    const VS_FIXEDFILEINFO* m_fixed;  // inside m_block
    BOOL m_loaded;
};
