#pragma once
// The keyword list of a template language, read from the plug-in's keyword file once per
// run, at its first use, and then shared read-only by every document's states system (a
// plug-in holds one per language). Each word is stored with one value: the region the
// language colours keywords with.

#include "Lib/SynxBase/KeywordTable.h"

#include <atomic>
#include <mutex>
#include <string>

namespace QM::PluginKit
{

class CTemplateKeywords
{
public:
    // sXPath selects the words ("/root/keyword/@name": the name of every keyword element
    // under the root element "root").
    CTemplateKeywords(std::wstring sPath, QM::SyntaxParser::CKeywordTable::Value nValue,
                      std::wstring sXPath = L"/root/keyword/@name");
    CTemplateKeywords(const CTemplateKeywords&) = delete;
    CTemplateKeywords& operator=(const CTemplateKeywords&) = delete;

    // The words, read at the first call from any thread. A file that is missing or not
    // well-formed gives no words (its keywords are then lexed as plain names). A word the
    // table refuses (listed twice, longer than 30 characters) is skipped with one log line
    // naming the file and the word; the others are kept.
    const QM::SyntaxParser::CKeywordTable& GetTable() const;

    const std::wstring& GetPath() const { return m_sPath; }
    // How often the file has been read (once at most).
    int GetReadCount() const { return m_nReads.load(); }

private:
    void Read() const;

    std::wstring m_sPath;
    std::wstring m_sXPath;
    QM::SyntaxParser::CKeywordTable::Value m_nValue;
    mutable std::once_flag m_once;
    mutable QM::SyntaxParser::CKeywordTable m_table;
    mutable std::atomic<int> m_nReads{0};
};

} // namespace QM::PluginKit
