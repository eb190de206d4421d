#pragma once
// The pages documents of the plug-ins' HTML wizards (IMainFrame::RunHtmlWizard): the page
// elements with their attributes, controls and HTML body, the decorated frame every body sits
// in, the form tables of labelled inputs, and the (name, value) pairs read back from the
// wizard's result. Whatever a plug-in puts in (a folder typed by the user, a label) is escaped
// where it lands: XML-escaped in attributes, HTML-escaped in the body, and a "]]>" in the body
// split over two CDATA sections, so that every text shows and comes back as it was given.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QM::PluginKit
{

struct SWizardControl
{
    std::wstring sName;
    std::wstring sValue;
    std::wstring sType = L"text";
};

struct SWizardPage
{
    std::wstring sName;
    std::wstring sHeader;
    std::wstring sHeaderColor;
    std::wstring sSubHeaderColor;
    std::wstring sSubHeader;
    std::wstring sImg;        // address of the header's picture (a file URL), empty for none
    std::wstring sBackground; // address of the header's background picture
    std::vector<SWizardControl> aControls;
    std::wstring sContent; // the body's HTML, as it stands
};

// One row of a form table: a label (with a red star when required), an input named after the
// control below it, and the help text beside.
struct SWizardFormRow
{
    std::wstring sControl;
    std::wstring sLabel;
    bool bRequired = false;
    std::wstring sHelp;
    int nSize = 0; // the input's width in characters; 0 leaves the page's default
    std::wstring sInputType = L"text";
    // Set: the help is a paragraph of this id, a text the page's script may replace.
    std::wstring sHelpId = {};
};

// The page script that compares two password inputs while the user types: on every key release
// in either, and once the page has loaded when either holds a value, the paragraph of the
// answer's id reads the equal text in green or the other in red.
struct SPasswordCheck
{
    std::wstring sFunction;              // the script's function, callable from the page
    std::wstring sFirstId, sSecondId;    // the two inputs
    std::wstring sAnswerId;              // the paragraph that shows the answer
    std::wstring sEqual, sNotEqual;      // the two answers, as shown
};

// Whether a wizard value that becomes a PHP name (a class, a function, a file) is an identifier
// of ASCII letters, digits and "_" that does not start with a digit: such a name parses and
// stays one component of a path.
bool IsAsciiPhpIdentifier(const std::wstring& sName);

// The decimal value of a control's text as the wizards read it back: leading blanks skipped, the
// digits after an optional sign; 0 for a text without a number or with one out of range.
int ControlNumber(const std::wstring& sValue);

// Runs a wizard's site creation behind the wait cursor and answers what Finish shows: empty when it
// went through, else the translation of pszBecause, ":\n" and the kit error's message, or of
// pszFailed for any other error, each ending with a line break. Nothing the creation did is undone.
std::wstring RunWizardCreation(const std::function<void()>& fnCreate, const char* pszBecause, const char* pszFailed);

class CWizardPages
{
public:
    // sWizardFolder: the plug-in's folder of wizard pictures ("<data>/Wizard/"), the home of
    // the frame's three pictures.
    explicit CWizardPages(std::wstring sWizardFolder);

    // The address (file URL) of a picture of the wizard folder.
    std::wstring PictureUrl(const std::wstring& sFile) const;
    // The HTML that opens a page body: a white page and, centred, a table 480 pixels wide
    // whose first row is the frame's top edge and whose second row opens the framed cell.
    const std::wstring& GetPageHead() const { return m_sHead; }
    // The HTML that closes it: the framed cell, the bottom edge, the table and the page.
    const std::wstring& GetPageTail() const { return m_sTail; }
    // The tail without its closing of the page, for a body that ends with a script of its own.
    const std::wstring& GetOpenPageTail() const { return m_sOpenTail; }
    // Head, the given HTML and tail.
    std::wstring Framed(const std::wstring& sHtml) const { return m_sHead + sHtml + m_sTail; }

    // A left-aligned table without border, one row per entry (tabs between cells and rows).
    static std::wstring FormTable(const std::vector<SWizardFormRow>& aRows);
    // The form of a framework site's database page: the "Use Database" box ("usedb") above the
    // database's name ("dbname", sNameHelp beside it), user ("dbusname") and password ("dbpass")
    // and the root login that makes the user ("rootname", "rootpass").
    static std::wstring DatabaseFormTable(const std::wstring& sNameHelp);
    // The form of its advanced page: the database's host ("dbhost") and port ("dbport").
    static std::wstring DatabaseHostFormTable();
    // The script element of the check, its texts written as JavaScript strings.
    static std::wstring PasswordCheckScript(const SPasswordCheck& check);
    // One page element and a line break.
    static std::wstring BuildPage(const SWizardPage& page);
    // The whole pages document of the given page elements.
    static std::wstring BuildWizard(const std::wstring& sTitle, const std::vector<std::wstring>& aPages);
    // The (name, value) of every control of every page of a result document, in document
    // order. Throws the XML reader's error for a document that is not well formed.
    static std::vector<std::pair<std::wstring, std::wstring>> ReadAnswers(const std::wstring& sResult);

private:
    std::wstring m_sFolder;
    std::wstring m_sHead;
    std::wstring m_sTail;
    std::wstring m_sOpenTail;
};

} // namespace QM::PluginKit
