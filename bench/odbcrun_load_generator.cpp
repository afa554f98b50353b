// Writes a recovered-data load for the load benchmark: SCRIPTS scripts of INSERT batches,
// about MEGABYTES in all, in two forms over the same statements.
//
//   odbcrun_load_generator DIR MEGABYTES SCRIPTS STATEMENTS_PER_BATCH
//
//   DIR/schema.sql            the tables, one per script
//   DIR/odbcrun/scripts.txt   the list file; DIR/odbcrun/NN.sql: batches ending in "go"
//   DIR/psql/all.sql          \i of every DIR/psql/NN.sql: each batch in BEGIN ... COMMIT
//   DIR/copy/all.sql          \copy of every DIR/copy/NN.csv: the same rows as CSV
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kCities[] = {"Leeds", "York", "Hull", "Ripon", "Selby", "Whitby", "Goole"};

// One statement of about 200 bytes; the values vary with the row number.
std::string Statement(int table, long row) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "insert into load_%02d (id, name, city, amount, placed, note) values (%ld, "
                  "'Customer %ld', '%s', %ld.%02ld, '2024-%02ld-%02ld', 'recovered row %ld of "
                  "table %02d, O''Brien & Co, note text to fill the row out');",
                  table, row, row, kCities[row % 7], row * 7 % 100000, row % 100, row % 12 + 1,
                  row % 28 + 1, row, table);
    return text;
}

// The same row as a line of CSV.
std::string CsvRow(int table, long row) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%ld,Customer %ld,%s,%ld.%02ld,2024-%02ld-%02ld,\"recovered row %ld of table "
                  "%02d, O'Brien & Co, note text to fill the row out\"\n",
                  row, row, kCities[row % 7], row * 7 % 100000, row % 100, row % 12 + 1,
                  row % 28 + 1, row, table);
    return text;
}

int Usage() {
    std::fputs("usage: odbcrun_load_generator DIR MEGABYTES SCRIPTS STATEMENTS_PER_BATCH\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return Usage();
    }
    const std::filesystem::path dir = argv[1];
    const long megabytes = std::atol(argv[2]);
    const int scripts = std::atoi(argv[3]);
    const int perBatch = std::atoi(argv[4]);
    if (megabytes <= 0 || scripts <= 0 || scripts > 99 || perBatch <= 0) {
        return Usage();
    }
    std::filesystem::create_directories(dir / "odbcrun");
    std::filesystem::create_directories(dir / "psql");
    std::filesystem::create_directories(dir / "copy");
    std::ofstream schema(dir / "schema.sql");
    std::ofstream list(dir / "odbcrun" / "scripts.txt");
    std::ofstream all(dir / "psql" / "all.sql");
    all << "\\set ON_ERROR_STOP 0\n";
    std::ofstream copyAll(dir / "copy" / "all.sql");
    copyAll << "\\set ON_ERROR_STOP 1\n";

    const long bytesPerScript = megabytes * 1024 * 1024 / scripts;
    long row = 0;
    for (int table = 1; table <= scripts; ++table) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.sql", table);
        schema << "create table load_" << (table < 10 ? "0" : "") << table
               << " (id bigint primary key, name varchar(60), city varchar(20), amount "
                  "numeric(12,2), placed date, note varchar(200));\n";
        list << name << "\r\n";
        all << "\\i " << (dir / "psql" / name).string() << "\n";

        char csvName[16];
        std::snprintf(csvName, sizeof csvName, "%02d.csv", table);
        copyAll << "\\copy load_" << (table < 10 ? "0" : "") << table << " from '"
                << (dir / "copy" / csvName).string() << "' with (format csv)\n";
        std::ofstream csv(dir / "copy" / csvName, std::ios::binary);
        std::ofstream odbc(dir / "odbcrun" / name, std::ios::binary);
        std::ofstream psql(dir / "psql" / name, std::ios::binary);
        long written = 0;
        while (written < bytesPerScript) {
            psql << "BEGIN;\n";
            for (int i = 0; i < perBatch && written < bytesPerScript; ++i) {
                const std::string statement = Statement(table, ++row);
                odbc << statement << "\r\n";
                psql << statement << "\n";
                csv << CsvRow(table, row);
                written += static_cast<long>(statement.size()) + 2;
            }
            odbc << "go\r\n";
            psql << "COMMIT;\n";
        }
    }
    std::printf("%ld statements in %d scripts\n", row, scripts);
    return 0;
}
