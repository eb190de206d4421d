#pragma once
// The nine highlight regions of SQL text, made once by the plug-in and shared by every SQL
// document and every SQL lexer. Consumers tell them apart by position, never by name: the two
// "SQL:SQL Base" records, the three "SQL:SQL String" records and the three "SQL:SQL Comment"
// records are distinct regions that share one colour and one font preference each.

#include "Interface/SyntaxParser/ISynRegion.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CSynRegion;
}

namespace DbDesk
{

struct SSQLRegionSet
{
    SSQLRegionSet();
    ~SSQLRegionSet();
    SSQLRegionSet(const SSQLRegionSet&) = delete;
    SSQLRegionSet& operator=(const SSQLRegionSet&) = delete;

    int m_nValid = 10;
    // In set order.
    QM::SyntaxParser::CSynRegion* m_pKeyword;      // "SQL:SQL Keyword"
    QM::SyntaxParser::CSynRegion* m_pBase;         // "SQL:SQL Base": the other text
    QM::SyntaxParser::CSynRegion* m_pSeparator;    // "SQL:SQL Base": each ";"
    QM::SyntaxParser::CSynRegion* m_pStringOpen;   // "SQL:SQL String": the opening quote
    QM::SyntaxParser::CSynRegion* m_pString;       // "SQL:SQL String": the text between the quotes
    QM::SyntaxParser::CSynRegion* m_pStringClose;  // "SQL:SQL String": the closing quote
    QM::SyntaxParser::CSynRegion* m_pCommentOpen;  // "SQL:SQL Comment": "#" and the "/" of "/*"
    QM::SyntaxParser::CSynRegion* m_pCommentClose; // "SQL:SQL Comment": the "*/"
    QM::SyntaxParser::CSynRegion* m_pComment;      // "SQL:SQL Comment": a comment's body

    // The nine in set order.
    std::vector<QM::SyntaxParser::ISynRegion*> All() const;

private:
    std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>> m_aOwned;
};

class CSQLRegionKeeper
{
public:
    CSQLRegionKeeper();
    ~CSQLRegionKeeper();
    CSQLRegionKeeper(const CSQLRegionKeeper&) = delete;
    CSQLRegionKeeper& operator=(const CSQLRegionKeeper&) = delete;

    // A copy of the nine, in set order.
    std::vector<QM::SyntaxParser::ISynRegion*> GetRegions() const { return m_aRegions; }
    const SSQLRegionSet& GetRegionSet() const { return *m_pRegionSet; }
    SSQLRegionSet& GetRegionSet() { return *m_pRegionSet; }

    int m_nValid = 10;

private:
    std::wstring m_sUnused;
    std::vector<QM::SyntaxParser::ISynRegion*> m_aRegions;
    std::unique_ptr<SSQLRegionSet> m_pRegionSet;
};

} // namespace DbDesk
