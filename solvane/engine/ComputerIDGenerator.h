// The identity of this machine and installation sent as "HASH_CODE": the MD5 of a fixed-layout record
// of an adapter address, the fixed drives' volume serial numbers, this program's path, the computer
// name, the user name and the caller's extra strings.
#pragma once

#include "EngineMfc.h"

// Parts that were missing and replaced by zeros.
enum
{
    COMPUTERID_NO_ADAPTER = 0x01,
    COMPUTERID_NO_DRIVES = 0x02,
    COMPUTERID_NO_PATH = 0x04,
    COMPUTERID_NO_COMPUTER_NAME = 0x08,
    COMPUTERID_NO_USER_NAME = 0x10,
    COMPUTERID_NO_TEXT = 0x20,
};

class CComputerIDGenerator
{
public:
    // Fixed lengths of the record's parts, in characters.
    static constexpr int kPathChars = 260;
    static constexpr int kDriveLetters = 26;
    static constexpr int kDriveTextChars = kDriveLetters * 8;
    static constexpr int kComputerNameChars = 15;
    static constexpr int kUserNameChars = 256;

    CComputerIDGenerator();
    virtual ~CComputerIDGenerator();

    void AddExtraString(const CString& text);
    // Fills the 16-byte digest; answers the missing-part flags. The extra strings are emptied.
    int Generate(BYTE digest[16]);
    // The digest as 32 upper-case hex digits.
    int GenerateText(CString& text);

    // The record's parts as they are hashed (tests compare them with their own reading).
    static int ReadAdapterAddress(BYTE address[8]);
    static int ReadDriveText(CString& text);
    static int ReadProgramPath(CString& text);
    static int ReadComputerName(CString& text);
    static int ReadUserName(CString& text);

private:
    CStringList m_extra;
};
