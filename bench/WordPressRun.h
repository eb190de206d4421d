#pragma once
// The project run over WordPress's files that the code-model benchmarks start from, made as the
// program makes a project's run: its library cache in the index cache folder, the default number
// of parse workers, the files a project run reads, each parsed through the program's parser
// documents.

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace QM::Bench
{

// Where runs keep their library caches: QM_INDEX_CACHE, else the user's cache folder.
inline std::wstring IndexCacheFolder()
{
    if (const char* sz = std::getenv("QM_INDEX_CACHE"))
        return Win::FromUtf8(sz);
    const char* szHome = std::getenv("HOME");
    return Win::FromUtf8(szHome ? szHome : "/tmp") + L"/.cache/quillmere/index";
}

inline QM::SyntaxParser::SFolderRun WordPressRun(const std::filesystem::path& folder)
{
    QM::SyntaxParser::SFolderRun run;
    run.sFolder = Win::FromUtf8(folder.string());
    const std::wstring sCacheFolder = IndexCacheFolder();
    Win::CreateFolder(sCacheFolder, true);
    if (const std::wstring sName = QM::SyntaxParser::GetLibraryCacheName(run.sFolder); !sName.empty())
        run.sCacheFile = sCacheFolder + L"/" + sName;
    run.nWorkers = QM::SyntaxParser::DefaultParseWorkers();
    run.fnIsWanted = [](const std::wstring&, const Win::SDirEntry& entry)
    { return entry.bIsFile && entry.nSize <= QM::SyntaxParser::kProjectRunFileLimit; };
    return run;
}

inline QM::SyntaxParser::FParseFile ParseThrough(QM::SyntaxParser::ISynxDocumentManager* pDocuments)
{
    return [pDocuments](const std::wstring& sPath, QM::SyntaxParser::ICodeStructureTrees& trees)
    { return QM::SyntaxParser::ParseFileForCodeModel(pDocuments, sPath, trees); };
}

} // namespace QM::Bench
