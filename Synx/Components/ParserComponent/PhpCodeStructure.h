#pragma once
// The one project-wide code model of the parser library: a member tree per language (PHP,
// JavaScript, CSS, SCSS, LESS) that the documents' parses keep up to date. The PHP tree's
// "root" holds the containers "__GLOBAL__" (built-in definitions), "__LIBRARY__" (the
// project's library folders) and "__PREPARSED__" (preparsed libraries), the JavaScript tree's
// the first two; every other child of "root", and everything in the style-sheet trees, is a
// project member.
//
// The trees change on the user-interface thread. The parse threads fill keepers of their own
// and hand them over by calls posted to that thread (Post), each tagged with the project run it
// belongs to: a result of a run that has ended, or of a project since closed, changes nothing.

#include "Interface/Projectory/ProjectTree.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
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

class CDefRegions;
class IParserComponent;

class CPhpCodeStructure : public ICodeStructure
{
public:
    CPhpCodeStructure();
    ~CPhpCodeStructure() override;
    CPhpCodeStructure(const CPhpCodeStructure&) = delete;
    CPhpCodeStructure& operator=(const CPhpCodeStructure&) = delete;

    CCodeStructureTree<CPhpMember>* GetPhpTree() override { return m_trees.GetPhpTree(); }
    CCodeStructureTree<CPhpMember>* GetJsTree() override { return m_trees.GetJsTree(); }
    CCodeStructureTree<CPhpMember>* GetCssTree() override { return m_trees.GetCssTree(); }
    CCodeStructureTree<CPhpMember>* GetScssTree() override { return m_trees.GetScssTree(); }
    CCodeStructureTree<CPhpMember>* GetLessTree() override { return m_trees.GetLessTree(); }
    CPhpMembersGetter* GetMembersGetter() override { return m_pMembersGetter; }
    void NotifyChanged(int n1, int n2, int n3) override { sigChangeNotified(n1, n2, n3); }
    CHtmlACItemsKeeper* GetHtmlACItemsKeeper() override { return m_pHtmlACItems; }
    void LoadPreparsed(const CCodeStructureTree<CPhpMember>& source, const std::wstring& sName) override;
    void UnloadPreparsed(const std::wstring& sName) override;
    bool HasPreparsed(const std::wstring& sName) override;

    // Once, when the main frame exists: keeps the application and the default regions and puts
    // the containers into the PHP and JavaScript trees, before anything else.
    void Init(QM::SDK::IApplication* pApplication, IParserComponent* pComponent);
    bool IsInitialised() const { return m_pRegions != nullptr; }

    // The members getter for the completion handlers, which cannot go on without one:
    // CAccessViolation when there is none alive.
    CPhpMembersGetter* GetCheckedMembersGetter();

    // The editor closed the document of the path: a file of the open project keeps its members
    // (the project's parse holds them); any other file's members leave every tree.
    void OnDocumentClosed(const std::wstring& sPath);
    // Fires sigProjectMembersDropped and erases the project members.
    void ClearProjectMembers();

    // --- the project manager's side (user-interface thread) ---
    // The project opened: the opened-documents set starts empty and a new run begins.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // The project closes: results still on their way are dropped; unless its run is still
    // active, the library members go and the project cache is written before the project
    // members are cleared.
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    // A project node is about to leave the tree: the members of its file, or of every file
    // below the folder, leave the code model.
    void OnProjectItemRemoved(QM::Projectory::CProjectTree::sibling_iterator node);
    // A document was loaded into the editor: its path joins the opened-documents set.
    void OnDocumentLoaded(QM::SDK::IDocument* pDocument, int bNew);
    // Whether the editor holds the document of the path (any thread).
    bool IsDocumentOpened(const std::wstring& sPath) const;
    // Whether a project is open for the code model, and the tag of its current run.
    bool IsProjectOpen() const { return m_bProjectOpen; }
    unsigned GetRunTag() const { return m_nRun; }
    bool IsRunActive() const { return m_bRunActive; }

    // --- the hand-overs of the parse threads, under their message numbers ---
    enum EHandOver : unsigned
    {
        kFilesParsed = 1525,  // a file-list thread's keeper: merged into the project members
        kLibraryParsed = 1527, // a library folder's keeper: merged below "__LIBRARY__"
        kRunDone = 1528,      // the project run's end: open documents refreshed, signal 3
        kRunResult = 1529,    // the project run's keeper: replaces the project members
    };
    // Queues the hand-over for the user-interface thread from any thread; the keeper goes with
    // it (none for kRunDone). The worker does not wait. False when the call could not be queued
    // (the application is ending): the keeper is then dropped.
    bool Post(EHandOver eWhat, std::unique_ptr<CLocalCSKeeper> pKeeper, unsigned nRun);
    // The hand-overs themselves, on the user-interface thread.
    void OnFilesParsed(CLocalCSKeeper& keeper, unsigned nRun);
    void OnLibraryParsed(CLocalCSKeeper& keeper, unsigned nRun);
    void OnRunDone(unsigned nRun);
    void OnRunResult(CLocalCSKeeper& keeper, unsigned nRun);

    // Whether a child of "root" of that name is one of the containers, which no clearing takes.
    static bool IsContainerName(const std::wstring& sName);

    // Fired before a project run's result replaces the project members.
    boost::signals2::signal<void()> sigProjectMembersReplaced;

    int m_nValid = 10;

private:
    // Init's steps that belong to the completion parts, called in Init's order; each does
    // nothing until its part is there, so the code model comes up whole without them.
    // The members getter over the "__GLOBAL__" container and this code model.
    void CreateMembersGetter();
    // The reader of the PHP completion table, on the PHP tree and the getter's names.
    void CreateCompletionTableReader();
    // The parameter values the PHP parameter completion offers.
    void InitParamValueKeeper();
    // The HTML completion table.
    void CreateHtmlACItems();
    // The PHP completion table into "__GLOBAL__" of the PHP tree, then the JavaScript tables
    // into that of the JavaScript tree.
    void LoadCompletionTables();
    // The PHP tree for the parser component's function-types keeper, and the rest of the
    // members getter's own start.
    void HandOverFunctionTypes();

    // Erases the project members without a signal.
    void EraseProjectMembers();
    // The "__PREPARSED__" container; null before Init.
    CCodeStructureTree<CPhpMember>::node* Preparsed();
    // Connects to the project manager's signals; without one, the code model runs with no
    // project (logged once).
    void ConnectProjectory();
    // Brings the members of the open documents of the parser's PHP and JavaScript documents
    // in line with their live trees.
    void RefreshFromOpenDocuments();
    // Whether a hand-over of that run may still change the code model.
    bool IsCurrent(unsigned nRun) const { return m_bProjectOpen && nRun == m_nRun; }

    CCodeStructureTrees m_trees;
    QM::SDK::IApplication* m_pApplication = nullptr;
    IParserComponent* m_pComponent = nullptr;
    CDefRegions* m_pRegions = nullptr;
    // Null until their parts are there (the hooks above make them).
    CPhpMembersGetter* m_pMembersGetter = nullptr;
    CHtmlACItemsKeeper* m_pHtmlACItems = nullptr;

    // The paths of the documents loaded into the editor since the project opened, less those
    // closed since; read by the parse threads.
    mutable std::mutex m_openedLock;
    std::unordered_set<std::wstring> m_opened;

    bool m_bProjectOpen = false;
    // Set while the project run of the open project has not handed over its end.
    bool m_bRunActive = false;
    // Counts project opens and closes: every hand-over carries the value of its run.
    unsigned m_nRun = 0;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::SyntaxParser
