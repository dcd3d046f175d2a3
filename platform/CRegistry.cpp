#include "platform/CRegistry.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AsciiCase.h"
#include "platform/CRegistryOwner.h"
#include "platform/StateDirectory.h"

namespace {

constexpr int BusyTimeoutMs = 10000;
constexpr int SetupRetryMs = 10;

const char* const HiveFiles[] = {"local-machine.db", "classes-root.db"};

// Marks a database as this program's store ("ZRNW").
constexpr int ApplicationId = 0x5A524E57;

const char* const Schema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY,"
    " folded TEXT NOT NULL UNIQUE," // the path in lower case: the lookup
    " parent TEXT NOT NULL,"        // the folded path of the parent key, "" at the top
    " name TEXT NOT NULL);"         // the last part as created
    "CREATE INDEX IF NOT EXISTS keysByParent ON keys(parent, id);"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY,"
    " key TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, folded));";

// Splits a key path at its backslashes; "" is the root. An empty part
// ("a\\b", "\a", "a\") makes the path invalid.
bool SplitPath(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty())
            return false;
        parts.push_back(part);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool FoldedPath(const std::string& path, std::string& folded)
{
    std::vector<std::string> parts;
    if (!SplitPath(path, parts))
        return false;
    folded = FoldAscii(path);
    return true;
}

// One prepared statement, finalized on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return stmt != nullptr; }
    Statement& Bind(int index, const std::string& text)
    {
        if (stmt)
            sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value)
    {
        if (stmt)
            sqlite3_bind_int64(stmt, index, value);
        return *this;
    }
    Statement& BindBlob(int index, const void* data, size_t size)
    {
        // A zero-length blob still has to be a blob, not NULL.
        if (stmt)
            sqlite3_bind_blob(stmt, index, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return stmt ? sqlite3_step(stmt) : SQLITE_ERROR; }
    bool Done() { return Step() == SQLITE_DONE; }
    int64_t Int(int column) { return sqlite3_column_int64(stmt, column); }
    std::string Text(int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(stmt, column));
        return std::string(text ? text : "", sqlite3_column_bytes(stmt, column));
    }

private:
    sqlite3_stmt* stmt = nullptr;
};

