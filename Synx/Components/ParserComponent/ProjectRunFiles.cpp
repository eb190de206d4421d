#include "Synx/Components/ParserComponent/ProjectRunFiles.h"

#include "Win/File.h"
#include "Win/Path.h"

#include <exception>

namespace QM::SyntaxParser
{

namespace
{
void WalkTree(const QM::Projectory::CProjectTree::sibling_iterator& first,
              const QM::Projectory::CProjectTree::sibling_iterator& last, bool bIncremental,
              const std::function<int(const std::wstring&)>& fnMustReparse, std::vector<std::wstring>& aList)
{
    for (auto it = first; it != last; ++it)
    {
        if (it->kind != QM::Projectory::kProjectRootNode && Win::FileExists(it->path) && !Win::IsDirectory(it->path) &&
            (!bIncremental || (fnMustReparse && fnMustReparse(it->path) != 0)))
            aList.push_back(it->path);
        WalkTree(it.begin(), it.end(), bIncremental, fnMustReparse, aList);
    }
}
} // namespace

void AppendProjectFiles(const QM::Projectory::CProjectTree::sibling_iterator& first,
                        const QM::Projectory::CProjectTree::sibling_iterator& last, std::vector<std::wstring>& aFiles)
{
    for (auto it = first; it != last; ++it)
    {
        if (it->kind == QM::Projectory::kProjectFileNode)
            aFiles.push_back(it->path);
        AppendProjectFiles(it.begin(), it.end(), aFiles);
    }
}

bool IsLeftOutOfProjectRun(const std::wstring& sPath)
{
    const std::wstring sName = Win::Path::FileName(sPath);
    for (const wchar_t* szPart : {L".sql", L".htm", L".css", L".js"})
        if (sName.find(szPart) != std::wstring::npos)
            return true;
    return false;
}

bool IsTooLargeForProjectRun(const std::wstring& sPath)
{
    try
    {
        return Win::GetFileSize(sPath) > kProjectRunFileLimit;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

std::vector<std::wstring> ProjectRunList(const QM::Projectory::CProjectTree& tree,
                                         const QM::Projectory::SExternalChanges* pChanges,
                                         const std::function<int(const std::wstring&)>& fnMustReparse)
{
    std::vector<std::wstring> aList;
    if (pChanges)
    {
        aList = pChanges->aNew;
        aList.insert(aList.end(), pChanges->aChanged.begin(), pChanges->aChanged.end());
    }
    WalkTree(tree.begin(), tree.end(), pChanges != nullptr, fnMustReparse, aList);
    return aList;
}

} // namespace QM::SyntaxParser
