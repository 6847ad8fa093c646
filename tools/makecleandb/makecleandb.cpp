// Build tool: turns the schema script into the empty template database.
//   makecleandb <script.sql> <output.db>
// The database is written to a temporary file beside the output, checked with
// PRAGMA integrity_check and only then renamed over the output, so a failed build never
// leaves a half-made template behind.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each step of main either succeeds or returns through fail, which prints the reason, deletes the
// temporary file when it is given a name, and yields exit status 1; wrong usage yields 2. The
// script is run first, then the open-transaction test, the check and the rename, so the output
// path is touched only by the last step. The connection is closed before the temporary file is
// deleted or renamed.
int fail(const std::string &message, const std::string &temp)
{
    std::fprintf(stderr, "makecleandb: %s\n", message.c_str());
    if (!temp.empty())
        std::remove(temp.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makecleandb <script.sql> <output.db>\n");
        return 2;
    }
    const std::string scriptPath = argv[1];
    const std::string output = argv[2];
    const std::string temp = output + ".tmp";

    std::ifstream in(scriptPath, std::ios::binary);
    if (!in)
        return fail("cannot read " + scriptPath, "");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string script = buffer.str();

    // SQLITE_OPEN_CREATE also opens an existing file, so a leftover from an interrupted run would
    // bring its old tables into this build.
    std::remove(temp.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // The error text belongs to the connection, so it is copied before the close. SQLite
        // leaves the handle null only when it cannot allocate it.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return fail("cannot create " + temp + ": " + message, temp);
    }

    char *error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        sqlite3_close(db);
        return fail(scriptPath + ": " + message, temp);
    }
    // Autocommit is off between BEGIN and COMMIT. Closing in that state rolls the work back, and
    // the template would lack it.
    if (!sqlite3_get_autocommit(db)) {
        sqlite3_close(db);
        return fail(scriptPath + ": the script leaves a transaction open", temp);
    }

    std::string check;
    sqlite3_stmt *stmt = nullptr;
    // A sound database gives the single row "ok", a damaged one a row per problem, joined here
    // with "; ". If the statement cannot be prepared, check stays empty and fails the comparison
    // below as well.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            check += (check.empty() ? "" : "; ") + std::string(text ? text : "");
        }
    }
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still alive, so this must come
    // first.
    sqlite3_finalize(stmt);
    if (sqlite3_close(db) != SQLITE_OK)
        return fail("cannot close " + temp, temp);
    if (check != "ok")
        return fail("integrity check failed: " + check, temp);

    if (std::rename(temp.c_str(), output.c_str()) != 0)
        return fail("cannot rename " + temp + " to " + output, temp);
    return 0;
}
