/*
 * Fakes that let load preparation run with no disk or server. MemoryJournalStore keeps each
 * journal's text in m_files, keyed by path. Create writes the header text there, and Append needs
 * an entry that already exists. Both hand out a MemoryJournal that appends batch and end lines to
 * that same string, so a test reads what the load wrote straight from m_files. TableConnection
 * fails the statements listed in m_failing, and FakeLoadTarget hands out that connection and
 * answers queries from m_answers.
 */
#pragma once

#include "ExecutionRunFakes.h"
#include "odbcrun/core/journal/JournalFormat.h"
#include "odbcrun/core/journal/JournalStore.h"
#include "odbcrun/core/load/LoadPreparation.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace odbcrun;

// A journal kept in a string of its store.
class MemoryJournal : public odbcrun::JournalSink {
public:
    MemoryJournal(std::string& text, bool endFails) : m_text(text), m_bEndFails(endFails) {}

    void EntryStarted(int, const std::u16string&, const std::u16string&) override {}
    // Only entry, batch and offset are kept; size, time and script are written as zero and empty,
    // so tests compare with JournalBatchLine(entry, batch, offset, 0, 0, "").
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override {
        m_text += JournalBatchLine(entry, batch, offset, 0, 0, "");
    }
    void EntryFinished(int, const ScriptContent*) override {}
    // The end line is appended even when m_bEndFails is set; only the return value reports the
    // failure.
    bool End(std::string_view word) override {
        m_text += JournalEndLine(word);
        return !m_bEndFails;
    }

private:
    // Refers to the store's m_files entry, so that entry must not be erased while this journal is
    // still written to.
    std::string& m_text;
    bool m_bEndFails;
};

// Journals and script stamps in memory; making or reopening a journal fails on request.
class MemoryJournalStore : public odbcrun::JournalStore {
public:
    std::map<std::u16string, std::string> m_files;
    std::map<std::u16string, std::pair<uint64_t, int64_t>> m_stamps;
    std::map<std::u16string, EntryContent> m_contents; // what scripts hold now
    bool m_bCreateFails = false;
    bool m_bAppendFails = false;
    bool m_bEndFails = false;
    std::string m_strNotRegular; // why a journal can't stand where it does

    std::string m_strHeld; // which other run holds the journal

    // Each returns the same set text for any path; tests set one of the two to make preparation
    // refuse the journal's place.
    std::string NotRegular(const std::u16string&) override { return m_strNotRegular; }
    std::string HeldElsewhere(const std::u16string&) override { return m_strHeld; }
    // A path with no entry reads as failure and leaves the out parameters untouched; the same
    // holds for Stamp and Content.
    bool Read(const std::u16string& path, std::string& text) override {
        const auto found = m_files.find(path);
        if (found == m_files.end()) {
            return false;
        }
        text = found->second;
        return true;
    }
    bool Stamp(const std::u16string& path, uint64_t& size, int64_t& time) override {
        const auto found = m_stamps.find(path);
        if (found == m_stamps.end()) {
            return false;
        }
        size = found->second.first;
        time = found->second.second;
        return true;
    }
    bool Content(const std::u16string& path, EntryContent& content) override {
        const auto found = m_contents.find(path);
        if (found == m_contents.end()) {
            return false;
        }
        content = found->second;
        return true;
    }
    std::unique_ptr<odbcrun::JournalSink>
    Create(const std::u16string& path, const JournalHeader& header, std::string& error) override {
        // On failure nothing is stored, so the path stays absent from m_files.
        if (m_bCreateFails) {
            error = "cannot write the journal " + ToUtf8(path) + ": Read-only file system";
            return nullptr;
        }
        // Replaces any earlier text at the path with the header alone, which is how a restart
        // drops a stopped journal.
        m_files[path] = JournalHeaderText(header);
        return std::make_unique<MemoryJournal>(m_files[path], m_bEndFails);
    }
    std::unique_ptr<odbcrun::JournalSink> Append(const std::u16string& path,
                                                 std::string& error) override {
        // Reopening needs text already at the path; a missing journal fails with the same message
        // as a denied one.
        if (m_bAppendFails || !m_files.count(path)) {
            error = "cannot write the journal " + ToUtf8(path) + ": Permission denied";
            return nullptr;
        }
        return std::make_unique<MemoryJournal>(m_files[path], m_bEndFails);
    }
};

// A connection on which the statements named in m_failing fail.
class TableConnection : public FakeConnection {
public:
    std::vector<std::u16string> m_failing;

    // Only an exact match of the whole batch text fails. The call is logged here because the
    // base's Execute is skipped. The error carries the statement's first six characters, so a
    // failing delete statement reads "refused: delete".
    int Execute(const Batch& batch) override {
        const std::u16string& statement = batch.m_strText;
        for (const std::u16string& failing : m_failing) {
            if (statement == failing) {
                m_calls.push_back("exec " + ToUtf8(statement));
                return Fail({u"42S02", 208, u"refused: " + statement.substr(0, 6)});
            }
        }
        return FakeConnection::Execute(batch);
    }
};

// The server of a load: its name and database, and a query's rows from m_answers.
class FakeLoadTarget : public odbcrun::LoadTarget {
public:
    TableConnection m_connection;
    std::u16string m_strServer = u"srv";
    std::u16string m_strDatabase = u"db";
    std::map<std::u16string, std::vector<std::u16string>> m_answers;
    int m_nAsked = 0; // calls of any kind

    Connection& Statements() override {
        ++m_nAsked;
        return m_connection;
    }
    void GetServerAndDatabase(std::u16string& server, std::u16string& database) override {
        ++m_nAsked;
        server = m_strServer;
        database = m_strDatabase;
    }
    // A query with no entry in m_answers yields no rows.
    std::vector<std::u16string> QueryFirstColumn(const std::u16string& query) override {
        ++m_nAsked;
        const auto found = m_answers.find(query);
        return found == m_answers.end() ? std::vector<std::u16string>{} : found->second;
    }
};
