#include "Synx/Components/ParserComponent/ProjectRunFiles.h"

#include "Win/File.h"
#include "Win/Path.h"

#include <exception>

namespace QM::SyntaxParser
{

namespace
{
void AppendNodes(const QM::Projectory::CProjectTree::sibling_iterator& first,
                 const QM::Projectory::CProjectTree::sibling_iterator& last,
                 std::vector<QM::Projectory::SProjectNode>& aNodes)
{
    for (auto it = first; it != last; ++it)
    {
        aNodes.push_back(*it);
        AppendNodes(it.begin(), it.end(), aNodes);
    }
}
} // namespace

std::vector<QM::Projectory::SProjectNode> ProjectNodes(const QM::Projectory::CProjectTree& tree)
{
    std::vector<QM::Projectory::SProjectNode> aNodes;
    AppendNodes(tree.begin(), tree.end(), aNodes);
    return aNodes;
}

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
    return ProjectRunList(ProjectNodes(tree), pChanges, fnMustReparse);
}

std::vector<std::wstring> ProjectRunList(const std::vector<QM::Projectory::SProjectNode>& aNodes,
                                         const QM::Projectory::SExternalChanges* pChanges,
                                         const std::function<int(const std::wstring&)>& fnMustReparse)
{
    std::vector<std::wstring> aList;
    if (pChanges)
    {
        aList = pChanges->aNew;
        aList.insert(aList.end(), pChanges->aChanged.begin(), pChanges->aChanged.end());
    }
    for (const QM::Projectory::SProjectNode& node : aNodes)
        if (node.kind != QM::Projectory::kProjectRootNode && Win::FileExists(node.path) &&
            !Win::IsDirectory(node.path) && (!pChanges || (fnMustReparse && fnMustReparse(node.path) != 0)))
            aList.push_back(node.path);
    return aList;
}

} // namespace QM::SyntaxParser
