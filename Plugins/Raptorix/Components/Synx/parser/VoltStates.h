#pragma once
// The Volt lexer: the states system that lexes the Volt constructs of a template inside the
// HTML lexer (output tags {{ ... }}, statement tags {% ... %}, comments {# ... #}), and the
// Volt regions it colours them with.

#include "Lib/pluginkit/template/GuestRegionSet.h"
#include "Lib/pluginkit/template/GuestStatesSystem.h"
#include "Lib/SynxBase/States.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::PluginKit
{
class CTemplateKeywords;
}
namespace QM::SyntaxParser
{
class CKeywordTable;
class CSynRegion;
} // namespace QM::SyntaxParser

// The 17 regions by role, in the set's order. OpenBracket and CloseBracket share their name
// with Base, and the string and comment parts theirs: they are distinct objects all the same.
struct SVoltRegions
{
    int m_nValid = 10;
    QM::SyntaxParser::CSynRegion* m_pBase = nullptr;
    QM::SyntaxParser::CSynRegion* m_pKeyWord = nullptr;
    QM::SyntaxParser::CSynRegion* m_pVariable = nullptr;
    QM::SyntaxParser::CSynRegion* m_pFunction = nullptr;
    QM::SyntaxParser::CSynRegion* m_pNumber = nullptr;
    QM::SyntaxParser::CSynRegion* m_pFilter = nullptr;
    QM::SyntaxParser::CSynRegion* m_pOpenBracket = nullptr;
    QM::SyntaxParser::CSynRegion* m_pCloseBracket = nullptr;
    QM::SyntaxParser::CSynRegion* m_pStart = nullptr;
    QM::SyntaxParser::CSynRegion* m_pEnd = nullptr;
    QM::SyntaxParser::CSynRegion* m_pStringOpen = nullptr;
    QM::SyntaxParser::CSynRegion* m_pStringBody = nullptr;
    QM::SyntaxParser::CSynRegion* m_pStringClose = nullptr;
    QM::SyntaxParser::CSynRegion* m_pCommentOpen = nullptr;
    QM::SyntaxParser::CSynRegion* m_pCommentBody = nullptr;
    QM::SyntaxParser::CSynRegion* m_pCommentClose = nullptr;
    // The code area of a construct (not made by the lexer).
    QM::SyntaxParser::CSynRegion* m_pArea = nullptr;
};

// One set for the whole run, shared by every Volt document.
struct SVoltRegionSet : QM::PluginKit::CGuestRegionSet
{
    SVoltRegionSet();
    ~SVoltRegionSet() override;

    SVoltRegions m_regions;
};

// The program folder, ending with a separator.
std::wstring GetProgramFileFolder(QM::SDK::IApplication* pApp);
// Where the Volt keywords are: "RaptorixData/volt_ac.xml" in the plug-ins' folder.
std::wstring VoltKeywordFile(QM::SDK::IApplication* pApp);

class CVoltStatesSystem;

// What every Volt state shares: the system and its regions.
class CVoltState : public QM::SyntaxParser::CState
{
public:
    explicit CVoltState(CVoltStatesSystem* pSystem);

protected:
    CVoltStatesSystem* System() const { return m_pVolt; }
    const SVoltRegions& R() const;
    QM::SyntaxParser::CRegionMaker* Maker() const;
    // Where the states that end a construct go: the markup state it returns to (before the
    // system is attached, the state's own parent).
    QM::SyntaxParser::CState* OuterState();

    CVoltStatesSystem* m_pVolt;
};

// Where a "{" of the markup may open a construct: the token after it decides.
class CVoltBaseState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void BuildRules() override;
    // The host state the construct returns to.
    QM::SyntaxParser::CState* GetParentState() override;
    void OnActivate() override;
};

// The inside of an output or a statement tag.
class CVoltContentState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void BuildRules() override;
    // Entered on the "{" or "%" right after the opener's "{": arms the closing state for the
    // tag's kind, and takes the construct's context.
    bool OnEnter(const QM::SyntaxParser::CToken& token) override;
    void OnActivate() override;
    // Brackets become OpenBracket or CloseBracket at once; everything else goes by the rules.
    QM::SyntaxParser::CState* FindNextState(const QM::SyntaxParser::CToken& token) override;
};

// The inside of a comment, up to "#}".
class CVoltCommentContentState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void BuildRules() override;
    QM::SyntaxParser::CState* GetParentState() override;
};

// A quoted string: it ends at the quote that opened it; there is no escape character.
class CVoltStringState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void BuildRules() override;
    bool OnEnter(const QM::SyntaxParser::CToken& token) override;
    void OnActivate() override;
};

// After a "|" glued to what came before: the name that follows is a filter.
class CVoltFilterState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void BuildRules() override;
    void OnActivate() override;
};

// A name: a function when "(" follows on the same line, else a variable.
class CVoltIdentState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void BuildRules() override;
    void FlushRegion() override;
    void OnActivate() override;
};

// The first character of a possible closer: "}" in an output tag, "%" in a statement tag.
class CVoltCloseTagState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void BuildRules() override;
    QM::SyntaxParser::CState* GetParentState() override;
    bool OnEnter(const QM::SyntaxParser::CToken& token) override;
    // The comparer becomes the only entry comparer.
    void SetEnterComparer(QM::SyntaxParser::CTokenComparer* pComparer);
};

// One per Volt document, attached to the document's HTML lexer. The keyword list is the
// plug-in's, read once per run (null: no keywords).
class CVoltStatesSystem : public QM::PluginKit::CGuestStatesSystem
{
public:
    CVoltStatesSystem(const SVoltRegionSet& regions, const QM::PluginKit::CTemplateKeywords* pKeywords);
    ~CVoltStatesSystem() override;

    const SVoltRegions& GetRegions() const { return m_regions; }
    // The keyword words (empty without a list).
    const QM::SyntaxParser::CKeywordTable& GetKeywords() const { return *m_pKeywords; }

    CVoltBaseState* m_pBase;
    CVoltContentState* m_pContent;
    CVoltCommentContentState* m_pComment;
    CVoltStringState* m_pString;
    CVoltFilterState* m_pFilter;
    CVoltIdentState* m_pIdent;
    CVoltCloseTagState* m_pCloseTag;

private:
    const SVoltRegions& m_regions;
    const QM::SyntaxParser::CKeywordTable* m_pKeywords;
};
