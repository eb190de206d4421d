#pragma once
// The code-structure cache files: the project cache in the project folder
// ("<project name>_qmcs.csprj") and one library cache per library folder in
// "Libs" of the per-user data folder. Both are UTF-8 XML with a declaration,
// written whole or not at all, and hold the PHP members only:
//
//   <codestructure version="5.8"><phptree><treenode node="member text">
//   ...children...</treenode>...</phptree>[<file name="path" crc="n"/>...]
//   </codestructure>
//
// (the library cache inside a "root" element, with one "file" element per
// file of the folder and its checksum).

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CPhpMember;
class ISynRegion;
template <class T> class CCodeStructureTree;

// The per-user data folder, with a trailing "/"; created when missing. The
// program's own folder when there is none.
std::wstring GetCodeModelDataFolder();

// The project folder, "/", the project name and "_qmcs.csprj"; empty when
// the folder or the name is empty.
std::wstring GetProjectCachePath(const std::wstring& sProjectFolder, const std::wstring& sProjectName);
// The whole project cache; empty when it does not exist or cannot be read.
std::wstring ReadProjectCacheText(const std::wstring& sPath);

// Libs/<last folder name><checksum of the folder path>.xml in the data folder
// (the folder "Libs" is created when missing). The path is taken without
// white space at its ends or one trailing separator ("/" or "\"); the
// checksum is the CRC-32 of its UTF-8 bytes as a signed number, the name is
// written in lower case. Empty for an empty path and for one without any
// separator.
std::wstring GetLibraryCachePath(const std::wstring& sLibraryFolder);
// The file name part of that path ("<last folder name><checksum>.xml"), for a cache kept in
// another folder; empty where the path is.
std::wstring GetLibraryCacheName(const std::wstring& sLibraryFolder);

// The cache texts of a PHP tree. Written are the members below "root" except
// "__GLOBAL__", "__LIBRARY__" and "__PREPARSED__", with their children; a
// member of the class-variable region (pClassVar) is left out with its subtree.
std::wstring MakeProjectCacheText(const CCodeStructureTree<CPhpMember>& tree, const ISynRegion* pClassVar);
// The same with a "file" element and the current checksum for every file of
// aFiles that exists and is no folder.
std::wstring MakeLibraryCacheText(const CCodeStructureTree<CPhpMember>& tree, const ISynRegion* pClassVar,
                                  const std::vector<std::wstring>& aFiles);

// Replaces the file with the text as UTF-8, whole or not at all. A failure is
// logged and answered false; an empty path writes nothing.
bool WriteCodeStructureCache(const std::wstring& sPath, const std::wstring& sText);

} // namespace QM::SyntaxParser
