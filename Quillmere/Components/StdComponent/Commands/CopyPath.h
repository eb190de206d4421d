#pragma once
// The document tabs' "Copy file name / path / name and path to clipboard" commands: the active
// document's file name, folder or full path put on the clipboard as text.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

// The common part: what to copy of the active document's path is the derived class's choice.
class CCopyPathCommandBase : public QM::SDK::CEmptyCmd
{
public:
    // Nothing without an active edit view; every error is swallowed.
    void Execute(int) override;

protected:
    // QM::Base::CAccessViolation when the application is not alive.
    CCopyPathCommandBase(QM::SDK::IApplication* pApp, const std::wstring& sCaption);
    // The text of the path to copy.
    virtual std::wstring TextOf(const std::wstring& sPath) = 0;

private:
    QM::SDK::IApplication* m_pApp;
};

// "Copy file name to clipboard": the last component of the path.
class CCopyFileNameCommand : public CCopyPathCommandBase
{
public:
    explicit CCopyFileNameCommand(QM::SDK::IApplication* pApp);
    std::wstring GetCommandName() override { return L"CCopyFileNameCommand"; }

protected:
    std::wstring TextOf(const std::wstring& sPath) override;
};

// "Copy file path to clipboard": the folder holding the file.
class CCopyFilePathCommand : public CCopyPathCommandBase
{
public:
    explicit CCopyFilePathCommand(QM::SDK::IApplication* pApp);
    std::wstring GetCommandName() override { return L"CCopyFilePathCommand"; }

protected:
    std::wstring TextOf(const std::wstring& sPath) override;
};

// "Copy file name and path to clipboard": the full path.
class CCopyFileNameNPathCommand : public CCopyPathCommandBase
{
public:
    explicit CCopyFileNameNPathCommand(QM::SDK::IApplication* pApp);
    std::wstring GetCommandName() override { return L"CCopyFileNameNPathCommand"; }

protected:
    std::wstring TextOf(const std::wstring& sPath) override;
};
