#pragma once
// The sample HTML that stands in a template's preview for its dynamic parts: an echoed member
// chain ($this->item->title), an echoed method call ($this->loadTemplate('item'), JHTML::_(...))
// and a `<jdoc:include ...>` statement. Each answer is a piece of HTML, or the empty text when
// there is no sample for the input (the builder then shows its placeholder). Some answers are
// further files of the site rendered through the builder, so the preview shows the site's own
// layout files filled with sample texts.

#include "Plugins/Vellum/Components/Theme/VellumTemplateRecords.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Vellum
{

class CVellumThemePreviewBuilder;

class CVellumEchoMemberConvertor
{
public:
    explicit CVellumEchoMemberConvertor(CVellumThemePreviewBuilder* pBuilder) : m_pBuilder(pBuilder) {}
    virtual ~CVellumEchoMemberConvertor() = default;
    // The chain's names without "$" and arrows: this, item, title.
    virtual std::wstring Convert(const std::vector<std::wstring>& aMembers);

private:
    CVellumThemePreviewBuilder* m_pBuilder;
};

class CVellumEchoMethodConvertor
{
public:
    CVellumEchoMethodConvertor(CVellumThemePreviewBuilder* pBuilder, QM::SDK::IApplication* pApp)
        : m_pBuilder(pBuilder), m_pApp(pApp)
    {
    }
    virtual ~CVellumEchoMethodConvertor() = default;
    // The chain's names, the method last (JHTML, _), and the arguments as written, trimmed.
    virtual std::wstring Convert(const std::vector<std::wstring>& aPath, const std::vector<std::wstring>& aArgs);

private:
    std::wstring RenderJHtml(const std::wstring& sName) const;
    // A sub-template of the file being rendered: the template's override, the component's own
    // view file, else the file beside it, each named file + "_" + name + ".php".
    std::wstring RenderLoadTemplate(const std::wstring& sName) const;

    CVellumThemePreviewBuilder* m_pBuilder;
    QM::SDK::IApplication* m_pApp;
};

class CVellumJDocConvertor
{
public:
    explicit CVellumJDocConvertor(CVellumThemePreviewBuilder* pBuilder) : m_pBuilder(pBuilder) {}
    virtual ~CVellumJDocConvertor() = default;
    virtual std::wstring Convert(const SJDocStatement& statement);

private:
    // The content area for the preview's layout: the template's override of the content view,
    // else the site's view file, else a heading.
    std::wstring RenderComponent() const;

    CVellumThemePreviewBuilder* m_pBuilder;
};

// The statement as the page shows it in text: "<jdoc:include", each attribute in the order of
// their names as ` name="value"`, then ">", escaped once.
std::wstring JDocStatementAsText(const SJDocStatement& statement);

} // namespace Vellum
