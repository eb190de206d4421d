// Detection where the ANSI page is 1252 and the OEM page 850: both pages of one byte per
// character, so the pages of two bytes are never scored.

#include "Quillmere/Encoding/tests/DetectionAgreement.h"

TEST(DetectionCp1252AnsiTest, AnswersAsScoringEveryPage)
{
    if (Win::GetACP() != 1252)
        GTEST_SKIP() << "needs QM_ANSI_CODEPAGE=1252";
    const std::vector<int> aAnswers = QM::Encoding::Testing::ExpectDetectionAsWholeScoring();
    EXPECT_EQ(aAnswers, (std::vector<int>{850, 1252}));
}
