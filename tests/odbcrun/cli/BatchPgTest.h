#pragma once

#include "odbcrun/cli/BatchMain.h"
#include "tests/odbcrun/sys/PgTest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The batch mode against a database of its own on the private server, with a folder of
// scripts of its own.
class BatchPgTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_strDatabase = ToUtf8(Unique("batch"));
        ObserverExecute(u"drop database if exists " + FromUtf8(m_strDatabase) + u" with (force)");
        ObserverExecute(u"create database " + FromUtf8(m_strDatabase));
        m_strConnect = "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=" + m_strDatabase + ";";
        m_database.m_strConnect = FromUtf8(m_strConnect);
        ASSERT_EQ(m_database.Connect(), 0) << ToUtf8(m_database.LastError());
        m_dir = std::filesystem::temp_directory_path() / ("odbcrun-batch-" + m_strDatabase);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_strLog = (m_dir / "errors.log").string();
    }

    void TearDown() override {
        m_database.Disconnect();
        if (!m_strDatabase.empty()) {
            m_observer.Execute(u"drop database if exists " + FromUtf8(m_strDatabase) +
                               u" with (force)");
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    // Runs the batch mode; what it printed is in m_out and m_err.
    int Batch(std::vector<std::string> args) {
        std::ostringstream out, err;
        args.insert(args.begin(), "--batch");
        const int status = OdbcRunBatchMain(args, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }
    // The batch mode on the list file in the test's folder, into the test's database.
    int BatchOnList(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--connect", m_strConnect, "--error-log", m_strLog};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(PathOf("scripts.txt"));
        return Batch(args);
    }

    std::vector<std::string> Query(const std::string& query) {
        std::vector<std::u16string> rows;
        m_database.QueryFirstColumn(FromUtf8(query), rows);
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(ToUtf8(row));
        }
        return out;
    }

    // The raw bytes of a file; empty when there is none.
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // UTF-16 little-endian bytes of a UTF-8 text.
    static std::string Utf16Bytes(const std::string& text) {
        std::string bytes;
        for (char16_t c : FromUtf8(text)) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    }

    std::string m_strDatabase;
    std::string m_strConnect;
    COdbcConnection m_database;
    std::filesystem::path m_dir;
    std::string m_strLog;
    std::string m_out;
    std::string m_err;
};
