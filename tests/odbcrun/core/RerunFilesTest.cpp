/*
 * Checks that a RerunState formatted and parsed back keeps every field, and that ParseRerunState
 * rejects every prefix of a formatted state and a few hand-written bad texts.
 */
#include "odbcrun/core/errorlog/RerunFiles.h"

#include <gtest/gtest.h>

using namespace odbcrun;

// The state reads back as written, with and without the rewritten log; a state cut short
// anywhere or with a field spoilt is no state.
TEST(RerunFilesTest, TheStateReadsBackWholeOrNotAtAll) {
    for (const bool rewriting : {false, true}) {
        // Without rewriting, the new size and hash stay zero, so both layouts of the state are
        // covered.
        RerunState state{"rerun 0123456789abcdef",
                         1234,
                         0xfedcba9876543210ULL,
                         "/l/e.log.2",
                         rewriting,
                         rewriting ? 56u : 0u,
                         rewriting ? 0x10ULL : 0};
        const std::string text = FormatRerunState(state);
        RerunState back;
        ASSERT_TRUE(ParseRerunState(text, back)) << text;
        EXPECT_EQ(back.m_strKey, state.m_strKey);
        EXPECT_EQ(back.m_nLogSize, state.m_nLogSize);
        EXPECT_EQ(back.m_nLogHash, state.m_nLogHash);
        EXPECT_EQ(back.m_strBackup, state.m_strBackup);
        EXPECT_EQ(back.m_bRewriting, rewriting);
        EXPECT_EQ(back.m_nNewSize, state.m_nNewSize);
        EXPECT_EQ(back.m_nNewHash, state.m_nNewHash);
        // A cut from 0 to size-1 covers every proper prefix, the empty text among them.
        for (size_t cut = 0; cut < text.size(); ++cut) {
            EXPECT_FALSE(ParseRerunState(text.substr(0, cut), back)) << cut;
        }
    }
    RerunState back;
    // These lack, in turn, a hexadecimal hash, the copy line and a non-negative size.
    EXPECT_FALSE(ParseRerunState("odbcrun rerun 1\nkey k\nlog 1 xyz\ncopy c\nend\n", back));
    EXPECT_FALSE(ParseRerunState("odbcrun rerun 1\nkey k\nlog 1 0000000000000001\nend\n", back));
    EXPECT_FALSE(
        ParseRerunState("odbcrun rerun 1\nkey k\nlog -1 0000000000000001\ncopy c\nend\n", back));
}
