#pragma once
// "Go To Definition" (F12): from a name in the active document to where the code model says it
// is declared. A quoted file name that the document's parsers recorded as a PHP include, a
// tag's link value or a style sheet's import is opened at once. Otherwise the word at the caret
// is looked up: in the class that owns it when the text before it names one (self::, static::,
// Foo::, or a variable of a known type and ->), else anywhere in the PHP tree, then in the
// JavaScript and CSS trees. A name called with nothing before it (`get_post( $id )`) can only be
// a function in PHP: where the PHP tree has functions of that name in files, they alone are its
// PHP candidates, and methods of the same name are offered only when it has none; plug-ins may take the request over or add candidates through the
// parser component's signals, and the resolve-ambiguity dialog jumps to a single candidate or
// lets the user choose.
//
// Names are compared exactly, upper and lower case apart, as the code model keeps them.

#include "Interface/SDK/ICommand.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/buffer/TextPoint.h"
#include "Synx/Components/AutoComplete/ACBackParser.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CBackSimpleReader;
class CDefRegions;
class ICodeStructure;
class ISynxStructuresKeeper;

class CFindWordCmd : public QM::SDK::CEmptyCmd
{
public:
    // The image is not owned (the command strip's picture, or none).
    CFindWordCmd(QM::SDK::IApplication* pApplication, CDefRegions* pDefRegions, ICodeStructure* pCodeStructure,
                 Win::HICON hImage);
    ~CFindWordCmd() override;

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {{kF12, 0}}; }
    std::wstring GetCommandName() override { return L"CFindWordCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    // Always enabled: with nothing to go to the command does nothing.
    void UpdateUI(Win::CCmdUI*) override {}
    // Never throws: whatever fails ends the command without a message.
    void Execute(int nArg) override;

    static constexpr int kF12 = 123;

private:
    using CTree = CCodeStructureTree<CPhpMember>;
    using CNode = CTree::node;

    void Run();
    // The quoted text around the caret when the innermost stored record there is a file link;
    // empty otherwise (and on any error).
    std::wstring GetQuotedLinkAtCaret();
    // Opens the file the link text names when it is an existing regular file.
    void OpenLink(const std::wstring& sLink);
    // The class the word's owner names; empty when the owner is none, unknown or parent.
    // bEnclosing tells an owner that is the class around the word ($this, self, static).
    std::wstring ResolveOwner(const std::wstring& sPrefix, const QM::Base::CTextPoint& ptWord, bool& bEnclosing);
    std::wstring EnclosingClass(const QM::Base::CTextPoint& pt);
    std::wstring VariableType(const std::wstring& sVariable, const QM::Base::CTextPoint& pt);
    // The stored records around the position, outermost first; empty without a parser document.
    std::vector<SSemanticTreeNode> RecordsAt(const QM::Base::CTextPoint& pt);
    ISynxStructuresKeeper* ActiveKeeper();

    const CNode* FindClass(const std::wstring& sName) const;
    std::vector<const CNode*> FindClassNodes(const std::wstring& sName) const;
    // With bNearest, the bases of a class that declares the word are not searched: the member
    // PHP itself reaches through the class.
    void FindInClassHierarchy(const std::wstring& sClass, const std::wstring& sWord, bool bVariable,
                              std::vector<SSymbolData>& aOut, bool bNearest = false);
    // Every member of the word's name in the PHP tree outside "__GLOBAL__", of the kind when one
    // is given; with bFunctionsOnly only functions that no class or interface owns.
    void FindMembers(const std::wstring& sWord, const ISynRegion* pKind, std::vector<SSymbolData>& aOut,
                     bool bFunctionsOnly = false) const;

    QM::SDK::IApplication* m_pApplication;
    ICodeStructure* m_pCodeStructure;
    CDefRegions* m_pDefRegions;
    std::shared_ptr<CBackSimpleReader> m_pReader;
    CPhpACBackParser m_backParser;
    // The class nodes searched in this lookup: a class that extends itself through others is
    // searched once.
    std::set<const CNode*> m_setVisited;
};

} // namespace QM::SyntaxParser
