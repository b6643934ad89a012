#include "store/StoreUrl.h"

#include <QUrl>

namespace pim {

QString StoreUrl::display() const
{
    switch (kind) {
    case Kind::Sqlite:
        return QStringLiteral("sqlite:") + path;
    case Kind::Postgres:
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    case Kind::None:
        break;
    }
    return QString();
}

QString StoreUrl::parse(const QString &text, StoreUrl &url)
{
    url = StoreUrl();
    const QString t = text.trimmed();
    const QString form = QStringLiteral("sqlite:PATH или postgresql://USER[:PASSWORD]@HOST[:PORT]/DB");
    if (t.startsWith(QLatin1String("sqlite:"))) {
        const QString path = t.mid(7);
        if (path.isEmpty())
            return QStringLiteral("хранилище %1: не указан файл (%2)").arg(t, form);
        url.kind = Kind::Sqlite;
        url.path = path;
        return QString();
    }
    if (t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://"))) {
        const QUrl u(t, QUrl::StrictMode);
        const QString db = u.path().mid(1);
        if (!u.isValid() || u.host().isEmpty() || u.userName().isEmpty() || db.isEmpty() || db.contains(QLatin1Char('/'))
            || u.hasQuery() || u.hasFragment())
            // The text may hold a password: it is not repeated.
            return QStringLiteral("хранилище postgresql: не разобран адрес (%1)").arg(form);
        const int port = u.port(5432);
        if (port <= 0 || port > 65535)
            return QStringLiteral("хранилище postgresql: неверный порт");
        url.kind = Kind::Postgres;
        url.user = u.userName();
        url.password = u.password();
        if (url.password.isEmpty())
            url.password = qEnvironmentVariable("PGPASSWORD");
        url.host = u.host();
        url.port = port;
        url.database = db;
        return QString();
    }
    return QStringLiteral("хранилище %1: неизвестный вид адреса (%2)").arg(t, form);
}

} // namespace pim
