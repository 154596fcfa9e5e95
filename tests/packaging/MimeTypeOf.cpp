// dorvane-mime-type-of: the MIME type Qt's database gives each file named, one a line.
// It is what a Qt desktop's file manager goes by; the database is the one XDG_DATA_DIRS leads to.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase db;
    for (int i = 1; i < argc; ++i) {
        const QString type = db.mimeTypeForFile(QString::fromLocal8Bit(argv[i])).name();
        std::printf("%s\n", type.toUtf8().constData());
    }
    return 0;
}
