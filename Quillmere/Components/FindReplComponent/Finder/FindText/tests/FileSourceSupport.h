#pragma once
// What the tests of closed files share: writing a file's bytes, replacing one span of it, and
// running a step as a user without rights (root reads and writes everything).

#include "Lib/testing/AsNobody.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <string>

namespace FileSourceTest
{

using QM::Testing::RunAsNobody;

// Replaces the first sFind of the closed file by sBy and writes it back.
inline void ReplaceInClosedFile(QM::SDK::IApplication* pApp, const std::wstring& sPath, const std::wstring& sFind,
                                const std::wstring& sBy)
{
    QM::Find::CClosedFileFindText source(pApp, sPath);
    ASSERT_TRUE(source.IsLoaded());
    const size_t nAt = source.GetText().find(sFind);
    ASSERT_NE(nAt, std::wstring::npos);
    source.Select(static_cast<int>(nAt), static_cast<int>(nAt + sFind.size()));
    source.Replace(sBy);
    source.WriteBack();
}

} // namespace FileSourceTest
