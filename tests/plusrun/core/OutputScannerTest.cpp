/*
 * Checks OutputScanner, which is fed SQL*Plus output piece by piece and returns a code other than
 * RUN_OK once a text of kRecognitionTable has appeared. The reference answer is
 * FirstResultByFullSearch, which searches all output so far against the table, in table order,
 * after each piece. The scanner is compared with it on every three-way split of each table text,
 * and on random output built from near-miss fragments. Fixed cases settle which spellings count
 * (case, colon, digit count) and show that table order, not position in the output, picks among
 * several texts.
 */
#include "plusrun/core/OutputScanner.h"
#include "plusrun/core/RecognitionTable.h"
#include "plusrun/core/RunResult.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace plusrun;

namespace {

// Feeds the pieces in order and returns the first code other than RUN_OK, with the index
// of the piece that gave it (-1 for none).
std::pair<int, int> FirstResult(const std::vector<std::string>& pieces) {
    // A fresh scanner per call, so no state carries over between inputs.
    OutputScanner scanner;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const int result = scanner.Scan(pieces[i]);
        // Stops at the first code, so later pieces are never scanned.
        if (result != RUN_OK)
            return {result, static_cast<int>(i)};
    }
    return {RUN_OK, -1};
}

int ResultOf(const std::string& output) {
    return FirstResult({output}).first;
}

TEST(OutputScannerTest, EveryRowGivesItsCode) {
    for (const RecognisedText& row : kRecognitionTable) {
        const std::string text(row.m_text);
        // Other text before and after shows the text is found inside a line, not only at its
        // start.
        EXPECT_EQ(ResultOf("SQL> " + text + " more\n"), row.m_nResult) << text;
    }
}

struct OutputCase {
    const char* output;
    int nResult;
};

TEST(OutputScannerTest, RecognisesTheTablesTexts) {
    const OutputCase cases[] = {
        {"", RUN_OK},
        {"Connected.\nTable created.\n", RUN_OK},
        {"ORA-01017: invalid username/password", RUN_ORA_01017}, // at the very first byte
        {"\nORA-01017: invalid username/password", RUN_ORA_01017},
        {"ORA-01031: insufficient privileges", RUN_ORA_01031},
        {"ORA-01031", RUN_ORA_01031},
        {"ORA-12514 no colon", RUN_OK},
        {"ora-12154: lower case", RUN_OK},
        {"ORA-1215: short", RUN_OK},
        {"\nUsage: SQLPLUS [ [<option>] [<logon>] [<start>] ]\n", RUN_BAD_PARAMETERS},
        {"SP2-0306: Invalid option.", RUN_BAD_PARAMETERS},
        {"<option> ::= -H | -V | [ [-C <v>] [-L] [-M \"<o>\"] [-R <l>] [-S] ]\n"
         "<logon>::= { -s | -? }",
         RUN_BAD_PARAMETERS},
    };
    for (const OutputCase& c : cases)
        EXPECT_EQ(ResultOf(c.output), c.nResult) << c.output;
}

TEST(OutputScannerTest, TableOrderDecidesBetweenSeveralTexts) {
    const OutputCase cases[] = {
        {"\nORA-01017: x\nORA-12514: y\n", RUN_ORA_12514},
        {"\nORA-01031\nORA-12154: y\n", RUN_ORA_12154},
        {"\nORA-12203: x\nORA-28009: y\n", RUN_ORA_28009},
        {"\nSP2-0306\nORA-12203: y\n", RUN_ORA_12203},
        {"\nORA-01031\nSP2-0306\n", RUN_BAD_PARAMETERS},
    };
    for (const OutputCase& c : cases)
        EXPECT_EQ(ResultOf(c.output), c.nResult) << c.output;
}

// The plain reading of the rule: after every read, look for each text of the table, in
// order, in all the output so far.
std::pair<int, int> FirstResultByFullSearch(const std::vector<std::string>& pieces) {
    std::string output;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        output += pieces[i];
        for (const RecognisedText& row : kRecognitionTable) {
            // Takes the first table row whose text occurs anywhere in the output so far, so a row
            // lower in the table never wins while a higher one is present.
            if (output.find(row.m_text) != std::string::npos)
                return {row.m_nResult, static_cast<int>(i)};
        }
    }
    return {RUN_OK, -1};
}

TEST(OutputScannerTest, TextSplitAcrossReadsIsFoundAtEverySplitPoint) {
    for (const RecognisedText& row : kRecognitionTable) {
        const std::string output = "xx" + std::string(row.m_text) + "yy";
        // All split points a <= b, so pieces may be empty.
        for (std::size_t a = 0; a <= output.size(); ++a) {
            for (std::size_t b = a; b <= output.size(); ++b) {
                const std::vector<std::string> pieces{output.substr(0, a), output.substr(a, b - a),
                                                      output.substr(b)};
                const auto expected = FirstResultByFullSearch(pieces);
                // The reference must give this row's own code, i.e. no higher row's text occurs in
                // "xx" + text + "yy".
                ASSERT_EQ(expected.first, row.m_nResult);
                // The piece index must match as well, so the scanner has to report the text on the
                // very read that completes it.
                ASSERT_EQ(FirstResult(pieces), expected) << output << " split at " << a << "," << b;
            }
        }
    }
}

TEST(OutputScannerTest, AgreesWithTheFullSearchOnMixedOutput) {
    // Output built from pieces of the texts, so near misses and overlaps are common.
    std::mt19937 random(20240301);
    const std::vector<std::string> fragments{"ORA-",
                                             "12154",
                                             "01031",
                                             ":",
                                             "SQLPLUS [",
                                             "<",
                                             " [<",
                                             "SP2-",
                                             "0306",
                                             "sage: ",
                                             ">::= { -s | -? }",
                                             "\n",
                                             "x",
                                             "ORA-0101",
                                             "7:",
                                             "28009:",
                                             "12514"};
    for (int round = 0; round < 2000; ++round) {
        std::string output;
        while (output.size() < 200)
            output += fragments[random() % fragments.size()];
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < output.size();) {
            // Piece sizes run from 1 to 40 bytes.
            const std::size_t size = 1 + random() % 40;
            pieces.push_back(output.substr(at, size));
            at += size;
        }
        ASSERT_EQ(FirstResult(pieces), FirstResultByFullSearch(pieces)) << output;
    }
}

// After 10000 reads holding near misses ("ORA-1", "SQLPLUS"), the text arrives one byte per Scan;
// result keeps only the last call's code, the one for the byte that completes the text.
TEST(OutputScannerTest, ByteByByteAfterLongOutput) {
    OutputScanner scanner;
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(scanner.Scan("line of output without any of the texts, ORA-1 SQLPLUS\n"), RUN_OK);
    const std::string text = "ORA-28009: connect as sysdba";
    int result = RUN_OK;
    for (char c : text)
        result = scanner.Scan(std::string(1, c));
    EXPECT_EQ(result, RUN_ORA_28009);
}

} // namespace
