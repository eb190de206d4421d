#pragma once
// "Create MVC": a two-page HTML wizard, "New MVC", that asks for a controller, a model, the
// controller's actions and the author's data, and writes below the Tortel application folder a
// controller class with one empty method per action, a model class and one view per action;
// the files are added to the open project and opened in the editor.
//
// What the user types goes into PHP source, so it is held to forms that cannot change what the
// files say: the controller, model and action names are PHP identifiers of ASCII letters, digits
// and "_" (so no name leaves the application folder either), and the author's data cannot end
// the comment block it stands in. Files already there are kept; the user is asked once whether
// the others are to be written.

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/WizardPages.h"

#include <set>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

// The answers of a run, as Validate took them.
struct STortelMVCFields
{
    std::wstring sAppFolder;  // "appdir"
    std::wstring sController; // "controller", without a trailing "Controller"
    std::wstring sModel;      // "model"
    std::vector<std::wstring> aActions;
    std::wstring sAuthor;     // "author"
    std::wstring sAuthorMail; // "authormail"
    std::wstring sAuthorUrl;  // "authorurl"
    std::wstring sCopyright;  // "copyright"
    std::wstring sLicense;    // "license"
};

// The texts of the generated files (LF line breaks, no break after the last line).
std::wstring TortelCommentBlock(const STortelMVCFields& fields);
std::wstring TortelControllerText(const STortelMVCFields& fields);
std::wstring TortelModelText(const STortelMVCFields& fields);
std::wstring TortelViewText(const STortelMVCFields& fields);
// The actions of a semicolon-separated text: each piece trimmed, the identifiers kept in order.
std::vector<std::wstring> TortelActions(const std::wstring& sText);

class CTortelMVCCreator final : public QM::SDK::IWizardHandler
{
public:
    CTortelMVCCreator();

    // Keeps the application; the pictures' paths below the program folder.
    void Init(QM::SDK::IApplication* pApp);
    // Runs the wizard (modal) over the open project's application folder.
    void Run();

    // The pages document with the given default application folder.
    std::wstring BuildWizard(const std::wstring& sDefaultAppFolder) const;
    // The default application folder: the open project's "app" folder when it exists.
    std::wstring DefaultAppFolder() const;

    // Reads the answers; the messages of the missing or refused values, each followed by a line
    // break (empty accepts). When the run's files exist already, asks once whether the others are
    // to be written; No keeps the wizard open with nothing written.
    std::wstring Validate(const std::wstring& sResult) override;
    // Writes the files of the accepted answers, except those that existed at Validate. A folder or
    // file that cannot be written is reported with the system's reason and left out of the
    // project and the editor; the other files are still written.
    void Finish(const std::wstring& sResult) override;
    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}

    const STortelMVCFields& GetFields() const { return m_fields; }
    // The files the last Finish wrote, in order.
    const std::vector<std::wstring>& GetWritten() const { return m_aWritten; }

private:
    // The run's files below the application folder, in writing order, with their texts.
    std::vector<std::pair<std::wstring, std::wstring>> Files() const;

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::PluginKit::CWizardPages m_pages;
    std::wstring m_sHeaderImage;
    std::wstring m_sBackgroundImage;
    STortelMVCFields m_fields;
    std::set<std::wstring> m_aKept;
    std::vector<std::wstring> m_aWritten;
};

class CTortelMVCCreatorCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CTortelMVCCreatorCmd(CTortelMVCCreator* pCreator) : CEmptyCmd(L"Create MVC"), m_pCreator(pCreator) {}
    std::wstring GetCommandName() override { return L"CTortelMVCCreatorCmd"; }
    void Execute(int) override { m_pCreator->Run(); }

private:
    CTortelMVCCreator* m_pCreator;
};
