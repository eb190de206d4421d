#pragma once
// The "Parsing Mode" submenu: "None" and one entry per parser-document factory. Choosing an
// entry rebuilds the active document's parser document with that factory (or drops it for
// "None"); the entry of the document's current mode carries the check mark.

#include "Interface/SDK/ICommand.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
class IMenuItem;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CChangeHighlightCmd : public QM::SDK::CEmptyCmd
{
public:
    // The mode of the entry that drops the parser document.
    static constexpr const wchar_t* kNone = L"None";

    CChangeHighlightCmd(const std::wstring& sCaption, const std::wstring& sMode,
                        QM::SDK::IApplication* pApplication);

    void Execute(int nArg) override;
    // Checked when the active document is in this entry's mode; a document without a parser
    // document is in mode "None". Never disabled.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CChangeHighlightCmd"; }
    std::wstring GetCategory() override { return L"Parsing Mode"; }

    const std::wstring& GetMode() const { return m_sMode; }

private:
    QM::SDK::IApplication* m_pApplication;
    std::wstring m_sMode;
};

// The caption of a factory's entry: its name up to "SynxDocFactory" ("PHPSynxDocFactory" ->
// "PHP"), the whole name when it has no such part.
std::wstring ParsingModeCaption(const std::wstring& sFactoryName);

// Adds the "Parsing Mode" submenu at the top of pItem (the "&View" menu) with "None" and the
// factories of the parser component's document manager in lookup order.
void FillParsingModeMenu(const boost::shared_ptr<QM::SDK::IMenuItem>& pItem,
                         QM::SDK::IApplication* pApplication);

} // namespace QM::SyntaxParser
