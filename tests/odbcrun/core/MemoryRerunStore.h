#pragma once

#include "odbcrun/core/errorlog/RerunStore.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

// A rerun's files in memory. What is no file stands in m_others; a link resolves through
// m_links; making a file, writing to it or renaming onto it fails with the reasons set.
class MemoryRerunStore : public odbcrun::RerunStore {
public:
    std::map<std::string, std::string> m_files;
    std::map<std::string, common::FileKind> m_others;
    std::map<std::string, std::string> m_links;       // a link and what it names
    std::map<std::string, std::string> m_createFails; // a path and why it can't be made
    std::map<std::string, std::string> m_writeFails;  // a path and why writes to it fail
    std::map<std::string, std::string> m_renameFails; // a path and why nothing goes there
    std::set<std::pair<std::string, std::string>> m_permissionsCopied; // from, to

    bool Has(const std::string& path) const { return m_files.count(path) > 0; }

    common::FileKind Kind(const std::string& path) override {
        const std::string real = Resolved(path);
        const auto other = m_others.find(real);
        if (other != m_others.end()) {
            return other->second;
        }
        return Has(real) ? common::FileKind::Regular : common::FileKind::Missing;
    }
    std::string RealPath(const std::string& path) override {
        const std::string real = Resolved(path);
        return Has(real) || m_others.count(real) ? real : std::string();
    }
    std::unique_ptr<std::istream> Open(const std::string& path) override {
        const auto found = m_files.find(path);
        if (found == m_files.end()) {
            return nullptr;
        }
        return std::make_unique<std::istringstream>(found->second);
    }
    odbcrun::NewRerunFile Create(const std::string& path, bool onlyNew) override {
        odbcrun::NewRerunFile made;
        if (onlyNew && (Has(path) || m_others.count(path))) {
            made.m_bTaken = true;
            made.m_strReason = "File exists";
            return made;
        }
        const auto fails = m_createFails.find(path);
        if (fails != m_createFails.end()) {
            made.m_strReason = fails->second;
            return made;
        }
        m_files[path].clear();
        made.m_file = std::make_unique<File>(*this, path);
        return made;
    }
    std::string Rename(const std::string& from, const std::string& to) override {
        const auto fails = m_renameFails.find(to);
        if (fails != m_renameFails.end()) {
            return fails->second;
        }
        m_files[to] = m_files[from];
        m_files.erase(from);
        return {};
    }
    void Remove(const std::string& path) override { m_files.erase(path); }
    void CopyPermissions(const std::string& from, const std::string& to) override {
        m_permissionsCopied.insert({from, to});
    }

private:
    // A file's bytes in the store; its writes fail while m_writeFails names it.
    class File : public odbcrun::RerunFile {
    public:
        File(MemoryRerunStore& store, std::string path)
            : m_store(store), m_strPath(std::move(path)) {}
        bool Write(std::string_view bytes) override {
            const auto fails = m_store.m_writeFails.find(m_strPath);
            if (m_strFailure.empty() && fails != m_store.m_writeFails.end()) {
                m_strFailure = fails->second;
            }
            if (!m_strFailure.empty()) {
                return false;
            }
            m_store.m_files[m_strPath] += bytes;
            return true;
        }
        bool Close() override { return m_strFailure.empty(); }
        std::string Failure() const override { return m_strFailure; }

    private:
        MemoryRerunStore& m_store;
        std::string m_strPath;
        std::string m_strFailure;
    };

    std::string Resolved(const std::string& path) const {
        const auto link = m_links.find(path);
        return link == m_links.end() ? path : link->second;
    }
};
