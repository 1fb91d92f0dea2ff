/*
 * Keeps typed preferences in memory and stores them in one SQLite table. The first access loads
 * the table; setters and deletes change only memory and set a dirty flag, and Save rewrites the
 * whole table in one transaction. One mutex guards the shared state. A store that cannot be read
 * is normally moved aside and replaced by an empty one, so a caller that wants to keep it must
 * call ReadKeepingUnreadable before the other accessors.
 */
#include "platform/storage/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <variant>

#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/StaticReset.h"
#include "platform/storage/Paths.h"

namespace platform {
namespace {

using Value = std::variant<int, float, std::string>;

// The mutex is recursive because SaveIfChanged calls Save while holding it. `dirty` means memory
// has changes that no commit has stored.
struct State {
  std::recursive_mutex mutex;
  bool loaded = false;
  bool dirty = false;
  std::map<std::string, Value, std::less<>> values;
  Prefs::SaveHook hook;
};

State& S() {
  static State state;
  return state;
}

// Unsaved changes are dropped, not written; the file stays as it is and is read again on the next
// access.
[[maybe_unused]] const bool g_reset = StaticReset::Register("Prefs", [] {
  std::lock_guard lock(S().mutex);
  S().loaded = false;
  S().dirty = false;
  S().values.clear();
  S().hook = nullptr;
});

// `kind` is the index of the type in Value: 0 int, 1 float, 2 string. Reordering the variant would
// misread existing stores. `value` has no declared type, so SQLite keeps what is bound without
// converting it.
constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER, value)";

// SQLite usually hands out a connection even when opening fails. It is kept so that Error can ask
// it for the reason, and the destructor closes it.
class Db {
 public:
  ~Db() {
    if (db_) sqlite3_close(db_);
  }
  bool Open(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      return false;
    // Waits up to two seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    return true;
  }
  // Without creating the file; read-write lets the first read roll back a save that died midway.
  bool OpenExisting(const std::filesystem::path& file, Prefs::Access access) {
    const int flags = access == Prefs::Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, 2000);
    return true;
  }
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  std::string Error() const {
    // A read-only connection cannot roll back the journal of an interrupted save, so this case
    // gets its own wording.
    if (db_ && sqlite3_extended_errcode(db_) == SQLITE_READONLY_ROLLBACK)
      return "a save was interrupted; the client's next start completes it";
    return db_ ? sqlite3_errmsg(db_) : "cannot open";
  }
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Declare it after its Db, so that it is finalized first: SQLite refuses to close a connection
// with statements still open. A failed prepare leaves get() null, which callers check.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Creating the file before SQLite does gives it mode 0600 from the start; chmod then covers a file
// that already existed.
void MakeOwnerOnly(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  ::chmod(file.c_str(), 0600);
}

void SetAside(const std::filesystem::path& file, const std::string& why) {
  auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::filesystem::path aside = file;
  aside += ".unreadable-" + std::to_string(stamp);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  // A leftover journal would be taken for that of the next database with this name, so it must not
  // stay.
  std::filesystem::path journal = file;
  journal += "-journal";
  std::error_code ignored;
  std::filesystem::remove(journal, ignored);
  // Without the stored login the player starts signed out: the one line says so, and why.
  const std::string what = "prefs: the store " + file.string() + " cannot be read (" + why +
                           "), so the player was signed out and every preference is back to its default; ";
  if (ec)
    Console::Warning(what + "it could not be moved aside (" + ec.message() + ")");
  else
    Console::Warning(what + "it was moved to " + aside.string());
}

// Reading creates nothing, and a file without the table (a save that died before its first
// commit) is an empty store.
bool ReadStore(const std::filesystem::path& file, Prefs::Access access,
               std::map<std::string, Value, std::less<>>& out, std::string& why) {
  Db db;
  if (!db.OpenExisting(file, access)) {
    why = db.Error();
    return false;
  }
  Statement table(db.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
  if (!table.get()) {
    why = db.Error();
    return false;
  }
  const int found = sqlite3_step(table.get());
  // No row means no such table: success with `out` left empty.
  if (found == SQLITE_DONE) return true;
  if (found != SQLITE_ROW) {
    why = db.Error();
    return false;
  }
  Statement q(db.get(), "SELECT key, kind, value FROM prefs");
  if (!q.get()) {
    why = db.Error();
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    if (!k) continue;
    switch (sqlite3_column_int(q.get(), 1)) {
      case 0:
        out[k] = sqlite3_column_int(q.get(), 2);
        break;
      case 1:
        out[k] = static_cast<float>(sqlite3_column_double(q.get(), 2));
        break;
      // Save writes 2 for text, but each kind other than 0 and 1 is read as text, with null as an
      // empty string.
      default: {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 2));
        out[k] = std::string(t ? t : "");
      }
    }
  }
  // The loop also ends on an error midway, so only SQLITE_DONE proves that the rows were read to
  // the end.
  if (rc != SQLITE_DONE) {
    why = db.Error();
    return false;
  }
  return true;
}

