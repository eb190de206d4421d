#pragma once
// Keeps the list of the open project's files and hands single files to the parser's document
// manager, outside the project's own parse: the files of a folder or file added to the project,
// a project file whose editor closes (its members follow the disk again), and once at start-up
// the files of the "Source Directory" setting. It never reads a file itself.
//
// User-interface thread only.

#include "Interface/Projectory/ProjectTree.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::Projectory
{
class IProjectory;
}

namespace QM::SyntaxParser
{

class ICodeStructureTrees;
class ISynxDocumentManager;

class CFileListParserRunner
{
public:
    // pTarget: the trees the handed-over files feed. Connects to the project manager when the
    // application has one.
    CFileListParserRunner(QM::SDK::IApplication* pApplication, ISynxDocumentManager* pDocuments,
                          ICodeStructureTrees* pTarget);
    ~CFileListParserRunner();
    CFileListParserRunner(const CFileListParserRunner&) = delete;
    CFileListParserRunner& operator=(const CFileListParserRunner&) = delete;

    // Hands over the files directly in the folder of the setting: a folder ending with "/" or
    // "\" takes all of them, anything after the last separator is a file mask ("/srv/lib/*.php").
    // An empty setting does nothing; a folder that cannot be listed throws CCriticalError and
    // hands nothing over.
    void ParseSourceDirectory(const std::wstring& sSetting);

    void RebuildFileList(QM::Projectory::IProjectory* pProject);
    void ClearFileList(QM::Projectory::IProjectory* pProject);
    // A node joined the project: a folder's files (in pre-order), or the file, join the list and
    // are handed over.
    void OnItemAdded(QM::Projectory::CProjectTree::sibling_iterator node);
    // The editor's document ends: a project file is handed over again.
    void OnDocumentClosing(QM::SDK::IDocument* pDocument);
    // Asks the document manager for each file's parser document, in order, and lets it go.
    void ParseFiles(const std::vector<std::wstring>& aFiles);

    // Connects OnDocumentClosing to the host document's end; a runner gone by then is not called.
    void WatchDocument(QM::SDK::IDocument* pHost);

    const std::vector<std::wstring>& GetProjectFiles() const { return m_aProjectFiles; }

    // After the list was rebuilt for an opened project.
    boost::signals2::signal<void(QM::Projectory::IProjectory*)> sigFileListRebuilt;

    int m_nValid = 10;

private:
    ISynxDocumentManager* m_pDocuments;
    ICodeStructureTrees* m_pTarget;
    std::vector<std::wstring> m_aProjectFiles;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    // Outlived by the slots on documents' signals, which test it before they call in.
    std::shared_ptr<CFileListParserRunner*> m_pSelf;
};

} // namespace QM::SyntaxParser
