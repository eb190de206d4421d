#include "Synx/Components/ParserModeResolver.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Win/Registry.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::SyntaxParser
{

CParserModeResolver::CParserModeResolver() = default;

// Nothing is left to write: every association went to the store when it was learned (the store
// may already be gone at this point of the exit).
CParserModeResolver::~CParserModeResolver() = default;

void CParserModeResolver::RegisterFileTypes(const std::vector<QM::SDK::IFileType*>& aTypes,
                                            CParserComponent* pComponent)
{
    QM::SDK::IApplication* pApplication = pComponent ? pComponent->GetApplication() : nullptr;
    RegisterFileTypes(aTypes, pComponent ? pComponent->GetSynxDocManager() : nullptr,
                      pApplication ? pApplication->GetRegistryManager() : nullptr);
}

void CParserModeResolver::RegisterFileTypes(const std::vector<QM::SDK::IFileType*>& aTypes,
                                            ISynxDocumentManager* pManager,
                                            QM::SDK::IQMRegistryManager* pStore)
{
    for (QM::SDK::IFileType* pType : aTypes)
        if (const std::vector<std::wstring>* pExtensions = pType ? pType->GetExtensions() : nullptr)
            for (const std::wstring& sExtension : *pExtensions)
                m_knownExtensions.insert(Win::FoldRegName(sExtension));
    Connect(pManager);
    m_pStore = pStore;
    Load();
}

void CParserModeResolver::Connect(ISynxDocumentManager* pManager)
{
    if (pManager)
        pManager->sigDocumentInitialized.connect(
            boost::bind(&CParserModeResolver::OnDocumentCreated, this, boost::placeholders::_1));
}

std::wstring CParserModeResolver::GetExtension(const std::wstring& sPath)
{
    std::wstring sExtension = CFileType::ExtensionOf(sPath);
    return sExtension == L"." ? std::wstring() : sExtension;
}

std::wstring CParserModeResolver::GetParserMode(const std::wstring& sPath) const
{
    const auto it = m_associations.find(GetExtension(sPath));
    return it == m_associations.end() ? std::wstring() : it->second;
}

bool CParserModeResolver::IsKnown(const std::wstring& sExtension) const
{
    return m_knownExtensions.count(Win::FoldRegName(sExtension)) != 0;
}

void CParserModeResolver::OnDocumentCreated(std::shared_ptr<ISynxDocument> pDocument)
{
    if (!pDocument)
        return;
    const std::wstring sExtension = GetExtension(pDocument->GetFileName());
    // The file types decide for their own extensions, in whatever letters.
    if (sExtension.empty() || IsKnown(sExtension))
        return;
    const std::wstring sMode = pDocument->GetFactoryName();
    if (sMode.empty())
        return;
    // The first mode learned for an extension stays.
    if (m_associations.emplace(sExtension, sMode).second)
        Store(sExtension, sMode);
}

void CParserModeResolver::Load()
{
    if (!m_pStore)
        return;
    for (const std::wstring& sName : m_pStore->GetValueNames(kKey))
    {
        if (sName.empty())
            continue;
        const std::wstring sMode = m_pStore->ReadString(kKey, sName);
        if (!sMode.empty())
            m_associations.emplace(sName, sMode);
    }
}

void CParserModeResolver::Save()
{
    for (const auto& [sExtension, sMode] : m_associations)
        Store(sExtension, sMode);
}

void CParserModeResolver::Store(const std::wstring& sExtension, const std::wstring& sMode)
{
    if (!m_pStore || sExtension.empty() || sMode.empty())
        return;
    // The store takes names without regard to case: "TPL2" and "tpl2" would be one value, and
    // the second extension would overwrite the mode of the first. The one stored first keeps
    // its value; the other is known for this run only.
    const std::wstring sFolded = Win::FoldRegName(sExtension);
    for (const std::wstring& sName : m_pStore->GetValueNames(kKey))
        if (sName != sExtension && Win::FoldRegName(sName) == sFolded)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    L"Parser mode of \"" + sExtension + L"\" not stored: \"" + sName +
                                        L"\" holds the place in the settings");
            return;
        }
    if (m_pStore->WriteString(kKey, sExtension, sMode) != 0)
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Parser mode of \"" + sExtension + L"\" could not be stored");
}

} // namespace QM::SyntaxParser
