// The load benchmark's plain client: loads the scripts of a list file straight through
// libpq, each batch (up to its "go" line) sent with BEGIN before it and COMMIT after it in
// one round trip. It does what odbcrun does for a load without ODBC, the journal or the
// error log, as the measure of what the client's own work costs.
//
//   odbcrun_load_libpq CONNINFO LIST
//
// Prints "libpq: N batches, F failed"; exits 1 when a batch failed or the server can't be
// reached.
#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool IsGoLine(const std::string& line) {
    std::string word;
    for (const char c : line) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return word == "go";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: odbcrun_load_libpq CONNINFO LIST\n", stderr);
        return 2;
    }
    PGconn* connection = PQconnectdb(argv[1]);
    if (PQstatus(connection) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s", PQerrorMessage(connection));
        PQfinish(connection);
        return 1;
    }
    const std::filesystem::path list = argv[2];
    std::ifstream entries(list);
    long batches = 0;
    long failed = 0;
    std::string entry;
    const auto send = [&](std::string& batch) {
        if (batch.find_first_not_of(" \t\r\n") == std::string::npos) {
            batch.clear();
            return;
        }
        const std::string text = "BEGIN;\n" + batch + "\n;COMMIT";
        PGresult* result = PQexec(connection, text.c_str());
        ++batches;
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            ++failed;
            PQclear(PQexec(connection, "ROLLBACK"));
        }
        PQclear(result);
        batch.clear();
    };
    while (std::getline(entries, entry)) {
        if (!entry.empty() && entry.back() == '\r') {
            entry.pop_back();
        }
        if (entry.empty()) {
            continue;
        }
        std::ifstream script(list.parent_path() / entry, std::ios::binary);
        std::string line;
        std::string batch;
        while (std::getline(script, line)) {
            if (IsGoLine(line)) {
                send(batch);
            } else {
                batch += line;
                batch += '\n';
            }
        }
        send(batch);
    }
    PQfinish(connection);
    std::printf("libpq: %ld batches, %ld failed\n", batches, failed);
    return failed == 0 ? 0 : 1;
}