bool Execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Errors that say the store's files cannot take a write (full disk, read-only
// folder or file, damaged file), as opposed to a missing key or a lock.
bool StorageError(int error)
{
    switch (error & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// BEGIN IMMEDIATE takes the write lock at once, so a waiting writer goes
// through the busy timeout instead of failing on a lock upgrade. A write that
// fails for its storage is handed to `failed` with SQLite's error.
class Transaction {
public:
    explicit Transaction(sqlite3* db, std::function<void(int)> failed = {})
        : db(db), failed(std::move(failed)), open(Execute(db, "BEGIN IMMEDIATE"))
    {
        if (!open)
            Failed();
    }
    ~Transaction()
    {
        if (open) {
            Failed(); // before the rollback resets the error
            Execute(db, "ROLLBACK");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Open() const { return open; }
    bool Commit()
    {
        if (!open)
            return false;
        if (!Execute(db, "COMMIT")) {
            Failed();
            return false;
        }
        open = false;
        return true;
    }

private:
    void Failed()
    {
        int error = sqlite3_extended_errcode(db);
        if (failed && StorageError(error))
            failed(error);
    }

    sqlite3* db;
    std::function<void(int)> failed;
    bool open;
};

int64_t ApplicationIdOf(sqlite3* db)
{
    Statement id(db, "PRAGMA application_id");
    return id.Step() == SQLITE_ROW ? id.Int(0) : -1;
}

// What a database holds, read without writing anything: nothing yet, this
// program's store (marked with the application id, or holding exactly the two
// tables of a store made before the mark), or something else.
enum StoreContents { StoreEmpty, StoreOurs, StoreForeign };

// SQLITE_OK with what the database holds, else the error that kept it from
// being read.
int Inspect(sqlite3* db, StoreContents& contents)
{
    auto failure = [db] {
        int error = sqlite3_extended_errcode(db);
        return error == SQLITE_OK || error == SQLITE_ROW || error == SQLITE_DONE ? SQLITE_ERROR : error;
    };
    Statement id(db, "PRAGMA application_id");
    if (id.Step() != SQLITE_ROW)
        return failure();
    int64_t applicationId = id.Int(0);
    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    std::set<std::string> names;
    int step;
    while ((step = tables.Step()) == SQLITE_ROW)
        names.insert(tables.Text(0));
    if (step != SQLITE_DONE)
        return failure();
    if (applicationId == 0 && names.empty())
        contents = StoreEmpty;
    else if (applicationId == ApplicationId || (applicationId == 0 && names == std::set<std::string>{"keys", "vals"}))
        contents = StoreOurs;
    else
        contents = StoreForeign;
    return SQLITE_OK;
}

// A file name as an SQLite URI path.
std::string FileUri(const std::string& path)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (isalnum(c) || strchr("/-._~", c)) {
            uri += char(c);
        } else {
            char escaped[4];
            snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

sqlite3* OpenDatabase(const std::string& uri, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return db;
}

bool KeyStored(sqlite3* db, const std::string& folded)
{
    if (folded.empty())
        return true;
    Statement query(db, "SELECT 1 FROM keys WHERE folded = ?");
    return query.Bind(1, folded).Step() == SQLITE_ROW;
}

} // namespace

CRegistry::CRegistry(const std::string& stateFolder) : folder(stateFolder)
{
    for (int index = 0; index < 2 && !folder.empty(); ++index)
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (!KeepPrivate(folder + "/" + HiveFiles[index] + suffix))
                refused[index] = true;
}

CRegistry::~CRegistry()
{
    for (sqlite3* db : connections)
        sqlite3_close_v2(db);
}

void CRegistry::AddOwner(CRegistryOwner* owner)
{
    std::lock_guard lock(mutex);
    owners.push_back(owner);
}

void CRegistry::RemoveOwner(CRegistryOwner* owner)
{
    std::lock_guard lock(mutex);
    std::erase(owners, owner);
}

// Opens the hive's database on first use; a failed open is tried again on the
// next call. The file is first read as it lies on disk, without its journal
// and without writing or making anything: one that is not this program's
// store is never touched again this run. A store that cannot be written is
// read as it is. Call with the mutex held.
sqlite3* CRegistry::Connection(RegistryHive hive)
{
    int index = hive == HiveClassesRoot ? 1 : 0;
    if (connections[index])
        return connections[index];
    if (folder.empty() || refused[index])
        return nullptr;
    std::string path = folder + "/" + HiveFiles[index];
    // Made here so that it is private from the start; SQLite gives its journal
    // and shared-memory files the database file's mode.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool writable = fd >= 0;
    if (fd >= 0) {
        close(fd);
    } else if (struct stat info; lstat(path.c_str(), &info) != 0) {
        Report(index, "cannot create " + path + " (" + strerror(errno) + "); changes are not kept");
        return nullptr;
    }
    if (!IsOwnStore(index, path))
        return nullptr;
    int error = SQLITE_CANTOPEN;
    if (writable) {
        sqlite3* db = OpenDatabase(FileUri(path), SQLITE_OPEN_READWRITE);
        error = db ? SetUp(db) : SQLITE_CANTOPEN;
        if (error == SQLITE_OK) {
            connections[index] = db;
            return db;
        }
        sqlite3_close_v2(db);
        if (!StorageError(error))
            return nullptr; // still busy: the next call tries again
    }
    // Through its journal when that can be opened, else as it lies on disk.
    for (const char* options : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = OpenDatabase(FileUri(path) + options, SQLITE_OPEN_READONLY);
        StoreContents contents = StoreForeign;
        if (db && Inspect(db, contents) == SQLITE_OK && contents != StoreForeign) {
            Report(index, "cannot write " + path + " (" + sqlite3_errstr(error) +
                              "); what it holds is read, and changes are not kept");
            connections[index] = db;
            return db;
        }
        sqlite3_close_v2(db);
    }
    Report(index, "cannot read " + path + "; changes are not kept");
    return nullptr;
}

// Whether the file is this program's store, read as it lies on disk without
// locking, writing or making anything. A look that finds no database is taken
// again under SQLite's lock, as another copy may be setting the file up. A
// file that is not the store is refused for the run, with a word why; one
// that cannot be read at all is tried again on the next call. (A database
// with nothing in its file yet is taken as a new store, whatever its journal
// may hold.)
bool CRegistry::IsOwnStore(int index, const std::string& path)
{
    auto inspect = [&path](const char* options, StoreContents& contents) {
        sqlite3* db = OpenDatabase(FileUri(path) + options, SQLITE_OPEN_READONLY);
        int error = db ? Inspect(db, contents) : SQLITE_CANTOPEN;
        sqlite3_close_v2(db);
        return error;
    };
    StoreContents contents = StoreForeign;
    int error = inspect("?immutable=1", contents);
    if ((error & 0xFF) == SQLITE_NOTADB || (error & 0xFF) == SQLITE_CORRUPT)
        error = inspect("?mode=ro", contents);
    if (error == SQLITE_OK && contents != StoreForeign)
        return true;
    if (error == SQLITE_OK || (error & 0xFF) == SQLITE_NOTADB || (error & 0xFF) == SQLITE_CORRUPT) {
        refused[index] = true;
        Report(index, path + " is not Zarnwell's store (" +
                          (error == SQLITE_OK ? "another program's database" : sqlite3_errstr(error)) +
                          "); it is left as it is, and changes are not kept");
    } else {
        Report(index, "cannot read " + path + " (" + sqlite3_errstr(error) + "); changes are not kept");
    }
    return false;
}

// WAL with full syncs, deleted contents zeroed, the schema and the mark.
// When two processes open a new database at once, the switch to WAL can
// answer "busy" at once instead of waiting: tried again for the busy
// timeout. SQLITE_OK or the error.
int CRegistry::SetUp(sqlite3* db)
{
    int error = SQLITE_OK;
    for (int waited = 0; waited <= BusyTimeoutMs; waited += SetupRetryMs) {
        if (Execute(db, "PRAGMA journal_mode = WAL") && Execute(db, "PRAGMA synchronous = FULL") &&
            Execute(db, "PRAGMA secure_delete = ON")) {
            // A store already set up is not written at all.
            Transaction transaction(db);
            if (transaction.Open() && Execute(db, Schema) &&
                (ApplicationIdOf(db) == ApplicationId ||
                 Execute(db, ("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str())) &&
                transaction.Commit())
                return SQLITE_OK;
            error = sqlite3_extended_errcode(db); // before the rollback resets it
        } else {
            error = sqlite3_extended_errcode(db);
        }
        if ((error & 0xFF) != SQLITE_BUSY && (error & 0xFF) != SQLITE_LOCKED)
            return error == SQLITE_OK ? SQLITE_ERROR : error;
        sqlite3_sleep(SetupRetryMs);
    }
    return error;
}

// One line on standard error per hive and run, however often the store fails.
void CRegistry::Report(int index, const std::string& message)
{
    if (reported[index])
        return;
    reported[index] = true;
    fprintf(stderr, "zarnwell: %s\n", message.c_str());
}

void CRegistry::WriteFailed(RegistryHive hive, int error)
{
    int index = hive == HiveClassesRoot ? 1 : 0;
    Report(index, "cannot write " + folder + "/" + HiveFiles[index] + " (" + sqlite3_errstr(error) +
                      "); what is stored stays as it was, and changes are not kept");
}

CRegistryOwner* CRegistry::OwnerOf(RegistryHive hive, const std::string& key)
{
    std::vector<CRegistryOwner*> current;
    {
        std::lock_guard lock(mutex);
        current = owners;
    }
    for (CRegistryOwner* owner : current) {
        if (owner->Owns(hive, key))
            return owner;
    }
    return nullptr;
}

// A key is writable when neither it nor any key above it is owned.
bool CRegistry::Writable(RegistryHive hive, const std::string& key)
{
    std::vector<std::string> parts;
    if (!SplitPath(key, parts))
        return false;
    std::string prefix;
    for (const std::string& part : parts) {
        prefix += (prefix.empty() ? "" : "\\") + part;
        if (OwnerOf(hive, prefix))
            return false;
    }
    return true;
}

// Every write: the key's path valid and writable, the hive's store open
// under the mutex, one transaction begun. Commit ends it; going without, it
// rolls back, and the mutex is released after.
class CRegistry::WriteTransaction {
public:
    WriteTransaction(CRegistry& registry, RegistryHive hive, const std::string& key)
    {
        if (!SplitPath(key, parts) || !registry.Writable(hive, key))
            return;
        folded = FoldAscii(key);
        lock = std::unique_lock(registry.mutex);
        db = registry.Connection(hive);
        if (db)
            transaction.emplace(db, [&registry, hive](int error) { registry.WriteFailed(hive, error); });
    }

    bool Open() const { return transaction && transaction->Open(); }
    // What the write replaced or removed (a forgotten network's key) is
    // zeroed in the file by secure delete; the checkpoint then moves the
    // pages into the file and empties the WAL, which still holds their old
    // contents. A checkpoint that another reader holds up waits for the next
    // write.
    bool Commit()
    {
        if (!transaction || !transaction->Commit())
            return false;
        Execute(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        return true;
    }

    std::vector<std::string> parts;
    std::string folded;
    sqlite3* db = nullptr;

private:
    std::unique_lock<std::mutex> lock;
    std::optional<Transaction> transaction;
};

bool CRegistry::CreateKey(RegistryHive hive, const std::string& path)
{
    WriteTransaction write(*this, hive, path);
    if (!write.Open())
        return false;
    std::string parent;
    for (const std::string& part : write.parts) {
        std::string folded = parent + (parent.empty() ? "" : "\\") + FoldAscii(part);
        Statement insert(write.db, "INSERT OR IGNORE INTO keys(folded, parent, name) VALUES(?, ?, ?)");
        if (!insert.Bind(1, folded).Bind(2, parent).Bind(3, part).Done())
            return false;
        parent = folded;
    }
    return write.Commit();
}

bool CRegistry::KeyExists(RegistryHive hive, const std::string& path)
{
    std::string folded;
    if (!FoldedPath(path, folded))
        return false;
    if (OwnerOf(hive, path))
        return true;
    std::lock_guard lock(mutex);
    sqlite3* db = Connection(hive);
    return db && KeyStored(db, folded);
}

bool CRegistry::DeleteKey(RegistryHive hive, const std::string& path)
{
    // The root always exists.
    if (path.empty())
        return false;
    WriteTransaction write(*this, hive, path);
    if (!write.Open() || !KeyStored(write.db, write.folded))
        return false;
    // Everything below the key sorts between "key\" and "key]".
    const std::string& folded = write.folded;
    std::string low = folded + "\\";
    std::string high = folded + "]";
    Statement keys(write.db, "DELETE FROM keys WHERE folded = ? OR (folded >= ? AND folded < ?)");
    Statement values(write.db, "DELETE FROM vals WHERE key = ? OR (key >= ? AND key < ?)");
    if (!keys.Bind(1, folded).Bind(2, low).Bind(3, high).Done()
        || !values.Bind(1, folded).Bind(2, low).Bind(3, high).Done())
        return false;
    return write.Commit();
}

bool CRegistry::SetValue(RegistryHive hive, const std::string& key, const std::string& name, ValueKind kind,
                         const void* data, size_t size)
{
    WriteTransaction write(*this, hive, key);
    if (!write.Open() || !KeyStored(write.db, write.folded))
        return false;
    // An update in place keeps the row, and with it the value's place in the
    // enumeration.
    Statement upsert(write.db,
                     "INSERT INTO vals(key, folded, name, kind, data) VALUES(?, ?, ?, ?, ?)"
                     " ON CONFLICT(key, folded) DO UPDATE SET kind = excluded.kind, data = excluded.data");
    upsert.Bind(1, write.folded).Bind(2, FoldAscii(name)).Bind(3, name).Bind(4, kind).BindBlob(5, data, size);
    if (!upsert.Done())
        return false;
    return write.Commit();
}

bool CRegistry::SetNumber(RegistryHive hive, const std::string& key, const std::string& name, uint32_t value)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return SetValue(hive, key, name, ValueNumber, bytes, sizeof bytes);
}

bool CRegistry::SetBinary(RegistryHive hive, const std::string& key, const std::string& name,
                          const std::vector<uint8_t>& value)
{
    return SetValue(hive, key, name, ValueBinary, value.data(), value.size());
}

bool CRegistry::SetString(RegistryHive hive, const std::string& key, const std::string& name,
                          const std::string& utf8)
{
    return SetValue(hive, key, name, ValueString, utf8.data(), utf8.size());
}

bool CRegistry::QueryValue(RegistryHive hive, const std::string& key, const std::string& name, ValueKind kind,
                           std::vector<uint8_t>& out)
{
    std::string folded;
    if (!FoldedPath(key, folded) || OwnerOf(hive, key))
        return false;
    std::lock_guard lock(mutex);
    sqlite3* db = Connection(hive);
    if (!db)
        return false;
    Statement query(db, "SELECT kind, data FROM vals WHERE key = ? AND folded = ?");
    if (query.Bind(1, folded).Bind(2, FoldAscii(name)).Step() != SQLITE_ROW || query.Int(0) != kind)
        return false;
    std::string data = query.Text(1);
    out.assign(data.begin(), data.end());
    return true;
}

bool CRegistry::QueryNumber(RegistryHive hive, const std::string& key, const std::string& name, uint32_t& out)
{
    std::vector<uint8_t> data;
    if (!QueryValue(hive, key, name, ValueNumber, data) || data.size() != 4)
        return false;
    out = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    return true;
}

bool CRegistry::QueryBinary(RegistryHive hive, const std::string& key, const std::string& name,
                            std::vector<uint8_t>& out)
{
    return QueryValue(hive, key, name, ValueBinary, out);
}

bool CRegistry::QueryString(RegistryHive hive, const std::string& key, const std::string& name, std::string& out)
{
    if (CRegistryOwner* owner = OwnerOf(hive, key))
        return owner->QueryString(hive, key, name, out);
    std::vector<uint8_t> data;
    if (!QueryValue(hive, key, name, ValueString, data))
        return false;
    out.assign(data.begin(), data.end());
    return true;
}

bool CRegistry::EnumValue(RegistryHive hive, const std::string& key, uint32_t index, std::string& name)
{
    return EnumName(hive, key, index, "SELECT name FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?", name);
}

bool CRegistry::EnumKey(RegistryHive hive, const std::string& key, uint32_t index, std::string& name)
{
    return EnumName(hive, key, index, "SELECT name FROM keys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?", name);
}

// The index-th name `sql` lists for the key, in the order they were made.
bool CRegistry::EnumName(RegistryHive hive, const std::string& key, uint32_t index, const char* sql,
                         std::string& name)
{
    std::string folded;
    if (!FoldedPath(key, folded) || OwnerOf(hive, key))
        return false;
    std::lock_guard lock(mutex);
    sqlite3* db = Connection(hive);
    if (!db || !KeyStored(db, folded))
        return false;
    Statement query(db, sql);
    if (query.Bind(1, folded).Bind(2, static_cast<int64_t>(index)).Step() != SQLITE_ROW)
        return false;
    name = query.Text(0);
    return true;
}

bool CRegistry::DeleteValue(RegistryHive hive, const std::string& key, const std::string& name)
{
    WriteTransaction write(*this, hive, key);
    if (!write.Open())
        return false;
    Statement remove(write.db, "DELETE FROM vals WHERE key = ? AND folded = ?");
    if (!remove.Bind(1, write.folded).Bind(2, FoldAscii(name)).Done() || sqlite3_changes(write.db) == 0)
        return false;
    return write.Commit();
}
