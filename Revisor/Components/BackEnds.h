#pragma once
// The four version-control back ends: each keeps its tool's path and one command template per
// operation as preference variables, lists its operations for the project tree's menu and
// builds an operation's command (VcsCommand.h).

#include "Revisor/Components/VcsCommand.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IASManager;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Revisor
{

struct SVcsVariable
{
    const wchar_t* pszName;
    const wchar_t* pszKey;
    const wchar_t* pszCaption;
    const wchar_t* pszDefault;
};

class CVCSImlp
{
public:
    virtual ~CVCSImlp() = default;

    virtual std::wstring GetName() const = 0;
    virtual EVcsKind GetKind() const = 0;
    // The program looked up in PATH when the path variable is empty; empty for none.
    virtual std::wstring GetDefaultProgram() const = 0;
    virtual const std::vector<SVcsVariable>& GetVariableTable() const = 0;

    // Registers the variables (the existing ones, or new ones read from the store).
    void RegisterSettings(QM::SDK::IASManager* pPrefs);
    // The path variable's value; empty when it was not registered.
    std::wstring GetToolPath() const;
    // The tool that runs: the path variable's value, else the default program found in PATH.
    std::wstring ResolveToolPath() const;
    // The operation's current template; nothing when the back end has no such operation.
    std::optional<std::wstring> GetTemplate(const std::wstring& sOperation) const;

    const std::map<std::wstring, QM::SDK::IPreferenceVariable*>& GetVariables() const { return m_mapVariables; }
    const std::vector<std::wstring>& GetOperations() const { return m_aOperations; }
    std::wstring GetPathKey() const;

protected:
    std::map<std::wstring, QM::SDK::IPreferenceVariable*> m_mapVariables;
    std::vector<std::wstring> m_aOperations;
};

class CSvnImpl : public CVCSImlp
{
public:
    std::wstring GetName() const override { return L"SVN"; }
    EVcsKind GetKind() const override { return EVcsKind::Svn; }
    std::wstring GetDefaultProgram() const override { return L"svn"; }
    const std::vector<SVcsVariable>& GetVariableTable() const override;
};

class CGitImpl : public CVCSImlp
{
public:
    std::wstring GetName() const override { return L"GIT"; }
    EVcsKind GetKind() const override { return EVcsKind::Git; }
    std::wstring GetDefaultProgram() const override { return L"git"; }
    const std::vector<SVcsVariable>& GetVariableTable() const override;
};

// TortoiseSVN is a Windows program: its path stays empty unless the user names a program of that
// kind (such as RabbitVCS's command line).
class CTortoiseSvnImpl : public CVCSImlp
{
public:
    std::wstring GetName() const override { return L"TortoiseSVN"; }
    EVcsKind GetKind() const override { return EVcsKind::TortoiseSvn; }
    std::wstring GetDefaultProgram() const override { return {}; }
    const std::vector<SVcsVariable>& GetVariableTable() const override;
};

class CMercurialImpl : public CVCSImlp
{
public:
    std::wstring GetName() const override { return L"Mercurial"; }
    EVcsKind GetKind() const override { return EVcsKind::Mercurial; }
    std::wstring GetDefaultProgram() const override { return L"hg"; }
    const std::vector<SVcsVariable>& GetVariableTable() const override;
};

} // namespace QM::Revisor
