#pragma once
// How an operation of a version-control tool becomes a program run: the command template is
// split into arguments (blanks separate, a double-quoted stretch belongs to its argument and loses
// its quotes; nothing else is special, since no shell ever reads it), "[path]" is replaced inside
// the arguments, and a path argument is written so that the tool can only read it as a path.
// Beside the argument vector each back end keeps the one-line display form the user sees in the
// "Output" bar (the quoted tool path, a blank, the template as completed).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QM::Revisor
{

enum class EVcsKind
{
    Svn,
    Git,
    TortoiseSvn,
    Mercurial
};

// What an operation is run on: the tool, its template, the project folder and the item the user
// clicked in the project tree (kind 2, or an empty path, stands for the whole project).
struct SVcsRequest
{
    std::wstring sOperation;
    std::wstring sTemplate;
    std::wstring sTool;
    std::wstring sProjectFolder;
    std::wstring sSelected;
    unsigned nSelectedKind = 0;
};

struct SVcsCommand
{
    // Why nothing may run (a template that cannot be split); everything else is then empty.
    std::wstring sError;
    // The display form.
    std::wstring sText;
    // The program (the tool path) and its arguments.
    std::vector<std::wstring> aArgs;
    // The argument that is to hold the path of the file with the commit message, -1 for none.
    int nMessageFileArg = -1;
    // Added to the tool's environment.
    std::vector<std::pair<std::wstring, std::wstring>> aEnvironment;
};

// Splits a template into its arguments; nothing when a double quote is not closed.
std::optional<std::vector<std::wstring>> SplitTemplate(const std::wstring& sTemplate);

// Every occurrence of sWhat replaced, left to right, without rescanning what was put in.
std::wstring ReplaceAll(std::wstring sText, const std::wstring& sWhat, const std::wstring& sWith);

// The selected item's path relative to the project folder, by whole components; a path outside
// keeps its full form; empty for the whole project.
std::wstring RelativeSelection(const SVcsRequest& request);

// Whether the operation asks for a commit message before it runs.
bool AsksForMessage(EVcsKind eKind, const SVcsRequest& request);

// The command of the operation. pMessage: the commit message the user typed (only when
// AsksForMessage said so); it is shown in the display form and goes to the tool in a file.
SVcsCommand ComposeCommand(EVcsKind eKind, const SVcsRequest& request, const std::wstring* pMessage);

} // namespace QM::Revisor
