#pragma once
// Function help of a PHP document: which call encloses a position (as the PHP semantic parser
// stored the document's calls), which class the called function belongs to (after "self::",
// "static::", a class name and "::", or an object chain and "->" as the document's completion
// reads it), and the tooltip text with every signature of that name the code model knows, the
// argument at the position in bold.

#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/CodeStructureTree.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::SyntaxParser
{

class CBackSimpleReader;
class CPhpClassLoader;
class CDefRegions;
class ICodeStructure;
class ISynxDocument;
class ISynxStructuresKeeper;

class CPhpFunctionDataHandler : public IFunctionToolTipHandler
{
public:
    using CMemberNode = CCodeStructureTree<CPhpMember>::node;

    // The parser document owns the handler (through its function-help manager): it outlives it.
    CPhpFunctionDataHandler(QM::SDK::IApplication* pApplication, CDefRegions* pRegions,
                            ICodeStructure* pCodeStructure, ISynxDocument* pDocument);
    ~CPhpFunctionDataHandler() override;
    CPhpFunctionDataHandler(const CPhpFunctionDataHandler&) = delete;
    CPhpFunctionDataHandler& operator=(const CPhpFunctionDataHandler&) = delete;

    int GetPriority() override { return 0; }
    // True when (x, y) lies in the arguments of a PHP call, or (not bStrict) on its name; the
    // tooltip and the call start are then ready. A call without a known signature is a call
    // all the same, with an empty tooltip.
    bool IsInCall(int x, int y, bool bStrict) override;
    // The class of the function called at (x, y): the enclosing class after "self::" or
    // "static::", a known class named before "::", the declared type of the variable before
    // "->"; empty otherwise (also after "parent::" and "$this->") and on any failure.
    std::wstring GetOwnerClass(int x, int y) override;
    // Empty before the first call found.
    std::wstring GetToolTip() override { return m_sToolTip; }
    // At the arguments' start of the last call found (at its name when it was found by its
    // name); before any, and after a position in no call, the start of the text, which the
    // function-help and tooltip managers take for "no anchor".
    QM::Editor::CTextIterator GetCallStart() override;

    // The argument of the call at pt: -1 outside the parentheses, else the number of
    // argument ranges before the first that holds pt (ends included), which is their count
    // when none does (the argument being typed after the last comma).
    static int ArgumentIndex(const SFunctionCall& call, const QM::Base::CTextPoint& pt);
    // PHP 8's named arguments: the name when the argument typed so far is "name: ..." (not a
    // class's "::"), else empty; the index of the parameter of that name among a signature's
    // parameters ("array|string $search", "&$out", "nNet"), -1 when none has it.
    static std::wstring NamedArgument(std::wstring_view sTyped);
    static int ParameterIndex(const std::vector<std::wstring>& aParams, std::wstring_view sName);
    // The call of the language at pt as the keeper stored it: the one whose arguments hold pt
    // (bByParens), or, not bStrict, the one whose name does; false when there is none.
    static bool FindCallAt(ISynxStructuresKeeper& keeper, const std::wstring& sLanguage, const QM::Base::CTextPoint& pt,
                           bool bStrict, SFunctionCall& call, bool& bByParens);
    // The text of the document's own view (the active view may show another document, whose
    // text holds none of this document's calls); null without one. It may raise when the
    // document has no view.
    static QM::Editor::IDocBuffer* BufferOf(ISynxDocument* pDocument);
    // Where the call's tooltip is anchored: its "(" (bByParens) or its name, in the document's
    // own view; empty with no view to anchor in: a tooltip at a missing position is none.
    static std::optional<QM::Editor::CTextIterator> AnchorOf(ISynxDocument* pDocument, const SFunctionCall& call,
                                                             bool bByParens);
    // One signature's line as markup: every text of the member escaped, the parameter at
    // nArgument in bold, then a break and the description (its line feeds as breaks).
    static std::wstring SignatureLine(const CPhpMember& member, const std::wstring& sCall, int nArgument);

    int m_nValid = 10;

private:
    // The members that describe the call: those of the owner class named like it, or else the
    // functions of its name followed by the methods (or constructors) of the classes of its name.
    std::vector<const CMemberNode*> FindSignatures(const std::wstring& sClass);
    // The class lookups of the code model, made at the first use.
    CPhpClassLoader& Classes();
    std::wstring BuildToolTip(const QM::Base::CTextPoint& pt);
    // The name of the argument at pt when it is a named one ("nRate: 2"), as typed up to pt;
    // empty for a positional argument.
    std::wstring NamedArgumentAt(int nArgument, const QM::Base::CTextPoint& pt);
    // The buffer of the document's view; the application's active one when the document has
    // no host.
    QM::Editor::IDocBuffer* Buffer() const;
    std::wstring ClassAt(const QM::Base::CTextPoint& pt) const;
    // GetOwnerClass's answer; with bChains, the class any object chain before "->" stands for
    // (through "$this", calls, properties, a class's static call), as completion reads it: the
    // help of a method called on it is that class's own, while the owner query keeps its answer.
    std::wstring OwnerClass(int x, int y, bool bChains);
    // The class of the object whose "->" ends at (x, y), as the document's PHP completion finds
    // it for the member list there; empty when it knows none or the document has no completion.
    std::wstring ObjectType(int x, int y) const;

    QM::SDK::IApplication* m_pApplication;
    CDefRegions* m_pRegions;
    ICodeStructure* m_pCodeStructure;
    ISynxDocument* m_pDocument;
    std::wstring m_sToolTip;
    SFunctionCall m_call;
    std::optional<QM::Editor::CTextIterator> m_callStart;
    std::shared_ptr<CBackSimpleReader> m_pReader;
    std::unique_ptr<CPhpClassLoader> m_pClasses;
};

} // namespace QM::SyntaxParser
