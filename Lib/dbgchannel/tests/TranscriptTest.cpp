#include "Lib/dbgchannel/Transcript.h"

#include <gtest/gtest.h>

using namespace QM::DbgChannel;

TEST(Transcripts, WrittenAndReadBack)
{
    STranscript t;
    t.sKeyHex = std::string(64, 'a');
    t.sEngineRandom = std::string("\x00\x01\xff", 3);
    t.sIdeRandom = "xyz";
    t.aFrames = {{true, "<version v=\"2.0.0\"/>"},
                 {false, "<root command = \"stepinto\"><bp filename=\"C:\\a\\b.php\" line=\"1\"/>\n</root>"},
                 {true, "tab\there\r\n\x01\x7f caf\xC3\xA9"},
                 {false, ""}};
    const std::string sText = WriteTranscript(t);
    STranscript back;
    std::string sError;
    ASSERT_TRUE(ReadTranscript(sText, back, sError)) << sError;
    EXPECT_EQ(back.sKeyHex, t.sKeyHex);
    EXPECT_EQ(back.sEngineRandom, t.sEngineRandom);
    EXPECT_EQ(back.sIdeRandom, t.sIdeRandom);
    EXPECT_EQ(back.aFrames, t.aFrames);
    EXPECT_FALSE(ReadTranscript("engine> bad \\q escape\n", back, sError));
    EXPECT_FALSE(ReadTranscript("what is this\n", back, sError));
}

TEST(Transcripts, FixedRandomHandsOutItsBytesOnce)
{
    const RandomSource random = FixedRandom("abcd");
    unsigned char buf[3];
    ASSERT_TRUE(random(buf, 3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
    EXPECT_FALSE(random(buf, 3));
    std::string sTaken;
    const RandomSource recording = RecordingRandom(FixedRandom("xy"), sTaken);
    ASSERT_TRUE(recording(buf, 2));
    EXPECT_EQ(sTaken, "xy");
}
