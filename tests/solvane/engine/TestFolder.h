// A temporary folder of one test, created empty and removed with everything in it.
#pragma once

#include <windows.h>

#include <stdio.h>

#include <string>

// Gives a test its own directory below the temp path for as long as one object lives. The
// constructor builds a name and creates the directory, static helpers write, read and probe files
// by full path, and the destructor walks the tree and deletes it. The stored path ends in a
// backslash, and both the joining operator and RemoveTree rely on that.
class TestFolder
{
public:
    TestFolder()
    {
        static LONG s_counter = 0;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        wchar_t name[MAX_PATH + 64];
        // Process id, tick count and a counter shared by the whole process keep names apart: two
        // folders made within one tick still differ in the last number.
        swprintf(name, MAX_PATH + 64, L"%lssolvane-engine-%lu-%lu-%ld\\", temp, GetCurrentProcessId(), GetTickCount(),
                 InterlockedIncrement(&s_counter));
        m_path = name;
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~TestFolder() { RemoveTree(m_path); }

    // With a trailing backslash.
    const std::wstring& Path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + name; }

    static bool WriteFile(const std::wstring& path, const std::string& bytes)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        // A short write counts as a failure, so true means the whole string is in the file.
        bool ok = ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
        CloseHandle(file);
        return ok;
    }

    static std::string ReadFile(const std::wstring& path)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return std::string();
        // An empty file and one that cannot be opened both give an empty string; Exists tells them
        // apart.
        std::string bytes(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        if (!bytes.empty())
            ::ReadFile(file, &bytes[0], DWORD(bytes.size()), &read, nullptr);
        CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }

    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Removes the folder and everything below it.
    static void RemoveTree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE)
        {
            do
            {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                std::wstring path = folder + name;
                // A read-only attribute would make the deletion below fail.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(path + L"\\");
                else
                    DeleteFileW(path.c_str());
            } while (FindNextFileW(find, &data));
            // An open search handle would keep the directory from going away, so it is closed
            // before the removal.
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }

private:
    std::wstring m_path;
};
