#pragma once
// Over a style-sheet word in the editor (a property, a value, a pseudo-class or a keyword that the
// CSS definitions know, in a style sheet or a style attribute): the row of browsers that support
// it. The main frame's tooltip manager asks it; its drawer paints the row.

#include "Interface/Base/IBase.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Synx/Components/AutoComplete/css/CssCompatibility.h"

#include <string>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class ISynxDocument;

// The word around a position as go-to-definition reads it (the editor's character classes): a
// position inside a name, or right before it after a blank or a delimiter, gives the name; one
// right after a name gives what follows it. start and end both stand at the position.
void MoveToWordAround(QM::Editor::CTextIterator& start, QM::Editor::CTextIterator& end,
                      const QM::Editor::CTextIterator& textEnd);
// The word around the position, widened over one hyphen on each side that joins it to a further
// word: on "top" of border-top-color it is the whole name, on "border" it is border-top.
void ExtendWordOverHyphens(QM::Editor::CTextIterator& start, QM::Editor::CTextIterator& end,
                           const QM::Editor::CTextIterator& textEnd);

class CCssCompatibilityTTHandler : public QM::SDK::IToolTipHandelr, public CCssTTInonsKeeper, public QM::Base::IBase
{
public:
    CCssCompatibilityTTHandler(QM::SDK::IApplication* pApplication, FCssDefinitions fnDefinitions,
                               CDefRegions* pRegions);
    ~CCssCompatibilityTTHandler() override;

    // Adds a handler and its drawer to the frame's tooltip manager, which holds both from then on.
    static std::shared_ptr<CCssCompatibilityTTHandler> Register(QM::SDK::IApplication* pApplication,
                                                                QM::SDK::IToolTipManager* pTips,
                                                                FCssDefinitions fnDefinitions, CDefRegions* pRegions);

    void Release() override { delete this; }
    // (x, y) in the active edit view's client coordinates. Any failure answers false.
    bool CheckPosition(int x, int y) override;
    // Never while the user types.
    bool CheckCaret() override { return false; }
    std::wstring GetText() override { return m_sText; }
    QM::Editor::CTextIterator GetTextPosition() override;
    Win::POINT GetScreenPoint() override { return m_ptAnchor; }
    int GetPriority() override { return 0; }

    // The word the last query read under the mouse (hyphens crossed).
    const std::wstring& GetWord() const { return m_sWord; }

private:
    bool CheckCssPath(ISynxDocument& synx, const QM::Editor::CTextIterator& pos, QM::Editor::IDocBuffer& buffer);
    bool CheckInlineStyle(ISynxDocument& synx, const QM::Editor::CTextIterator& pos, QM::Editor::IDocBuffer& buffer);
    bool AddPropertyIcons(const std::wstring& sProperty);
    bool ShowValueAt(const std::wstring& sProperty, const QM::Editor::CTextIterator& pos,
                     QM::Editor::IDocBuffer& buffer);
    bool ShowEntry(const std::wstring& sName, bool bPseudoClass);
    std::wstring WordAt(const QM::Editor::CTextIterator& pos, QM::Editor::IDocBuffer& buffer);
    const CCSSAttributesLoader* Definitions() const { return m_fnDefinitions ? m_fnDefinitions() : nullptr; }

    FCssDefinitions m_fnDefinitions;
    CDefRegions* m_pRegions;
    Win::POINT m_ptAnchor{0, 0};
    std::wstring m_sWord;
};

} // namespace QM::SyntaxParser
