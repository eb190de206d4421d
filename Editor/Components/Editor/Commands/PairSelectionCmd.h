#pragma once
// The "Pair selection" commands: move the caret to, or select, the innermost bracketed block
// (or element) around it, and select the HTML/XML attribute under it.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/viewcells/ViewCells.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class CDefRegions;
class ISynxStructuresKeeper;
} // namespace QM::SyntaxParser

namespace QM::Editor
{

class IEditor;
class IViewEdit;

enum class EBlockMove
{
    ToStart,       // caret to the block's inner start
    ToEnd,         // caret to its inner end
    SelectToStart, // selection's start kept, caret to the inner start
    SelectToEnd,   // selection's start kept, caret to the inner end
    SelectInner,   // the block without its brackets
    SelectOuter    // the block with its brackets
};

// The innermost closed block around the view's selection start, in the language at its caret;
// a value whose block flag (m_bClosed) is 0 when there is none.
QM::SyntaxParser::SBracketKeeper BracketAround(IViewEdit* pView,
                                               QM::SyntaxParser::ISynxStructuresKeeper& keeper);
// Moves the caret or the selection of the view by that block; nothing without one.
void MoveByBlock(IViewEdit* pView, QM::SyntaxParser::ISynxStructuresKeeper& keeper, EBlockMove eMove);
// The structure nodes around the selection's start, outermost first, completed inside a tag by
// the attribute under the caret; empty unless the innermost is an attribute value.
std::vector<QM::SyntaxParser::SSemanticTreeNode>
AttributeValueAround(IViewEdit* pView, QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                     const QM::SyntaxParser::CDefRegions* pRegions);
// Selects the attribute value under the caret, without quotes, or (bWithName) the whole
// attribute from its name on; nothing outside an attribute value.
void SelectAttribute(IViewEdit* pView, QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                     const QM::SyntaxParser::CDefRegions* pRegions, bool bWithName);

class CPairSelectionCmd : public QM::SDK::CEmptyCmd
{
public:
    CPairSelectionCmd(const std::wstring& sCaption, QM::SDK::SHotKey hotKey, QM::SDK::IApplication* pApp,
                      IEditor* pEditor)
        : CEmptyCmd(sCaption), m_hotKey(hotKey), m_pApp(pApp), m_pEditor(pEditor)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {m_hotKey}; }
    std::wstring GetCommandName() override { return L"CPairSelectionCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    // A named editing command of the same caption in the active view decides; without an
    // active view the entry is disabled.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

    // The innermost closed block around the caret of the active view.
    QM::SyntaxParser::SBracketKeeper GetBracketAtCaret();

protected:
    void MoveByBlock(EBlockMove eMove);
    void SelectAttribute(bool bWithName);

    QM::SDK::SHotKey m_hotKey;
    QM::SDK::IApplication* m_pApp;
    IEditor* m_pEditor;
};

#define QM_BLOCK_COMMAND(Class, Caption, Key, Modifiers, Move)                                               \
    class Class : public CPairSelectionCmd                                                                   \
    {                                                                                                        \
    public:                                                                                                  \
        Class(QM::SDK::IApplication* pApp, IEditor* pEditor)                                                 \
            : CPairSelectionCmd(Caption, QM::SDK::SHotKey{Key, Modifiers}, pApp, pEditor)                    \
        {                                                                                                    \
        }                                                                                                    \
        std::wstring GetCommandName() override { return L## #Class; }                                        \
        void Execute(int) override { CPairSelectionCmd::MoveByBlock(EBlockMove::Move); }                     \
    };

QM_BLOCK_COMMAND(CMovToStartPairCmd, L"Move to start of block", 219, 2, ToStart)
QM_BLOCK_COMMAND(CMovToEndPairCmd, L"Move to end of block", 221, 2, ToEnd)
QM_BLOCK_COMMAND(CSelToStartPairCmd, L"Select to start of block", 219, 3, SelectToStart)
QM_BLOCK_COMMAND(CSelToEndPairCmd, L"Select to end of block", 221, 3, SelectToEnd)
QM_BLOCK_COMMAND(CSelectPairCmd, L"Select block", 81, 2, SelectInner)
QM_BLOCK_COMMAND(CSelPairBracketCmd, L"Select block with bracket", 81, 3, SelectOuter)

#undef QM_BLOCK_COMMAND

class CSelectAttrValueCmd : public CPairSelectionCmd
{
public:
    CSelectAttrValueCmd(QM::SDK::IApplication* pApp, IEditor* pEditor)
        : CPairSelectionCmd(L"Select attribute value", QM::SDK::SHotKey{69, 6}, pApp, pEditor)
    {
    }
    std::wstring GetCommandName() override { return L"CSelectAttrValueCmd"; }
    void Execute(int) override { SelectAttribute(false); }

    // The value of an attribute-value node without its quotes; the view's selection when the
    // node's text is not found in its range.
    static SViewRange GetValueRange(IViewEdit* pView, const QM::SyntaxParser::SSemanticTreeNode& node);
};

class CSelectAttributeCmd : public CPairSelectionCmd
{
public:
    CSelectAttributeCmd(QM::SDK::IApplication* pApp, IEditor* pEditor)
        : CPairSelectionCmd(L"Select attribute with value", QM::SDK::SHotKey{69, 3}, pApp, pEditor)
    {
    }
    std::wstring GetCommandName() override { return L"CSelectAttributeCmd"; }
    void Execute(int) override { SelectAttribute(true); }

    // Moves the range's start past the spaces and tabs it begins with.
    static void SkipLeadingBlanks(IViewEdit* pView, SViewRange& range);
};

} // namespace QM::Editor
