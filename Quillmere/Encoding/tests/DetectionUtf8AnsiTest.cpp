// Detection where the ANSI page is UTF-8 (the default here): only the OEM page, 1252, can be
// chosen, and the pages of two bytes per character are never scored.

#include "Quillmere/Encoding/tests/DetectionAgreement.h"

TEST(DetectionUtf8AnsiTest, AnswersAsScoringEveryPage)
{
    if (Win::GetACP() != Win::CP_UTF8)
        GTEST_SKIP() << "QM_ANSI_CODEPAGE is set for this run";
    const std::vector<int> aAnswers = QM::Encoding::Testing::ExpectDetectionAsWholeScoring();
    EXPECT_EQ(aAnswers, (std::vector<int>{-4, 1252}));
}
