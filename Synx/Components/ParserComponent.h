#pragma once
// The parser component: the one object through which the host and the other
// components reach the syntax-parser library. It owns the default regions and
// turns each into a colour preference, copies the preferences' colours back
// into the regions whenever they are saved, and registers the library's file
// types with the host.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/BaseParserConstructor.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IDocument;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CFileType;

class CParserComponent : public IParserComponent, public boost::signals2::trackable
{
public:
    CParserComponent();
    ~CParserComponent() override;

    void InitComponent(QM::SDK::IApplication* pApplication) override;
    std::wstring GetComponentName() override { return L"IParserComponent"; }

    IACItemFactory* GetACItemFactory() override { return nullptr; }
    ICodeStructure* GetCodeStructure() override { return nullptr; }
    void GoToSymbol(const std::wstring& sName, ISynRegion* pKind) override;
    // Null until the parser-document manager is built; callers test for it.
    ISynxDocumentManager* GetSynxDocManager() override { return nullptr; }
    CDefRegions* GetDefRegions() override { return &m_defRegions; }
    IRegionsFontManager* GetRegionsFontManager() override { return nullptr; }
    IBaseParserConstructor* GetBaseParserConstructor() override { return &m_baseParserConstructor; }
    IObjectInterpreter* GetInterpreter() override { return nullptr; }
    QM::SDK::ICommand* CreateGoToCorrespondingFileCmd() override;
    ISemanticCodeFormater* GetSemanticCodeFormater() override { return nullptr; }
    IPreparseManager* GetPreparseManager() override { return nullptr; }

    virtual QM::SDK::IApplication* GetApplication() { return m_pApplication; }

    // The region variables in list order (a variable may serve several regions).
    const std::vector<std::pair<ISynRegion*, QM::SDK::IPreferenceVariable*>>& GetColorVariables() const
    {
        return m_aColorVariables;
    }

    // Copies every variable's colour into its regions, then fires sigColorsChanged.
    void OnColorsChange();

protected:
    void CompletePreferences(QM::SDK::IApplication* pApplication);
    void InitFileTypes();
    void SetIconsForDefRegions();
    void OnOpenDoc(QM::SDK::IDocument* pDocument, int);
    void OnCloseDoc(QM::SDK::IDocument* pDocument);

private:
    std::vector<std::pair<ISynRegion*, QM::SDK::IPreferenceVariable*>> m_aColorVariables;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CDefRegions m_defRegions;
    CBaseParserConstructor m_baseParserConstructor;
};

} // namespace QM::SyntaxParser
