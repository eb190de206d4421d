#pragma once
// The SQL lexer: eight states over the lexer kit that split SQL text into keywords, plain text,
// statement separators, quoted text and comments, with the nine regions of the plug-in's SQL
// region set. The words coloured as keywords come from "Plugins/MySQLData/sqlkw.xml", read once
// per run into one table that every SQL lexer shares.

#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/PluginStatesSystem.h"
#include "Lib/SynxBase/States.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace DbDesk
{

class CSQLRegionKeeper;
class CSQLStatesSystem;
struct SSQLRegionSet;

// The keyword table of the file: every <keyword name> of /root and every <sqlparam name> inside
// one, in document order. A name listed twice (same case), empty or longer than 30 characters is
// skipped; a file that is missing or no XML gives an empty table. A path's table is read at its
// first use and shared, unchanged, for the rest of the run.
std::shared_ptr<const QM::SyntaxParser::CKeywordTable> SharedSqlKeywords(const std::wstring& sPath);
// Fills the table from the file as SharedSqlKeywords reads it; answers how many names it added.
std::size_t LoadSqlKeywords(const std::wstring& sPath, QM::SyntaxParser::CKeywordTable& table,
                            QM::SyntaxParser::CKeywordTable::Value nValue);

// What every SQL state knows of its system.
class CSQLState : public QM::SyntaxParser::CState
{
public:
    explicit CSQLState(CSQLStatesSystem* pSystem);

protected:
    CSQLStatesSystem* m_pSys;
};

class CSQLBaseState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
    // Arms the identifier class for the next token.
    void OnActivate() override;
    // A ";" is its own separator region; every other token goes to the rules.
    QM::SyntaxParser::CState* FindNextState(const QM::SyntaxParser::CToken& token) override;
};

// Quoted text: it ends only at the quote that opened it.
class CSQLStringState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
    bool OnEnter(const QM::SyntaxParser::CToken& token) override;
};

// The token after a backslash inside quoted text, which never ends it.
class CSQLStringBackSlashState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
    // What it holds pending at the end of the text is still quoted text.
    void FlushRegion() override;
    virtual void InitParentState();
};

// "#": hands the next token to the line-comment content.
class CSQLGrateCommentState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
};

// A "-" that the next character makes the first of "--".
class CSQLLineCommentState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
    void FlushRegion() override;
};

// The rest of a "#" or "-- " line.
class CSQLLineCommentContentState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
};

// A "/" that may begin "/*".
class CSQLCommentBeginState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
    // A "/" that ends the text is a division sign, not a comment.
    void FlushRegion() override;
};

// The body of "/* ... */".
class CSQLCommentContentState : public CSQLState
{
public:
    using CSQLState::CSQLState;
    void BuildRules() override;
    // A "*" that the text ends after is still the comment's.
    void FlushRegion() override;
};

class CSQLStatesSystem : public QM::SyntaxParser::CPluginStatesSystem
{
public:
    // The keywords of the program's "Plugins/MySQLData/sqlkw.xml".
    CSQLStatesSystem(CSQLRegionKeeper* pRegions, QM::SDK::IApplication* pApplication);
    // The keywords of that file (tools and tests name their own).
    CSQLStatesSystem(CSQLRegionKeeper* pRegions, const std::wstring& sKeywordFile);

    // The keyword file below a program folder (with its trailing separator).
    static std::wstring KeywordFileIn(const std::wstring& sProgramFolder);

    QM::SyntaxParser::CState* GetStartState() override;

    // The character right after the token being lexed; 0 at the end of the text.
    wchar_t NextChar() const;

    const SSQLRegionSet& Regions() const { return *m_pRegionSet; }
    const QM::SyntaxParser::CKeywordTable* GetKeywords() const { return m_pKeywords.get(); }

    CSQLBaseState* m_pBase;
    CSQLStringBackSlashState* m_pBackSlash;
    CSQLStringState* m_pString;
    CSQLGrateCommentState* m_pGrate;
    CSQLLineCommentState* m_pLineComment;
    CSQLLineCommentContentState* m_pLineCommentContent;
    CSQLCommentBeginState* m_pCommentBegin;
    CSQLCommentContentState* m_pCommentContent;

private:
    void MakeStates();

    CSQLRegionKeeper* m_pKeeper;
    const SSQLRegionSet* m_pRegionSet;
    std::shared_ptr<const QM::SyntaxParser::CKeywordTable> m_pKeywords;
};

} // namespace DbDesk
