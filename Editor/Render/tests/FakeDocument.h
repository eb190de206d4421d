#pragma once
// A document that only has a path: the renderer asks nothing else of it.

#include "Lib/testing/NullDocument.h"

class CFakeDocument : public QM::Testing::CNullDocument<>
{
public:
    explicit CFakeDocument(std::wstring sPath) : CNullDocument(std::move(sPath)) {}
};
