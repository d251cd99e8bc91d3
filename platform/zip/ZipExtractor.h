// Unpacks an archive to a folder or to one file, all or nothing: entries go to temporary files that are
// moved into place only when every entry checked out, after the old files they replace were moved aside;
// on failure the old files go back, and the temporary files and the folders this run created are
// removed again.
#pragma once

#include <string>
#include <vector>

class CZipExtractor
{
public:
    CZipExtractor();
    ~CZipExtractor();

    // Returns an NQZIP_E_* code. maxBytes: the most the files may declare together (0: no bound);
    // each file is never written past what it declares.
    int Unzip(const std::wstring& archive, const std::wstring& target, unsigned long long maxBytes = 0);

private:
    struct Pending
    {
        std::wstring temp;
        std::wstring final;
        std::wstring backup; // the old file, moved aside while the new ones go in
        bool placed;         // the new file stands at final
    };
    int CheckDeclaredTotal(unsigned long long maxBytes) const;
    int UnzipToFolder(const std::wstring& folder);
    int UnzipToFile(const std::wstring& file);
    int EnsureFolder(const std::wstring& path);
    int ExtractOne(size_t index, const std::wstring& finalPath);
    int Commit();
    void RestoreOld();
    void Rollback();

    class CZipReader* m_reader;
    std::vector<Pending> m_pending;
    std::vector<std::wstring> m_createdDirs;
};
