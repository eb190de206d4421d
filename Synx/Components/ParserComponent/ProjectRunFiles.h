#pragma once
// Which files the project's own parse takes, and in which order.

#include "Interface/Projectory/IProjectory.h"

#include <functional>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

// The largest file the project's parse reads; larger ones wait for an editor or a change.
inline constexpr unsigned long long kProjectRunFileLimit = 3000000;

// Whether the project's parse leaves the file to others: pages, style sheets, scripts and SQL,
// told by the file's own name, letter case as written ("report.html.php" too), never by the
// folders it lies in (a project below "my.css/" is read).
bool IsLeftOutOfProjectRun(const std::wstring& sPath);
// Whether the file is larger than the project's parse reads; a file that cannot be opened is
// not (its parse finds it empty).
bool IsTooLargeForProjectRun(const std::wstring& sPath);

// Appends the path of every file node of the sibling range and below it, in pre-order.
void AppendProjectFiles(const QM::Projectory::CProjectTree::sibling_iterator& first,
                        const QM::Projectory::CProjectTree::sibling_iterator& last, std::vector<std::wstring>& aFiles);

// The files to parse, in order. With pChanges (a current cache was read): the new files, the
// changed ones, then every file of the tree for which fnMustReparse answers non-zero. Without:
// every file of the tree. Only existing files count (no folders, not the project file).
std::vector<std::wstring> ProjectRunList(const QM::Projectory::CProjectTree& tree,
                                         const QM::Projectory::SExternalChanges* pChanges,
                                         const std::function<int(const std::wstring&)>& fnMustReparse);
// The same over the tree's nodes in pre-order (ProjectNodes), which a worker may walk while the
// tree itself changes on the user-interface thread.
std::vector<std::wstring> ProjectRunList(const std::vector<QM::Projectory::SProjectNode>& aNodes,
                                         const QM::Projectory::SExternalChanges* pChanges,
                                         const std::function<int(const std::wstring&)>& fnMustReparse);
// The nodes of the tree in pre-order.
std::vector<QM::Projectory::SProjectNode> ProjectNodes(const QM::Projectory::CProjectTree& tree);

} // namespace QM::SyntaxParser
