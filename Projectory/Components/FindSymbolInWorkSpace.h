#pragma once
// "Find Symbols...": the symbols of the code model's PHP tree (classes, interfaces, functions,
// class members), one row per place that declares them, in the quick list; typing any part of
// a qualified name narrows the list, and Enter shows the selected declaration in its file.

#include "Interface/SDK/ICommand.h"
#include "Projectory/Components/WorkSpaceCommandCtrl.h"

namespace QM::SyntaxParser
{
class CDefRegions;
class CPhpMember;
template <class T> class CCodeStructureTree;
} // namespace QM::SyntaxParser

namespace QM::Projectory
{

class CFindSymbolInWorkSpace : public QM::SDK::CEmptyCmd
{
public:
    explicit CFindSymbolInWorkSpace(QM::SDK::IApplication* pApp);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CFindSymbolInWorkSpace"; }
    std::wstring GetCategory() override { return L"Project"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
};

// One item per declaration place of every symbol below the tree's root, except the global
// scope's; the contents of functions are not listed. Each item's data is its member record.
class CFindSimbolVector : public CVectorImpl
{
public:
    explicit CFindSimbolVector(const QM::SyntaxParser::CDefRegions* pRegions) : m_pRegions(pRegions) {}
    // Under the tree's lock: parse threads change it meanwhile.
    void Fill(QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>& tree);

private:
    const QM::SyntaxParser::CDefRegions* m_pRegions;
};

class CFindSimbolsInWorkSpaceCtrl : public CWorkSpaceCommandCtrl
{
public:
    // pTree: the tree the items' member records belong to (may be null).
    CFindSimbolsInWorkSpaceCtrl(Win::CWnd* pParent, QM::SDK::IApplication* pApp,
                                QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* pTree)
        : CWorkSpaceCommandCtrl(pParent, pApp), m_pTree(pTree)
    {
    }

protected:
    void SetTitle() override;
    void InsertColumns() override;
    Win::HICON GetItemIcon(Item item) override;
    std::wstring GetCtrlName() override { return L"FSCTRL"; }
    void OnOK() override;

private:
    // The parse threads' results merge into the tree while the dialog waits for the user, and a
    // member whose last file went is erased: an item's record is used only while the tree
    // still holds it.
    QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* m_pTree;
};

} // namespace QM::Projectory
