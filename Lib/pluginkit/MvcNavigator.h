#pragma once
// The reusable half of a framework plug-in's "Go To Corresponding File": the handler bound to the
// parser component's signal, what the active document tells of where the caret is, the lookups
// of files whose names the frameworks write in a case the disk need not share, and the opening
// of the file found with the caret where the user wants to read on.

#include "Lib/buffer/TextPoint.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::SyntaxParser
{
class IParserComponent;
class ISynxStructuresKeeper;
} // namespace QM::SyntaxParser

namespace QM::PluginKit
{

// What a navigation step knows of the active document when the command runs.
class SMvcContext
{
public:
    SMvcContext(QM::SDK::IApplication* pApp, QM::SDK::IDocument* pDocument);

    QM::SDK::IDocument* pDocument = nullptr;
    // The document's own path, as the document manager holds it.
    std::wstring sPath;
    // The same path with "\\" and "/" both read as "/".
    std::wstring sSlashPath;
    // sSlashPath lower-cased (Unicode, independent of the locale).
    std::wstring sLowerPath;
    // The caret as a document position; none when the document shows no edit view.
    std::optional<QM::Base::CTextPoint> caret;

    // Copies of the PHP semantic-tree nodes whose ranges hold the caret, outermost first (a class,
    // then its method); read once, at the first call. None without a caret or a parser document.
    const std::vector<QM::SyntaxParser::SSemanticTreeNode>& EnclosingMembers();
    // The name of the innermost PHP function whose body holds the caret, wherever the tree keeps
    // it; empty without one, a caret or a parser document.
    std::wstring InnermostFunctionName();

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::optional<std::vector<QM::SyntaxParser::SSemanticTreeNode>> m_members;
};

// Copies of the keeper's PHP semantic-tree nodes whose ranges hold pt (a node's end not counted:
// a position just after a closing brace is outside), outermost first.
std::vector<QM::SyntaxParser::SSemanticTreeNode> EnclosingMembers(QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                                                                  const QM::Base::CTextPoint& pt);

// The name of the innermost function (a node of the kind pFunctionKind) whose body holds pt,
// searched through the whole PHP tree: PHP declares a function met in a method's body at the top
// level, and the parser puts it there, beside the class whose method holds it, so the chain of
// nodes holding pt would find the method. Empty when no function holds pt.
std::wstring InnermostFunctionName(QM::SyntaxParser::ISynxStructuresKeeper& keeper, const QM::Base::CTextPoint& pt,
                                   const QM::SyntaxParser::ISynRegion* pFunctionKind);

// One way of finding the counterpart: 1 when it answered (a file was opened), else 0.
using TMvcStep = std::function<int(SMvcContext&)>;

// Whether a name is compared as written or lower-cased on both sides.
enum class EMatchCase
{
    Exact,
    Lower
};

// How the declaration's name stands after "function": anywhere before its "(" (a longer name
// ending in it, such as admin_index for index, matches too), or as the whole name, after blanks
// and an optional "&" of a reference-returning function.
enum class EDeclaredName
{
    Containing,
    Exactly
};

// Where the caret goes on the line found.
enum class ECaretAt
{
    LineStart,
    LineEnd
};

class CMvcNavigator
{
public:
    // sPluginName names the plug-in in the log when one of its steps fails.
    CMvcNavigator(QM::SDK::IApplication* pApp, std::wstring sPluginName);
    ~CMvcNavigator();
    CMvcNavigator(const CMvcNavigator&) = delete;
    CMvcNavigator& operator=(const CMvcNavigator&) = delete;

    // Binds one handler to the parser component's corresponding-file signal; it runs the steps in
    // order for the active document until one answers 1. A navigator that runs after another
    // plug-in's has opened a file in the same command does nothing. A second call replaces the
    // first.
    void Connect(QM::SyntaxParser::IParserComponent* pParser, std::vector<TMvcStep> aSteps);
    void Disconnect();

    // What the bound handler does: 0 without an active document, when no step answers or when
    // a step throws (the failure is logged once with the plug-in's name).
    int Run(const std::vector<TMvcStep>& aSteps);

    // Opens the file (in its real spelling) and brings it to the front; false when it cannot.
    bool OpenFile(const std::wstring& sPath);
    // Opens the file and puts the caret on the first line that declares the function (the
    // name matched literally, lower-cased or not, as declaredName says), at its start or end,
    // scrolled into view. True when the file was opened, whether a line matched or not.
    bool OpenAtFirstMatch(const std::wstring& sPath, const std::wstring& sName, EMatchCase matchCase,
                          ECaretAt caretAt, EDeclaredName declaredName = EDeclaredName::Containing);

    // In the project's PHP code model, the first class in pre-order of that name, its first
    // direct method of that name with a location: opens the location's file with the caret at
    // the location. False when there is none, or the file opened shows no edit view.
    bool OpenClassMethod(const std::wstring& sClass, const std::wstring& sMethod);

    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

private:
    QM::SDK::IDocument* ActiveDocument() const;

    QM::SDK::IApplication* m_pApp = nullptr;
    std::wstring m_sPluginName;
    boost::signals2::connection m_connection;
    boost::signals2::connection m_reset;
    // The active document when the command started.
    QM::SDK::IDocument* m_pCommandDocument = nullptr;
    std::vector<TMvcStep> m_aSteps;
    bool m_bFailureLogged = false;
};

// The path when it exists as written; else, from its deepest existing ancestor down, each
// remaining component found ignoring case in its folder (the entry of exactly that name first,
// else the first in code-point order, whatever order the folder lists them in). A link whose
// target lies outside its folder is not followed. None when a component has no match.
std::optional<std::wstring> ResolveNoCase(const std::wstring& sPath);

// The first file called sName (found ignoring case) in sFolder or one of the folders above it, up
// to the root; none when no folder holds one. sName may go down through folders
// ("layouts/main.php", leading and doubled slashes ignored), each found ignoring case too.
std::optional<std::wstring> FindFileUpwards(const std::wstring& sFolder, const std::wstring& sName);

// sText with every character that means something in an ECMAScript regular expression escaped,
// so that a file or method name is matched as written.
std::wstring QuoteRegex(const std::wstring& sText);

// The zero-based line of the first of aLines that matches the declaration OpenAtFirstMatch looks
// for; -1 when none does.
int FindFunctionLine(const std::vector<std::wstring>& aLines, const std::wstring& sName, EMatchCase matchCase,
                     EDeclaredName declaredName = EDeclaredName::Containing);

} // namespace QM::PluginKit
