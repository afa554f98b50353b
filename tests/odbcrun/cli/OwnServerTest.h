#pragma once

#include "BatchPgTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SpawnedProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A server of the test's own, for what a shared one can't take: stopped at once, or frozen.
class OwnServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir =
            std::filesystem::temp_directory_path() / ("odbcrun-own-" + std::to_string(getpid()));
        if (Tool(PGSERVER_SCRIPT, {"start", s_dir.string()}) != ProcessEnd::Exit(0))
            return;
        std::string error;
        if (!PrivatePostgres::ReadEnvFile((s_dir / "env").string(), s_env, error))
            return;
        // Every commit the run reports must survive the server's sudden end.
        Sql("alter system set synchronous_commit = on");
        Sql("alter system set fsync = on");
        Sql("select pg_reload_conf()");
    }
    static void TearDownTestSuite() { Tool(PGSERVER_SCRIPT, {"stop", s_dir.string()}); }
    void SetUp() override {
        if (s_env.count("PGPORT") == 0)
            GTEST_SKIP() << "the test's own server did not start";
        Sql("drop table if exists t");
        Sql("create table t (a int)");
    }

    // Runs a tool to its end, a minute at most; its standard output into out when asked.
    static ProcessEnd Tool(const std::string& program, const std::vector<std::string>& args,
                           std::string_view input = {}, std::string* out = nullptr) {
        SpawnedProcess tool;
        if (!tool.Start(program, args, {}, input))
            return ProcessEnd{};
        const ProcessEnd end = tool.Wait(std::chrono::seconds(60));
        if (out)
            *out = tool.Out();
        return end;
    }
    // psql as the trusted user on the test's server, the statement on its input; the first
    // column of the rows.
    static std::string Sql(const std::string& statement) {
        std::string out;
        Tool(Bin() + "/psql",
             {"-X", "-At", "-h", s_env["PGHOST"], "-p", s_env["PGPORT"], "-d",
              s_env["PGSERVER_TRUSTED_USER"]},
             statement, &out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    static std::string Bin() {
        for (const char* dir : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin"})
            if (std::filesystem::exists(std::string(dir) + "/pg_ctl"))
                return dir;
        return "/usr/lib/postgresql/15/bin";
    }
    static std::string DataDir() {
        std::string run = s_dir.string();
        if (std::filesystem::exists(s_dir / "rundir")) {
            std::ifstream in(s_dir / "rundir");
            std::getline(in, run);
        }
        return run + "/data";
    }
    // pg_ctl as the cluster's owner.
    static ProcessEnd PgCtl(const std::vector<std::string>& args) {
        std::vector<std::string> pgCtl{"-D", DataDir()};
        pgCtl.insert(pgCtl.end(), args.begin(), args.end());
        if (getuid() != 0)
            return Tool(Bin() + "/pg_ctl", pgCtl);
        pgCtl.insert(pgCtl.begin(), {"-u", "postgres", "--", Bin() + "/pg_ctl"});
        return Tool("runuser", pgCtl);
    }

    // Starts odbcrun's batch mode on the list with the server's environment.
    bool Start(SpawnedProcess& run, std::vector<std::string> options = {}) {
        SpawnedProcess::Environment environment(s_env.begin(), s_env.end());
        std::vector<std::string> args{"--batch", "--server", "127.0.0.1", "--error-log",
                                      m_folder.File("errors.log")};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(m_folder.File("scripts.txt"));
        return run.Start(ODBCRUN_PROGRAM, args, environment);
    }
    // Waits until the server runs a statement holding text; its backend's pid, or 0.
    static int WaitForStatement(const std::string& text) {
        for (int i = 0; i < 2000; ++i) {
            const std::string pid =
                Sql("select pid from pg_stat_activity where query like '%" + text +
                    "%' and pid <> pg_backend_pid() and state = 'active'");
            if (!pid.empty())
                return std::stoi(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    static inline std::filesystem::path s_dir;
    static inline std::map<std::string, std::string> s_env;
    ScratchFolder m_folder{"odbcrun-own-"};
};
