#include "Plugins/Strata/Yaml/YamlFileType.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/pluginkit/LanguageDocFactory.h"
#include "Win/CharType.h"
#include "Win/Path.h"

namespace Strata
{

CYamlFileType::CYamlFileType(Win::HICON) {}

CYamlFileType::~CYamlFileType()
{
    m_aExtensions.clear();
    m_nValid = 100;
}

bool CYamlFileType::IsYamlName(const std::wstring& sPath)
{
    // The layer's extension keeps its dot; a lone dot names no extension.
    std::wstring sExtension = Win::Path::ExtensionOf(sPath);
    if (sExtension.size() > 1 && sExtension[0] == L'.')
        sExtension.erase(0, 1);
    return Win::FoldCase(sExtension) == L"yml";
}

bool CYamlFileType::IsMyDocument(QM::SDK::IDocument* pDocument)
{
    QM_CHECK_ALIVE(pDocument);
    return IsMyFile(QM::PluginKit::DocumentName(pDocument));
}

} // namespace Strata
