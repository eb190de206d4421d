#pragma once
// Stand-ins for the per-document parts whose own classes come with the semantic parsers, the
// completion, auto-fill, comment and function-help handlers, the validators, the file-browser
// handlers and the code-structure feeders. Each stands where its part will stand, under the
// component name the part will have, so that every parser document holds its components in
// their final order and the code that looks them up by name already finds them.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/ICodeFormater.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynxDocument;

class CPlaceholderComponent : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    // sClass: the class the part will be; sDetail: what it was made with (a tree, a period...).
    CPlaceholderComponent(std::wstring sClass, std::wstring sName, std::wstring sDetail = {});

    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return m_sName; }

    const std::wstring& GetClassName() const { return m_sClass; }
    const std::wstring& GetDetail() const { return m_sDetail; }
    // The class, then the detail after a blank when there is one.
    std::wstring Describe() const;

private:
    std::wstring m_sClass;
    std::wstring m_sName;
    std::wstring m_sDetail;
};

// A per-document manager that keeps the handlers registered with it, in registration order.
class CPlaceholderManager : public CPlaceholderComponent
{
public:
    using CPlaceholderComponent::CPlaceholderComponent;

    void AddHandler(std::shared_ptr<CPlaceholderComponent> pHandler) { m_aHandlers.push_back(std::move(pHandler)); }
    const std::vector<std::shared_ptr<CPlaceholderComponent>>& GetHandlers() const { return m_aHandlers; }

private:
    std::vector<std::shared_ptr<CPlaceholderComponent>> m_aHandlers;
};

// A format of the document's code formatter, under the class it will be.
class CPlaceholderFormat : public ICodeFormaterHandler
{
public:
    explicit CPlaceholderFormat(std::wstring sClass) : m_sClass(std::move(sClass)) {}
    void Format(std::wstring&, int) override {}
    void FormatRange(int, int, int, int, std::wstring&, int, int) override {}
    int IsApplicable(int, int, int, int) override { return 0; }
    void Prepare(int, int, int, int, const std::wstring&) override {}
    const std::wstring& GetClassName() const { return m_sClass; }

private:
    std::wstring m_sClass;
};

// Appends a format to the document's code formatter.
void AppendCodeFormat(const std::shared_ptr<ISynxDocument>& pDocument, const std::wstring& sFormat);
// The classes of the formats of the document's code formatter, in order.
std::vector<std::wstring> GetCodeFormats(ISynxDocument* pDocument);

} // namespace QM::SyntaxParser
