#pragma once
// The plug-in's three file types: SQL scripts, comma-separated data and plain text. Only the SQL
// type is registered with the host (its dialogs offer "*.sql" files and a ".sql" document gets
// it); the CSV and text types are made only to open the new documents the export writes into.
// None recognises a document by its content, and a new document of each starts empty.

#include "Interface/SDK/IFileType.h"

#include <string>
#include <vector>

namespace DbDesk
{

class CDbDeskFileType : public QM::SDK::IFileType
{
public:
    void Release() override { delete this; }
    std::wstring GetName() override { return m_sName; }
    // "<name> File (*.<ext>)| *.<ext> |": the blanks around the pattern are the type's own, the
    // file dialog trims them when it builds its patterns.
    std::wstring GetFilter() override;
    const std::vector<std::wstring>* GetExtensions() override { return &m_aExtensions; }
    // The document's path, or its title while it has none.
    bool IsMyDocument(QM::SDK::IDocument* pDocument) override;
    // The extension of the last path component ("/" and "\" both end a component), ignoring case.
    bool IsMyFile(const std::wstring& sPath) override;
    bool IsMyContent(std::shared_ptr<QM::SyntaxParser::IReader>) override { return false; }
    bool IsMyDocumentContent(QM::SDK::IDocument*) override { return false; }
    Win::HICON GetIcon() override { return nullptr; }
    std::wstring GetNewFileText() override { return {}; }

protected:
    CDbDeskFileType(std::wstring sName, std::wstring sExtension)
        : m_sName(std::move(sName)), m_aExtensions{std::move(sExtension)}
    {
    }

private:
    std::wstring m_sName;
    std::vector<std::wstring> m_aExtensions;
};

class CSQLFileType : public CDbDeskFileType
{
public:
    CSQLFileType() : CDbDeskFileType(L"SQL", L"sql") {}
    QM::SDK::IFileType* Clone(QM::SDK::IDocument*) override { return new CSQLFileType; }
};

class CCSVFileType : public CDbDeskFileType
{
public:
    CCSVFileType() : CDbDeskFileType(L"CSV", L"csv") {}
    QM::SDK::IFileType* Clone(QM::SDK::IDocument*) override { return new CCSVFileType; }
};

class CTXTFileType : public CDbDeskFileType
{
public:
    CTXTFileType() : CDbDeskFileType(L"TXT", L"txt") {}
    QM::SDK::IFileType* Clone(QM::SDK::IDocument*) override { return new CTXTFileType; }
};

} // namespace DbDesk