// Callers hold the mutex. False, with memory still unloaded, when the store exists but cannot be read.
bool TryLoad(std::string& why, Prefs::Access access) {
  State& s = S();
  if (s.loaded) return true;
  // Filled apart from the state, so a read that fails halfway leaves no partial values behind. A
  // missing file counts as an empty store.
  std::map<std::string, Value, std::less<>> values;
  auto file = Prefs::StoreFile();
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !ReadStore(file, access, values, why)) return false;
  s.values = std::move(values);
  s.loaded = true;
  s.dirty = false;
  return true;
}

// Callers hold the mutex. After a failed read the store counts as loaded, empty and unchanged, so
// SaveIfChanged writes nothing until a value is set or deleted.
void EnsureLoaded() {
  State& s = S();
  std::string why;
  if (TryLoad(why, Prefs::Access::Recover)) return;
  s.loaded = true;
  s.dirty = false;
  s.values.clear();
  SetAside(Prefs::StoreFile(), why);
}

// Loading comes first, or the later load would overwrite the new value. Setting an existing key
// may change its type, and even an equal value marks the store dirty.
template <typename T>
void Set(std::string_view key, T value) {
  std::lock_guard lock(S().mutex);
  EnsureLoaded();
  auto it = S().values.find(key);
  if (it == S().values.end())
    S().values.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
  S().dirty = true;
}

