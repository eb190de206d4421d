#pragma once
// Real code the tests read: the files of Debian's wordpress package. The
// package is looked for in QM_WORDPRESS, /usr/share/wordpress and the folder
// tools/common.sh unpacks it to; without it the tests that need it are skipped.

#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace QM::SyntaxParser::Testing
{

inline std::filesystem::path WordPressFolder()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> aCandidates;
    if (const char* sz = std::getenv("QM_WORDPRESS"))
        aCandidates.emplace_back(sz);
    aCandidates.emplace_back("/usr/share/wordpress");
    if (const char* sz = std::getenv("HOME"))
        aCandidates.push_back(fs::path(sz) / ".cache/quillmere/wordpress/usr/share/wordpress");
    std::error_code ec;
    for (const fs::path& path : aCandidates)
        if (fs::is_regular_file(path / "wp-settings.php", ec))
            return path;
    return {};
}

// The files under the folder whose names end with one of the endings, in a fixed
// order; links that lead nowhere (the package points some at other packages)
// are left out.
inline std::vector<std::filesystem::path> FilesEndingWith(const std::filesystem::path& folder,
                                                          std::initializer_list<const char*> aEndings)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> aFiles;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
    {
        const std::string sName = it->path().filename().string();
        const bool bWanted = std::any_of(aEndings.begin(), aEndings.end(),
                                         [&](const char* sz)
                                         {
                                             const std::string sEnd(sz);
                                             return sName.size() > sEnd.size() &&
                                                    sName.compare(sName.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
                                         });
        if (bWanted && fs::is_regular_file(it->path(), ec))
            aFiles.push_back(it->path());
    }
    std::sort(aFiles.begin(), aFiles.end());
    return aFiles;
}

// A file's text as the editor holds it: UTF-8 decoded, without CRs.
inline std::wstring ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring w = Win::FromUtf8(s);
    w.erase(std::remove(w.begin(), w.end(), L'\r'), w.end());
    return w;
}

} // namespace QM::SyntaxParser::Testing

#define QM_NEED_WORDPRESS(folder)                                                                            \
    const std::filesystem::path folder = QM::SyntaxParser::Testing::WordPressFolder();                      \
    if (folder.empty())                                                                                      \
    GTEST_SKIP() << "Debian's wordpress package is not installed (apt-get install wordpress, or set "        \
                    "QM_WORDPRESS to its /usr/share/wordpress); tools/common.sh unpacks it for CI"
