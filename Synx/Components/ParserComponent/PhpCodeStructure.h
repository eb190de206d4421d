#pragma once
// The one project-wide code model of the parser library: a member tree per language (PHP,
// JavaScript, CSS, SCSS, LESS) that the documents' parses keep up to date. The PHP tree's
// "root" holds the containers "__GLOBAL__" (built-in definitions), "__LIBRARY__" (the
// project's library folders) and "__PREPARSED__" (preparsed libraries), the JavaScript tree's
// the first two; every other child of "root", and everything in the style-sheet trees, is a
// project member.
//
// The trees change on the user-interface thread.

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/CodeStructureTrees.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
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
    CPhpMembersGetter* GetMembersGetter() override { return nullptr; }
    void NotifyChanged(int n1, int n2, int n3) override { sigChangeNotified(n1, n2, n3); }
    CHtmlACItemsKeeper* GetHtmlACItemsKeeper() override { return nullptr; }
    void LoadPreparsed(const CCodeStructureTree<CPhpMember>& source, const std::wstring& sName) override;
    void UnloadPreparsed(const std::wstring& sName) override;
    bool HasPreparsed(const std::wstring& sName) override;

    // Once, when the main frame exists: keeps the application and the default regions and puts
    // the containers into the PHP and JavaScript trees, before anything else.
    void Init(QM::SDK::IApplication* pApplication, IParserComponent* pComponent);
    bool IsInitialised() const { return m_pRegions != nullptr; }

    // The editor closed the document of the path: a file of the open project keeps its members
    // (the project's parse holds them); any other file's members leave every tree.
    void OnDocumentClosed(const std::wstring& sPath);
    // Fires sigProjectMembersDropped and erases the project members.
    void ClearProjectMembers();

    // Whether a child of "root" of that name is one of the containers, which no clearing takes.
    static bool IsContainerName(const std::wstring& sName);

    // Fired before a project run's result replaces the project members.
    boost::signals2::signal<void()> sigProjectMembersReplaced;

    int m_nValid = 10;

private:
    // Erases the project members without a signal.
    void EraseProjectMembers();
    // The "__PREPARSED__" container; null before Init.
    CCodeStructureTree<CPhpMember>::node* Preparsed();

    CCodeStructureTrees m_trees;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CDefRegions* m_pRegions = nullptr;
};

} // namespace QM::SyntaxParser
