#pragma once
// Where the reading store lives: "sqlite:PATH" (a file of its own, the
// default) or "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB" (a server
// several reading machines share). A password left out of the URL comes
// from PGPASSWORD, so it never has to stand on a command line that any
// user of the machine can list.

#include <QString>

namespace pim {

struct StoreUrl {
    enum class Kind { None, Sqlite, Postgres };
    Kind kind = Kind::None;
    QString path;     // SQLite: the database file
    QString user;     // PostgreSQL
    QString password; // from the URL, else PGPASSWORD
    QString host;
    int port = 5432;
    QString database;

    bool valid() const { return kind != Kind::None; }
    // The URL again, its password left out: what texts and logs may show.
    QString display() const;

    // Empty text = accepted; otherwise `url` stays invalid and the text
    // says what is wrong with `text`.
    static QString parse(const QString &text, StoreUrl &url);
};

} // namespace pim