// Types are not converted: after SetInt("a", 1), GetFloat("a", 2.5f) finds an int and returns 2.5.
template <typename T>
std::optional<T> Get(std::string_view key) {
  std::lock_guard lock(S().mutex);
  EnsureLoaded();
  auto it = S().values.find(key);
  if (it == S().values.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

}  // namespace

// The argument's type selects the stored kind, so the three setters differ only in what they pass
// to Set.
void Prefs::SetInt(std::string_view key, int value) {
  KOLVISA_MAIN_THREAD_ONLY("Prefs::SetInt");
  Set(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
  KOLVISA_MAIN_THREAD_ONLY("Prefs::SetFloat");
  Set(key, value);
}
void Prefs::SetString(std::string_view key, std::string value) {
  KOLVISA_MAIN_THREAD_ONLY("Prefs::SetString");
  Set(key, std::move(value));
}

int Prefs::GetInt(std::string_view key, int fallback) {
  return Get<int>(key).value_or(fallback);
}
float Prefs::GetFloat(std::string_view key, float fallback) {
  return Get<float>(key).value_or(fallback);
}
std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
  auto v = Get<std::string>(key);
  return v ? *v : std::string(fallback);
}

// True without touching the file when values are already loaded. After a false the store is still
// in place, but the next getter or setter would move it aside if it still cannot be read.
bool Prefs::ReadKeepingUnreadable(Access access, std::string& why) {
  std::lock_guard lock(S().mutex);
  return TryLoad(why, access);
}

bool Prefs::HasKey(std::string_view key) {
  return KindOf(key).has_value();
}

std::optional<Prefs::Kind> Prefs::KindOf(std::string_view key) {
  std::lock_guard lock(S().mutex);
  EnsureLoaded();
  auto it = S().values.find(key);
  if (it == S().values.end()) return std::nullopt;
  // The enumerators of Kind must follow the order of the types in Value.
  return static_cast<Kind>(it->second.index());
}

std::vector<std::string> Prefs::Keys() {
  std::lock_guard lock(S().mutex);
  EnsureLoaded();
  std::vector<std::string> out;
  for (const auto& [key, value] : S().values) out.push_back(key);
  return out;
}

void Prefs::DeleteKey(std::string_view key) {
  KOLVISA_MAIN_THREAD_ONLY("Prefs::DeleteKey");
  std::lock_guard lock(S().mutex);
  EnsureLoaded();
  auto it = S().values.find(key);
  // An absent key leaves the dirty flag alone, so no needless save follows.
  if (it == S().values.end()) return;
  S().values.erase(it);
  S().dirty = true;
}

void Prefs::DeleteAll() {
  KOLVISA_MAIN_THREAD_ONLY("Prefs::DeleteAll");
  std::lock_guard lock(S().mutex);
  EnsureLoaded();
  S().values.clear();
  S().dirty = true;
}

bool Prefs::Save() {
  KOLVISA_MAIN_THREAD_ONLY("Prefs::Save");
  std::lock_guard lock(S().mutex);
  // The table is about to be replaced by what memory holds, so rows not yet read would be lost
  // without this load.
  EnsureLoaded();
  auto file = StoreFile();
  MakeOwnerOnly(file);
  Db db;
  auto fail = [&](const char* what) {
    Console::Error(std::string("prefs: cannot save to ") + file.string() + " (" + what + ": " + db.Error() +
                   ")");
    return false;
  };
  if (!db.Open(file)) return fail("open");
  // BEGIN IMMEDIATE takes the write lock now, so a rival writer shows up here and not halfway
  // through the rows.
  if (!db.Exec(kCreate) || !db.Exec("BEGIN IMMEDIATE")) return fail("begin");
  // Clearing first also removes keys deleted in memory. It belongs to the transaction, so a
  // rollback brings the old rows back.
  if (!db.Exec("DELETE FROM prefs")) {
    db.Exec("ROLLBACK");
    return fail("clear");
  }
  Statement insert(db.get(), "INSERT INTO prefs(key, kind, value) VALUES(?, ?, ?)");
  if (!insert.get()) {
    db.Exec("ROLLBACK");
    return fail("prepare");
  }
  int rows = 0;
  for (const auto& [key, value] : S().values) {
    sqlite3_stmt* st = insert.get();
    // A statement that has run must be reset before it takes new values; all three are bound again
    // for each row.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    if (const int* i = std::get_if<int>(&value))
      sqlite3_bind_int(st, 3, *i);
    else if (const float* f = std::get_if<float>(&value))
      sqlite3_bind_double(st, 3, *f);
    else {
      const auto& t = std::get<std::string>(value);
      sqlite3_bind_text(st, 3, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(st) != SQLITE_DONE) {
      db.Exec("ROLLBACK");
      return fail("write");
    }
    ++rows;
    // With three preferences the hook gets (1, false), (2, false), (3, false) inside the
    // transaction, then (3, true) after the commit. It runs with the mutex held.
    if (S().hook) S().hook(rows, false);
  }
  if (!db.Exec("COMMIT")) {
    db.Exec("ROLLBACK");
    return fail("commit");
  }
  // Cleared only after the commit, so after a failed save SaveIfChanged tries again.
  S().dirty = false;
  if (S().hook) S().hook(rows, true);
  return true;
}

void Prefs::SaveIfChanged() {
  KOLVISA_MAIN_THREAD_ONLY("Prefs::SaveIfChanged");
  std::lock_guard lock(S().mutex);
  // Before a load there is nothing to write, and this check avoids causing one.
  if (S().loaded && S().dirty) Save();
}

// Asked anew each time, so a changed data directory redirects the next load or save. Values
// already loaded stay until Reload.
std::filesystem::path Prefs::StoreFile() {
  return Paths::PersistentData() / "prefs.sqlite";
}

// The old values stay in memory until the next access replaces them from the file; changes not
// saved by then are lost.
void Prefs::Reload() {
  std::lock_guard lock(S().mutex);
  S().loaded = false;
}

void Prefs::SetSaveHook(SaveHook hook) {
  std::lock_guard lock(S().mutex);
  S().hook = std::move(hook);
}

}  // namespace platform
