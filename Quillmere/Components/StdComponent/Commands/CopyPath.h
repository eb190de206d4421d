#pragma once
// The document tabs' "Copy file name / path / name and path to clipboard" commands: the active
// document's file name, folder or full path put on the clipboard as text.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

// Puts a text chosen from the active document's path on the clipboard.
class CCopyPathCommand : public QM::SDK::CEmptyCmd
{
public:
    // Chooses the text to copy from the document's path.
    using TTextChooser = std::wstring (*)(const std::wstring& sPath);

    // QM::Base::CAccessViolation when the application is not alive.
    CCopyPathCommand(QM::SDK::IApplication* pApp, const std::wstring& sCaption, const wchar_t* szName,
                     TTextChooser fnText);

    // Nothing without an active edit view; every error is swallowed.
    void Execute(int) override;
    std::wstring GetCommandName() override { return m_szName; }

private:
    QM::SDK::IApplication* m_pApp;
    const wchar_t* m_szName;
    TTextChooser m_fnText;
};

// "Copy file name to clipboard": the last component of the path.
class CCopyFileNameCommand : public CCopyPathCommand
{
public:
    explicit CCopyFileNameCommand(QM::SDK::IApplication* pApp);
};

// "Copy file path to clipboard": the folder holding the file.
class CCopyFilePathCommand : public CCopyPathCommand
{
public:
    explicit CCopyFilePathCommand(QM::SDK::IApplication* pApp);
};

// "Copy file name and path to clipboard": the full path.
class CCopyFileNameNPathCommand : public CCopyPathCommand
{
public:
    explicit CCopyFileNameNPathCommand(QM::SDK::IApplication* pApp);
};
