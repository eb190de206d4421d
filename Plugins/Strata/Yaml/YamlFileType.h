#pragma once
// The ".yml" file type: the host's document manager recognises a YAML document by its name
// alone, and the open and save dialogs offer "YAML File (*.yml)". A YAML file starts empty.

#include "Interface/SDK/IFileType.h"

#include <boost/signals2/trackable.hpp>

#include <string>
#include <vector>

namespace Strata
{

class CYamlFileType : public QM::SDK::IFileType, public boost::signals2::trackable
{
public:
    // The icon is not kept: the type's documents show the host's own picture.
    explicit CYamlFileType(Win::HICON hIcon);
    ~CYamlFileType() override;

    // Whether the last path element ends with ".yml", in any letter case ("CONFIG.YML" is a
    // YAML file; "a.yaml", "a.yml.bak", "a." and a file named "yml" are not).
    static bool IsYamlName(const std::wstring& sPath);

    void Release() override { delete this; }
    std::wstring GetName() override { return L"YAML"; }
    std::wstring GetFilter() override { return L"YAML File (*.yml)|*.yml|"; }
    const std::vector<std::wstring>* GetExtensions() override { return &m_aExtensions; }
    // The document's path, or its title while it has none; a dead document is a
    // CAccessViolation.
    bool IsMyDocument(QM::SDK::IDocument* pDocument) override;
    bool IsMyFile(const std::wstring& sPath) override { return IsYamlName(sPath); }
    // The type never reads a file's content.
    bool IsMyContent(std::shared_ptr<QM::SyntaxParser::IReader>) override { return false; }
    bool IsMyDocumentContent(QM::SDK::IDocument*) override { return false; }
    QM::SDK::IFileType* Clone(QM::SDK::IDocument*) override { return new CYamlFileType(nullptr); }
    Win::HICON GetIcon() override { return nullptr; }
    std::wstring GetNewFileText() override { return {}; }
    // The parser library's kind of file type.
    int GetKind() const { return m_nKind; }

    int m_nValid = 10;

private:
    std::wstring m_sName;
    std::vector<std::wstring> m_aExtensions{L"yml"};
    int m_nKind = 0;
};

} // namespace Strata
