#pragma once
// The application and environment a Strata front controller starts, read from its call
//   ProjectConfiguration::getApplicationConfiguration('frontend', 'prod', false);
// the first string argument is the application, the second the environment; of several calls the
// last pair wins. At the end of each full parse the pair joins the application store, whose names
// the task dialog offers for the "app" and "env" parameters.

#include "Plugins/Strata/Parsers/StrataRegionParser.h"

#include <list>
#include <mutex>
#include <set>
#include <string>

// The applications and environments of the open project's front controllers, each set sorted by
// exact comparison. Only grows while the project is open. Each operation holds the lock.
class CStrataApplicationStore
{
public:
    // Each name joins its set when it is one word: not empty and free of the editor's delimiter
    // characters (and of the character 1).
    void AddApplication(const std::wstring& sApplication, const std::wstring& sEnvironment);
    void GetApplications(std::list<std::wstring>& aOut) const;
    void GetEnvironments(std::list<std::wstring>& aOut) const;
    void Clear();

    static bool IsSingleWord(const std::wstring& sName);

private:
    mutable std::recursive_mutex m_lock;
    std::set<std::wstring> m_applications;
    std::set<std::wstring> m_environments;
};

class CStrataAppSynx : public Strata::CStrataRegionParser
{
public:
    CStrataAppSynx(const QM::SyntaxParser::CDefRegions* pRegions, CStrataApplicationStore* pStore);
    ~CStrataAppSynx() override;

    std::wstring GetComponentName() override { return L"CStrataAppsSynx"; }
    std::wstring GetHandlerName() override { return L"CStrataAppSynx"; }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    void OnParseEnd() override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;

private:
    CStrataApplicationStore* m_pStore;
    int m_nState = 0;
    int m_nEnvironmentFlag = 0;
    std::wstring m_sApplication;
    std::wstring m_sEnvironment;
};
