#pragma once
// The console tasks of a Strata project, read from the task classes: a class whose name ends in
// "Task" with a configure method that sets $this->namespace, ->name, ->briefDescription and
// ->detailedDescription and constructs stCommandArgument and stCommandOption objects inside
// $this->addArguments(...) and $this->addOptions(...). The parser follows the regions of every
// full parse of its document with a small state machine and, at the parse's end, replaces the
// file's tasks in the task store, which the task dialog reads.

#include "Plugins/Strata/Parsers/StrataRegionParser.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SStTaskArgument
{
    std::wstring sName;
    std::wstring sMode = L"OPTIONAL";
    std::wstring sHelp;
    std::wstring sDefault;
    bool operator==(const SStTaskArgument&) const = default;
};

struct SStTaskOption
{
    std::wstring sName;
    std::wstring sShortcut = L"null";
    std::wstring sMode = L"NONE";
    std::wstring sHelp;
    std::wstring sDefault;
    bool operator==(const SStTaskOption&) const = default;
};

struct SStConsoleTask
{
    std::wstring sName;
    std::wstring sNamespace;
    std::wstring sBriefDescription;
    std::wstring sDetailedDescription;
    std::vector<SStTaskArgument> aArguments;
    std::vector<SStTaskOption> aOptions;
    bool operator==(const SStConsoleTask&) const = default;
};

// The tasks of every task file read in the open project, by the file's exact path. Shared by the
// parsers of many documents and the user-interface thread: each operation holds the lock and
// copies in or out.
class CStrataTaskStore
{
public:
    void SetFileTasks(const std::wstring& sPath, const std::vector<SStConsoleTask>& aTasks);
    // Appends every task, files in ascending path order, each file's in its order.
    void GetAllTasks(std::vector<SStConsoleTask>& aOut) const;
    void Clear();

private:
    mutable std::recursive_mutex m_lock;
    std::map<std::wstring, std::vector<SStConsoleTask>> m_tasks;
};

class CStrataTasksSynx : public Strata::CStrataRegionParser
{
public:
    CStrataTasksSynx(const QM::SyntaxParser::CDefRegions* pRegions, CStrataTaskStore* pStore);
    ~CStrataTasksSynx() override;

    std::wstring GetComponentName() override { return L"CStrataTasksSynx"; }
    std::wstring GetHandlerName() override { return L"CStrataTasksSynx"; }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    void OnParseEnd() override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;

private:
    void OnRegionIn(int nState, const QM::SyntaxParser::SStateRegion& region);
    void OnParameterRegion(const QM::SyntaxParser::SStateRegion& region);
    void CloseParameter();
    bool IsTextParameter() const;

    CStrataTaskStore* m_pStore;
    int m_nState = 0;
    int m_nNamespaceFlag = 0;
    int m_nBriefFlag = 0;
    int m_nClassDepth = 0;
    int m_nConfigureDepth = 0;
    int m_nCallDepth = 0;
    int m_nNewFlag = 0;
    int m_nParameter = 0;
    std::wstring m_sPending;
    SStConsoleTask m_task;
    SStTaskArgument m_argument;
    SStTaskOption m_option;
    std::vector<SStConsoleTask> m_aCollected;
};
