#pragma once
// Completion inside Volt code: after a filter bar ("{{ name|") the Volt filters, elsewhere the
// keywords and then the functions, all from the plug-in's "volt_ac.xml" through the template
// kit's words provider. No character opens the list; the completion command does.

#include "Interface/SyntaxParser/IACManager.h"
#include <memory>
#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win
namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class IReader;
class ISynxDocument;
} // namespace QM::SyntaxParser
namespace QM::PluginKit
{
class CTemplateWordsProvider;
}

class CVoltItemsProvider
{
public:
    // Takes the document's "IReader"; a document without one raises the storage's error.
    CVoltItemsProvider(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument& document,
                       const QM::PluginKit::CTemplateWordsProvider& words, Win::HICON hIcon);

    // Tests the caret's line for a filter context, then appends the words it calls for.
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y);
    // What the last CollectItems found.
    bool IsFilterContext() const { return m_bFilterContext; }

private:
    QM::SDK::IApplication* m_pApp;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    const QM::PluginKit::CTemplateWordsProvider& m_words;
    Win::HICON m_hIcon;
    bool m_bFilterContext = false;
};

class CVoltACHandler final : public QM::SyntaxParser::IACHandler
{
public:
    CVoltACHandler(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument,
                   const QM::PluginKit::CTemplateWordsProvider& words, Win::HICON hIcon);

    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 0; }
    // Exactly where the document's structures keeper names "Volt" as the language.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override
    {
        m_provider.CollectItems(aOut, x, y);
    }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override { m_provider.CollectItems(aOut, x, y); }
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y, QM::SyntaxParser::TACItem) override
    {
        m_provider.CollectItems(aOut, x, y);
    }
    std::wstring GetName() override { return L"CVoltACHandler"; }

    const CVoltItemsProvider& GetProvider() const { return m_provider; }

private:
    QM::SyntaxParser::ISynxDocument* m_pDocument;
    CVoltItemsProvider m_provider;
};
