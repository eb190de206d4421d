#pragma once
// The file templates: the starting texts offered for new files. Each template is one file of
// the user's "Templates" folder; its name (the file name up to the first dot) is the caption of
// a command under "&File" > "&New" and in the drop-down of the main toolbar's first button, and
// running it opens a new untitled document of the template's extension holding its text.
// User-interface thread only.

#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SDK
{

class IMenuItem;

class ITemplateManager
{
public:
    // Appends one command per template, in list order.
    virtual void FillMenu(boost::shared_ptr<IMenuItem> pMenuItem) = 0;
    // (name, icon) of every template, in list order; the icons stay the manager's.
    virtual std::vector<std::pair<std::wstring, Win::HICON>> GetTemplates() = 0;
    // The extension (without the dot) / the text read at start-up of the first template whose
    // lower-cased name equals sName: callers pass the name in lower case. A name that no
    // template has raises QM::Base::CCriticalError.
    virtual std::wstring GetTemplateExt(const std::wstring& sName) = 0;
    virtual std::wstring GetTemplateContent(const std::wstring& sName) = 0;
    // Inserts a template by name, after the first one (which keeps its place).
    virtual void AddTemplate(const std::wstring& sName, const std::wstring& sPath, const std::wstring& sExtension,
                             const std::wstring& sContent, Win::HICON hIcon) = 0;

protected:
    virtual ~ITemplateManager() = default;
};

} // namespace QM::SDK
